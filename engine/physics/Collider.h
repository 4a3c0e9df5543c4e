#pragma once

// Colliders: the shapes of the physics scene. A collider on an object with a
// Rigidbody (on the object itself or a parent) is part of that body's compound
// shape; one without a body is static. A disabled collider, or one on an inactive
// object, takes part in nothing (no contacts, no queries).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/render/Mesh.h"

namespace tarn::engine {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct ColliderRecord;
}

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);

  // Layers this collider never pairs with, on top of the world's layer matrix (a
  // trigger that reports only some things need not meet the rest every step).
  int excludeLayers() const { return excludeLayers_; }
  void SetExcludeLayers(int mask);

  // The shared material (compared by identity); null means the default surface.
  const PhysicMaterialPtr& sharedMaterial() const { return material_; }
  void SetSharedMaterial(PhysicMaterialPtr material);
  // The designed-for engine copies the material here on first access; this engine
  // keeps one instance, so both read the shared material.
  const PhysicMaterialPtr& material() const { return material_; }
  void SetMaterial(PhysicMaterialPtr material) { SetSharedMaterial(std::move(material)); }

  // The body this collider belongs to while it takes part in the scene, else null.
  Rigidbody* attachedRigidbody() const;

  // The world axis-aligned box around the collider (empty box at the object's
  // position while it takes part in nothing).
  Bounds bounds() const;
  // The point of the collider nearest to `position` (the position itself when
  // inside). Exact for boxes, spheres and capsules; convex meshes use the hull;
  // triangle meshes and terrains use the bounds.
  glm::vec3 ClosestPoint(const glm::vec3& position) const;
  glm::vec3 ClosestPointOnBounds(const glm::vec3& position) const { return bounds().ClosestPoint(position); }
  // A ray against this collider alone.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

  // Part of the physics scene right now (enabled, active, registered).
  bool isInScene() const { return record_ != nullptr; }

  bool WantsFrameCallbacks() const override { return false; }

 protected:
  Collider();
  // Subclasses call this when their geometry changes: the shape is rebuilt before
  // the next step or query.
  void GeometryChanged();

 private:
  friend class PhysicsWorld;
  // The world's record of this collider.
  detail::ColliderRecord* record() const { return record_; }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  bool isTrigger_ = false;
  int excludeLayers_ = 0;
  PhysicMaterialPtr material_;
  detail::ColliderRecord* record_ = nullptr;
  PhysicsWorld* world_ = nullptr;
  // The record of a collider that left the scene, with its shape, taken up again when it
  // comes back unless its geometry or scale changed meanwhile.
  std::unique_ptr<detail::ColliderRecord> spare_;
  bool spareStale_ = false;
};

class BoxCollider : public Collider {
 public:
  glm::vec3 center() const { return center_; }  // local space of the object
  void SetCenter(const glm::vec3& c);
  glm::vec3 size() const { return size_; }  // full edge lengths in local space, m
  void SetSize(const glm::vec3& s);

 private:
  glm::vec3 center_{0.0f};
  glm::vec3 size_{1.0f};
};

class SphereCollider : public Collider {
 public:
  glm::vec3 center() const { return center_; }
  void SetCenter(const glm::vec3& c);
  float radius() const { return radius_; }  // m, scaled by the largest axis of the object's scale
  void SetRadius(float r);

 private:
  glm::vec3 center_{0.0f};
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  glm::vec3 center() const { return center_; }
  void SetCenter(const glm::vec3& c);
  float radius() const { return radius_; }
  void SetRadius(float r);
  float height() const { return height_; }  // end to end, caps included, m
  void SetHeight(float h);
  int direction() const { return direction_; }  // axis: 0 = X, 1 = Y, 2 = Z
  void SetDirection(int axis);

 private:
  glm::vec3 center_{0.0f};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// A mesh as a collider: convex (the hull of its vertices, usable on moving bodies)
// or as its triangles (static or kinematic only; a triangle mesh on a simulated
// body is left out of the body with a warning). Rays hit triangles from their front
// side only, as the designed-for engine does.
class MeshCollider : public Collider {
 public:
  const MeshPtr& sharedMesh() const { return mesh_; }
  void SetSharedMesh(MeshPtr mesh);
  bool convex() const { return convex_; }
  void SetConvex(bool convex);

 private:
  MeshPtr mesh_;
  bool convex_ = false;
};

// The data of a terrain: a height field and the splat map of its texture layers.
struct TerrainData {
  // Height samples per side (the grid is resolution × resolution over size.x × size.z).
  int heightmapResolution = 33;
  // Normalised heights 0..1 (× size.y gives metres), row-major: index z * resolution + x.
  std::vector<float> heights;
  glm::vec3 size{1000.0f, 600.0f, 1000.0f};  // world extent, m

  // Splat map: alphamapHeight rows of alphamapWidth cells of alphamapLayers weights.
  int alphamapWidth = 0;
  int alphamapHeight = 0;
  int alphamapLayers = 0;
  std::vector<float> alphamaps;  // index (row * alphamapWidth + column) * alphamapLayers + layer

  // The weights of a block of the splat map, in the same layout as `alphamaps`
  // (rows of `width` cells of alphamapLayers values).
  std::vector<float> GetAlphamaps(int x, int y, int width, int height) const;
  float GetAlphamap(int column, int row, int layer) const;
  // The height in metres at a point given in the terrain's local x/z (bilinear).
  float GetInterpolatedHeightAt(float localX, float localZ) const;
};

using TerrainDataPtr = std::shared_ptr<TerrainData>;

// A terrain's height field as a static collider (the object's position is the
// terrain's corner; its rotation and scale are ignored, as for terrains).
class TerrainCollider : public Collider {
 public:
  const TerrainDataPtr& terrainData() const { return data_; }
  void SetTerrainData(TerrainDataPtr data);

 private:
  TerrainDataPtr data_;
};

// A terrain in the scene: the object with its data. `activeTerrains` lists the
// enabled terrains of active objects of the current application, in creation order.
class Terrain : public Component {
 public:
  const TerrainDataPtr& terrainData() const { return data_; }
  void SetTerrainData(TerrainDataPtr data) { data_ = std::move(data); }
  glm::vec3 GetPosition() const;
  // The terrain's height in metres above its own position at a world point.
  float SampleHeight(const glm::vec3& worldPosition) const;

  static std::vector<Terrain*> activeTerrains();

  bool WantsFrameCallbacks() const override { return false; }

 private:
  TerrainDataPtr data_;
};

}  // namespace tarn::engine
