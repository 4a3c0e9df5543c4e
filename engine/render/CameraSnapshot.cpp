#include "engine/render/CameraSnapshot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace tarn::engine {

namespace {

// The light comes from above, left of and behind the camera, in the camera's own
// frame: every picture is lit from the front, however the camera is turned.
glm::vec3 TowardsLight() { return glm::normalize(glm::vec3(-0.4F, 0.7F, -0.6F)); }
constexpr float kAmbient = 0.35F;  // share of the base colour that faces turned away keep
constexpr Color kNoMaterial{0.5F, 0.5F, 0.5F, 1.0F};
// Rings and segments of the sphere and capsule outlines of colliders.
constexpr int kRings = 8;
constexpr int kSegments = 16;

// Camera space (+z forward, metres) and the projection onto the target.
class View {
 public:
  View(const Camera& camera, int width, int height)
      : inverseRotation_(glm::inverse(camera.transform()->rotation())),
        position_(camera.transform()->position()),
        orthographic_(camera.orthographic()),
        near_(camera.nearClipPlane()),
        far_(camera.farClipPlane()),
        width_(static_cast<float>(width)),
        height_(static_cast<float>(height)) {
    const float aspect = height > 0 ? width_ / height_ : 1.0F;
    const float halfHeight =
        orthographic_ ? camera.orthographicSize() : std::tan(camera.fieldOfView() * 0.5F * Deg2Rad);
    half_ = {halfHeight * aspect, halfHeight};
  }

  glm::vec3 ToView(const glm::vec3& world) const { return inverseRotation_ * (world - position_); }
  float nearPlane() const { return near_; }
  float farPlane() const { return far_; }

  // Pixel x, y and a depth key that is linear in screen space and smaller when nearer:
  // the depth itself for an orthographic camera, minus its inverse for a perspective one.
  glm::vec3 ToPixel(const glm::vec3& view) const {
    const float divisor = orthographic_ ? 1.0F : view.z;
    const float x = (0.5F + 0.5F * view.x / (divisor * half_.x)) * width_;
    const float y = (0.5F + 0.5F * view.y / (divisor * half_.y)) * height_;
    return {x, y, orthographic_ ? view.z : -1.0F / view.z};
  }

  // The face's normal turned towards the camera, in camera space.
  glm::vec3 FacingNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) const {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    if (!(length > 0.0F)) return {0.0F, 0.0F, -1.0F};
    n /= length;
    const glm::vec3 towardsCamera = orthographic_ ? glm::vec3(0.0F, 0.0F, -1.0F) : -a;
    return glm::dot(n, towardsCamera) < 0.0F ? -n : n;
  }

 private:
  glm::quat inverseRotation_;
  glm::vec3 position_;
  bool orthographic_;
  float near_;
  float far_;
  float width_;
  float height_;
  glm::vec2 half_{1.0F};
};

class Canvas {
 public:
  Canvas(int width, int height, const Color& background)
      : width_(width),
        height_(height),
        pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Color32(background)),
        depth_(pixels_.size(), std::numeric_limits<float>::infinity()) {}

  std::vector<Color32>& pixels() { return pixels_; }

  // Fills the triangle of three pixel points (x, y, depth key), pixel centres inside.
  void Fill(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, Color32 colour) {
    const float area = Edge(a, b, c.x, c.y);
    if (!(std::abs(area) > 0.0F)) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y) {
      const float py = static_cast<float>(y) + 0.5F;
      for (int x = x0; x <= x1; ++x) {
        const float px = static_cast<float>(x) + 0.5F;
        // Barycentric weights; all of one sign inside, whichever way the face winds.
        const float wa = Edge(b, c, px, py) / area;
        const float wb = Edge(c, a, px, py) / area;
        const float wc = Edge(a, b, px, py) / area;
        if (wa < 0.0F || wb < 0.0F || wc < 0.0F) continue;
        const float key = wa * a.z + wb * b.z + wc * c.z;
        const std::size_t at =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
        if (!(key < depth_[at])) continue;
        depth_[at] = key;
        pixels_[at] = colour;
      }
    }
  }

 private:
  static float Edge(const glm::vec3& p, const glm::vec3& q, float x, float y) {
    return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
  }

  int width_;
  int height_;
  std::vector<Color32> pixels_;  // row by row from the bottom left, as Texture2D keeps them
  std::vector<float> depth_;
};

