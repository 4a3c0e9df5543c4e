/*
 * Turns collisions into dents, shifted or detached wheels and broken lights, and undoes them on
 * repair. Undamaged and damaged states are kept in lists that run parallel by index, one group for
 * meshes and one for wheels, so an entry has to be added to its whole group at once. A knock moves
 * the damaged targets, and the frame update then brings the visible vertices and wheel nodes to
 * them; lights and detached wheels react at once. A repair moves the targets back to the
 * originals, and a new knock cancels it.
 */
#include "game/vehicle/addons/Kestro_Damage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Renderer.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/assembly/Kestro_GetBounds.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/effects/Kestro_Light.h"
#include "game/vehicle/effects/Kestro_Lights.h"

namespace tarn {

namespace {

constexpr float kMeshDivisor = 10.0f;   // mesh displacement per unit of damage, 1/m
constexpr float kWheelDivisor = 50.0f;  // wheel displacement per unit of damage, 1/m
// A contact closer than this to the car's position gives no usable direction.
constexpr float kShortestDirection = 0.00001f;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// `moved` pulled back onto `limit` from `origin` along the same line.
glm::vec3 Limited(const glm::vec3& origin, const glm::vec3& moved, float limit) {
  // The limit is a distance from the origin, and zero or less means no limit. With a limit of 0.5,
  // a point moved 0.8 away ends 0.5 away in the same direction.
  const glm::vec3 offset = moved - origin;
  const float length = glm::length(offset);
  if (limit <= 0.0f || length <= limit) return moved;
  return origin + offset * (limit / length);
}

// The model's meshes copied under one new object at the model's pose, each at its
// place relative to the model.
engine::GameObject* CopyModel(engine::GameObject* model) {
  engine::Transform* source = model->transform();
  engine::GameObject* copy = engine::GameObject::Create(model->name() + " (Detached)");
  copy->SetLayer(model->layer());
  copy->transform()->SetPositionAndRotation(source->position(), source->rotation());
  for (engine::MeshFilter* filter : model->GetComponentsInChildren<engine::MeshFilter>(false)) {
    // A filter without a mesh has nothing to show and gets no part.
    if (!filter->sharedMesh()) continue;
    engine::Transform* from = filter->transform();
    engine::GameObject* part = engine::GameObject::Create(filter->gameObject()->name());
    part->SetLayer(model->layer());
    part->transform()->SetParent(copy->transform(), false);
    part->transform()->SetLocalPosition(source->InverseTransformPoint(from->position()));
    part->transform()->SetLocalRotation(glm::inverse(source->rotation()) * from->rotation());
    // The parts hang directly under the copy, without the nodes that stood between them and the
    // model, so the scale of the whole chain goes into each part.
    part->transform()->SetLocalScale(from->lossyScale());
    part->AddComponent<engine::MeshFilter>()->SetSharedMesh(filter->sharedMesh());
    if (const auto* renderer = filter->gameObject()->GetComponent<engine::MeshRenderer>())
      part->AddComponent<engine::MeshRenderer>()->SetSharedMaterials(renderer->sharedMaterials());
  }
  return copy;
}

}  // namespace

// ---- lifecycle ----

void Kestro_Damage::OnEnable() {
  // Without a car nothing is registered and the flags stay as they are.
  if (!AttachToController()) return;
  CarController()->Damage(this);
  // Both steps start idle: repaired and deformed mean that no work is left, and a knock clears
  // them.
  deformationTime = 0.0f;
  repairNow = false;
  repaired = true;
  deformingNow = false;
  deformed = true;
}

void Kestro_Damage::Start() {
  if (automaticInstallation) {
    Collect();
    return;
  }
  // Lists set by the template still need their undamaged data.
  std::vector<engine::Ref<engine::MeshFilter>> held;
  // Emptying the member list lets the loop rebuild it together with its data. Null entries,
  // filters without a mesh and duplicates drop out, and the indices still match.
  held.swap(meshFilters);
  std::vector<engine::Ref<Kestro_WheelCollider>> heldWheels;
  heldWheels.swap(wheels);
  originalMeshData.clear();
  damagedMeshData.clear();
  originalWheelData.clear();
  damagedWheelData.clear();
  _meshes.clear();
  _wheelStates.clear();
  for (const auto& ref : held) {
    engine::MeshFilter* filter = ref.Get();
    if (filter == nullptr || !filter->sharedMesh() || Held(filter)) continue;
    // From here on the filter shows this copy, which DeformedMesh later checks by comparing
    // pointers.
    engine::MeshPtr own = filter->mesh();
    own->MarkDynamic();
    meshFilters.emplace_back(filter);
    _meshes.push_back(own);
    originalMeshData.push_back({own->vertices});
    damagedMeshData.push_back({own->vertices});
  }
  for (const auto& ref : heldWheels) {
    Kestro_WheelCollider* wheel = ref.Get();
    if (wheel == nullptr) continue;
    // The pose is local to the parent, so it stays valid while the car moves.
    const OriginalWheelPos pose{wheel->transform()->localPosition(), wheel->transform()->localRotation()};
    wheels.emplace_back(wheel);
    originalWheelData.push_back(pose);
    damagedWheelData.push_back(pose);
    _wheelStates.emplace_back();
  }
}

bool Kestro_Damage::Held(const engine::MeshFilter* filter) const {
  return std::any_of(meshFilters.begin(), meshFilters.end(),
                     [filter](const engine::Ref<engine::MeshFilter>& held) { return held.Get() == filter; });
}

bool Kestro_Damage::BelongsToWheel(const engine::Transform* node) const {
  for (const auto& ref : wheels) {
    const Kestro_WheelCollider* wheel = ref.Get();
    if (wheel == nullptr) continue;
    // The models of this game are not children of their colliders: their pivots count too.
    if (node->IsChildOf(wheel->transform())) return true;
    if (const engine::Transform* model = wheel->wheelModel.Get(); model != nullptr && node->IsChildOf(model))
      return true;
  }
  return false;
}

// Can run again: wheels, lights and meshes already held are skipped, so their recorded originals
// are not replaced by damaged ones. Something found for the first time has its present state
// recorded as undamaged.
void Kestro_Damage::Collect() {
  Kestro_CarController* car = CarController();
  // The search starts at the car, not at this add-on's own node; without a car it falls back to
  // this object.
  const engine::GameObject* root = car != nullptr ? car->gameObject() : gameObject();

  // Wheels first: their meshes are left out of the body's.
  for (Kestro_WheelCollider* wheel : root->GetComponentsInChildren<Kestro_WheelCollider>(true)) {
    const bool held =
        std::any_of(wheels.begin(), wheels.end(), [wheel](const auto& w) { return w.Get() == wheel; });
    if (held) continue;
    const OriginalWheelPos pose{wheel->transform()->localPosition(), wheel->transform()->localRotation()};
    wheels.emplace_back(wheel);
    originalWheelData.push_back(pose);
    damagedWheelData.push_back(pose);
    _wheelStates.emplace_back();
  }
  for (Kestro_Light* light : root->GetComponentsInChildren<Kestro_Light>(true)) {
    const bool held =
        std::any_of(lights.begin(), lights.end(), [light](const auto& l) { return l.Get() == light; });
    if (!held) lights.emplace_back(light);
  }
  for (engine::MeshFilter* filter : root->GetComponentsInChildren<engine::MeshFilter>(true)) {
    if (!filter->sharedMesh() || Held(filter) || BelongsToWheel(filter->transform())) continue;
    if (!filter->sharedMesh()->isReadable) {
      // Remembered per filter, so another collection does not log the same error again.
      const bool reported = std::any_of(_refused.begin(), _refused.end(),
                                        [filter](const auto& r) { return r.Get() == filter; });
      if (!reported) {
        _refused.emplace_back(filter);
        engine::Debug::LogError(
            "Not deformable mesh detected. Mesh of the " + filter->gameObject()->name() +
            " isReadable is false; Read/Write must be enabled in import settings for this "
            "model!");
      }
      continue;
    }
    // The filter's own copy: cars built from one template never share a dent.
    engine::MeshPtr own = filter->mesh();
    own->MarkDynamic();
    meshFilters.emplace_back(filter);
    _meshes.push_back(own);
    // Two separate copies of the vertices: the first is the reference for limits and repair, the
    // second takes the dents.
    originalMeshData.push_back({own->vertices});
    damagedMeshData.push_back({own->vertices});
  }
}

// ---- knocks ----

void Kestro_Damage::OnCollision(const engine::Collision& collision) {
  if (!enabled() || CarController() == nullptr) return;
  const engine::GameObject* other = collision.gameObject();
  if (other == nullptr || !damageFilter.Contains(other->layer())) return;
  // A broken contact record would spread NaN through every vertex it reaches.
  if (!Finite(collision.impulse) || collision.contacts.empty() || !Finite(collision.contacts.front().point))
    return;
  // A knock under the minimum is dropped whole, not scaled down, and one above MaximumImpulse
  // counts as the maximum.
  float impulse = glm::length(collision.impulse) / ImpulsePerUnit;
  if (impulse < minimumCollisionImpulse) impulse = 0.0f;
  impulse = std::min(impulse, MaximumImpulse);
  if (impulse <= 0.0f) return;

  // Stops a running repair where it stands. The targets keep what was repaired so far, and the new
  // damage adds to that.
  repairNow = false;
  repaired = false;
  deformingNow = true;
  deformed = false;
  // Stored before the damage methods run, because they read it from here. Only the first contact
  // of a collision counts.
  contactPoint = collision.contacts.front();

  Kestro_CarController* car = CarController();
  if (!meshFilters.empty() && meshDeformation) DamageMesh(impulse);
  if (!car->AllWheelColliders().empty() && wheelDamage) DamageWheel(impulse);
  if (car->Lights() != nullptr && lightDamage) DamageLight(impulse);
}

glm::vec3 Kestro_Damage::KnockDirection() const {
  const Kestro_CarController* car = CarController();
  const glm::vec3 from = car != nullptr ? car->transform()->position() : transform()->position();
  // A unit vector from the car's position out to the contact. The callers negate it, so damage is
  // pushed inwards. The zero vector for a contact at the position itself leads to no displacement.
  const glm::vec3 offset = contactPoint.point - from;
  const float length = glm::length(offset);
  return length < kShortestDirection ? glm::vec3(0.0f) : offset / length;
}

glm::vec3 Kestro_Damage::NearestVertex(const engine::MeshFilter& filter, const glm::vec3& point) {
  const engine::Transform* node = filter.transform();
  const engine::Mesh* mesh = filter.sharedMesh().get();
  // With no vertices to compare, the node's own position stands in.
  if (mesh == nullptr || mesh->vertices.empty()) return node->position();
  const glm::vec3 local = node->InverseTransformPoint(point);
  const glm::vec3* nearest = &mesh->vertices.front();
  float best = std::numeric_limits<float>::max();
  for (const glm::vec3& v : mesh->vertices) {
    // Squared distances find the same minimum, which spares a square root per vertex.
    const glm::vec3 d = v - local;
    const float distance = glm::dot(d, d);
    if (distance < best) {
      best = distance;
      nearest = &v;
    }
  }
  return node->TransformPoint(*nearest);
}

void Kestro_Damage::DamageMesh(float impulse) {
  const glm::vec3 direction = KnockDirection();
  const glm::vec3 point = contactPoint.point;
  for (std::size_t k = 0; k < meshFilters.size(); ++k) {
    const engine::MeshFilter* filter = meshFilters[k].Get();
    // Null for a mesh that no longer matches its recorded data; such an entry is left alone here
    // and in the other loops.
    engine::Mesh* mesh = DeformedMesh(k);
    if (filter == nullptr || mesh == nullptr || !filter->gameObject()->activeInHierarchy()) continue;
    // Leaves out a mesh whose nearest vertex is out of reach before its vertices are gone through
    // one by one.
    if (glm::distance(NearestVertex(*filter, point), point) > deformationRadius) continue;
    const engine::Transform* node = filter->transform();
    const glm::vec3 local = node->InverseTransformPoint(point);
    // Vertices are stored in the mesh's own space, so the push is turned into it. With a
    // multiplier of 1, an impulse of 5 moves a vertex right at the contact by 0.5.
    const glm::vec3 push =
        node->InverseTransformDirection(-direction) * impulse * deformationMultiplier / kMeshDivisor;
    std::vector<glm::vec3>& target = damagedMeshData[k].meshVerts;
    const std::vector<glm::vec3>& origin = originalMeshData[k].meshVerts;
    for (std::size_t v = 0; v < target.size(); ++v) {
      const float r = glm::distance(target[v], local);
      if (r > deformationRadius) continue;
      // The push fades in a straight line towards the edge. With a radius of 0.5, a vertex 0.2
      // away has f = 0.4 and takes 60 percent of the push.
      const float f = engine::Clamp01(r / deformationRadius);
      // Measured from the undamaged vertex and not from the last dent, so repeated knocks cannot
      // add up beyond maximumDamage.
      target[v] = Limited(origin[v], target[v] + push * (1.0f - f), maximumDamage);
    }
  }
}

void Kestro_Damage::DamageWheel(float impulse) {
  const glm::vec3 direction = KnockDirection();
  const glm::vec3 point = contactPoint.point;
  for (std::size_t w = 0; w < wheels.size(); ++w) {
    Kestro_WheelCollider* wheel = wheels[w].Get();
    engine::WheelCollider* collider = wheel != nullptr ? wheel->WheelCollider() : nullptr;
    // A detached wheel has its collider disabled, so later knocks pass it by.
    if (collider == nullptr || !collider->enabled()) continue;
    const float distance = glm::distance(collider->bounds().ClosestPoint(point), point);
    // The equal sign matters for a radius of zero: every wheel is then skipped before the division
    // below.
    if (distance >= wheelDamageRadius) continue;
    const float f = engine::Clamp01(distance / wheelDamageRadius);
    // With a multiplier of 1, an impulse of 10 at half the radius gives 10 * 0.5 / 50 = 0.1 m.
    const glm::vec3 push = -direction * impulse * (1.0f - f) * wheelDamageMultiplier / kWheelDivisor;
    const engine::Transform* parent = wheel->transform()->parent();
    glm::vec3& target = damagedWheelData[w].wheelPosition;
    // The target is a local position, so the push is turned into the parent's space; a wheel
    // without a parent takes it as it is.
    target += parent != nullptr ? parent->InverseTransformDirection(push) : push;
    // The total shift counts, so several light knocks can tear a wheel off as one hard knock does.
    // With maximumDamage at 0.5 it comes off past 0.25; with zero or less it stays on.
    const float moved = glm::distance(target, originalWheelData[w].wheelPosition);
    if (maximumDamage > 0.0f && moved > 0.5f * maximumDamage && wheelDetachment) DetachWheel(wheel);
  }
}

void Kestro_Damage::DamageLight(float impulse) {
  // The manager is not checked here: OnCollision calls this only when the car has one.
  const Kestro_Lights* manager = CarController()->Lights();
  for (const auto& ref : manager->lights) {
    Kestro_Light* light = ref.Get();
    if (light == nullptr || !light->enabled() || !light->gameObject()->activeInHierarchy()) continue;
    // There is no fading with distance: a light within the radius takes the full impulse.
    if (glm::distance(light->transform()->position(), contactPoint.point) < lightDamageRadius)
      light->OnCollision(impulse * lightDamageMultiplier);
  }
}

void Kestro_Damage::DetachWheel(Kestro_WheelCollider* wheel) {
  if (wheel == nullptr) return;
  engine::WheelCollider* collider = wheel->WheelCollider();
  // A disabled collider also marks a wheel that is already off, so a second call makes no second
  // loose copy.
  if (collider == nullptr || !collider->enabled()) return;
  collider->SetEnabled(false);
  const auto at =
      std::find_if(wheels.begin(), wheels.end(), [wheel](const auto& w) { return w.Get() == wheel; });
  // Stays null for a wheel outside the list. It still comes off, but no state is kept by which a
  // repair could show its model again.
  WheelState* state =
      at != wheels.end() ? &_wheelStates[static_cast<std::size_t>(at - wheels.begin())] : nullptr;
  if (state != nullptr) state->detached = true;
  engine::Transform* model = wheel->wheelModel.Get();
  // A wheel without a model only loses its collider; there is nothing to copy.
  if (model == nullptr) return;

  engine::GameObject* loose = CopyModel(model->gameObject());
  auto* body = loose->AddComponent<engine::Rigidbody>();
  body->SetMass(collider->mass);
  // One convex collider from the biggest mesh stands for the whole wheel. Without such a mesh the
  // loose copy has a body but no collider.
  if (engine::MeshFilter* biggest = Kestro_GetBounds::GetBiggestMesh(loose)) {
    engine::GameObject* holder = engine::GameObject::Create("Mesh Collider");
    holder->SetLayer(loose->layer());
    holder->transform()->SetParent(loose->transform(), false);
    holder->transform()->SetPosition(Kestro_GetBounds::GetBoundsCenter(loose));
    auto* meshCollider = holder->AddComponent<engine::MeshCollider>();
    meshCollider->SetConvex(true);
    meshCollider->SetSharedMesh(biggest->sharedMesh());
  }
  // The original stays hidden until a repair brings the wheel back.
  model->gameObject()->SetActive(false);
  if (state != nullptr) {
    state->hiddenModel = model->gameObject();
    state->loose = loose;
  }
}

// ---- every frame ----

float Kestro_Damage::EaseShare(float dt) const {
  // The share of the remaining way covered in this frame. At 0.1 a gap of 1 shrinks to 0.9 and
  // then 0.81, so the movement slows as it nears its end.
  return deformationMode == DeformationMode::Fast ? 1.0f : engine::Clamp01(dt * EaseRate);
}

void Kestro_Damage::Update() {
  if (CarController() == nullptr) return;
  const float dt = engine::Time::deltaTime();
  // Repair goes first because it changes the targets; a deformation still running then works with
  // the new ones in the same frame.
  RepairStep(dt);
  DeformationStep(dt);
}

void Kestro_Damage::RepairStep(float dt) {
  // A request made while nothing is damaged has no effect.
  if (repaired || !repairNow) return;
  // Assumed finished until a vertex or wheel below turns out to be still too far from its
  // original.
  repaired = true;
  const float share = EaseShare(dt);
  const float close = minimumVertDistanceForDamagedMesh;
  for (std::size_t k = 0; k < meshFilters.size(); ++k) {
    engine::Mesh* mesh = DeformedMesh(k);
    if (mesh == nullptr) continue;
    std::vector<glm::vec3>& target = damagedMeshData[k].meshVerts;
    const std::vector<glm::vec3>& origin = originalMeshData[k].meshVerts;
    for (std::size_t v = 0; v < target.size(); ++v) {
      // A full share copies the original itself, so no rounding error is left behind.
      target[v] = share >= 1.0f ? origin[v] : target[v] + (origin[v] - target[v]) * share;
      if (glm::distance(target[v], origin[v]) >= close) repaired = false;
    }
    // DeformedMesh has checked that the vertex counts agree, so the copy fits the mesh's storage.
    std::copy(target.begin(), target.end(), mesh->vertices.begin());
    if (recalculateNormals) mesh->RecalculateNormals();
    if (recalculateBounds) mesh->RecalculateBounds();
  }
  for (std::size_t w = 0; w < wheels.size(); ++w) {
    Kestro_WheelCollider* wheel = wheels[w].Get();
    if (wheel == nullptr) continue;
    engine::Transform* node = wheel->transform();
    const OriginalWheelPos& origin = originalWheelData[w];
    glm::vec3 position = node->localPosition();
    // Wheels ease from where the node stands now, while meshes ease from their damaged target.
    position = share >= 1.0f ? origin.wheelPosition : position + (origin.wheelPosition - position) * share;
    if (glm::distance(position, origin.wheelPosition) >= close) repaired = false;
    node->SetLocalPosition(position);
    // Rotation is not eased; it returns on the first repair step.
    node->SetLocalRotation(origin.wheelRotation);
    // The target follows the node, so a knock during the repair adds to the position reached, not
    // to the old damage.
    damagedWheelData[w].wheelPosition = position;
    WheelState& state = _wheelStates[w];
    // The model and the collider come back on the first repair step, before the wheel has eased
    // all the way into place.
    if (engine::GameObject* hidden = state.hiddenModel.Get()) hidden->SetActive(true);
    state.hiddenModel = {};
    state.detached = false;
    if (engine::WheelCollider* collider = wheel->WheelCollider(); collider != nullptr && !collider->enabled())
      collider->SetEnabled(true);
    wheel->Inflate();
  }
  if (const Kestro_Lights* manager = CarController()->Lights()) {
    for (const auto& ref : manager->lights)
      if (Kestro_Light* light = ref.Get()) light->OnRepair();
  }
  // Until then the request stays set and the repair goes on in the next frame. It ends within the
  // tolerance, so an eased repair can leave a remainder smaller than that.
  if (repaired) repairNow = false;
}

void Kestro_Damage::DeformationStep(float dt) {
  if (deformed || !deformingNow) return;
  deformed = true;
  // Counts the time spent easing, which decides below when to stop.
  deformationTime += dt;
  const float share = EaseShare(dt);
  for (std::size_t k = 0; k < meshFilters.size(); ++k) {
    engine::Mesh* mesh = DeformedMesh(k);
    if (mesh == nullptr) continue;
    // Read only here: the visible mesh moves towards the target, and the target itself stays.
    const std::vector<glm::vec3>& target = damagedMeshData[k].meshVerts;
    // In place: the mesh keeps its storage, so a deforming frame allocates nothing.
    for (std::size_t v = 0; v < target.size(); ++v)
      mesh->vertices[v] =
          share >= 1.0f ? target[v] : mesh->vertices[v] + (target[v] - mesh->vertices[v]) * share;
    if (recalculateNormals) mesh->RecalculateNormals();
    if (recalculateBounds) mesh->RecalculateBounds();
  }
  for (std::size_t w = 0; w < wheels.size(); ++w) {
    Kestro_WheelCollider* wheel = wheels[w].Get();
    if (wheel == nullptr) continue;
    engine::Transform* node = wheel->transform();
    const glm::vec3 position = node->localPosition();
    const glm::vec3& target = damagedWheelData[w].wheelPosition;
    node->SetLocalPosition(share >= 1.0f ? target : position + (target - position) * share);
  }
  // Fast mode is done after one pass. Eased mode ends by time, not by distance, so a small gap to
  // the target may remain when EaseSeconds have passed.
  if (deformationMode == DeformationMode::Fast || deformationTime > EaseSeconds) {
    deformingNow = false;
    deformationTime = 0.0f;
  } else {
    // Clears the done flag set at the top, so the next frame goes on easing.
    deformed = false;
  }
}

// ---- what the runner and tests read ----

engine::Mesh* Kestro_Damage::DeformedMesh(std::size_t index) const {
  if (index >= _meshes.size()) return nullptr;
  const engine::MeshFilter* filter = meshFilters[index].Get();
  engine::Mesh* mesh = _meshes[index].get();
  // A filter given another mesh since (a tuning part's swap) no longer shows this copy;
  // a copy whose vertex count changed no longer matches its data.
  if (filter == nullptr || filter->sharedMesh().get() != mesh) return nullptr;
  // Equal counts let the callers use one index for the mesh and for both of its data lists.
  if (mesh->vertices.size() != originalMeshData[index].meshVerts.size()) return nullptr;
  return mesh;
}

// Measures the vertices on show, not the targets, so during easing the value grows towards the
// full dent. Meshes that no longer match their data are left out, and without any the result is 0.
float Kestro_Damage::MaxDent() const {
  float farthest = 0.0f;
  for (std::size_t k = 0; k < meshFilters.size(); ++k) {
    const engine::Mesh* mesh = DeformedMesh(k);
    if (mesh == nullptr) continue;
    const std::vector<glm::vec3>& origin = originalMeshData[k].meshVerts;
    for (std::size_t v = 0; v < origin.size(); ++v)
      farthest = std::max(farthest, glm::distance(mesh->vertices[v], origin[v]));
  }
  return farthest;
}

int Kestro_Damage::DetachedWheels() const {
  // Counts the flags set by DetachWheel; a repair step clears them.
  return static_cast<int>(std::count_if(_wheelStates.begin(), _wheelStates.end(),
                                        [](const WheelState& s) { return s.detached; }));
}

engine::GameObject* Kestro_Damage::LooseWheel(std::size_t index) const {
  // Null for an index out of range and for a wheel that has left no loose copy, such as one
  // detached without a model.
  return index < _wheelStates.size() ? _wheelStates[index].loose.Get() : nullptr;
}

}  // namespace tarn
