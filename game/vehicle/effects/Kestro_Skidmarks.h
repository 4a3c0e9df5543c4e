#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/render/Mesh.h"

namespace tarn::engine {
class MeshFilter;
}  // namespace tarn::engine

namespace tarn {

// One tyre-mark strip section: a point on the ground with its two edges.
struct MarkSection {
  glm::vec3 pos{0.0f};
  glm::vec3 normal{0.0f};
  glm::vec4 tangent{0.0f};  // w = 1
  glm::vec3 posl{0.0f}, posr{0.0f};
  float intensity = 0.0f;  // 0..1
  int lastIndex = -1;      // previous section of the strip, -1 for none
};

// The tyre marks of one kind of ground as one mesh: a ring of sections, the oldest
// overwritten first, rebuilt after a frame in which a section was added.
class Kestro_Skidmarks : public engine::Component {
 public:
  engine::Ref<engine::MeshFilter> meshFilter;
  engine::MeshPtr mesh;
  int maxMarks = 1024;
  float groundOffset = 0.02f;  // m above the ground
  float minDistance = 0.1f;    // m², squared distance below which no section is added
  int numMarks = 0;            // sections added since the last clean (grows past maxMarks)
  std::vector<MarkSection> skidmarks;
  bool updated = false;

  // Adds a section linked to `lastIndex` (-1 starts a strip); returns its index, the
  // unchanged `lastIndex` when too close to it, or -1 for a bad position, normal or
  // intensity.
  int AddSkidMark(const glm::vec3& position, const glm::vec3& normal, float intensity, float width,
                  int lastIndex);
  void Clean();

  // The two authored mark styles, registered as templates by these paths.
  static constexpr const char* TyreTemplatePath = "Vehicle/Skidmarks/Tyre";
  static constexpr const char* SoilTemplatePath = "Vehicle/Skidmarks/Soil";
  static void InstallTemplates();

  void Awake() override;
  void LateUpdate() override;

 private:
  void Rebuild();
  // The ring's size is the one made when woken, so a later change of maxMarks cannot
  // index past it.
  int Capacity() const { return static_cast<int>(skidmarks.size()); }
  MarkSection& Section(int index) { return skidmarks[static_cast<std::size_t>(index % Capacity())]; }

  std::vector<glm::vec3> _vertices;
  std::vector<glm::vec3> _normals;
  std::vector<glm::vec4> _tangents;
  std::vector<engine::Color> _colors;
  std::vector<glm::vec2> _uvs;
  std::vector<int> _triangles;
};

}  // namespace tarn
