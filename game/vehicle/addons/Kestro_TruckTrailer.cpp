/*
 * Joins a trailer to a car through a configurable joint and lets it go again. A trailer entering
 * the attacher's trigger starts the tow: the attacher has the trailer connect its joint to the
 * car's body, then records the trailer and may reframe the camera. Release should also go through
 * the attacher, which clears the trailer's state along with its own. The last function registers a
 * trailer template for tests.
 */
#include "game/vehicle/addons/Kestro_TruckTrailer.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/addons/Kestro_TrailerAttacher.h"
#include "game/vehicle/camera/Kestro_Camera.h"

namespace tarn {

using engine::ConfigurableJointMotion;

// ---- trailer ----

void Kestro_TruckTrailer::Start() {
  if (rigid.Get() == nullptr) rigid = GetComponent<engine::Rigidbody>();
  if (joint.Get() == nullptr) joint = GetComponent<engine::ConfigurableJoint>();
  // The marker's world position is converted to the trailer's local space before it becomes the
  // body's centre of mass.
  if (engine::Rigidbody* body = rigid.Get())
    if (const engine::Transform* com = COM.Get())
      body->SetCenterOfMass(transform()->InverseTransformPoint(com->position()));
  for (TrailerWheel& wheel : trailerWheels) {
    engine::WheelCollider* collider = wheel.wheelCollider.Get();
    // Skips entries without a collider and entries that have a model, leaving just the wheels to
    // report and disable.
    if (collider == nullptr || wheel.wheelModel.Get() != nullptr) continue;
    engine::Debug::LogError(MissingModelMessage(collider->gameObject()->name(), gameObject()->name()), this);
    collider->SetEnabled(false);
  }
  // A trailer attached before its Start keeps its connection; freeing the joint here would drop
  // the tow.
  if (!attached) FreeJoint();
}

void Kestro_TruckTrailer::Update() {
  for (const TrailerWheel& wheel : trailerWheels) {
    const engine::WheelCollider* collider = wheel.wheelCollider.Get();
    engine::GameObject* model = wheel.wheelModel.Get();
    if (collider == nullptr || model == nullptr || !collider->enabled()) continue;
    glm::vec3 position;
    glm::quat rotation;
    collider->GetWorldPose(position, rotation);
    model->transform()->SetPositionAndRotation(position, rotation);
  }
}

// Limits are left alone, so AttachTrailer only has to set the connected body and the six motions
// again.
void Kestro_TruckTrailer::FreeJoint() {
  engine::ConfigurableJoint* j = joint.Get();
  if (j == nullptr) return;
  j->SetConnectedBody(nullptr);
  j->SetXMotion(ConfigurableJointMotion::Free);
  j->SetYMotion(ConfigurableJointMotion::Free);
  j->SetZMotion(ConfigurableJointMotion::Free);
  j->SetAngularXMotion(ConfigurableJointMotion::Free);
  j->SetAngularYMotion(ConfigurableJointMotion::Free);
  j->SetAngularZMotion(ConfigurableJointMotion::Free);
}

void Kestro_TruckTrailer::AttachTrailer(Kestro_TrailerAttacher& by) {
  Kestro_CarController* car = by.CarController();
  if (car == nullptr) return;
  carController = car;
  attacher = &by;
  attached = true;
  if (engine::GameObject* l = legs.Get()) l->SetActive(false);
  if (engine::ConfigurableJoint* j = joint.Get()) {
    j->SetConnectedBody(car->Rigid());
    // With the default restrictions the hitch cannot slide, turns freely about the joint's Y, and
    // turns about X and Z within the joint's limits.
    j->SetXMotion(jointRestrictions.motionX);
    j->SetYMotion(jointRestrictions.motionY);
    j->SetZMotion(jointRestrictions.motionZ);
    j->SetAngularXMotion(jointRestrictions.angularMotionX);
    j->SetAngularYMotion(jointRestrictions.angularMotionY);
    j->SetAngularZMotion(jointRestrictions.angularMotionZ);
  }
}

void Kestro_TruckTrailer::DetachTrailer() {
  carController = nullptr;
  attacher = nullptr;
  attached = false;
  if (engine::GameObject* l = legs.Get()) l->SetActive(true);
  FreeJoint();
}

// ---- attacher ----

namespace {

// The player camera when it follows `car`: another car's tow must not reframe the view.
Kestro_Camera* CameraOn(const Kestro_CarController* car) {
  // A null car must be refused here: it would equal the empty target of a camera that follows
  // nothing, and callers use the car once they get a camera.
  if (car == nullptr) return nullptr;
  Kestro_SceneManager* scene = Kestro_SceneManager::Existing();
  Kestro_Camera* camera = scene != nullptr ? scene->activePlayerCamera.Get() : nullptr;
  if (camera == nullptr || camera->cameraTarget.playerVehicle.Get() != car) return nullptr;
  return camera;
}

}  // namespace

void Kestro_TrailerAttacher::OnEnable() {
  if (!AttachToController()) return;
  if (Kestro_OtherAddons* addons = CarController()->OtherAddonsManager()) addons->TrailAttacher(this);
}

void Kestro_TrailerAttacher::OnTriggerEnter(engine::Collider& other) {
  if (attached) return;
  // The collider touched may sit on a child such as a wheel, so the trailer is looked for up the
  // hierarchy.
  if (auto* trailer = other.GetComponentInParent<Kestro_TruckTrailer>()) AttachTrailer(*trailer);
}

void Kestro_TrailerAttacher::AttachTrailer(Kestro_TruckTrailer& trailer) {
  // A trailer already in tow is not taken over by a second attacher.
  if (trailer.attached) return;
  trailer.AttachTrailer(*this);
  _trailer = &trailer;
  attachedTrailer = &trailer;
  attached = true;
  Kestro_CarController* car = CarController();
  if (Kestro_Camera* camera = CameraOn(car)) camera->AutoFocus(car->gameObject(), trailer.gameObject());
}

void Kestro_TrailerAttacher::DetachTrailer() {
  // Read before the reference is cleared, as it decides below whether the view goes back to the
  // car alone. A call with nothing in tow leaves the camera as it is.
  const bool towing = attachedTrailer.Get() != nullptr;
  if (Kestro_TruckTrailer* trailer = attachedTrailer.Get()) trailer->DetachTrailer();
  attachedTrailer = nullptr;
  attached = false;
  Kestro_CarController* car = CarController();
  if (towing)
    if (Kestro_Camera* camera = CameraOn(car)) camera->AutoFocus(car->gameObject());
}

// ---- test template ----

void RegisterTestTrailerTemplate() {
  engine::Resources::RegisterTemplate(kTestTrailerTemplate, [] {
    engine::GameObject* root = engine::GameObject::Create("Trailer");
    auto* body = root->AddComponent<engine::Rigidbody>();
    body->SetMass(1500.0f);
    root->AddComponent<engine::BoxCollider>()->SetSize({2.4f, 1.2f, 7.0f});
    auto* trailer = root->AddComponent<Kestro_TruckTrailer>();
    trailer->rigid = body;
    trailer->joint = root->AddComponent<engine::ConfigurableJoint>();
    constexpr float kHalfTrack = 1.0f, kAxleZ = -2.5f, kHalfSpacing = 0.7f;
    for (int i = 0; i < 4; ++i) {
      // Even indices go left and odd ones right, the first two on the front axle: wheel 0 lands at
      // x -1.0, z -1.8 and wheel 3 at x 1.0, z -3.2.
      const float x = (i % 2 == 0 ? -1.0f : 1.0f) * kHalfTrack;
      const float z = kAxleZ + (i < 2 ? kHalfSpacing : -kHalfSpacing);
      engine::GameObject* node = engine::GameObject::Create(i % 2 == 0 ? "Wheel_L" : "Wheel_R");
      node->transform()->SetParent(root->transform(), false);
      node->transform()->SetLocalPosition({x, -0.3f, z});
      engine::GameObject* model = engine::GameObject::Create("Model");
      // The model is the wheel node's sibling, not its child; the trailer's Update places it from
      // the collider's world pose.
      model->transform()->SetParent(root->transform(), false);
      trailer->trailerWheels.push_back({node->AddComponent<engine::WheelCollider>(), model});
    }
    return root;
  });
}

}  // namespace tarn
