// Car damage: knocks dent the body around the contact, push wheels out and tear one
// off, break lamps nearby; a repair runs it all back. A small car with a gridded body
// takes prepared contacts; the catalogue's cars show the body joining after start.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/base/GameplaySettings.h"
#include "game/player/cars/CarData.h"
#include "game/tuning/garage/TuningSceneObjects.h"
#include "game/vehicle/addons/Kestro_Damage.h"
#include "game/vehicle/assembly/CarView.h"
#include "game/vehicle/effects/Kestro_Light.h"
#include "game/vehicle/effects/Kestro_Lights.h"

namespace tarn {
namespace {

using test::TestCar;

constexpr float kTolerance = 1e-4f;
constexpr int kTrafficLayer = 10;

engine::GameObject* Child(engine::GameObject* parent, const std::string& name,
                          glm::vec3 at = glm::vec3(0.0f)) {
  engine::GameObject* go = engine::GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->SetLocalPosition(at);
  return go;
}

// The car of the template builder with its add-ons (lamp manager, damage), a gridded
// body and a wheel model for the front left wheel, placed before anything starts.
struct DamageCar {
  TestCar car;
  Kestro_Damage* damage = nullptr;
  engine::MeshFilter* body = nullptr;
  engine::GameObject* wheelModel = nullptr;
};

// The tests share one path: MakeCar builds and starts a car, FrontPoint picks a contact on its
// body, VertexAt turns that point into a vertex index, Knock wraps the point into a collision, and
// the controller's OnCollisionEnter hands it to the damage. After the next Step, Moved measures
// the mesh against its undamaged copy.
class DamageTest : public test::VehicleFixture {
 protected:
  DamageTest() { UseNeutralSettings(); }

  // The edit callback changes the damage settings after the car is built but before the first
  // Step, so the component already starts with them. The x offset sets cars apart when a test
  // makes several, since earlier ones stay in the scene.
  template <class Edit>
  DamageCar MakeCar(Edit&& edit, float x = 0.0f) {
    DamageCar d;
    CarShape shape;
    shape.position = {x, 0.0f, 0.0f};
    d.car = CarTemplateBuilder::Build(nullptr, shape);
    d.car.controller->SetCanControl(false);
    d.damage = d.car.damage;
    engine::GameObject* body = Child(d.car.root, "Body", shape.bodyCenter);
    d.body = body->AddComponent<engine::MeshFilter>();
    // Cells of 0.25 m give the faces inner vertices; a plain box would have only corners to dent.
    d.body->SetSharedMesh(engine::CreateBoxMesh("Body", shape.bodySize, 0.25f));
    d.wheelModel = Child(d.car.root, "WheelModel_FL", d.car.wheels[0]->transform()->localPosition());
    d.wheelModel->AddComponent<engine::MeshFilter>()->SetSharedMesh(
        engine::CreateBoxMesh("Tyre", {0.25f, 0.66f, 0.66f}));
    d.wheelModel->AddComponent<engine::MeshRenderer>();
    // Names the model as the wheel's own, which is what keeps its mesh out of the body meshes the
    // damage collects.
    d.car.wheels[0]->wheelModel = d.wheelModel->transform();
    edit(*d.damage);
    Step();  // starts: the damage collects what the car carries
    return d;
  }
  DamageCar MakeCar(float x = 0.0f) {
    return MakeCar([](Kestro_Damage&) {}, x);
  }

  // A contact of `impulse` N·s at a world point, from an object on `layer`.
  engine::Collision Knock(glm::vec3 point, float impulse, int layer = 0) {
    engine::GameObject* wall = engine::GameObject::Create("Wall");
    wall->SetLayer(layer);
    // The wall stands 5 m from the contact, well clear of the car: the collision is made by hand
    // and passed in, not produced by physics.
    wall->transform()->SetPosition(point + glm::vec3(0.0f, 0.0f, 5.0f));
    engine::Collision hit;
    hit.SetOther(wall->AddComponent<engine::BoxCollider>(), nullptr);
    hit.impulse = {0.0f, 0.0f, -impulse};
    hit.contacts.resize(1);
    hit.contacts[0].point = point;
    return hit;
  }

