/*
 * Checks how a wheel decides which ground it stands on and which friction values follow from that.
 * The wheel compares the material object of the collider it touches with the entries of the shared
 * friction table, and the position of the match becomes its ground index. On a terrain the index
 * comes instead from the strongest splat map layer under the contact point, which needs the scene
 * manager's finished scan. The flat-ground tests swap materials or whole tables and step the
 * physics before reading the wheels. The terrain tests paint cells first, then either scan and
 * step or call the lookup directly on a hand-built record.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/drivetrain/Kestro_GroundMaterials.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"

namespace tarn {
namespace {

using engine::PhysicMaterial;
using engine::PhysicMaterialPtr;
using engine::Resources;
using test::BuildTestCar;
using test::TestCar;
using test::TestCarShape;

// Loading the same path twice gives the same object, and the tests depend on that: they compare
// pointers, not values.
PhysicMaterialPtr Material(const std::string& name) {
  return Resources::Load<PhysicMaterial>("Physics/Materials/" + name);
}

class GroundMaterialsTest : public test::VehicleFixture {
 protected:
  GroundMaterialsTest() { UseNeutralSettings(); }

  engine::Collider* Ground() { return engine::GameObject::Find("Ground")->GetComponent<engine::Collider>(); }
  // Without drivetrain or input nothing drives the car away, so its wheels stay over the same spot
  // while the ground under them changes.
  TestCar BareCar() {
    TestCarShape shape;
    shape.drivetrain = false;
    shape.input = false;
    return BuildTestCar(nullptr, shape);
  }
  // Registers the table under the path that Instance() loads from. The returned reference lives
  // only as long as the resource registry keeps the record, since the local pointer ends here.
  static Kestro_GroundMaterials& UseTable(Kestro_GroundMaterials table) {
    auto record = std::make_shared<Kestro_GroundMaterials>(std::move(table));
    Resources::Register<Kestro_GroundMaterials>(Kestro_GroundMaterials::ResourcePath, record);
    return *record;
  }
  // Everything except the material and the forward stiffness keeps its default, so a test can tell
  // from the stiffness alone which entry a wheel took.
  static GroundMaterialFrictions Entry(PhysicMaterialPtr material, float forwardStiffness = 1.0f) {
    GroundMaterialFrictions e;
    e.groundMaterial = std::move(material);
    e.forwardStiffness = forwardStiffness;
    return e;
  }
};

// ---- the authored table ----

TEST_F(GroundMaterialsTest, AuthoredTableSharesTheCollidersMaterials) {
  Kestro_GroundMaterials* table = Kestro_GroundMaterials::Instance();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Kestro_GroundMaterials::Instance(), table) << "loaded once";
  ASSERT_EQ(table->frictions.size(), 4u);
  EXPECT_EQ(table->frictions[0].groundMaterial, nullptr) << "the default ground: surfaces without a material";
  const char* names[] = {"Asphalt", "Grass", "Sand"};
  // Entry 0 is the ground without a material, so the named materials sit one place later:
  // names[0], asphalt, is compared with frictions[1].
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(Material(names[i]), nullptr) << names[i];
    EXPECT_EQ(table->frictions[i + 1].groundMaterial, Material(names[i])) << "the very object of that path";
    EXPECT_EQ(table->frictions[i + 1].groundMaterial->name, names[i]);
  }
  // Every index the terrain entries can produce has an entry.
  for (const TerrainFrictions& terrain : table->terrainFrictions) {
    EXPECT_NE(terrain.groundMaterial, nullptr);
    for (const auto& s : terrain.splatmapIndexes) {
      EXPECT_GE(s.index, 0);
      EXPECT_LT(s.index, static_cast<int>(table->frictions.size()));
    }
  }
  for (const GroundMaterialFrictions& g : table->frictions) {
    EXPECT_GT(g.slip, 0);
    EXPECT_FALSE(g.skidmark.empty());
  }
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(GroundMaterialsTest, AssetFieldsAreResourcePathsBothWays) {
  const auto record = engine::JsonUtility::FromJson<GroundMaterialFrictions>(
      R"({"groundMaterial":"Physics/Materials/Sand","groundSound":null,"slip":0.4})");
  EXPECT_EQ(record.groundMaterial, Material("Sand"));
  EXPECT_EQ(record.groundSound, nullptr);
  EXPECT_FLOAT_EQ(record.slip, 0.4f);
  const std::string written = engine::JsonUtility::ToJson(record);
  EXPECT_NE(written.find(R"("groundMaterial":"Physics/Materials/Sand")"), std::string::npos) << written;

  GroundMaterialFrictions made;
  // This material was never loaded from a path, so there is nothing to write that could find it
  // again, and the field becomes null.
  made.groundMaterial = std::make_shared<PhysicMaterial>();
  EXPECT_NE(engine::JsonUtility::ToJson(made).find(R"("groundMaterial":null)"), std::string::npos)
      << "a material made in code has no path";

  // An unknown path does not stop the parsing: the field stays null and the log names the path.
  const auto missing = engine::JsonUtility::FromJson<GroundMaterialFrictions>(
      R"({"groundMaterial":"Physics/Materials/Lava"})");
  EXPECT_EQ(missing.groundMaterial, nullptr);
  EXPECT_TRUE(log().Contains("[Resources] Physic material Physics/Materials/Lava is missing."));
}

// ---- the ground under a wheel ----

TEST_F(GroundMaterialsTest, WheelFindsItsGroundByMaterialIdentity) {
  struct Case {
    const char* name;
    PhysicMaterialPtr material;
    int expected;
  };
  const auto lookalike = std::make_shared<PhysicMaterial>(*Material("Grass"));  // same values, other object
  const Case cases[] = {
      {"no material is the default ground", nullptr, 0},
      {"asphalt", Material("Asphalt"), 1},
      {"grass", Material("Grass"), 2},
      {"sand", Material("Sand"), 3},
      {"an equal copy is not the same ground", lookalike, 0},
  };
  TestCar car = BareCar();
  // One car goes through all cases, so a stale index would show: the copy of grass comes right
  // after sand and must bring the wheels from 3 back to 0.
  for (const Case& c : cases) {
    Ground()->SetSharedMaterial(c.material);
    Step(3);
    for (Kestro_WheelCollider* wheel : car.wheels) {
      ASSERT_TRUE(wheel->isGrounded) << c.name;
      EXPECT_EQ(wheel->groundIndex, c.expected) << c.name;
    }
  }
  const GroundMaterialFrictions& sand = Kestro_GroundMaterials::Instance()->frictions[3];
  // The loop ended on the unknown copy with index 0, so these steps must carry sand's stiffness
  // and damping into the engine's wheel collider anew.
  Ground()->SetSharedMaterial(Material("Sand"));
  Step(2);
  EXPECT_FLOAT_EQ(car.colliders[0]->forwardFriction.stiffness, sand.forwardStiffness);
  EXPECT_FLOAT_EQ(car.colliders[0]->wheelDampingRate, sand.damp);
}

TEST_F(GroundMaterialsTest, TheLaterOfTwoEntriesWithOneMaterialWins) {
  auto mud = std::make_shared<PhysicMaterial>();
  Kestro_GroundMaterials table;
  // Mud stands at index 1 with 0.9 and at index 3 with 0.3. The wheel must report 3 and use 0.3,
  // so a search that stops at the first match would fail here.
  table.frictions = {Entry(nullptr), Entry(mud, 0.9f), Entry(nullptr), Entry(mud, 0.3f)};
  UseTable(std::move(table));
  Ground()->SetSharedMaterial(mud);
  TestCar car = BareCar();
  Step(3);
  EXPECT_EQ(car.wheels[0]->groundIndex, 3);
  EXPECT_FLOAT_EQ(car.colliders[0]->forwardFriction.stiffness, 0.3f);
}

TEST_F(GroundMaterialsTest, BadTablesFallBackAndSayItOnce) {
  Kestro_GroundMaterials empty;
  UseTable(std::move(empty));
  TestCar car = BareCar();
  Step(5);
  EXPECT_EQ(car.wheels[0]->groundIndex, 0);
  // With no entry even for index 0, the wheel falls back to the values of a default-constructed
  // entry.
  EXPECT_FLOAT_EQ(car.colliders[0]->forwardFriction.stiffness, GroundMaterialFrictions{}.forwardStiffness);
  EXPECT_EQ(log().Errors().size(), 1u) << "four wheels, five steps, one line";

  // An index beyond the table (set by a faulty terrain entry, say) uses the default ground.
  Kestro_GroundMaterials* table = Kestro_GroundMaterials::Instance();
  // Instance() hands out the registered record itself, so this edit changes the table the wheels
  // read from now on.
  table->frictions = {Entry(nullptr, 0.8f)};
  // The table has one entry, so 7 is out of range. CurrentGround() returns entry 0 and also writes
  // 0 back to the wheel, which keeps later reads in range.
  car.wheels[1]->groundIndex = 7;
  EXPECT_FLOAT_EQ(car.wheels[1]->CurrentGround().forwardStiffness, 0.8f);
  EXPECT_EQ(car.wheels[1]->groundIndex, 0);
  car.wheels[1]->groundIndex = -2;
  car.wheels[1]->CurrentGround();
  // One line came from the empty table; the two bad indexes, 7 and -2, add just one more between
  // them.
  EXPECT_EQ(log().Errors().size(), 2u);
}

// ---- terrains ----

// A flat 20 m × 20 m terrain with a 4 × 4 splat map of three layers, its corner at
// (-10, 0, -10) so the car at the origin stands in cells (1..2, 1..2).
class TerrainGroundTest : public GroundMaterialsTest {
 protected:
  TerrainGroundTest() {
    // The flat ground has to go, or the wheels could touch it instead of the terrain at the same
    // height.
    engine::GameObject::Find("Ground")->SetActive(false);
    data = std::make_shared<engine::TerrainData>();
    data->heightmapResolution = 5;
    data->heights.assign(25, 0.0f);
    data->size = {20, 10, 20};
    data->alphamapWidth = data->alphamapHeight = 4;
    data->alphamapLayers = 3;
    data->alphamaps.assign(std::size_t{4} * 4 * 3, 0.0f);
    // The weights of a cell lie side by side, one per layer, so cell × 3 is the place of its layer
    // 0.
    for (int cell = 0; cell < 16; ++cell)
      data->alphamaps[static_cast<std::size_t>(cell) * 3] = 1.0f;  // layer 0 everywhere
    terrainMaterial = Material("Terrain");
    engine::GameObject* go = engine::GameObject::Create("Terrain");
    go->transform()->SetPosition({-10, 0, -10});
    terrain = go->AddComponent<engine::Terrain>();
    terrain->SetTerrainData(data);
    auto* collider = go->AddComponent<engine::TerrainCollider>();
    collider->SetTerrainData(data);
    collider->SetSharedMaterial(terrainMaterial);
  }

  // Cells run row by row, with rows along z, and three layer weights per cell: column 1, row 2,
  // layer 2 is (2 × 4 + 1) × 3 + 2 = 29. The list must hold three weights. Paint before
  // ScanTerrains() or Record() reads the map.
  void SetCell(int column, int row, std::vector<float> weights) {
    for (int l = 0; l < 3; ++l) data->alphamaps[(row * 4 + column) * 3 + l] = weights[l];
  }
  // The scan of the scene manager, then the scene names its terrain's material.
  Kestro_SceneManager* ScanTerrains() {
    Kestro_SceneManager* manager = Kestro_SceneManager::Instance();
    manager->terrains.resize(1);
    Step(4);
    EXPECT_TRUE(manager->terrainsInitialized);
    manager->terrains[0].terrainCollider = terrainMaterial;
    return manager;
  }
  // Builds by hand the record a scan would leave behind, so the splat lookup can be tested without
  // a car or a physics step.
  Kestro_SceneManager::Terrains Record() {
    Kestro_SceneManager::Terrains r;
    r.terrain = terrain;
    r.mTerrainData = data;
    r.terrainCollider = terrainMaterial;
    r.alphamapWidth = r.alphamapHeight = 4;
    r.mSplatmapData = data->GetAlphamaps(0, 0, 4, 4);
    r.mNumTextures = 3;
    return r;
  }

  engine::TerrainDataPtr data;
  engine::Terrain* terrain = nullptr;
  PhysicMaterialPtr terrainMaterial;
};

TEST_F(TerrainGroundTest, WheelReadsTheHighestWeightedLayerUnderIt) {
  // The authored terrain entry maps layers 0, 1, 2 to grass, sand and asphalt.
  for (int column : {1, 2})
    for (int row : {1, 2}) SetCell(column, row, {0.3f, 0.7f, 0.0f});
  // The terrain starts at -10 and a cell is 5 m wide: (-0.8 + 10) / 5 = 1.84 gives column 1, and
  // (1.3 + 10) / 5 = 2.26 gives row 2.
  SetCell(1, 2, {0.2f, 0.3f, 0.5f});  // front left wheel: (-0.8, 1.3) → column 1, row 2
  TestCar car = BareCar();
  ScanTerrains();
  Step(2);
  // Makes sure the wheel really rests on the terrain before its index is read as a result of the
  // splat map.
  ASSERT_EQ(car.wheels[0]->wheelHit.collider()->sharedMaterial(), terrainMaterial);
  EXPECT_EQ(car.wheels[0]->groundIndex, 1) << "layer 2: asphalt";
  EXPECT_EQ(car.wheels[1]->groundIndex, 3) << "layer 1: sand";
  EXPECT_EQ(car.wheels[3]->groundIndex, 3);
}

TEST_F(TerrainGroundTest, WithoutAFinishedScanTheTerrainIsTheDefaultGround) {
  // With a finished scan this cell would give sand, index 3, and an unpainted one grass, index 2.
  // The 0 expected below can therefore only be the default ground.
  SetCell(1, 2, {0.0f, 1.0f, 0.0f});
  TestCar car = BareCar();
  Step(5);
  EXPECT_FALSE(Kestro_SceneManager::Instance()->terrainsInitialized);
  EXPECT_EQ(car.wheels[0]->groundIndex, 0);
}

TEST_F(TerrainGroundTest, SplatLookupClampsCellsAtTheEdgesAndKnowsShortLists) {
  SetCell(0, 0, {0, 1, 0});
  SetCell(3, 3, {0, 0, 1});
  SetCell(3, 0, {0, 0, 0});
  const Kestro_SceneManager::Terrains record = Record();
  TerrainFrictions entry;
  entry.groundMaterial = terrainMaterial;
  // Layer n maps to ground n + 1, so an expected 2 means layer 1 won and 0 stays free to mean the
  // default ground.
  entry.splatmapIndexes = {{1}, {2}, {3}};
  struct Case {
    const char* name;
    glm::vec3 at;
    bool found;
    int expected;
  };
  // Positions become cells by (x + 10) / 5. The far corner gives 4, one past the last cell, and is
  // clamped to 3; -30 gives -4 and is clamped to 0; 0.1 gives 2.02, cell 2, which still has its
  // layer 0.
  const Case cases[] = {
      {"inside, first cell", {-9.5f, 0, -9.5f}, true, 2},
      {"the far corner exactly", {10, 0, 10}, true, 3},
      {"beyond the far corner", {40, 0, 25}, true, 3},
      {"before the near corner", {-30, 0, -11}, true, 2},
      {"a cell without any weight", {9.5f, 0, -9.5f}, false, 42},
      {"an ordinary cell", {0.1f, 0, 0.1f}, true, 1},
  };
  for (const Case& c : cases) {
    // 42 is no valid ground here, so finding it afterwards proves that a failed lookup leaves the
    // caller's index untouched.
    int index = 42;
    EXPECT_EQ(Kestro_WheelCollider::TerrainGroundIndex(entry, record, c.at, index), c.found) << c.name;
    EXPECT_EQ(index, c.expected) << c.name;
  }
  EXPECT_EQ(log().Errors().size(), 1u) << "edge clamping is reported once";

  // The far corner's strongest layer is 2, which this list no longer covers. The lookup still
  // succeeds but yields ground 0, and logs the second error; layer 1 in the near corner is still
  // covered and gives 2.
  entry.splatmapIndexes = {{1}, {2}};  // the terrain has three layers
  int index = 42;
  EXPECT_TRUE(Kestro_WheelCollider::TerrainGroundIndex(entry, record, {10, 0, 10}, index));
  EXPECT_EQ(index, 0) << "a layer beyond the list is the default ground";
  EXPECT_EQ(Kestro_WheelCollider::TerrainGroundIndex(entry, record, {-9.5f, 0, -9.5f}, index), true);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(log().Errors().size(), 2u);

  Kestro_SceneManager::Terrains broken = record;
  // The sizes still promise 4 × 4 × 3 = 48 weights. The cell at (9, 9) is column 3, row 3 and
  // starts at weight 45, far beyond the five left.
  broken.mSplatmapData.resize(5);
  EXPECT_FALSE(Kestro_WheelCollider::TerrainGroundIndex(entry, broken, {9, 0, 9}, index))
      << "a splat map shorter than its size says is not read";
}

}  // namespace
}  // namespace tarn
