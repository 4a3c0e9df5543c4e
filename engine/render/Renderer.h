#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Collision.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace tarn::engine {

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };
enum class LightProbeUsage { Off = 0, BlendProbes = 1, UseProxyVolume = 2, CustomProvided = 4 };
enum class ReflectionProbeUsage { Off = 0, BlendProbes = 1, BlendProbesAndSkybox = 2, Simple = 3 };
enum class MotionVectorGenerationMode { Camera = 0, Object = 1, ForceNoMotion = 2 };

// What draws an object. Headless it keeps what it would draw with, and the flags
// the game switches, readable; it has no per-frame work.
class Renderer : public Component {
 public:
  // Shared materials are the assets themselves; writing one changes every renderer
  // that uses it.
  const std::vector<MaterialPtr>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<MaterialPtr> materials);
  MaterialPtr sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }
  // Sets the first slot (adding it when there is none).
  void SetSharedMaterial(MaterialPtr material);
  int materialCount() const { return static_cast<int>(materials_.size()); }

  // The renderer's own copy of its first material, made on first access and named
  // "<name> (Instance)"; from then on it is also the shared material of that slot.
  MaterialPtr material();
  void SetMaterial(MaterialPtr material) { SetSharedMaterial(std::move(material)); }
  // Every slot as its own copy, each made on its first access.
  const std::vector<MaterialPtr>& materials();
  void SetMaterials(std::vector<MaterialPtr> materials) { SetSharedMaterials(std::move(materials)); }

  ShadowCastingMode shadowCastingMode() const { return shadowCastingMode_; }
  void SetShadowCastingMode(ShadowCastingMode mode) { shadowCastingMode_ = mode; }
  bool receiveShadows() const { return receiveShadows_; }
  void SetReceiveShadows(bool value) { receiveShadows_ = value; }
  LightProbeUsage lightProbeUsage() const { return lightProbeUsage_; }
  void SetLightProbeUsage(LightProbeUsage usage) { lightProbeUsage_ = usage; }
  ReflectionProbeUsage reflectionProbeUsage() const { return reflectionProbeUsage_; }
  void SetReflectionProbeUsage(ReflectionProbeUsage usage) { reflectionProbeUsage_ = usage; }
  MotionVectorGenerationMode motionVectorGenerationMode() const { return motionVectors_; }
  void SetMotionVectorGenerationMode(MotionVectorGenerationMode mode) { motionVectors_ = mode; }
  bool allowOcclusionWhenDynamic() const { return allowOcclusionWhenDynamic_; }
  void SetAllowOcclusionWhenDynamic(bool value) { allowOcclusionWhenDynamic_ = value; }
  // -1: no light map.
  int lightmapIndex() const { return lightmapIndex_; }
  void SetLightmapIndex(int index) { lightmapIndex_ = index; }
  // Scale (x, y) and offset (z, w) of the light-map coordinates.
  glm::vec4 lightmapScaleOffset() const { return lightmapScaleOffset_; }
  void SetLightmapScaleOffset(const glm::vec4& value) { lightmapScaleOffset_ = value; }
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  bool isPartOfStaticBatch() const { return staticBatch_; }
  void MarkStaticBatched() { staticBatch_ = true; }

  // Enabled on an active object: nothing is culled headless.
  bool isVisible() const { return isActiveAndEnabled(); }
  // The world box around what it draws: its mesh's bounds through the transform,
  // or an empty box at the object's position when it has no mesh.
  Bounds bounds() const;
  // The same box in the object's own space.
  Bounds localBounds() const;
  // The mesh it draws, or null: what a camera snapshot rasterises.
  const Mesh* meshToDraw() const { return drawnMesh(); }

  bool WantsFrameCallbacks() const override { return false; }

 protected:
  // The mesh drawn, or null.
  virtual const Mesh* drawnMesh() const { return nullptr; }

 private:
  MaterialPtr Instance(std::size_t slot);

  std::vector<MaterialPtr> materials_;
  std::vector<bool> instanced_;  // per slot: already the renderer's own copy
  ShadowCastingMode shadowCastingMode_ = ShadowCastingMode::On;
  bool receiveShadows_ = true;
  LightProbeUsage lightProbeUsage_ = LightProbeUsage::BlendProbes;
  ReflectionProbeUsage reflectionProbeUsage_ = ReflectionProbeUsage::BlendProbes;
  MotionVectorGenerationMode motionVectors_ = MotionVectorGenerationMode::Object;
  bool allowOcclusionWhenDynamic_ = true;
  int lightmapIndex_ = -1;
  glm::vec4 lightmapScaleOffset_{1.0F, 1.0F, 0.0F, 0.0F};
  int sortingOrder_ = 0;
  bool staticBatch_ = false;
};

// Holds the mesh a mesh renderer on the same object draws.
class MeshFilter : public Component {
 public:
  const MeshPtr& sharedMesh() const { return mesh_; }
  void SetSharedMesh(MeshPtr mesh);
  // The filter's own copy of its mesh, made on first access and named
  // "<name> Instance"; from then on it is also the shared mesh.
  MeshPtr mesh();
  void SetMesh(MeshPtr mesh);

  bool WantsFrameCallbacks() const override { return false; }

 private:
  MeshPtr mesh_;
  bool instanced_ = false;
};

class MeshRenderer : public Renderer {
 protected:
  const Mesh* drawnMesh() const override;
};

// Draws a deformable mesh; headless it is never deformed, so it draws its mesh as is.
class SkinnedMeshRenderer : public Renderer {
 public:
  const MeshPtr& sharedMesh() const { return mesh_; }
  void SetSharedMesh(MeshPtr mesh) { mesh_ = std::move(mesh); }
  bool updateWhenOffscreen() const { return updateWhenOffscreen_; }
  void SetUpdateWhenOffscreen(bool value) { updateWhenOffscreen_ = value; }

 protected:
  const Mesh* drawnMesh() const override { return mesh_.get(); }

 private:
  MeshPtr mesh_;
  bool updateWhenOffscreen_ = false;
};

// The engine's static batching: headless it marks the renderers below the root as
// batched and remembers the roots it was given, per application.
class StaticBatchingUtility {
 public:
  static void Combine(GameObject* root);
  static const std::vector<Ref<GameObject>>& combinedRoots();
};

// The box around `local` once each of its corners is taken through `matrix`.
Bounds TransformBounds(const Bounds& local, const glm::mat4& matrix);

}  // namespace tarn::engine