  // The body vertex nearest to the front face's centre, in world space.
  static glm::vec3 FrontPoint(const DamageCar& d) {
    // Snapping to a real vertex puts the contact at distance 0 from it, so that vertex takes the
    // full depth with no falloff to reckon with. The bounds are the mesh's current ones, so a call
    // after a dent follows the dented shape.
    const engine::Transform* node = d.body->transform();
    return Kestro_Damage::NearestVertex(
        *d.body, node->TransformPoint({0.0f, 0.0f, d.body->sharedMesh()->bounds().max().z}));
  }
  static std::size_t VertexAt(const DamageCar& d, glm::vec3 world) {
    const glm::vec3 local = d.body->transform()->InverseTransformPoint(world);
    // Searches the undamaged vertices, so the point should come from a body not yet dented. Among
    // equally near vertices the lowest index wins, because a later one must be strictly nearer.
    const std::vector<glm::vec3>& v = d.damage->originalMeshData[BodyIndex(d)].meshVerts;
    std::size_t best = 0;
    for (std::size_t i = 1; i < v.size(); ++i)
      if (glm::distance(v[i], local) < glm::distance(v[best], local)) best = i;
    return best;
  }
  // The result indexes meshFilters and originalMeshData alike, as both lists keep the same order.
  static std::size_t BodyIndex(const DamageCar& d) {
    for (std::size_t i = 0; i < d.damage->meshFilters.size(); ++i)
      if (d.damage->meshFilters[i].Get() == d.body) return i;
    // ADD_FAILURE marks the test failed but goes on: GoogleTest's fatal assertions need a void
    // function, and this one returns an index.
    ADD_FAILURE() << "the body was not collected";
    return 0;
  }
  // How far the body's vertex `index` lies from its undamaged place now, m.
  static float Moved(const DamageCar& d, std::size_t index) {
    const std::size_t k = BodyIndex(d);
    // Both positions are in the body's local space, so the car settling on its wheels does not
    // count as a dent.
    return glm::distance(d.body->sharedMesh()->vertices[index],
                         d.damage->originalMeshData[k].meshVerts[index]);
  }
};

TEST_F(DamageTest, TheCarCollectsItsOwnBodyCopyButNotItsWheelsMeshes) {
  DamageCar d = MakeCar();
  ASSERT_EQ(d.damage->meshFilters.size(), 1u) << "the wheel model's mesh is the wheel's";
  EXPECT_EQ(d.damage->meshFilters[0].Get(), d.body);
  // Dents are written into the vertices, so a mesh shared between cars would show one car's damage
  // on the others.
  EXPECT_EQ(d.body->sharedMesh()->name, "Body Instance") << "its own copy";
  EXPECT_TRUE(d.body->sharedMesh()->isDynamic());
  EXPECT_EQ(d.damage->wheels.size(), 4u);
  EXPECT_EQ(d.damage->originalWheelData.size(), 4u);
  EXPECT_EQ(d.car.controller->Damage(), d.damage);
}

TEST_F(DamageTest, TheVertexAtTheContactMovesByTheImpulseUpToTheLimit) {
  struct Case {
    float impulse;        // N·s
    float maximumDamage;  // m
    float expected;       // m the vertex at the contact moves
  };
  // Depth is impulse / 75000 in metres, held at 1 m and then at maximumDamage, where 0 means no
  // limit. 3750 N·s gives 0.05 m and still counts; 3749 falls just below and does nothing. With
  // the limit at 0.5 m, 75000 N·s dents 0.5 m instead of 1 m.
  const std::vector<Case> cases = {
      {3749.0f, 0.5f, 0.0f},   {3750.0f, 0.5f, 0.05f}, {75000.0f, 0.0f, 1.0f},
      {150000.0f, 0.0f, 1.0f}, {75000.0f, 0.5f, 0.5f}, {150000.0f, 0.5f, 0.5f},
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.impulse) + " N·s, limit " + std::to_string(c.maximumDamage));
    DamageCar d = MakeCar([&](Kestro_Damage& damage) { damage.maximumDamage = c.maximumDamage; }, x += 20.0f);
    const glm::vec3 at = FrontPoint(d);
    const std::size_t vertex = VertexAt(d, at);
    d.car.controller->OnCollisionEnter(Knock(at, c.impulse));
    Step();
    EXPECT_NEAR(Moved(d, vertex), c.expected, kTolerance);
    EXPECT_NEAR(d.damage->MaxDent(), c.expected, kTolerance) << "nothing moves farther than the contact";
    if (c.expected > 0.0f) {
      // Inwards, away from the contact.
      const glm::vec3 now = d.body->transform()->TransformPoint(d.body->sharedMesh()->vertices[vertex]);
      EXPECT_LT(now.z, at.z);
    }
  }
}

