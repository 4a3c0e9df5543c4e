/*
 * Draws ground shadows under cars by probing the ground with batched rays and turning the results
 * into one mesh of quads. Cars register through static calls that look up a shared instance.
 * Update fills the ray commands and starts the batch; LateUpdate must finish it and hand ground
 * points back to the shadows before it copies their values into job inputs. The job then culls,
 * fades and writes quads, which are copied into the mesh. Rays, hits, inputs and vertex streams
 * share one capacity, and growing it frees the old buffers, so a pending batch is completed first.
 */
#include "game/vehicle/effects/BlobShadowSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/vehicle/effects/CarBlobShadow.h"

namespace tarn {

namespace {

// Smallest capacity ever allocated, so the first few cars don't each cause a reallocation.
constexpr int kMinCapacity = 16;
constexpr std::size_t kListCapacity = 64;
constexpr glm::vec3 kWorldUp{0.0F, 1.0F, 0.0F};

// Shared by the static calls and the component's own life cycle: Awake sets the instance,
// OnDestroy clears it, and OnApplicationQuit raises the flag.
struct BlobShadowState {
  engine::Ref<BlobShadowSystem> instance;
  bool applicationQuitting = false;
};

// True from either source: the flag raised by this component's own quit callback, or the
// application's own state when there is a current application.
bool Quitting() {
  const engine::Application* app = engine::Application::Current();
  return engine::Statics<BlobShadowState>().applicationQuitting || (app != nullptr && app->isQuitting());
}

// The shadow material as its asset authors it: a shader, its main texture and colour.
struct ShadowMaterialRecord {
  std::string name = "CarBlobShadow";
  std::string shader = "Particles/Unlit";
  std::string texture;  // texture asset path; none for a plain quad
  engine::Color color{0.0F, 0.0F, 0.0F, 1.0F};
  int renderQueue = -1;  // -1: the shader's
  TARN_FIELDS(name, shader, texture, color, renderQueue)
};

// The material asset at `path`, made once per application from its record so every
// load yields the same material; null when there is no record or it does not parse.
engine::MaterialPtr LoadMaterial(std::string_view path) {
  // A material registered earlier is returned as it is, so the record is read and parsed only
  // while no material is known under this path.
  if (engine::MaterialPtr known = engine::Resources::Find<engine::Material>(path)) return known;
  const std::optional<std::string> text = engine::Resources::ReadAssetFile(std::string(path) + ".json");
  if (!text) return nullptr;
  ShadowMaterialRecord record;
  try {
    engine::JsonUtility::FromJsonOverwrite(*text, record);
  } catch (const std::exception& e) {
    // A broken record is logged and nothing is registered, so a later load tries the file again. A
    // missing record returns null without a message here.
    engine::Debug::LogError("[Resources] " + std::string(path) + " could not be read: " + e.what());
    return nullptr;
  }
  engine::MaterialPtr material = engine::Material::Create(record.shader);
  material->SetName(record.name);
  material->SetColor(record.color);
  if (!record.texture.empty())
    material->SetMainTexture(engine::Resources::Load<engine::Texture>(record.texture));
  if (record.renderQueue >= 0) material->SetRenderQueue(record.renderQueue);
  // Registering is what makes the next call return this same object instead of building a second
  // material.
  engine::Resources::Register<engine::Material>(std::string(path), material);
  return material;
}

template <class T>
void Reallocate(std::vector<T>& buffer, std::size_t size) {
  // Swapping with a new vector drops the old contents and leaves exactly `size` value-initialised
  // elements; nothing is carried over from the smaller buffer.
  std::vector<T>(size).swap(buffer);
}

template <class T>
void Release(std::vector<T>& buffer) {
  // Swapping with an empty vector gives the memory back, which clear() alone would not do.
  std::vector<T>().swap(buffer);
}

bool Contains(const std::vector<std::int64_t>& ids, std::int64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// ---- the mesh job ----

void BuildBlobShadowMeshJob::Execute() const {
  // Both corners start inverted, so the first vertex written replaces them. If no quad is written
  // they are reset to zero after the loop.
  constexpr float kLargest = std::numeric_limits<float>::max();
  glm::vec3 lo{kLargest}, hi{-kLargest};
  // Comparing squared distances culls far shadows before the square root is taken.
  const float maxSq = maxDrawDistance * maxDrawDistance;
  // The lower limit keeps the division below finite when fading starts at or beyond the draw
  // distance.
  const float fadeSpan = std::max(maxDrawDistance - fadeStartDistance, 0.0001F);
  int q = 0;
  for (const ShadowInput& in : inputs) {
    float alpha = in.opacity;
    if (hasCamera) {
      const glm::vec3 toCamera = in.anchor - cameraPosition;
      const float dSq = glm::dot(toCamera, toCamera);
      if (dSq > maxSq) continue;
      const float d = std::sqrt(dSq);
      // With a draw distance of 60 and fading from 45, a shadow 52.5 m away gets (52.5 - 45) / 15
      // = 0.5 and so keeps half its opacity.
      if (d > fadeStartDistance) alpha *= 1.0F - engine::Clamp01((d - fadeStartDistance) / fadeSpan);
    }
    // Height is measured along the ground normal, not straight up, so on a slope it is the
    // distance from the ground plane.
    const float h = glm::dot(in.anchor - in.groundPoint, in.groundNormal);
    // w runs from 0 at the start height to 1 at the end height. With heights 0.5 and 2.5, an
    // anchor at 1.5 gives w = 0.5, which halves alpha.
    const float w =
        engine::Clamp01((h - in.fadeStartHeight) / std::max(in.fadeEndHeight - in.fadeStartHeight, 0.0001F));
    alpha *= 1.0F - w;
    // Skipping here leaves q unchanged, so visible quads stay packed. An alpha just above this
    // limit still rounds to byte 1, so no quad is written with byte 0.
    if (alpha <= 0.002F) continue;
    // The quad grows as it fades: with growAtMaxHeight 1.4 and w = 0.5 the scale is 1.2.
    const float scale = 1.0F + (in.growAtMaxHeight - 1.0F) * w;

    const glm::vec3& n = in.groundNormal;
    // Removing the part along the normal lays the car's forward into the ground plane, so the quad
    // follows the slope.
    glm::vec3 f = in.forward - n * glm::dot(in.forward, n);
    // A car on its nose has no forward along the ground: its up orients the quad.
    if (glm::dot(f, f) < 0.000001F) f = in.up - n * glm::dot(in.up, n);
    const float length = glm::length(f);
    // The length check avoids dividing by zero; a zero direction would collapse the quad to a
    // point.
    f = length > 0.00001F ? f / length : glm::vec3(0.0F);

    const glm::vec3 c = in.groundPoint + n * surfaceOffset;
    // Half extents: size.x spans the quad sideways and size.y along the car's direction. For a
    // normal of +Y and a forward of +Z, the cross product gives +X.
    const glm::vec3 r = glm::cross(n, f) * (in.size.x * 0.5F * scale);
    const glm::vec3 fw = f * (in.size.y * 0.5F * scale);
    const auto v = static_cast<std::size_t>(q) * 4;
    // Corner order is back left, back right, front left, front right. EnsureIndices relies on this
    // order for its triangles.
    vertices[v] = c - r - fw;
    vertices[v + 1] = c + r - fw;
    vertices[v + 2] = c - r + fw;
    vertices[v + 3] = c + r + fw;
    uvs[v] = {0.0F, 0.0F};
    uvs[v + 1] = {1.0F, 0.0F};
    uvs[v + 2] = {0.0F, 1.0F};
    uvs[v + 3] = {1.0F, 1.0F};
    // The integer part of the rounded-up byte, as the colour is quantised.
    const auto a = static_cast<std::uint8_t>(std::floor(engine::Clamp01(alpha) * 255.0F + 0.5F));
    for (std::size_t k = 0; k < 4; ++k) {
      colors[v + k] = engine::Color32(255, 255, 255, a);
      lo = glm::min(lo, vertices[v + k]);
      hi = glm::max(hi, vertices[v + k]);
    }
    ++q;
  }
  *quadCount = q;
  if (q == 0) lo = hi = glm::vec3(0.0F);
  bounds[0] = lo.x;
  bounds[1] = lo.y;
  bounds[2] = lo.z;
  bounds[3] = hi.x;
  bounds[4] = hi.y;
  bounds[5] = hi.z;
}

// ---- registration ----

BlobShadowSystem* BlobShadowSystem::Instance() {
  BlobShadowState& state = engine::Statics<BlobShadowState>();
  // The search of the scene runs only while no live instance is held; a search that finds nothing
  // is repeated at the next call.
  if (BlobShadowSystem* known = state.instance.Get()) return known;
  if (Quitting()) return nullptr;
  BlobShadowSystem* found = engine::FindObjectOfType<BlobShadowSystem>();
  state.instance = found;
  return found;
}

void BlobShadowSystem::Register(CarBlobShadow* shadow) {
  if (Quitting() || shadow == nullptr) return;
  BlobShadowSystem* system = Instance();
  if (system == nullptr) return;
  // A linear scan keeps each shadow in the list once; a duplicate would draw its quad twice and
  // darken it.
  for (const engine::Ref<CarBlobShadow>& known : system->shadows_)
    if (known == shadow) return;
  system->shadows_.emplace_back(shadow);
}

void BlobShadowSystem::Unregister(CarBlobShadow* shadow) {
  BlobShadowSystem* system = Instance();
  if (system == nullptr) return;
  auto& list = system->shadows_;
  // Erasing keeps the order of the remaining shadows. An unknown shadow leaves the list untouched.
  const auto it = std::find_if(list.begin(), list.end(),
                               [shadow](const engine::Ref<CarBlobShadow>& s) { return s == shadow; });
  if (it != list.end()) list.erase(it);
}

engine::MeshRenderer* BlobShadowSystem::Renderer() const { return meshRenderer_.Get(); }

// ---- life cycle ----

void BlobShadowSystem::Awake() {
  BlobShadowState& state = engine::Statics<BlobShadowState>();
  // A second system removes itself and returns before it creates a mesh or takes over the shared
  // instance.
  if (BlobShadowSystem* other = state.instance.Get(); other != nullptr && other != this) {
    engine::Destroy(this);
    return;
  }
  state.instance = this;
  shadows_.reserve(kListCapacity);
  probed_.reserve(kListCapacity);

  // The mesh is built in world coordinates.
  transform()->SetPositionAndRotation(glm::vec3(0.0F), glm::quat(1.0F, 0.0F, 0.0F, 0.0F));
  transform()->SetLocalScale(glm::vec3(1.0F));

  meshFilter_ = GetComponent<engine::MeshFilter>();
  meshRenderer_ = GetComponent<engine::MeshRenderer>();
  mesh_ = std::make_shared<engine::Mesh>();
  mesh_->name = "BlobShadows";
  mesh_->MarkDynamic();
  if (engine::MeshFilter* filter = meshFilter_.Get()) filter->SetSharedMesh(mesh_);

  // A material set on the scene object wins; the asset is only loaded when there is none.
  if (!shadowMaterial) shadowMaterial = LoadMaterial(ResourcesMaterialPath);
  if (!shadowMaterial) {
    engine::Debug::LogError(
        "[BlobShadowSystem] No material assigned and none found at Resources/CarBlobShadow. Blob shadows are "
        "disabled.");
    SetEnabled(false);
  }
  if (engine::MeshRenderer* renderer = meshRenderer_.Get()) {
    renderer->SetSharedMaterial(shadowMaterial);
    renderer->SetShadowCastingMode(engine::ShadowCastingMode::Off);
    renderer->SetReceiveShadows(false);
    renderer->SetLightProbeUsage(engine::LightProbeUsage::Off);
    renderer->SetReflectionProbeUsage(engine::ReflectionProbeUsage::Off);
    renderer->SetMotionVectorGenerationMode(engine::MotionVectorGenerationMode::ForceNoMotion);
    renderer->SetAllowOcclusionWhenDynamic(false);
    // The renderer stays off until BuildMesh has produced at least one quad.
    renderer->SetEnabled(false);
  }
  jobBounds_.fill(0.0F);
  jobQuadCount_ = 0;
}

// The flag stays raised, so shadows registering during shutdown are ignored and no new scene
// search starts.
void BlobShadowSystem::OnApplicationQuit() { engine::Statics<BlobShadowState>().applicationQuitting = true; }

void BlobShadowSystem::OnDestroy() {
  // The batch must finish before its command and hit buffers are released below.
  CompletePending();
  BlobShadowState& state = engine::Statics<BlobShadowState>();
  // Only the registered system clears the reference, so a duplicate being destroyed leaves the
  // real one in place.
  if (state.instance == this) state.instance = nullptr;
  mesh_.reset();
  ReleaseBuffers();
  jobBounds_.fill(0.0F);
  jobQuadCount_ = 0;
}

// ---- every frame ----

void BlobShadowSystem::Update() { ScheduleProbes(); }

void BlobShadowSystem::LateUpdate() {
  // The main camera is looked up only when the held reference is empty, not on each frame.
  if (activeCamera_.Get() == nullptr) activeCamera_ = engine::Camera::main();
  // Probes come first because BuildMesh reads the ground values that this step stores in the
  // shadows.
  ConsumeProbes();
  BuildMesh();
}

void BlobShadowSystem::ScheduleProbes() {
  probed_.clear();
  for (const engine::Ref<CarBlobShadow>& ref : shadows_) {
    CarBlobShadow* shadow = ref.Get();
    if (shadow == nullptr) continue;
    if (shadow->AlignToGround()) {
      probed_.push_back(ref);
    } else {
      // A shadow that doesn't align to the ground needs no ray: its own anchor serves as the
      // ground point.
      shadow->SetGround(shadow->AnchorPosition(),
                        shadow->AlignToNormal() ? shadow->transform()->up() : kWorldUp, true);
    }
  }
  const int n = static_cast<int>(probed_.size());
  if (n == 0) return;
  EnsureCapacity(n);
  for (std::size_t i = 0; i < probed_.size(); ++i) {
    engine::RaycastCommand& command = commands_[i];
    // Starting above the anchor lets the ray find ground that lies slightly higher than it. With
    // the defaults the ray is 1.5 + 8 = 9.5 m long, ending 8 m below the anchor.
    command.from = probed_[i]->AnchorPosition() + kWorldUp * probeUp;
    command.direction = -kWorldUp;
    command.distance = probeUp + probeDown;
    command.layerMask = groundMask;
    command.hitTriggers = engine::QueryTriggerInteraction::Ignore;
  }
  const auto count = static_cast<std::size_t>(n);
  // Only the used front of each buffer is passed. Three rays use 3 commands and 6 hit slots, even
  // when the capacity is 16.
  probeHandle_ = engine::ScheduleRaycastBatch(std::span(commands_).first(count),
                                              std::span(hits_).first(count * MaxHitsPerRay),
                                              std::max(raysPerJob, 1), MaxHitsPerRay);
  probeScheduled_ = true;
}

void BlobShadowSystem::ConsumeProbes() {
  if (!probeScheduled_) return;
  CompletePending();
  for (std::size_t i = 0; i < probed_.size(); ++i) {
    CarBlobShadow* shadow = probed_[i].Get();
    if (shadow == nullptr) continue;
    const engine::RaycastHit* choice = nullptr;
    for (std::size_t k = 0; k < static_cast<std::size_t>(MaxHitsPerRay); ++k) {
      // Ray i owns the slots from i * MaxHitsPerRay, so ray 3 reads slots 6 and 7. This depends on
      // probed_ keeping the order in which the commands were filled.
      const engine::RaycastHit& hit = hits_[i * MaxHitsPerRay + k];
      const engine::Collider* collider = hit.collider();
      // Slots without a collider hold no hit, and the car's own colliders must not catch its
      // shadow.
      if (collider == nullptr || Contains(shadow->OwnColliderIds(), collider->GetInstanceID())) continue;
      // The distances are compared, so the choice doesn't depend on the order of the hits within a
      // ray's slots.
      if (choice == nullptr || hit.distance < choice->distance) choice = &hit;
    }
    if (choice != nullptr) {
      shadow->SetGround(choice->point, shadow->AlignToNormal() ? choice->normal : kWorldUp, true);
    } else {
      shadow->SetGround(shadow->AnchorPosition(), kWorldUp, false);
    }
  }
}

void BlobShadowSystem::BuildMesh() {
  // Counting first lets the buffers grow before any input is written; growing later would discard
  // the inputs already copied.
  int count = 0;
  for (const engine::Ref<CarBlobShadow>& ref : shadows_)
    if (const CarBlobShadow* shadow = ref.Get(); shadow != nullptr && shadow->HasGround()) ++count;
  if (count == 0) {
    DisableRenderer();
    return;
  }
  EnsureCapacity(count);
  std::size_t i = 0;
  for (const engine::Ref<CarBlobShadow>& ref : shadows_) {
    const CarBlobShadow* shadow = ref.Get();
    // This test matches the counting loop, so i ends at count and the inputs are packed without
    // gaps.
    if (shadow == nullptr || !shadow->HasGround()) continue;
    ShadowInput& in = inputs_[i++];
    const engine::Transform* car = shadow->transform();
    in.anchor = shadow->AnchorPosition();
    in.forward = car->forward();
    in.up = car->up();
    in.groundPoint = shadow->GroundPoint();
    in.groundNormal = shadow->GroundNormal();
    in.size = shadow->Size();
    in.opacity = shadow->Opacity();
    in.fadeStartHeight = shadow->FadeStartHeight();
    in.fadeEndHeight = shadow->FadeEndHeight();
    in.growAtMaxHeight = shadow->GrowAtMaxHeight();
  }

  const engine::Camera* camera = activeCamera_.Get();
  BuildBlobShadowMeshJob job{
      .inputs = std::span<const ShadowInput>(inputs_).first(i),
      .vertices = vertices_,
      .uvs = uvs_,
      .colors = colors_,
      .bounds = jobBounds_,
      .quadCount = &jobQuadCount_,
      .cameraPosition = camera != nullptr ? camera->transform()->position() : glm::vec3(0.0F),
      .hasCamera = camera != nullptr,
      .maxDrawDistance = maxDrawDistance,
      .fadeStartDistance = maxDrawDistance * distanceFadeStart,
      .surfaceOffset = surfaceOffset,
  };
  // The job runs here on the calling thread, so its quad count and bounds can be read straight
  // after.
  job.Execute();
  const int quads = jobQuadCount_;
  // Shadows with ground can still all be culled by distance or faded out.
  if (quads == 0) {
    DisableRenderer();
    return;
  }

  EnsureIndices(quads);
  engine::Mesh& mesh = *mesh_;
  // The streams are refilled where they are: cleared vectors keep their capacity.
  mesh.Clear();
  const auto vertexCount = static_cast<std::ptrdiff_t>(quads) * 4;
  mesh.vertices.assign(vertices_.begin(), vertices_.begin() + vertexCount);
  mesh.uv.assign(uvs_.begin(), uvs_.begin() + vertexCount);
  mesh.colors.resize(static_cast<std::size_t>(vertexCount));
  std::copy(colors_.begin(), colors_.begin() + vertexCount, mesh.colors.begin());
  mesh.triangles.assign(indices_.begin(), indices_.begin() + static_cast<std::ptrdiff_t>(quads) * 6);
  engine::Bounds bounds;
  bounds.SetMinMax({jobBounds_[0], jobBounds_[1], jobBounds_[2]},
                   {jobBounds_[3], jobBounds_[4], jobBounds_[5]});
  mesh.SetBounds(bounds);
  if (engine::MeshRenderer* renderer = meshRenderer_.Get()) renderer->SetEnabled(true);
}

void BlobShadowSystem::DisableRenderer() {
  engine::MeshRenderer* renderer = meshRenderer_.Get();
  // Returning early when already off means the mesh is cleared once, at the change from drawn to
  // not drawn.
  if (renderer == nullptr || !renderer->enabled()) return;
  if (mesh_) mesh_->Clear();
  renderer->SetEnabled(false);
}

// ---- buffers ----

void BlobShadowSystem::CompletePending() {
  // The flag lets callers ask for completion at any time; without a pending batch nothing happens.
  if (!probeScheduled_) return;
  probeHandle_.Complete();
  probeScheduled_ = false;
}

void BlobShadowSystem::EnsureCapacity(int count) {
  if (capacity_ >= count) return;
  // Rounds up to a power of two, at least 16: a count of 3 gives 16 and 17 gives 32, which means
  // 64 hit slots and 128 vertices.
  const int capacity = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(count, kMinCapacity))));
  // The pending batch reads and writes the buffers about to be freed.
  CompletePending();
  ReleaseBuffers();
  const auto k = static_cast<std::size_t>(capacity);
  Reallocate(commands_, k);
  Reallocate(hits_, k * MaxHitsPerRay);
  Reallocate(inputs_, k);
  Reallocate(vertices_, k * 4);
  Reallocate(uvs_, k * 4);
  Reallocate(colors_, k * 4);
  capacity_ = capacity;
}