// Keeps the part of a camera-space polygon with a <= z (keepAbove) or z <= a.
using Polygon = std::vector<glm::vec3>;
Polygon ClipZ(const Polygon& in, float limit, bool keepAbove) {
  Polygon out;
  const auto inside = [&](const glm::vec3& p) { return keepAbove ? p.z >= limit : p.z <= limit; };
  for (std::size_t i = 0; i < in.size(); ++i) {
    const glm::vec3& p = in[i];
    const glm::vec3& q = in[(i + 1) % in.size()];
    if (inside(p)) out.push_back(p);
    if (inside(p) != inside(q)) out.push_back(p + (q - p) * ((limit - p.z) / (q.z - p.z)));
  }
  return out;
}

class Painter {
 public:
  Painter(const View& view, Canvas& canvas) : view_(view), canvas_(canvas), towardsLight_(TowardsLight()) {}

  // One triangle in world space.
  void Triangle(const glm::vec3& wa, const glm::vec3& wb, const glm::vec3& wc, const Color& base) {
    const glm::vec3 a = view_.ToView(wa);
    const glm::vec3 b = view_.ToView(wb);
    const glm::vec3 c = view_.ToView(wc);
    const glm::vec3 n = view_.FacingNormal(a, b, c);
    const float light = kAmbient + (1.0F - kAmbient) * std::max(0.0F, glm::dot(n, towardsLight_));
    const Color32 colour(
        Color(Clamp01(base.r * light), Clamp01(base.g * light), Clamp01(base.b * light), 1.0F));
    const bool clipped =
        std::min({a.z, b.z, c.z}) < view_.nearPlane() || std::max({a.z, b.z, c.z}) > view_.farPlane();
    if (!clipped) {
      Emit(a, b, c, colour);
      return;
    }
    const Polygon kept = ClipZ(ClipZ({a, b, c}, view_.nearPlane(), true), view_.farPlane(), false);
    for (std::size_t i = 2; i < kept.size(); ++i) Emit(kept[0], kept[i - 1], kept[i], colour);
  }

  // A mesh through `matrix`, sub-mesh i in material i (the last one for the rest).
  void MeshShape(const Mesh& mesh, const glm::mat4& matrix, const std::vector<MaterialPtr>& materials) {
    std::vector<glm::vec3> world;
    world.reserve(mesh.vertices.size());
    for (const glm::vec3& v : mesh.vertices) world.emplace_back(matrix * glm::vec4(v, 1.0F));
    for (int sub = 0; sub < mesh.subMeshCount(); ++sub) {
      const SubMeshDescriptor range = mesh.GetSubMesh(sub);
      if (range.topology != MeshTopology::Triangles) continue;
      const Color base = BaseColour(materials, sub);
      const int end = std::min(range.indexStart + range.indexCount, static_cast<int>(mesh.triangles.size()));
      for (int i = range.indexStart; i + 2 < end; i += 3) {
        const auto at = [&](int k) {
          return static_cast<std::size_t>(mesh.triangles[static_cast<std::size_t>(k)]);
        };
        if (at(i) >= world.size() || at(i + 1) >= world.size() || at(i + 2) >= world.size()) continue;
        Triangle(world[at(i)], world[at(i + 1)], world[at(i + 2)], base);
      }
    }
    ++objects_;
  }

  int objects() const { return objects_; }
  int triangles() const { return triangles_; }

 private:
  static Color BaseColour(const std::vector<MaterialPtr>& materials, int sub) {
    if (materials.empty()) return kNoMaterial;
    const MaterialPtr& m = materials[std::min(static_cast<std::size_t>(sub), materials.size() - 1)];
    return m ? m->color() : kNoMaterial;
  }

  void Emit(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, Color32 colour) {
    ++triangles_;
    canvas_.Fill(view_.ToPixel(a), view_.ToPixel(b), view_.ToPixel(c), colour);
  }

  const View& view_;
  Canvas& canvas_;
  glm::vec3 towardsLight_;
  int objects_ = 0;
  int triangles_ = 0;
};

// A sphere of radius 1 at the origin whose upper half is raised and lower half lowered
// by `stretch` along y: a sphere at 0, a capsule's outline above.
Mesh RoundShape(float stretch) {
  Mesh mesh;
  for (int ring = 0; ring <= kRings; ++ring) {
    const float polar = PI * static_cast<float>(ring) / static_cast<float>(kRings);
    for (int segment = 0; segment < kSegments; ++segment) {
      const float around = 2.0F * PI * static_cast<float>(segment) / static_cast<float>(kSegments);
      glm::vec3 p{std::sin(polar) * std::cos(around), std::cos(polar), std::sin(polar) * std::sin(around)};
      p.y += p.y >= 0.0F ? stretch : -stretch;
      mesh.vertices.push_back(p);
    }
  }
  for (int ring = 0; ring < kRings; ++ring) {
    for (int segment = 0; segment < kSegments; ++segment) {
      const int next = (segment + 1) % kSegments;
      const int a = ring * kSegments + segment;
      const int b = ring * kSegments + next;
      const int c = (ring + 1) * kSegments + segment;
      const int d = (ring + 1) * kSegments + next;
      mesh.triangles.insert(mesh.triangles.end(), {a, b, c, b, d, c});
    }
  }
  return mesh;
}

