#pragma once

// The scene's car shadows, drawn as one dynamic mesh of a quad per car. Every frame
// the update schedules one downward ray per grounded shadow as a batch; the late
// update, after every car has moved, completes the batch, takes each car's nearest
// ground hit that is not one of its own colliders, and rebuilds the mesh in one pass
// with height and camera-distance fading. All buffers persist and grow in powers of
// two, so a frame allocates nothing once the largest count of shadows has been seen.
//
// The scene holds one system on an object with a mesh filter and a mesh renderer; a
// car's shadow finds it, never creates it.

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <span>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace tarn::engine {
class Camera;
class MeshFilter;
class MeshRenderer;
}  // namespace tarn::engine

namespace tarn {

class CarBlobShadow;

// One drawn shadow's values, copied out of its car for the mesh job.
struct ShadowInput {
  glm::vec3 anchor{0.0F}, forward{0.0F, 0.0F, 1.0F}, up{0.0F, 1.0F, 0.0F};
  glm::vec3 groundPoint{0.0F}, groundNormal{0.0F, 1.0F, 0.0F};
  glm::vec2 size{0.0F};
  float opacity = 0.0F, fadeStartHeight = 0.0F, fadeEndHeight = 0.0F, growAtMaxHeight = 1.0F;
};

// Writes one quad per visible input into the vertex, uv and colour views (4 entries
// a quad), the quads' bounds (min x, y, z, then max x, y, z; zeros for none) and
// their count.
struct BuildBlobShadowMeshJob {
  std::span<const ShadowInput> inputs;
  std::span<glm::vec3> vertices;
  std::span<glm::vec2> uvs;
  std::span<engine::Color32> colors;
  std::span<float, 6> bounds;
  int* quadCount = nullptr;
  glm::vec3 cameraPosition{0.0F};
  bool hasCamera = false;
  float maxDrawDistance = 0.0F;    // m: nothing drawn beyond
  float fadeStartDistance = 0.0F;  // m: distance fading starts
  float surfaceOffset = 0.0F;      // m the quad is lifted along the ground normal

  void Execute() const;
};

class BlobShadowSystem : public engine::Component {
 public:
  static constexpr const char* ResourcesMaterialPath = "CarBlobShadow";
  static constexpr int MaxHitsPerRay = 2;

  engine::MaterialPtr shadowMaterial;  // set on the scene object, else loaded from ResourcesMaterialPath
  float maxDrawDistance = 60.0F;       // m from the camera beyond which no shadow is drawn
  float distanceFadeStart = 0.75F;     // share of maxDrawDistance where distance fading starts
  int groundMask = engine::Physics::AllLayers;  // layers the ground rays may hit
  float probeUp = 1.5F;                         // m above the anchor the rays start
  float probeDown = 8.0F;                       // m below the anchor they reach
  float surfaceOffset = 0.03F;                  // m the quad is lifted along the ground normal
  int raysPerJob = 8;                           // fewest ray commands per worker job

  // The registered system; without one (and unless the application is quitting) the
  // first in the scene, which is kept. Never makes one.
  static BlobShadowSystem* Instance();
  // Ignored while quitting, for null, without a system or when already registered.
  static void Register(CarBlobShadow* shadow);
  static void Unregister(CarBlobShadow* shadow);

  // ---- what the system holds, for checks ----
  int Capacity() const { return capacity_; }
  int BuiltQuadCapacity() const { return builtQuadCapacity_; }
  int RegisteredCount() const { return static_cast<int>(shadows_.size()); }
  int ProbedCount() const { return static_cast<int>(probed_.size()); }
  // Quads the last mesh job wrote, and its colour stream (4 a quad).
  int QuadCount() const { return jobQuadCount_; }
  std::span<const engine::Color32> Colors() const { return colors_; }
  std::size_t CommandBufferSize() const { return commands_.size(); }
  std::size_t HitBufferSize() const { return hits_.size(); }
  const engine::MeshPtr& ShadowMesh() const { return mesh_; }
  engine::MeshRenderer* Renderer() const;

  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  void ScheduleProbes();
  void ConsumeProbes();
  void BuildMesh();
  void DisableRenderer();
  void CompletePending();
  void EnsureCapacity(int count);
  void EnsureIndices(int quadCount);
  void ReleaseBuffers();

  std::vector<engine::Ref<CarBlobShadow>> shadows_;
  std::vector<engine::Ref<CarBlobShadow>> probed_;  // in ray order
  std::vector<engine::RaycastCommand> commands_;
  std::vector<engine::RaycastHit> hits_;
  std::vector<ShadowInput> inputs_;
  std::vector<glm::vec3> vertices_;
  std::vector<glm::vec2> uvs_;
  std::vector<engine::Color32> colors_;
  std::vector<int> indices_;
  std::array<float, 6> jobBounds_{};
  int jobQuadCount_ = 0;
  engine::RaycastBatch probeHandle_;
  bool probeScheduled_ = false;
  int capacity_ = 0;
  int builtQuadCapacity_ = -1;
  engine::MeshPtr mesh_;
  engine::Ref<engine::MeshFilter> meshFilter_;
  engine::Ref<engine::MeshRenderer> meshRenderer_;
  engine::Ref<engine::Camera> activeCamera_;
};

}  // namespace tarn