void BlobShadowSystem::EnsureIndices(int quadCount) {
  if (builtQuadCapacity_ >= quadCount) return;
  // Indices are built for the whole capacity, since they depend only on the quad number. Later
  // frames with fewer quads use the front part without a rebuild.
  Reallocate(indices_, static_cast<std::size_t>(capacity_) * 6);
  for (int quad = 0; quad < capacity_; ++quad) {
    const int v = quad * 4;
    const auto at = static_cast<std::size_t>(quad) * 6;
    // Two triangles share the diagonal from v to v + 3, both wound so that their edges' cross
    // product points along the ground normal. Quad 2 has v = 8 and writes 8, 10, 11, 8, 11, 9 from
    // index 12.
    indices_[at] = v;
    indices_[at + 1] = v + 2;
    indices_[at + 2] = v + 3;
    indices_[at + 3] = v;
    indices_[at + 4] = v + 3;
    indices_[at + 5] = v + 1;
  }
  builtQuadCapacity_ = capacity_;
}

void BlobShadowSystem::ReleaseBuffers() {
  Release(commands_);
  Release(hits_);
  Release(inputs_);
  Release(vertices_);
  Release(uvs_);
  Release(colors_);
  Release(indices_);
  capacity_ = 0;
  // -1 is below any quad count, so the next EnsureIndices call rebuilds the indices just released.
  builtQuadCapacity_ = -1;
}

}  // namespace tarn