TEST_F(DamageTest, OnlyContactsFromFilteredLayersWithAFiniteImpulseDent) {
  // The filter has every bit set but that of layer 10, so a contact from that layer is ignored
  // however hard it is.
  DamageCar d = MakeCar(
      [](Kestro_Damage& damage) { damage.damageFilter = ~engine::LayerMask(1 << kTrafficLayer).value; });
  const glm::vec3 at = FrontPoint(d);
  // A NaN reaching a vertex would stay there, since arithmetic on NaN gives NaN again, so such
  // impulses have to be dropped before any dent is worked out.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  d.car.controller->OnCollisionEnter(Knock(at, 75000.0f, kTrafficLayer));
  d.car.controller->OnCollisionEnter(Knock(at, nan));
  d.car.controller->OnCollisionEnter(Knock(at, std::numeric_limits<float>::infinity()));
  Step();
  EXPECT_EQ(d.damage->MaxDent(), 0.0f);
  EXPECT_FALSE(d.damage->deformingNow);
  EXPECT_TRUE(d.damage->repaired);
  // 7500 / 75000 = 0.1 m. A normal knock after the refused ones also shows that they left nothing
  // behind.
  d.car.controller->OnCollisionEnter(Knock(FrontPoint(d), 7500.0f));
  Step();
  EXPECT_NEAR(d.damage->MaxDent(), 0.1f, kTolerance) << "the default layer still dents";
}

TEST_F(DamageTest, AccurateModeEasesInOverAboutASecondAndFastShowsAtOnce) {
  for (const DeformationMode mode : {DeformationMode::Accurate, DeformationMode::Fast}) {
    const bool eased = mode == DeformationMode::Accurate;
    SCOPED_TRACE(eased ? "accurate" : "fast");
    DamageCar d =
        MakeCar([&](Kestro_Damage& damage) { damage.deformationMode = mode; }, eased ? 0.0f : 20.0f);
    const glm::vec3 at = FrontPoint(d);
    const std::size_t vertex = VertexAt(d, at);
    d.car.controller->OnCollisionEnter(Knock(at, 37500.0f));  // 0.5 m
    Step();
    if (!eased) {
      EXPECT_NEAR(Moved(d, vertex), 0.5f, kTolerance);
      EXPECT_FALSE(d.damage->deformingNow);
      continue;
    }
    // The bounds here fit a step that closes a tenth of what remains: the first covers 0.1 × 0.5 =
    // 0.05 m, 25 steps leave 0.9^25, about 7 %, so the vertex is near 0.464 m, and after 55 steps
    // less than 2 mm is missing.
    EXPECT_NEAR(Moved(d, vertex), 0.05f, kTolerance) << "a tenth of the gap in 0.02 s";
    Step(24);
    EXPECT_GT(Moved(d, vertex), 0.4f);
    EXPECT_LT(Moved(d, vertex), 0.49f);
    EXPECT_TRUE(d.damage->deformingNow) << "half a second in";
    Step(30);
    EXPECT_NEAR(Moved(d, vertex), 0.5f, 0.005f);
    EXPECT_FALSE(d.damage->deformingNow) << "done after about a second";
  }
}

