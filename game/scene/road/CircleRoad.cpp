/*
 * Turns a map's road record into scene objects in one pass. The record is looked up and checked
 * first, so a bad one leaves the scene untouched. Its anchors then become a closed Bezier path,
 * the path is sampled into a RoadPath, and the asphalt strip is built from that RoadPath's frames,
 * so the visible road, its collider and the measured path share one line. The ground comes last
 * and needs only the anchors' bounds.
 */
#include "game/scene/road/CircleRoad.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/path/VertexPath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/scene/road/RoadPath.h"

namespace tarn {

namespace {

using engine::GameObject;

GameObject* Child(GameObject* parent, const std::string& name, glm::vec3 localPosition = glm::vec3(0.0f)) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->SetLocalPosition(localPosition);
  return go;
}

// Why the record cannot be laid, or empty when it can.
std::string Unusable(const CircleRoadSettings& road) {
  // The finite test comes first because NaN fails both comparisons after it and would pass as a
  // usable width.
  if (!std::isfinite(road.Width) || road.Width <= 0.0f || road.Width > CircleRoad::MaxWidth)
    return "its width is no road's";
  if (road.Anchors.size() < static_cast<std::size_t>(CircleRoad::MinAnchors)) return "it has too few anchors";
  for (const CircleRoadAnchor& anchor : road.Anchors) {
    if (!std::isfinite(anchor.x) || !std::isfinite(anchor.z) || std::abs(anchor.x) > CircleRoad::MaxReach ||
        std::abs(anchor.z) > CircleRoad::MaxReach)
      return "an anchor lies outside the world";
  }
  return {};
}

// The asphalt: one strip along the path, left and right edge vertices at each step.
engine::MeshPtr Strip(const RoadPath& road, float width) {
  const float length = road.Path()->Length();
  // Rounded up so that a step is no longer than Spacing: a 101 m loop gets 51 steps of about 1.98
  // m. At least three are kept so that the strip can enclose an area.
  const int steps = std::max(3, static_cast<int>(std::ceil(length / CircleRoad::Spacing)));
  std::vector<glm::vec3> vertices;
  std::vector<int> triangles;
  vertices.reserve(static_cast<std::size_t>(steps) * 2);
  triangles.reserve(static_cast<std::size_t>(steps) * 6);
  for (int i = 0; i < steps; ++i) {
    // Stops one step short of the full length, where the loop is back at its start; a vertex pair
    // there would double the first.
    const RoadPath::Frame frame = road.FrameAt(length * static_cast<float>(i) / static_cast<float>(steps));
    vertices.push_back(frame.point - frame.right * (width * 0.5f));
    vertices.push_back(frame.point + frame.right * (width * 0.5f));
  }
  for (int i = 0; i < steps; ++i) {
    const int left = i * 2, right = left + 1;
    // The modulo joins the last step to the first: with 51 steps, vertices 100 and 101 connect to
    // 0 and 1.
    const int nextLeft = ((i + 1) % steps) * 2, nextRight = nextLeft + 1;
    // This winding makes the normals point up, as in the ground surface below. The first quad is
    // 0, 2, 3 and 0, 3, 1.
    triangles.insert(triangles.end(), {left, nextLeft, nextRight, left, nextRight, right});
  }
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "CircleRoad";
  mesh->SetVertices(std::move(vertices));
  mesh->SetTriangles(std::move(triangles));
  mesh->RecalculateNormals();
  return mesh;
}

void BuildGround(GameObject* scene, const CircleRoadSettings& settings) {
  // Reads the first anchor unchecked, so it relies on Unusable() having turned away an empty list.
  glm::vec2 low(settings.Anchors.front().x, settings.Anchors.front().z), high = low;
  for (const CircleRoadAnchor& anchor : settings.Anchors) {
    low = glm::min(low, glm::vec2(anchor.x, anchor.z));
    high = glm::max(high, glm::vec2(anchor.x, anchor.z));
  }
  const glm::vec2 centre = (low + high) * 0.5f;
  // The margin counts on both sides: anchors spanning 400 m by 200 m give a ground of 1000 m by
  // 800 m.
  const glm::vec2 size = high - low + glm::vec2(CircleRoad::GroundMargin * 2.0f);
  // The box is 1 m thick, so a centre at -0.52 puts its top at -0.02, just under the asphalt.
  GameObject* ground = Child(scene, "Ground", {centre.x, -0.5f - CircleRoad::GroundDrop, centre.y});
  auto* box = ground->AddComponent<engine::BoxCollider>();
  box->SetSize({size.x, 1.0f, size.y});
  if (auto material = engine::Resources::Load<engine::PhysicMaterial>(settings.GroundMaterial))
    box->SetSharedMaterial(material);
  auto surface = std::make_shared<engine::Mesh>();
  surface->name = "GroundSurface";
  const float w = size.x * 0.5f, l = size.y * 0.5f;
  // Local height 0.5 is the top of the collider box, so the ground that is seen and the ground
  // that is driven on coincide.
  surface->SetVertices({{-w, 0.5f, -l}, {-w, 0.5f, l}, {w, 0.5f, l}, {w, 0.5f, -l}});
  surface->SetTriangles({0, 1, 2, 0, 2, 3});
  surface->RecalculateNormals();
  ground->AddComponent<engine::MeshFilter>()->SetSharedMesh(surface);
  auto look = engine::Material::Create("Lit");
  look->SetName(settings.GroundLook.empty() ? std::string("Ground") : settings.GroundLook);
  ground->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(look);
}

}  // namespace

