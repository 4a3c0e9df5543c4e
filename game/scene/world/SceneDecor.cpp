/*
 * Builds a map's decor in code, as a tree of objects under one "Decor" node. AddTo is the way in:
 * a road path brings the loop lamps alone, otherwise the map's name picks a builder. The builders
 * share small helpers: Child makes a placed node, Looks gives it a box mesh and the common
 * material, Burst and Lamp add effects. One Looks lasts for one AddTo call, so meshes are shared
 * within that call. StaticStart is added after the boxes it covers are in place.
 */
#include "game/scene/world/SceneDecor.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/path/BezierPath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/scene/road/RoadPath.h"
#include "game/scene/world/Destruction.h"
#include "game/scene/world/DonutTrigger.h"
#include "game/scene/world/Explode.h"
#include "game/scene/world/IconAnimation.h"
#include "game/scene/world/LightHelper.h"
#include "game/scene/world/MontgolfiereMovment.h"
#include "game/scene/world/SetLightBySpline.h"
#include "game/scene/world/SimpleForwardMovement.h"
#include "game/scene/world/StaticStart.h"
#include "game/scene/world/TreeAnimation.h"
#include "game/scene/world/VolumeLightMesh.h"
#include "game/scene/world/WaterTrigger.h"

namespace tarn {

namespace {

using engine::GameObject;

constexpr float kLoopLampPathSpacing = 2.0f;  // m between the lamp path's vertices

GameObject* Child(GameObject* parent, const std::string& name, glm::vec3 at = glm::vec3(0.0f)) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  // Set after parenting, so `at` is in the parent's space.
  go->transform()->SetLocalPosition(at);
  return go;
}

// Meshes and materials shared by every copy of one kind of prop in a scene.
struct Looks {
  engine::MaterialPtr lit = engine::Material::Create("Lit");
  std::vector<std::pair<glm::vec3, engine::MeshPtr>> boxes;