TEST_F(DamageTest, AKnockBreaksTheLampsWithinItsRadiusAndARepairMendsThem) {
  DamageCar d = MakeCar();
  const glm::vec3 at = FrontPoint(d);
  std::vector<Kestro_Light*> lamps;
  for (const float away : {0.5f, 1.0f}) {
    engine::GameObject* go = Child(d.car.lights->gameObject(), "Lamp");
    go->transform()->SetPosition(at + glm::vec3(away, 0.0f, 0.0f));
    go->AddComponent<engine::Light>();
    lamps.push_back(go->AddComponent<Kestro_Light>());
  }
  // The lamps were added after the car started, so another step is run before the manager is
  // expected to list them.
  Step();
  ASSERT_EQ(d.car.lights->lights.size(), 2u);
  d.car.controller->OnCollisionEnter(Knock(at, 24374.0f));
  // Read without a Step: a lamp takes its damage inside OnCollisionEnter.
  EXPECT_FALSE(lamps[0]->broken) << "just short of breaking";
  // Brings the lamp back to its starting state; otherwise damage from this knock could add to the
  // next one, and the impulse that breaks a whole lamp would not be tested.
  lamps[0]->OnRepair();
  d.car.controller->OnCollisionEnter(Knock(at, 24375.0f));
  EXPECT_TRUE(lamps[0]->broken) << "0.5 m away";
  EXPECT_FALSE(lamps[1]->broken) << "1 m away is outside the radius";
  EXPECT_EQ(lamps[1]->strength, lamps[1]->orgStrength);

  d.damage->Repair();
  Step();
  EXPECT_FALSE(lamps[0]->broken);
  EXPECT_EQ(lamps[0]->strength, lamps[0]->orgStrength);
  EXPECT_EQ(d.damage->MaxDent(), 0.0f);
  EXPECT_FALSE(d.damage->repairNow) << "all back in one frame";
}

TEST_F(DamageTest, TheSecondHardKnockTearsTheWheelOffUntilARepairBringsItBackInflated) {
  DamageCar d = MakeCar();
  Kestro_WheelCollider* wheel = d.car.wheels[0];
  engine::WheelCollider* collider = d.car.colliders[0];
  const glm::vec3 home = wheel->transform()->localPosition();
  // Flat from the start, so that the inflated tyre at the end can come only from the repair.
  wheel->Deflate();
  ASSERT_TRUE(wheel->deflated);

  // The contact sits at the collider's centre, and one such knock pushes the wheel 0.2 m. Half of
  // a 0.5 m limit is 0.25 m: the first push stays within it, while a second would reach about 0.4
  // m and tears the wheel off.
  d.car.controller->OnCollisionEnter(Knock(collider->bounds().center, 75000.0f));
  Step();
  EXPECT_TRUE(collider->enabled()) << "0.2 m out is within half the limit";
  EXPECT_NEAR(glm::distance(wheel->transform()->localPosition(), home), 0.2f, 0.01f);
  EXPECT_EQ(d.damage->DetachedWheels(), 0);

  d.car.controller->OnCollisionEnter(Knock(collider->bounds().center, 75000.0f));
  Step();
  EXPECT_FALSE(collider->enabled());
  EXPECT_EQ(d.damage->DetachedWheels(), 1);
  EXPECT_FALSE(d.wheelModel->activeSelf()) << "the original hides";
  // LooseWheel gives the torn-off copy, a separate object with its own body; the car's model is
  // just hidden, so a repair can show it again.
  engine::GameObject* loose = d.damage->LooseWheel(0);
  ASSERT_NE(loose, nullptr);
  EXPECT_NE(loose->GetComponent<engine::Rigidbody>(), nullptr);
  engine::Transform* holder = loose->transform()->Find("Mesh Collider");
  ASSERT_NE(holder, nullptr);
  const auto* meshCollider = holder->gameObject()->GetComponent<engine::MeshCollider>();
  ASSERT_NE(meshCollider, nullptr);
  EXPECT_TRUE(meshCollider->convex());
  // This contact lies 5 m off on each axis, away from the wheels, yet still goes through the
  // damage; neither it nor the steps after it may switch the lost wheel back on.
  d.car.controller->OnCollisionEnter(Knock(d.car.colliders[1]->bounds().center + glm::vec3(5.0f), 75000.0f));
  Step(10);
  EXPECT_FALSE(collider->enabled()) << "stays off";

  d.damage->Repair();
  Step();
  EXPECT_TRUE(collider->enabled());
  EXPECT_FALSE(wheel->deflated);
  EXPECT_TRUE(d.wheelModel->activeSelf());
  EXPECT_NEAR(glm::distance(wheel->transform()->localPosition(), home), 0.0f, kTolerance);
  EXPECT_EQ(d.damage->DetachedWheels(), 0);
  EXPECT_NE(d.damage->LooseWheel(0), nullptr) << "the torn-off copy stays in the scene";
}