float LargestAxis(const glm::vec3& scale) {
  return std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
}

// The collider as a shape in world space; triggers and terrains draw nothing.
void DrawCollider(Painter& painter, const Collider& collider) {
  if (collider.isTrigger()) return;
  const Transform* t = collider.transform();
  const glm::mat4 matrix = t->localToWorldMatrix();
  if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
    const MeshPtr mesh = CreateBoxMesh("snapshot box", box->size());
    painter.MeshShape(*mesh, matrix * glm::translate(glm::mat4(1.0F), box->center()), {});
  } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
    const float radius = sphere->radius() * LargestAxis(t->lossyScale());
    const glm::vec3 centre = matrix * glm::vec4(sphere->center(), 1.0F);
    const glm::mat4 place = glm::translate(glm::mat4(1.0F), centre) * glm::mat4_cast(t->rotation()) *
                            glm::scale(glm::mat4(1.0F), glm::vec3(radius));
    painter.MeshShape(RoundShape(0.0F), place, {});
  } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
    const int axis = std::clamp(capsule->direction(), 0, 2);
    const glm::vec3 scale = glm::abs(t->lossyScale());
    float across = 0.0F;
    for (int i = 0; i < 3; ++i)
      if (i != axis) across = std::max(across, scale[i]);
    const float radius = capsule->radius() * across;
    const float halfLine = std::max(0.0F, capsule->height() * scale[axis] * 0.5F - radius);
    // The outline is made along y; turn y onto the capsule's axis.
    glm::mat4 turn(1.0F);
    if (axis == 0) turn = glm::mat4_cast(glm::angleAxis(-PI * 0.5F, glm::vec3(0.0F, 0.0F, 1.0F)));
    if (axis == 2) turn = glm::mat4_cast(glm::angleAxis(PI * 0.5F, glm::vec3(1.0F, 0.0F, 0.0F)));
    const glm::vec3 centre = matrix * glm::vec4(capsule->center(), 1.0F);
    const glm::mat4 place = glm::translate(glm::mat4(1.0F), centre) * glm::mat4_cast(t->rotation()) * turn *
                            glm::scale(glm::mat4(1.0F), glm::vec3(std::max(radius, 1e-6F)));
    painter.MeshShape(RoundShape(radius > 0.0F ? halfLine / radius : 0.0F), place, {});
  } else if (const auto* meshCollider = dynamic_cast<const MeshCollider*>(&collider)) {
    if (meshCollider->sharedMesh()) painter.MeshShape(*meshCollider->sharedMesh(), matrix, {});
  }
}

// Whether the model `go` belongs to (its topmost parent and everything below) has an
// enabled renderer on an active object.
bool DrawsItself(const GameObject& go) {
  const Transform* root = go.transform();
  while (root->parent() != nullptr) root = root->parent();
  for (const Renderer* renderer : root->gameObject()->GetComponentsInChildren<Renderer>())
    if (renderer->enabled()) return true;
  return false;
}

}  // namespace

SnapshotStats RenderSnapshot(const Camera& camera, Texture2D& target) {
  const int width = std::max(0, target.width);
  const int height = std::max(0, target.height);
  Canvas canvas(width, height, camera.backgroundColor());
  const View view(camera, width, height);
  Painter painter(view, canvas);
  for (GameObject* go : detail::AllGameObjects()) {
    if (go->IsDestroyPending() || !go->activeInHierarchy()) continue;
    if ((camera.cullingMask() & (1 << (go->layer() & 31))) == 0) continue;
    const std::vector<Renderer*> renderers = go->GetComponents<Renderer>();
    if (renderers.empty()) {
      // A model that draws itself keeps its colliders out: they sit inside its meshes.
      const std::vector<Collider*> colliders = go->GetComponents<Collider>();
      if (colliders.empty() || DrawsItself(*go)) continue;
      for (const Collider* collider : colliders)
        if (collider->enabled()) DrawCollider(painter, *collider);
      continue;
    }
    for (const Renderer* renderer : renderers) {
      if (!renderer->enabled()) continue;
      if (const Mesh* mesh = renderer->meshToDraw())
        painter.MeshShape(*mesh, go->transform()->localToWorldMatrix(), renderer->sharedMaterials());
    }
  }
  target.SetPixels32(canvas.pixels());
  target.Apply(false);
  return {painter.objects(), painter.triangles()};
}

}  // namespace tarn::engine
