/*
 * Checks tyre marks at three levels: one mark mesh with its ring of sections, the manager that
 * keeps a mesh for each ground, and the wheels of a sliding car that lay the marks. A strip is
 * held together by its caller: AddSkidMark returns a section's index, which is passed back as the
 * predecessor of the next section, and -1 means no predecessor. Adding a section only changes data
 * and sets a flag; the mesh is rebuilt at the end of a frame, which is why tests call Tick before
 * reading vertices.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/vehicle/Kestro.h"
#include "game/vehicle/drivetrain/Kestro_GroundMaterials.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/effects/Kestro_Skidmarks.h"
#include "game/vehicle/effects/Kestro_SkidmarksManager.h"

namespace tarn {
namespace {

using test::BuildTestCar;
using test::TestCar;
using test::TestCarShape;

constexpr glm::vec3 kUp{0, 1, 0};

class SkidmarksTest : public test::VehicleFixture {
 protected:
  // The ground table names its mark templates by path, so they have to be registered before a
  // manager is made. As a base constructor this runs ahead of the derived fixtures' own setup.
  SkidmarksTest() { Kestro_Skidmarks::InstallTemplates(); }

  // A mark mesh of `capacity` sections, woken once its size is set.
  Kestro_Skidmarks* Marks(int capacity = 1024) {
    engine::GameObject* go = engine::GameObject::Create("Marks");
    go->SetActive(false);
    // The filter is in place before the marks wake, since they hand it their mesh.
    go->AddComponent<engine::MeshFilter>();
    auto* marks = go->AddComponent<Kestro_Skidmarks>();
    marks->maxMarks = capacity;
    go->SetActive(true);
    return marks;
  }
};

// ---- one mark mesh ----

TEST_F(SkidmarksTest, SectionsAreRefusedForBadInput) {
  Kestro_Skidmarks* marks = Marks();
  struct Case {
    const char* name;
    glm::vec3 position, normal;
    float intensity;
  };
  // Each row spoils one argument and leaves the others valid. A position at exactly the world
  // origin counts as bad input, so the valid calls in these tests stay away from it.
  const Case cases[] = {
      {"negative intensity", {5, 0, 5}, kUp, -0.1f},
      {"zero position", {0, 0, 0}, kUp, 0.5f},
      {"zero normal", {5, 0, 5}, {0, 0, 0}, 0.5f},
      {"nearly zero normal", {5, 0, 5}, {0, 1e-6f, 0}, 0.5f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(marks->AddSkidMark(c.position, c.normal, c.intensity, 0.3f, -1), -1) << c.name;
  // A refused section must leave no trace: the count does not move, so the next valid call still
  // gets index 0, and no mesh rebuild is requested.
  EXPECT_EQ(marks->numMarks, 0);
  EXPECT_FALSE(marks->updated);
  EXPECT_EQ(marks->AddSkidMark({5, 0, 5}, kUp, 3.0f, 0.3f, -1), 0);
  EXPECT_EQ(marks->skidmarks[0].intensity, 1.0f) << "above 1 counts as 1";
}

TEST_F(SkidmarksTest, LinkedSectionsGetEdgesAndTheFirstTakesItsSuccessors) {
  Kestro_Skidmarks* marks = Marks();
  // Worked numbers: the strip runs from z 5 to z 6 with the normal up, so the left direction is
  // -x. Half the width of 0.4 is 0.2, which puts the edges at x 4.8 and 5.2.
  const int first = marks->AddSkidMark({5, 0, 5}, kUp, 0.5f, 0.4f, -1);
  const int second = marks->AddSkidMark({5, 0, 6}, kUp, 0.8f, 0.4f, first);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  const MarkSection& a = marks->skidmarks[0];
  const MarkSection& b = marks->skidmarks[1];
  EXPECT_FLOAT_EQ(a.pos.y, 0.02f) << "lifted off the ground";
  EXPECT_EQ(b.lastIndex, 0);
  EXPECT_EQ(b.tangent, glm::vec4(-1, 0, 0, 1)) << "driving +z the left edge is -x";
  EXPECT_NEAR(b.posl.x, 4.8f, 1e-6f);
  EXPECT_NEAR(b.posr.x, 5.2f, 1e-6f);
  // The first section had no direction when it was added, so the second one gives it its tangent.
  // Its edges are still laid around its own position, hence z stays at 5.
  EXPECT_EQ(a.tangent, b.tangent);
  EXPECT_NEAR(a.posl.x, 4.8f, 1e-6f);
  EXPECT_NEAR(a.posr.z, 5.0f, 1e-6f);

  // Closer than minDistance (squared) to the last section: no new section.
  EXPECT_EQ(marks->AddSkidMark({5, 0, 6.2f}, kUp, 0.8f, 0.4f, second), second);
  // The call above lies only 0.2 from section 1. It returned that section's index instead of -1,
  // so a wheel can keep passing the value on without breaking its strip.
  EXPECT_EQ(marks->numMarks, 2);
  // Section 0 never counts as a predecessor to stay close to.
  EXPECT_EQ(marks->AddSkidMark({5, 0, 5.1f}, kUp, 0.8f, 0.4f, 0), 2);
}

// The slot is the running count modulo the ring's size. With four slots the fifth and sixth
// sections go to 0 and 1, while numMarks keeps counting to 6. Slot 1 then holds the section from i
// = 5, at z 10.
TEST_F(SkidmarksTest, RingOverwritesTheOldestSections) {
  Kestro_Skidmarks* marks = Marks(4);
  marks->maxMarks = 64;  // changed after waking: the ring keeps the size it was made with
  int last = -1;
  std::vector<int> indexes;
  for (int i = 0; i < 6; ++i) {
    last = marks->AddSkidMark({5, 0, 5.0f + static_cast<float>(i)}, kUp, 1, 0.3f, last);
    indexes.push_back(last);
  }
  EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3, 0, 1}));
  EXPECT_EQ(marks->numMarks, 6);
  EXPECT_FLOAT_EQ(marks->skidmarks[1].pos.z, 10.0f);
  Tick(0.02f);
  EXPECT_EQ(marks->mesh->vertexCount(), 4 * 4) << "every section linked to a live predecessor is one quad";
}

TEST_F(SkidmarksTest, MeshIsRebuiltAfterTheFrameAndCleaned) {
  Kestro_Skidmarks* marks = Marks();
  EXPECT_EQ(marks->GetComponent<engine::MeshFilter>()->sharedMesh(), marks->mesh);
  int last = -1;
  // Intensity follows z, giving 0.5, 0.6 and 0.7, so each section can be recognised by its vertex
  // alpha.
  for (float z : {5.0f, 6.0f, 7.0f}) last = marks->AddSkidMark({5, 0, z}, kUp, z / 10.0f, 0.4f, last);
  EXPECT_EQ(marks->mesh->vertexCount(), 0) << "not before the frame ends";
  Tick(0.02f);
  const engine::Mesh& mesh = *marks->mesh;
  // Three sections make two linked pairs. Each pair is a quad of 4 vertices and 6 triangle
  // indices, which gives 8 and 12.
  ASSERT_EQ(mesh.vertexCount(), 8);
  EXPECT_EQ(mesh.triangles.size(), 12u);
  EXPECT_EQ(mesh.normals.size(), 8u);
  EXPECT_EQ(mesh.tangents.size(), 8u);
  ASSERT_EQ(mesh.colors.size(), 8u);
  // Within a quad the first two vertices belong to the earlier section and the last two to the
  // later one, so vertex 0 carries 0.5 and vertex 3 carries 0.6.
  EXPECT_FLOAT_EQ(mesh.colors[0].a, 0.5f);
  EXPECT_FLOAT_EQ(mesh.colors[3].a, 0.6f);
  EXPECT_EQ(mesh.uv[3], glm::vec2(1, 1));
  // The cross product of two edges follows the winding order. A positive y for each triangle means
  // none of them is flipped.
  for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
    const glm::vec3 v0 = mesh.vertices[mesh.triangles[t]];
    const glm::vec3 v1 = mesh.vertices[mesh.triangles[t + 1]];
    const glm::vec3 v2 = mesh.vertices[mesh.triangles[t + 2]];
    EXPECT_GT(glm::cross(v1 - v0, v2 - v0).y, 0.0f) << "faces up, triangle " << t / 3;
  }
  EXPECT_FALSE(marks->updated);

  // Clean resets the sections, and the frame after it empties the mesh, so both the count and the
  // vertices are checked after a Tick.
  marks->Clean();
  Tick(0.02f);
  EXPECT_EQ(marks->numMarks, 0);
  EXPECT_EQ(marks->mesh->vertexCount(), 0);
}

// ---- the scene's manager ----

class SkidmarksManagerTest : public SkidmarksTest {
 protected:
  // Registers a ground table of four entries before any test asks for the manager, which builds
  // its meshes from it. Entry 0 has no material, entries 1 and 2 are asphalt and grass, and entry
  // 3 names a template that does not exist.
  SkidmarksManagerTest() {
    auto table = std::make_shared<Kestro_GroundMaterials>();
    auto asphalt = std::make_shared<engine::PhysicMaterial>();
    asphalt->name = "Asphalt";
    auto grass = std::make_shared<engine::PhysicMaterial>();
    grass->name = "Grass";
    table->frictions.resize(4);
    table->frictions[0].skidmark = Kestro_Skidmarks::TyreTemplatePath;
    table->frictions[1].groundMaterial = asphalt;
    table->frictions[1].skidmark = Kestro_Skidmarks::TyreTemplatePath;
    table->frictions[2].groundMaterial = grass;
    table->frictions[2].skidmark = Kestro_Skidmarks::SoilTemplatePath;
    table->frictions[3].skidmark = "Vehicle/Skidmarks/Missing";
    engine::Resources::Register<Kestro_GroundMaterials>(Kestro_GroundMaterials::ResourcePath, table);
  }
};

TEST_F(SkidmarksManagerTest, ManagerMakesOneMeshPerGroundUnderItself) {
  Kestro_SkidmarksManager* manager = Kestro_SkidmarksManager::Instance();
  ASSERT_EQ(manager->skidmarks.size(), 4u);
  EXPECT_EQ(manager->skidmarksIndexes, (std::vector<int>{-1, -1, -1, -1}));
  // The name is a fixed prefix plus the ground material's name, so entry 0, which has no material,
  // ends at the underscore.
  const char* names[] = {"Skidmarks_", "Skidmarks_Asphalt", "Skidmarks_Grass"};
  for (int i = 0; i < 3; ++i) {
    Kestro_Skidmarks* marks = manager->skidmarks[i].Get();
    ASSERT_NE(marks, nullptr) << i;
    EXPECT_EQ(marks->gameObject()->name(), names[i]);
    EXPECT_EQ(marks->transform()->parent(), manager->transform());
    EXPECT_NE(marks->GetComponent<engine::MeshRenderer>(), nullptr);
  }
  // The failed entry keeps an empty slot instead of being dropped, so a mesh's index stays equal
  // to its ground's index in the table.
  EXPECT_EQ(manager->skidmarks[3].Get(), nullptr) << "a missing template makes no mesh";
}

TEST_F(SkidmarksManagerTest, ChangingGroundStartsANewStrip) {
  Kestro_SkidmarksManager* manager = Kestro_SkidmarksManager::Instance();
  int last = -1;
  last = manager->AddSkidMark({5, 0, 5}, kUp, 1, 0.3f, last, 0);
  EXPECT_EQ(last, 0);
  last = manager->AddSkidMark({5, 0, 6}, kUp, 1, 0.3f, last, 0);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(manager->skidmarksIndexes[0], 1);

  // The index 1 held by the wheel belongs to ground 0's mesh and would point at an unrelated
  // section in ground 2's. Returning -1 without adding anything makes the caller forget it, and
  // the next call starts a fresh strip at index 0.
  last = manager->AddSkidMark({5, 0, 7}, kUp, 1, 0.3f, last, 2);
  EXPECT_EQ(last, -1) << "the first mark on the new ground only switches";
  EXPECT_EQ(manager->skidmarks[2]->numMarks, 0);
  last = manager->AddSkidMark({5, 0, 8}, kUp, 1, 0.3f, last, 2);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(manager->skidmarks[2]->skidmarks[0].lastIndex, -1) << "unlinked to the other ground's strip";

  // Each bad ground is tried twice. The first call returns -1 just for switching ground, so only
  // the second shows that the missing mesh or the out-of-range index is refused.
  EXPECT_EQ(manager->AddSkidMark({5, 0, 9}, kUp, 1, 0.3f, -1, 3), -1);
  EXPECT_EQ(manager->AddSkidMark({5, 0, 9}, kUp, 1, 0.3f, -1, 3), -1) << "no mesh for that ground";
  EXPECT_EQ(manager->AddSkidMark({5, 0, 9}, kUp, 1, 0.3f, -1, 9), -1);
  EXPECT_EQ(manager->AddSkidMark({5, 0, 9}, kUp, 1, 0.3f, -1, 9), -1) << "beyond the table";
}

TEST_F(SkidmarksManagerTest, CleaningEmptiesOneOrEveryMesh) {
  Kestro_SkidmarksManager* manager = Kestro_SkidmarksManager::Instance();
  // The manager begins on ground 0, so this single call already lays a mark. Ground 1 needs two
  // calls, the first of which only switches.
  manager->AddSkidMark({5, 0, 5}, kUp, 1, 0.3f, -1, 0);
  manager->AddSkidMark({5, 0, 5}, kUp, 1, 0.3f, -1, 1);
  manager->AddSkidMark({5, 0, 5}, kUp, 1, 0.3f, -1, 1);
  ASSERT_EQ(manager->skidmarks[0]->numMarks, 1);
  ASSERT_EQ(manager->skidmarks[1]->numMarks, 1);
  Kestro::CleanSkidmarks(1);
  EXPECT_EQ(manager->skidmarks[1]->numMarks, 0);
  EXPECT_EQ(manager->skidmarks[0]->numMarks, 1);
  Kestro::CleanSkidmarks(17);  // no such mesh: nothing
  // Without an index every mesh is emptied. The updated flag is left set, so the drawn mesh is
  // rebuilt at the end of the next frame.
  Kestro::CleanSkidmarks();
  EXPECT_EQ(manager->skidmarks[0]->numMarks, 0);
  EXPECT_TRUE(manager->skidmarks[0]->updated);
}

// ---- the wheels lay them ----

class WheelSkidTest : public SkidmarksTest {
 protected:
  // Builds a car without drivetrain or input, gives it 20 steps to settle on its wheels and then
  // sets a velocity of 12 along x, which makes the tyres slip. The effects switch is set before
  // the car exists.
  TestCar SlidingCar(bool effects) {
    Kestro_Settings& s = UseNeutralSettings();
    s.effectsCar = effects;
    TestCarShape shape;
    shape.position = {50, 0, 50};
    shape.drivetrain = false;
    shape.input = false;
    TestCar car = BuildTestCar(nullptr, shape);
    Step(20);
    car.body->SetVelocity({12, 0, 0});
    return car;
  }
};

TEST_F(WheelSkidTest, SlidingWheelsLayLinkedMarksOnTheirGround) {
  TestCar car = SlidingCar(true);
  Step(8);
  // Existing() only looks and does not create, so a manager found here must have been made by the
  // wheels. Instance() would hide a failure.
  Kestro_SkidmarksManager* manager = Kestro_SkidmarksManager::Existing();
  ASSERT_NE(manager, nullptr) << "made on the first skid";
  Kestro_Skidmarks* marks = manager->skidmarks[0].Get();
  ASSERT_NE(marks, nullptr);
  EXPECT_GT(marks->numMarks, 4);
  EXPECT_GE(car.wheels[0]->lastSkidmark, 0);
  bool linked = false;
  // numMarks keeps counting past the ring's size, so it works as an index limit only while no slot
  // has been reused, as after these few steps.
  for (int i = 0; i < marks->numMarks; ++i) linked = linked || marks->skidmarks[i].lastIndex >= 0;
  EXPECT_TRUE(linked);
  Tick(0.02f);
  EXPECT_GT(marks->mesh->vertexCount(), 0);

  // Standing still the strip ends.
  car.body->SetVelocity({0, 0, 0});
  // Spin is cleared along with the speed, because a turning body still drags its wheels across the
  // ground and could keep the strip going.
  car.body->SetAngularVelocity({0, 0, 0});
  Step(60);
  EXPECT_EQ(car.wheels[0]->lastSkidmark, -1);
}

TEST_F(WheelSkidTest, WithEffectsOffNoMarksAreLaid) {
  TestCar car = SlidingCar(false);
  // An arbitrary index other than -1: if the wheel either laid a mark or ended its strip, this
  // value would change.
  car.wheels[0]->lastSkidmark = 5;
  Step(8);
  EXPECT_FALSE(car.wheels[0]->drawSkid);
  // Shows that the wheels really did slip, so the absence of marks comes from the setting and not
  // from a car that gripped.
  EXPECT_GT(car.wheels[0]->totalSlip, 0.25f);
  EXPECT_EQ(Kestro_SkidmarksManager::Existing(), nullptr);
  EXPECT_EQ(car.wheels[0]->lastSkidmark, 5) << "left as it was";
}

}  // namespace
}  // namespace tarn