  engine::MeshPtr Box(glm::vec3 size) {
    // Sizes are compared exactly, so props built from the same constants share a mesh and a
    // slightly different size gets its own. The linear search does for the few sizes a map uses.
    for (const auto& [s, mesh] : boxes)
      if (s == size) return mesh;
    boxes.emplace_back(size, engine::CreateBoxMesh("DecorBox", size));
    return boxes.back().second;
  }
  engine::MeshRenderer* Show(GameObject* go, glm::vec3 size) {
    // Adds both components each time, so it is meant to be called once per object.
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(Box(size));
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(lit);
    return renderer;
  }
};

engine::ParticleSystem* Burst(GameObject* parent) {
  auto* particles = Child(parent, "Burst")->AddComponent<engine::ParticleSystem>();
  // Stays quiet until a script plays it; otherwise each burst would go off as the map appears.
  particles->main().playOnAwake = false;
  return particles;
}

// A spot light looking straight down with its beam drawn as a cone.
engine::Light* Lamp(GameObject* parent, const std::string& name, glm::vec3 at) {
  constexpr float range = 9.0f;       // m, down to just below the road
  constexpr float spotAngle = 60.0f;  // degrees
  GameObject* lamp = Child(parent, name, at);
  lamp->transform()->SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
  auto* light = lamp->AddComponent<engine::Light>();
  light->SetType(engine::LightType::Spot);
  light->SetColor({1.0f, 0.85f, 0.6f, 1.0f});
  light->SetRange(range);
  light->SetSpotAngle(spotAngle);
  lamp->AddComponent<VolumeLightMesh>();
  return light;
}

// Night: lamp posts on both verges, every 100 m of the 500 m that repeat.
void AddNight(GameObject* decor, Looks& looks) {
  GameObject* posts = Child(decor, "LampPosts");
  GameObject* lamps = Child(decor, "Lamps");
  auto* helper = lamps->AddComponent<LightHelper>();
  // Gives z 0, 100, 200, 300 and 400. 500 is left out because it is the 0 of the next repeat,
  // where a second lamp would stand in the same place.
  for (float z = 0.0f; z < 500.0f; z += SceneDecor::NightLampSpacing) {
    for (float side : {-1.0f, 1.0f}) {
      // The post stands 3 m outside its lamp, at |x| 16 against 13, which keeps it beyond the
      // road's border at 15. Boxes are centred on their node, hence the half height of 3.5 m
      // below.
      const float x = side * (SceneDecor::LampX + 3.0f);
      engine::MeshRenderer* post = looks.Show(Child(posts, "LampPost", {x, SceneDecor::LampHeight * 0.5f, z}),
                                              {0.3f, SceneDecor::LampHeight, 0.3f});
      engine::Light* light = Lamp(lamps, "Lamp", {side * SceneDecor::LampX, SceneDecor::LampHeight, z});
      // Slot 0 is the single material that Show has just put on the post.
      helper->lights.push_back({post, 0, light->color()});
    }
  }
  // The lamps hang under a node of their own, so this covers the posts alone.
  posts->AddComponent<StaticStart>();
}

void AddMiami(GameObject* decor, Looks& looks) {
  constexpr float x = SceneDecor::ShoulderX;
  // Palms along both verges, each swaying on its own generator.
  GameObject* palms = Child(decor, "Palms");
  int seed = 1;
  // The right side is shifted by half the spacing so the palms alternate: left at z 30, 150, 270
  // and 390, right at 90, 210, 330 and 450. The eight crowns take the seeds 1 to 8.
  for (float z = 30.0f; z < 500.0f; z += 120.0f) {
    for (float side : {-1.0f, 1.0f}) {
      GameObject* palm = Child(palms, "Palm", {side * (x + 2.0f), 0.0f, z + (side > 0.0f ? 60.0f : 0.0f)});
      looks.Show(Child(palm, "Trunk", {0.0f, 4.0f, 0.0f}), {0.5f, 8.0f, 0.5f});
      GameObject* crown = Child(palm, "Crown", {0.0f, 8.0f, 0.0f});
      looks.Show(crown, {4.0f, 0.6f, 4.0f});
      auto* sway = crown->AddComponent<TreeAnimation>();
      sway->seed = seed++;
    }
  }

  // Spinning icons on two posts.
  GameObject* icons = Child(decor, "Icons");
  auto* spin = icons->AddComponent<IconAnimation>();
  for (float z : {150.0f, 350.0f}) {
    GameObject* icon = Child(icons, "Icon", {-(x + 6.0f), 10.0f, z});
    looks.Show(icon, {3.0f, 3.0f, 0.2f});
    spin->animObject.emplace_back(icon);
  }
  // 90 degrees in 2 s is 45 degrees a second, a full turn in 8 s.
  spin->animationSpeed = 2.0f;
  spin->rotationY = 90.0f;

  // The balloons high over the shore, their baskets turned to the camera.
  GameObject* balloons = Child(decor, "Balloons");
  auto* drift = balloons->AddComponent<MontgolfiereMovment>();
  for (glm::vec3 at : {glm::vec3(-60.0f, 45.0f, 250.0f), glm::vec3(70.0f, 55.0f, 420.0f)}) {
    GameObject* balloon = Child(balloons, "Montgolfiere", at);
    looks.Show(balloon, {8.0f, 10.0f, 8.0f});
    // As a child of the spinning balloon the basket would turn with it, so its world rotation has
    // to be set again each frame.
    GameObject* basket = Child(balloon, "Basket", {0.0f, -7.0f, 0.0f});
    looks.Show(basket, {1.5f, 1.2f, 1.5f});
    // startOffset keeps its default here; the component's Start reads it from the basket.
    Montgolfiere entry;
    entry.montgolfiereTransform = balloon->transform();
    entry.childTransform = basket->transform();
    drift->montgolfieres.push_back(entry);
  }

  // The doughnut stand beside the road: a car that drives into it knocks the doughnut off.
  GameObject* stand = Child(decor, "DonutStand", {x + 8.0f, 0.0f, 200.0f});
  auto* standBox = Child(stand, "Stand", {0.0f, 1.0f, 0.0f})->AddComponent<engine::BoxCollider>();
  standBox->SetSize({3.0f, 2.0f, 3.0f});
  looks.Show(standBox->gameObject(), {3.0f, 2.0f, 3.0f});
  standBox->gameObject()->AddComponent<StaticStart>();
  // The stand's top is at 2 m and the sphere's radius is 1 m, so at 3 m the doughnut just rests on
  // it.
  GameObject* donut = Child(stand, "Donut", {0.0f, 3.0f, 0.0f});
  donut->AddComponent<engine::SphereCollider>()->SetRadius(1.0f);
  auto* donutBody = donut->AddComponent<engine::Rigidbody>();
  donutBody->SetMass(20.0f);
  // Kinematic holds it there against gravity and knocks until a script releases it.
  donutBody->SetIsKinematic(true);
  engine::MeshRenderer* donutLook = looks.Show(donut, {2.0f, 0.8f, 2.0f});
  GameObject* triggerNode = Child(stand, "DonutTrigger", {0.0f, 1.5f, 0.0f});
  auto* triggerBox = triggerNode->AddComponent<engine::BoxCollider>();
  // Reaches 1 m past the stand on each side, (5 - 3) / 2, so a car enters the trigger before it
  // hits the solid box.
  triggerBox->SetSize({5.0f, 3.0f, 5.0f});
  triggerBox->SetIsTrigger(true);
  auto* trigger = triggerNode->AddComponent<DonutTrigger>();
  trigger->donutRigidbody = donutBody;
  trigger->donutStand = standBox;
  trigger->donutMeshRenderer = donutLook;
  trigger->explodeParticle.emplace_back(Burst(triggerNode));
  // A world position, so it is read only after the doughnut and its parents are placed: (28, 3,
  // 200) for a scene at the origin.
  trigger->defaultPosition = donut->transform()->position();

  // Two boats shuttling along the coast, one each way, with nothing in their course.
  GameObject* boats = Child(decor, "Boats");
  // The courses lie at x 80 and 100; with hulls 4 m wide, the boats pass each other 16 m apart.
  for (bool forward : {true, false}) {
    GameObject* boat =
        Child(boats, "Boat",
              {forward ? SceneDecor::BoatX : SceneDecor::BoatX + 20.0f, -0.5f, forward ? 100.0f : 400.0f});
    boat->AddComponent<engine::BoxCollider>()->SetSize({4.0f, 2.0f, 10.0f});
    looks.Show(boat, {4.0f, 2.0f, 10.0f});
    auto* body = boat->AddComponent<engine::Rigidbody>();
    // No collider is built under the boats, so with gravity they would sink out of sight.
    body->SetUseGravity(false);
    body->SetFreezeRotation(true);
    body->SetMass(2000.0f);
    auto* course = boat->AddComponent<SimpleForwardMovement>();
    course->moveForvard = forward;
    course->moveSpeed = 8.0f;
  }
}

// Sunset: barrels that burst and come back, and crates that break for good.
void AddSunset(GameObject* decor, Looks& looks) {
  constexpr float x = SceneDecor::ShoulderX;
  GameObject* barrels = Child(decor, "Barrels");
  // Left barrels stand at z 50, 200 and 350, right ones at 125, 275 and 425.
  for (float z = 50.0f; z < 500.0f; z += 150.0f) {
    for (float side : {-1.0f, 1.0f}) {
      GameObject* holder = Child(barrels, "Barrel", {side * x, 0.6f, z + (side > 0.0f ? 75.0f : 0.0f)});
      GameObject* part = Child(holder, "BarrelPart");
      auto* collider = part->AddComponent<engine::BoxCollider>();
      collider->SetSize({0.8f, 1.2f, 0.8f});
      auto* body = part->AddComponent<engine::Rigidbody>();
      body->SetMass(15.0f);
      body->SetIsKinematic(true);
      auto* burst = part->AddComponent<Explode>();
      burst->objCollider = collider;
      burst->meshRenderer = looks.Show(part, {0.8f, 1.2f, 0.8f});
      // The effect hangs on the holder, not on the part, so it stays at the barrel's place when
      // the part's body moves.
      burst->explodeParticle = Burst(holder);
      burst->rb = body;
      burst->respawnTime = 10.0f;
    }
  }

  GameObject* crates = Child(decor, "Crates");
  // Left crates stand at z 120 and 320, right ones at 220 and 420.
  for (float z = 120.0f; z < 500.0f; z += 200.0f) {
    for (float side : {-1.0f, 1.0f}) {
      GameObject* crate =
          Child(crates, "Crate", {side * (x + 2.0f), 0.75f, z + (side > 0.0f ? 100.0f : 0.0f)});
      // The crate's trigger lies on the breakers' layer, the only one they meet.
      crate->SetLayer(Destruction::BreakerLayer);
      auto* trigger = crate->AddComponent<engine::BoxCollider>();
      trigger->SetSize({1.6f, 1.5f, 1.6f});
      trigger->SetIsTrigger(true);
      // Two halves: a crate needs no more bodies to fall apart.
      for (float half : {-0.4f, 0.4f}) {
        // Each half is 0.8 m wide and centred 0.4 m off the middle, so together they fill the
        // trigger's 1.6 m without overlapping.
        GameObject* piece = Child(crate, "Piece", {half, 0.0f, 0.0f});
        auto* pieceBox = piece->AddComponent<engine::BoxCollider>();
        pieceBox->SetSize({0.8f, 1.5f, 1.6f});
        // While these boxes are off, a whole crate is a trigger and blocks nothing; the kinematic
        // bodies keep the halves from falling.
        pieceBox->SetEnabled(false);
        auto* body = piece->AddComponent<engine::Rigidbody>();
        body->SetMass(5.0f);
        body->SetIsKinematic(true);
        looks.Show(piece, {0.8f, 1.5f, 1.6f});
      }
      crate->AddComponent<Destruction>();
    }
  }
  Destruction::KeepBreakerLayerApart();
}

// Free: a lake beside the road. The free-roam scene of the highway has no room
// controller, so nothing is put back there today; a scene with one would set it.
void AddFree(GameObject* decor, Looks& looks) {
  // 60 m wide and centred at x -60, the lake spans -90 to -30, so its near shore is 10 m beyond
  // the side props. Along the road it runs from z 50 to 450.
  GameObject* lake = Child(decor, "Lake", {-(SceneDecor::ShoulderX + 40.0f), -0.5f, 250.0f});
  auto* water = lake->AddComponent<engine::BoxCollider>();
  water->SetSize({60.0f, 1.0f, 400.0f});
  water->SetIsTrigger(true);
  lake->AddComponent<WaterTrigger>();
  // The visible water is a node apart from the trigger, so StaticStart is not put on the object
  // that carries WaterTrigger.
  GameObject* surface = Child(decor, "LakeSurface", lake->transform()->localPosition());
  looks.Show(surface, {60.0f, 0.1f, 400.0f});
  surface->AddComponent<StaticStart>();
}

// A circle map: lamps hung over the road, spread evenly round the loop.
void AddLoopLamps(GameObject* decor, const RoadPath& road) {
  const engine::VertexPath* path = road.Path();
  if (path == nullptr || path->NumPoints() < 2) return;
  std::vector<glm::vec3> points = path->Points();
  // Lifted before the curve is built, so the lamps follow the road's rises at a constant height.
  for (glm::vec3& p : points) p.y += SceneDecor::LoopLampHeight;
  GameObject* lamps = Child(decor, "LoopLamps");
  auto* layout = lamps->AddComponent<SetLightBySpline>();
  // The sampled loop as straight pieces: the lamps stand on the road's own polyline.
  std::vector<glm::vec3> controls;
  const std::size_t n = points.size();
  // A closed loop has one piece more, from the last point back to the first: 4 points give 4
  // pieces and 12 controls. Left open they give 3 pieces and 9 controls, plus the end point added
  // after the loop.
  const std::size_t segments = path->IsClosed() ? n : n - 1;
  controls.reserve(3 * segments + 1);
  for (std::size_t i = 0; i < segments; ++i) {
    const glm::vec3 a = points[i], b = points[(i + 1) % n];
    // Handles at one and two thirds of the way make the cubic a straight line run at even speed:
    // from 0 to 9 they lie at 3 and 6.
    controls.insert(controls.end(), {a, a + (b - a) / 3.0f, a + (b - a) * (2.0f / 3.0f)});
  }
  if (!path->IsClosed()) controls.push_back(points.back());
  // Points the path code rejects cost the map its lamps, not its loading.
  try {
    layout->creator.emplace(engine::BezierPath(std::move(controls), path->IsClosed()), kLoopLampPathSpacing);
  } catch (const std::invalid_argument& e) {
    engine::Debug::LogWarning(std::string("[SceneDecor] no lamps round the loop: ") + e.what());
    return;
  }
  // The lamps are made at their parent's origin; the layout call below places them, so it needs
  // both the path and the full list first.
  for (int i = 0; i < SceneDecor::LoopLamps; ++i) layout->lights.emplace_back(Lamp(lamps, "Lamp", {}));
  layout->SetLightBySplineLine();
}

}  // namespace

void SceneDecor::AddTo(GameObject* scene, TraceName map, const RoadPath* path) {
  if (scene == nullptr) return;
  GameObject* decor = Child(scene, "Decor");
  Looks looks;
  // A path wins over the map's name: the other builders use fixed x and z values that suit only
  // the straight road.
  if (path != nullptr) {
    AddLoopLamps(decor, *path);
    return;
  }
  switch (map) {
    case TraceName::Night:
      AddNight(decor, looks);
      break;
    case TraceName::Miami:
      AddMiami(decor, looks);
      break;
    case TraceName::Sunset:
      AddSunset(decor, looks);
      break;
    case TraceName::Free:
      AddFree(decor, looks);
      break;
    // Other maps keep an empty "Decor" node.
    default:
      break;
  }
}

}  // namespace tarn
