/*
 * Builds a fading, see-through shape for a spot light and keeps it in step with the light. Start
 * finds or adds the filter, light and renderer and makes the material; Update compares the light
 * with the values of the last build and calls Build when they differ. Build derives the beam's end
 * radius, has BuildMesh pick one of the three shape builders, and records what it built from. The
 * fade lies in the vertex colours, whose alpha runs down to zero.
 */
#include "game/scene/world/VolumeLightMesh.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

namespace tarn {

namespace {

// The square of 1e-5, so a single channel has to move by about that much to count.
constexpr float kColorChange = 1e-10f;  // squared colour difference that counts as a change
constexpr float kShortNormal = 1e-5f;   // m: a rim point this close to the apex gets no normal

bool Differs(const engine::Color& a, const engine::Color& b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da >= kColorChange;
}

// The angle of step k round the axis: step 12 of 48 is a quarter turn, and step 48 lands back on
// step 0.
float Step(int k) {
  return glm::two_pi<float>() * static_cast<float>(k) / static_cast<float>(VolumeLightMesh::Segments);
}

// Vertex 0 is the apex, followed by 49 rim points, the last lying on the first to close the ring.
// The base is left open.
engine::MeshPtr Cone(float radius, float length, const engine::Color& c, float opacity) {
  constexpr int n = VolumeLightMesh::Segments;
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "VolumeLightCone";
  std::vector<glm::vec3> vertices{{0.0f, 0.0f, 0.0f}};
  std::vector<glm::vec3> normals{{0.0f, 0.0f, -1.0f}};
  std::vector<engine::Color> colors{{c.r, c.g, c.b, c.a * opacity}};
  vertices.reserve(std::size_t{n} + 2);
  for (int k = 0; k <= n; ++k) {
    const glm::vec3 rim{radius * std::cos(Step(k)), radius * std::sin(Step(k)), length};
    vertices.emplace_back(rim);
    const float reach = glm::length(rim);
    // Each rim normal points from the apex along the side; a zero radius and length would
    // otherwise divide by zero.
    normals.push_back(reach < kShortNormal ? glm::vec3(0.0f) : rim / reach);
    // Zero alpha at the rim against c.a * opacity at the apex makes the beam fade out along its
    // length.
    colors.emplace_back(c.r, c.g, c.b, 0.0f);
  }
  std::vector<int> triangles;
  triangles.reserve(std::size_t{3} * n);
  // Triangle k joins the apex to rim vertices k and k + 1; the last one uses index 49, the final
  // vertex, so the loop must stop at n.
  for (int k = 1; k <= n; ++k) triangles.insert(triangles.end(), {0, k, k + 1});
  mesh->SetVertices(std::move(vertices));
  mesh->SetColors(std::move(colors));
  mesh->SetTriangles(std::move(triangles));
  mesh->SetNormals(std::move(normals));
  mesh->RecalculateBounds();
  return mesh;
}

// Vertices come in pairs, the near end at 2k and the far end at 2k + 1, giving 98 in all. The tube
// has no caps, and its alpha falls to zero at the far end.
engine::MeshPtr Cylinder(float radius, float length, const engine::Color& c, float opacity) {
  constexpr int n = VolumeLightMesh::Segments;
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "VolumeLightCylinder";
  std::vector<glm::vec3> vertices;
  std::vector<engine::Color> colors;
  vertices.reserve(std::size_t{2} * (n + 1));
  colors.reserve(std::size_t{2} * (n + 1));
  for (int k = 0; k <= n; ++k) {
    const float x = radius * std::cos(Step(k)), y = radius * std::sin(Step(k));
    vertices.emplace_back(x, y, 0.0f);
    vertices.emplace_back(x, y, length);
    colors.emplace_back(c.r, c.g, c.b, c.a * opacity);
    colors.emplace_back(c.r, c.g, c.b, 0.0f);
  }
  std::vector<int> triangles;
  triangles.reserve(std::size_t{6} * n);
  // Each side face spans pair k and the next one; at k = 47 the indices are 94 to 97, the last two
  // pairs.
  for (int k = 0; k < n; ++k)
    triangles.insert(triangles.end(), {2 * k, 2 * k + 1, 2 * k + 2, 2 * k + 2, 2 * k + 1, 2 * k + 3});
  mesh->SetVertices(std::move(vertices));
  mesh->SetColors(std::move(colors));
  mesh->SetTriangles(std::move(triangles));
  mesh->RecalculateNormals();
  return mesh;
}

// A dome of the beam's end radius, centred on the end of the beam, its top up.
engine::MeshPtr Sphere(float radius, float length, const engine::Color& c, float opacity) {
  // One row holds 49 points because the first is repeated to close the ring; 25 rows from equator
  // to top make 1225 vertices.
  constexpr int n = VolumeLightMesh::Segments, rings = VolumeLightMesh::Rings, row = n + 1;
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "VolumeLightSphere";
  std::vector<glm::vec3> vertices;
  std::vector<engine::Color> colors;
  vertices.reserve(std::size_t{rings + 1} * row);
  colors.reserve(vertices.capacity());
  for (int i = 0; i <= rings; ++i) {
    // Theta climbs from 0 at the equator to a right angle at the top, where the whole row shrinks
    // to practically one point.
    const float theta = glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
    // Alpha falls evenly by ring, not by height: ring 12 of 24 has half the equator's alpha, and
    // the top has none.
    const float t = std::clamp(1.0f - static_cast<float>(i) / static_cast<float>(rings), 0.0f, 1.0f);
    for (int k = 0; k <= n; ++k) {
      const float phi = Step(k);
      vertices.emplace_back(radius * std::cos(theta) * std::cos(phi), radius * std::sin(theta),
                            length + radius * std::cos(theta) * std::sin(phi));
      colors.emplace_back(c.r, c.g, c.b, c.a * opacity * t);
    }
  }
  std::vector<int> triangles;
  triangles.reserve(std::size_t{6} * rings * n);
  for (int i = 0; i < rings; ++i) {
    // Index of the first vertex in row i; adding row to an index gives the point directly above
    // it. The last face reaches 1127 + 47 + 50 = 1224, the final vertex.
    const int b = row * i;
    for (int k = 0; k < n; ++k)
      triangles.insert(triangles.end(),
                       {b + k, b + k + row, b + k + 1, b + k + 1, b + k + row, b + k + row + 1});
  }
  mesh->SetVertices(std::move(vertices));
  mesh->SetColors(std::move(colors));
  mesh->SetTriangles(std::move(triangles));
  mesh->RecalculateNormals();
  return mesh;
}

}  // namespace

engine::MeshPtr VolumeLightMesh::BuildMesh(Form form, float radius, float length, const engine::Color& color,
                                           float opacity) {
  switch (form) {
    case Form::Cone:
      return Cone(radius, length, color, opacity);
    case Form::Cylinder:
      return Cylinder(radius, length, color, opacity);
    case Form::Sphere:
      return Sphere(radius, length, color, opacity);
    case Form::None:
      break;
  }
  return nullptr;
}

// Leaves the mesh to Update. With the default form the first Update builds, because previous
// starts as None.
void VolumeLightMesh::Start() {
  auto* filter = GetComponent<engine::MeshFilter>();
  if (filter == nullptr) filter = gameObject()->AddComponent<engine::MeshFilter>();
  _filter = filter;
  auto* light = GetComponent<engine::Light>();
  if (light == nullptr) {
    light = gameObject()->AddComponent<engine::Light>();
    // The type is set on a light added here only; an existing light of another type keeps it, is
    // reported below, and Update then builds nothing for it.
    light->SetType(engine::LightType::Spot);
  }
  _light = light;
  auto* renderer = GetComponent<engine::MeshRenderer>();
  if (renderer == nullptr) renderer = gameObject()->AddComponent<engine::MeshRenderer>();
  _renderer = renderer;
  if (light->type() != engine::LightType::Spot) engine::Debug::LogError(NotSpotError);
  _material = engine::Material::Create(ShaderName);
  _material->SetColor(ColorProperty, {1.0f, 1.0f, 1.0f, maximumOpacity});
  _material->SetRenderQueue(RenderQueue);
  _material->SetFloat("_Surface", 1.0f);
  _material->SetFloat("_Blend", 0.0f);
  _material->SetFloat("_ZWrite", 0.0f);
  renderer->SetSharedMaterial(_material);
}

// Needs a live _light, which Update checks first. Exact comparison suits the numbers because Build
// stores the very values it read.
bool VolumeLightMesh::NeedsBuild() const {
  const engine::Light* light = _light.Get();
  return light->spotAngle() != lastAngle || light->range() != lastRange ||
         Differs(light->color(), lastColor) || currentForm != previous || maximumOpacity != lastOpacity;
}

void VolumeLightMesh::Update() {
  const engine::Light* light = _light.Get();
  if (light == nullptr || !_renderer || light->type() != engine::LightType::Spot) return;
  if (NeedsBuild()) Build();
}

void VolumeLightMesh::Build() {
  const engine::Light* light = _light.Get();
  previous = currentForm;
  lastOpacity = maximumOpacity;
  const float range = light->range();
  // Half the spot angle opens to each side of the axis: 90 degrees over a range of 10 m gives a
  // radius of 10 m, and 60 degrees about 5.77 m.
  const float radius = std::tan(glm::radians(light->spotAngle()) * 0.5f) * range;
  const engine::Color color = light->color();
  mesh = BuildMesh(currentForm, radius, range, color, maximumOpacity);
  if (engine::MeshFilter* filter = _filter.Get()) filter->SetSharedMesh(mesh);
  if (_material) _material->SetColor(ColorProperty, {color.r, color.g, color.b, maximumOpacity});
  // Recorded for None too, so an absent shape is not rebuilt each frame. As colours are compared
  // with the last built one, a slow fade adds up until it passes the threshold.
  lastAngle = light->spotAngle();
  lastRange = range;
  lastColor = color;
  ++_builds;
}

}  // namespace tarn