const CircleRoadSettings* CircleRoadData::Find(tarn::TraceName map) const {
  // The result points into Roads and holds only while that vector lives unchanged.
  for (const CircleRoadSettings& road : Roads)
    if (road.TraceName == map) return &road;
  return nullptr;
}

engine::BezierPath CircleRoad::PathThrough(const std::vector<CircleRoadAnchor>& anchors) {
  const std::size_t count = anchors.size();
  if (count < static_cast<std::size_t>(MinAnchors))
    throw std::invalid_argument("CircleRoad: a loop needs at least three anchors");
  std::vector<glm::vec3> points;
  points.reserve(count * 3);
  // Wraps the index, so the neighbours of the first and last anchors are found across the seam.
  const auto at = [&](std::size_t i) { return glm::vec3(anchors[i % count].x, 0.0f, anchors[i % count].z); };
  for (std::size_t i = 0; i < count; ++i) {
    const glm::vec3 here = at(i), next = at(i + 1);
    // Adding count - 1 steps back one anchor without taking an unsigned index below zero. For
    // anchors (0,0), (0,60), (60,60), (60,0) in x and z, the first out is (-10,10) and in is
    // (10,10), so the handles are (-10,10) and (-10,50).
    const glm::vec3 out = (next - at(i + count - 1)) / 6.0f;
    const glm::vec3 in = (at(i + 2) - here) / 6.0f;
    // Three points per segment: the anchor, its outgoing handle and the next anchor's incoming
    // one. The next anchor is left to its own turn, and the closed flag below joins the last
    // segment to the first point.
    points.insert(points.end(), {here, here + out, next - in});
  }
  return engine::BezierPath(std::move(points), true);
}

RoadPath* CircleRoad::Build(engine::GameObject* scene, tarn::TraceName map) {
  // Held for the whole function, because settings points into it.
  const auto data = engine::Resources::Load<CircleRoadData>(CircleRoadData::AssetPath);
  const CircleRoadSettings* settings = data ? data->Find(map) : nullptr;
  const std::string why = settings == nullptr ? std::string("it has no road record") : Unusable(*settings);
  if (!why.empty()) {
    engine::Debug::LogError("[CircleRoad] The road of " + ToString(map) + " cannot be laid: " + why);
    return nullptr;
  }

  GameObject* holder = Child(scene, "RoadPath");
  auto* road = holder->AddComponent<RoadPath>();
  // Must come before Strip(), which reads the length and frames from this path.
  road->SetPath(engine::VertexPath(PathThrough(settings->Anchors), Spacing));

  GameObject* asphalt = Child(scene, "Road");
  const engine::MeshPtr strip = Strip(*road, settings->Width);
  asphalt->AddComponent<engine::MeshFilter>()->SetSharedMesh(strip);
  auto surface = engine::Material::Create("Lit");
  surface->SetName("Asphalt");
  asphalt->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(surface);
  auto* collider = asphalt->AddComponent<engine::MeshCollider>();
  // The drawn mesh is also the collision mesh, so wheels meet the surface exactly where it is
  // seen.
  collider->SetSharedMesh(strip);
  if (auto material = engine::Resources::Load<engine::PhysicMaterial>("Physics/Materials/Asphalt"))
    collider->SetSharedMaterial(material);

  BuildGround(scene, *settings);
  return road;
}

}  // namespace tarn