TEST_F(DamageTest, WithoutACarTheComponentSwitchesItselfOff) {
  engine::GameObject* loose = engine::GameObject::Create("Loose");
  auto* damage = loose->AddComponent<Kestro_Damage>();
  Step();
  EXPECT_FALSE(damage->enabled());
}

// ---- the catalogue's cars ----

constexpr int kMenuScene = 0;
constexpr int kRoadScene = 2;

class CatalogueDamageTest : public test::VehicleFixture {
 protected:
  CatalogueDamageTest() {
    UseNeutralSettings();
    CommonGameplaySettings::Init({});
    // Both scenes are registered with empty loaders, so loading the road brings nothing in; the
    // ground is built by hand afterwards.
    for (int index : {kMenuScene, kRoadScene})
      engine::SceneManager::RegisterScene(index, "Scene" + std::to_string(index), [] {});
    engine::SceneManager::LoadScene(kRoadScene);
    test::BuildFlatGround();
    TuningSceneObjects::AddCarTuningsHelper();
    CarTemplateBuilder::RegisterTemplates();
  }

  CarParts Spawn(const std::string& key, glm::vec3 at) {
    const engine::Template* source = engine::Resources::LoadTemplate(CarTemplateBuilder::TemplatePath(key));
    if (source == nullptr) return {};
    return CarTemplateBuilder::Parts(engine::Instantiate(*source, at, glm::quat(1, 0, 0, 0)));
  }
  // Null while the view or its body is missing, so it is called after the steps that load the
  // view. Inactive views count too.
  static engine::MeshFilter* ViewBody(const CarParts& car) {
    const CarView* view = car.root->GetComponentInChildren<CarView>(true);
    if (view == nullptr) return nullptr;
    engine::Transform* body = view->transform()->Find("Body");
    return body != nullptr ? body->gameObject()->GetComponent<engine::MeshFilter>() : nullptr;
  }
};

TEST_F(CatalogueDamageTest, EveryCatalogueCarKeepsTheDefaultDamage) {
  const Kestro_Damage defaults;
  float x = 0.0f;
  const std::shared_ptr<CarData> catalogue = CarData::Load();
  ASSERT_NE(catalogue, nullptr);
  int cars = 0;
  for (const auto& entry : catalogue->AllCars()) {
    if (!entry) continue;
    const std::string key = entry->Info().CarRootKey();
    SCOPED_TRACE(key);
    ++cars;
    CarParts car = Spawn(key, {x += 20.0f, 0.5f, 0.0f});
    ASSERT_NE(car.damage, nullptr);
    const Kestro_Damage& d = *car.damage;
    EXPECT_EQ(d.automaticInstallation, defaults.automaticInstallation);
    EXPECT_EQ(d.damageFilter.value, -1);
    EXPECT_EQ(d.deformationMode, DeformationMode::Fast);
    // Compared as one list, so a failure prints all nine values; their order must match the
    // expected list below.
    const std::vector<float> values = {d.maximumDamage,
                                       d.deformationRadius,
                                       d.deformationMultiplier,
                                       d.minimumCollisionImpulse,
                                       d.minimumVertDistanceForDamagedMesh,
                                       d.wheelDamageRadius,
                                       d.wheelDamageMultiplier,
                                       d.lightDamageRadius,
                                       d.lightDamageMultiplier};
    const std::vector<float> expected = {0.5f, 0.75f, 1.0f, 0.5f, 0.002f, 0.75f, 1.0f, 0.75f, 1.0f};
    EXPECT_EQ(values, expected);
    EXPECT_TRUE(d.meshDeformation && d.wheelDamage && d.wheelDetachment && d.lightDamage);
  }
  // Guards against a loop that checked nothing; the number has to change with the catalogue.
  EXPECT_EQ(cars, 12);
}

