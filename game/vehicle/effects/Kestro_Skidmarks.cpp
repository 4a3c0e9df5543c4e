/*
 * Keeps tyre marks as linked sections in a fixed-size ring and turns them into one mesh of quads.
 * Awake must run first to size the ring; until then AddSkidMark refuses every section. A caller
 * passes each returned index back as the next lastIndex, which is what joins sections into a
 * strip. Adding or cleaning only raises `updated`, so LateUpdate rebuilds once a frame however
 * many sections arrived.
 */
#include "game/vehicle/effects/Kestro_Skidmarks.h"

#include <glm/geometric.hpp>
#include <string>

#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace tarn {

namespace {

// Compared with a squared length, so it stands for a length of about 0.00001.
constexpr float kZero = 1e-10f;

bool IsZero(const glm::vec3& v) { return glm::dot(v, v) < kZero; }

void RegisterStyle(const char* path, engine::Color tint) {
  // The tint is captured by copy because the builder may run after this function has returned.
  engine::Resources::RegisterTemplate(path, [tint] {
    engine::GameObject* go = engine::GameObject::Create("Skidmarks");
    go->AddComponent<engine::MeshFilter>();
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    auto material = engine::Material::Create("Particles/Unlit");
    material->SetColor(tint);
    renderer->SetSharedMaterial(std::move(material));
    renderer->SetShadowCastingMode(engine::ShadowCastingMode::Off);
    go->AddComponent<Kestro_Skidmarks>();
    return go;
  });
}

}  // namespace

void Kestro_Skidmarks::InstallTemplates() {
  RegisterStyle(TyreTemplatePath, engine::Color(0.08f, 0.08f, 0.08f, 1.0f));
  RegisterStyle(SoilTemplatePath, engine::Color(0.28f, 0.2f, 0.12f, 1.0f));
}

void Kestro_Skidmarks::Awake() {
  // At least one section is needed, since ring indexes are taken modulo the capacity and zero
  // would divide by zero.
  if (maxMarks < 1) maxMarks = 1;
  skidmarks.assign(static_cast<std::size_t>(maxMarks), MarkSection{});
  mesh = std::make_shared<engine::Mesh>();
  mesh->name = "Skidmarks";
  mesh->MarkDynamic();
  meshFilter = GetComponent<engine::MeshFilter>();
  if (engine::MeshFilter* filter = meshFilter.Get()) filter->SetSharedMesh(mesh);
}

int Kestro_Skidmarks::AddSkidMark(const glm::vec3& position, const glm::vec3& normal, float intensity,
                                  float width, int lastIndex) {
  if (skidmarks.empty()) return -1;
  if (intensity > 1.0f) intensity = 1.0f;
  // Negative intensity is refused while intensity above 1 was merely clamped. A position exactly
  // at the origin counts as missing.
  if (intensity < 0.0f || IsZero(position) || IsZero(normal)) return -1;
  if (lastIndex < 0) lastIndex = -1;
  if (lastIndex > 0) {
    const glm::vec3 d = position - Section(lastIndex).pos;
    // Both sides are squared: with 0.1 a step of 0.2 m gives about 0.04 and is skipped, one of 0.4
    // m gives about 0.16 and is added.
    if (glm::dot(d, d) < minDistance) return lastIndex;
  }
  // With 1024 sections, the mark added when numMarks is 1030 lands in slot 6, over the oldest one.
  const int index = numMarks % Capacity();
  MarkSection& current = skidmarks[static_cast<std::size_t>(index)];
  current.pos = position + normal * groundOffset;
  current.normal = normal;
  current.intensity = intensity;
  current.lastIndex = lastIndex;
  if (lastIndex >= 0) {
    MarkSection& previous = Section(lastIndex);
    // The cross product of the travel direction and the normal points across the strip, so a width
    // of 0.2 puts the edges 0.1 to either side of the centre.
    const glm::vec3 tangent = glm::normalize(glm::cross(current.pos - previous.pos, normal));
    const glm::vec3 half = tangent * (width * 0.5f);
    current.tangent = glm::vec4(tangent, 1.0f);
    current.posl = current.pos + half;
    current.posr = current.pos - half;
    // A strip's first section has no direction of its own: it takes its successor's.
    if (previous.lastIndex == -1) {
      previous.tangent = current.tangent;
      previous.posl = previous.pos + half;
      previous.posr = previous.pos - half;
    }
  }
  ++numMarks;
  updated = true;
  return index;
}

// The old sections stay in the ring, but Rebuild reads no further than numMarks, so the next
// rebuild empties the mesh.
void Kestro_Skidmarks::Clean() {
  numMarks = 0;
  updated = true;
}

void Kestro_Skidmarks::LateUpdate() {
  if (!updated) return;
  updated = false;
  Rebuild();
}

void Kestro_Skidmarks::Rebuild() {
  if (!mesh) return;
  _vertices.clear();
  _normals.clear();
  _tangents.clear();
  _colors.clear();
  _uvs.clear();
  _triangles.clear();
  // Until the ring has filled once, slots from numMarks on hold no current marks.
  const int count = numMarks < Capacity() ? numMarks : Capacity();
  for (int i = 0; i < count; ++i) {
    const MarkSection& current = skidmarks[static_cast<std::size_t>(i)];
    // A strip's first section draws nothing itself; it serves as the starting edge of its
    // successor's quad.
    if (current.lastIndex == -1) continue;
    const MarkSection& previous = Section(current.lastIndex);
    const int base = static_cast<int>(_vertices.size());
    _vertices.insert(_vertices.end(), {previous.posl, previous.posr, current.posl, current.posr});
    _normals.insert(_normals.end(), {previous.normal, previous.normal, current.normal, current.normal});
    _tangents.insert(_tangents.end(), {previous.tangent, previous.tangent, current.tangent, current.tangent});
    // Intensity travels as vertex alpha, so a mark can fade between its two ends.
    const engine::Color from(0.0f, 0.0f, 0.0f, previous.intensity);
    const engine::Color to(0.0f, 0.0f, 0.0f, current.intensity);
    _colors.insert(_colors.end(), {from, from, to, to});
    _uvs.insert(_uvs.end(), {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}});
    // Two triangles share the edge between vertices 1 and 2: the first quad gives 0, 2, 1 and 2,
    // 3, 1, the second starts at 4.
    _triangles.insert(_triangles.end(), {base, base + 2, base + 1, base + 2, base + 3, base + 1});
  }
  // Emptied before refilling, so old triangle indexes never sit beside a shorter vertex list.
  mesh->Clear();
  mesh->vertices = _vertices;
  mesh->normals = _normals;
  mesh->tangents = _tangents;
  mesh->colors = _colors;
  mesh->uv = _uvs;
  mesh->SetTriangles(_triangles);
}

}  // namespace tarn