TEST_F(CatalogueDamageTest, TheBodyArrivingAfterStartDentsWhereHitAndAnotherRioStaysUndented) {
  CarParts hit = Spawn("Rio", {0.0f, 0.5f, 0.0f});
  CarParts other = Spawn("Rio", {20.0f, 0.5f, 0.0f});
  ASSERT_NE(hit.root, nullptr);
  Step(10);  // the views load after the cars start
  engine::MeshFilter* hitBody = ViewBody(hit);
  engine::MeshFilter* otherBody = ViewBody(other);
  ASSERT_NE(hitBody, nullptr);
  ASSERT_NE(otherBody, nullptr);
  bool collected = false;
  for (const auto& f : hit.damage->meshFilters) collected = collected || f.Get() == hitBody;
  EXPECT_TRUE(collected) << "the view's body joins the damage";
  EXPECT_GT(hitBody->sharedMesh()->vertexCount(), 8) << "gridded";
  EXPECT_NE(hitBody->sharedMesh(), otherBody->sharedMesh());
  // A copy, not a reference, or it would change along with the mesh and the comparison at the end
  // would prove nothing.
  const std::vector<glm::vec3> otherBefore = otherBody->sharedMesh()->vertices;
  const std::size_t lampsBefore = hit.damage->lights.size();
  EXPECT_GT(lampsBefore, 0u);

  const engine::Transform* node = hitBody->transform();
  const glm::vec3 at = Kestro_Damage::NearestVertex(
      *hitBody, node->TransformPoint({0.0f, 0.0f, hitBody->sharedMesh()->bounds().max().z}));
  engine::GameObject* wall = engine::GameObject::Create("Wall");
  engine::Collision knock;
  knock.SetOther(wall->AddComponent<engine::BoxCollider>(), nullptr);
  // 30000 / 75000 = 0.4 m, under the 0.5 m limit, so the limit plays no part here.
  knock.impulse = {0.0f, 0.0f, -30000.0f};
  knock.contacts.resize(1);
  knock.contacts[0].point = at;
  hit.controller->OnCollisionEnter(knock);
  Step();

  EXPECT_NEAR(hit.damage->MaxDent(), 0.4f, 0.01f);
  // The dent is at the front: the rear of the body is untouched.
  const std::vector<glm::vec3>& verts = hitBody->sharedMesh()->vertices;
  // Finds the undamaged vertices belonging to this body. Index 0 is a fallback for a body that was
  // not collected, which the check above has already reported.
  const std::size_t k = [&] {
    for (std::size_t i = 0; i < hit.damage->meshFilters.size(); ++i)
      if (hit.damage->meshFilters[i].Get() == hitBody) return i;
    return std::size_t{0};
  }();
  const std::vector<glm::vec3>& origin = hit.damage->originalMeshData[k].meshVerts;
  float frontMoved = 0.0f, rearMoved = 0.0f;
  for (std::size_t v = 0; v < verts.size(); ++v) {
    // Vertices are sorted by where they were before the knock, so a deeply pushed front vertex
    // still counts as front. The conditional on the left picks which variable is updated; z = 0
    // goes to the rear.
    const float moved = glm::distance(verts[v], origin[v]);
    (origin[v].z > 0.0f ? frontMoved : rearMoved) =
        std::max(origin[v].z > 0.0f ? frontMoved : rearMoved, moved);
  }
  EXPECT_GT(frontMoved, 0.3f);
  // Exactly zero, not nearly: the dent must leave vertices beyond its radius alone.
  EXPECT_EQ(rearMoved, 0.0f);
  EXPECT_EQ(otherBody->sharedMesh()->vertices, otherBefore) << "the other Rio stays undented";
  EXPECT_EQ(other.damage->MaxDent(), 0.0f);
}

}  // namespace
}  // namespace tarn
