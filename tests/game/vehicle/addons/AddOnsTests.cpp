/*
 * Checks the vehicle's helper pieces: values packed into preferences, the holder through which a
 * car reaches its add-ons, the joined bounds of its renderers and the record that puts a jointed
 * part back. The preference tests write through X and read back, dropping to PlayerPrefs where the
 * stored form itself is checked or spoiled. Reading a damaged or mistyped array gives an empty
 * result and a message in the fixture's log, so those tests compare the log as well. Only the
 * holder test advances the world with Step, since its lookups depend on how long the car has been
 * running.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/text/Format.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_PlayerPrefsX.h"
#include "game/vehicle/addons/Kestro_Joint.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/assembly/Kestro_GetBounds.h"
#include "game/vehicle/drivetrain/Kestro_Limiter.h"
#include "game/vehicle/drivetrain/Kestro_Nos.h"
#include "game/vehicle/input/Kestro_Recorder.h"

namespace tarn {
namespace {

using engine::PlayerPrefs;
using X = Kestro_PlayerPrefsX;

class AddOnsTest : public test::VehicleFixture {};

// ---- preference array store ----

TEST_F(AddOnsTest, BooleansAreStoredAsOneOrZeroAndOnlyOneReadsTrue) {
  // Reading counts just 1 as true, so a stored 2 is false. The fallback argument serves absent
  // keys: "Two" with fallback true still reads false, because the key exists.
  X::SetBool("Flag", true);
  EXPECT_EQ(PlayerPrefs::GetInt("Flag"), 1);
  X::SetBool("Flag", false);
  EXPECT_EQ(PlayerPrefs::GetInt("Flag"), 0);
  PlayerPrefs::SetInt("Two", 2);
  EXPECT_FALSE(X::GetBool("Two"));
  EXPECT_TRUE(X::GetBool("Absent", true));
  EXPECT_FALSE(X::GetBool("Absent", false));
  EXPECT_FALSE(X::GetBool("Two", true));
}

TEST_F(AddOnsTest, AFloatArrayIsBase64OfTheTypeCodeAndLittleEndianFloats) {
  ASSERT_TRUE(X::SetFloatArray("F", {1.0f, -2.5f}));
  const auto bytes = engine::Base64Decode(PlayerPrefs::GetString("F"));
  ASSERT_TRUE(bytes);
  // The leading byte is the type code and each float follows as four bytes, lowest first, so two
  // values take 1 + 2 × 4 = 9 bytes. Arrays already saved depend on this layout.
  const std::vector<std::uint8_t> expected = {0, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0xC0};
  EXPECT_EQ(*bytes, expected);
  EXPECT_EQ(X::GetFloatArray("F"), (std::vector<float>{1.0f, -2.5f}));
  EXPECT_TRUE(X::GetFloatArray("Missing").empty());
}

TEST_F(AddOnsTest, AColourKeepsItsFourComponentsExactly) {
  // Compared exactly, not within a tolerance: any rounding on the way through the store fails the
  // test, and these components have digits that a short decimal form would lose.
  const engine::Color c(0.1f, 0.2f, 0.30000001f, 0.987654321f);
  X::SetColor("Paint", c);
  const engine::Color back = X::GetColor("Paint");
  EXPECT_EQ(back.r, c.r);
  EXPECT_EQ(back.g, c.g);
  EXPECT_EQ(back.b, c.b);
  EXPECT_EQ(back.a, c.a);
  const engine::Color none = X::GetColor("Nothing");
  EXPECT_EQ(none.a, 0.0f);
  EXPECT_EQ(X::GetColor("Nothing", engine::Color(1, 0, 0, 1)).r, 1.0f);
  // Three floats are too few for a colour. The read gives the zero fallback, not a colour built
  // from what is there, or r would be 1.
  X::SetFloatArray("Short", {1, 2, 3});
  EXPECT_EQ(X::GetColor("Short").r, 0.0f);
}

TEST_F(AddOnsTest, DamagedBlocksLogTheirErrorAndReadEmpty) {
  struct Case {
    std::vector<std::uint8_t> block;
    std::string error;
  };
  // Five bytes are a valid length (type code plus one float), so in the first case just the code
  // is wrong. The others fail on length: 4 and 6 bytes leave 3 and 5 after the code, no multiple
  // of four, and an empty block has no code at all.
  const std::vector<Case> cases = {
      {{1, 0, 0, 0, 0}, "Bad is not a Float array"},
      {{0, 0, 0, 0}, "Corrupt preference file for Bad"},
      {{0, 0, 0, 0, 0, 0}, "Corrupt preference file for Bad"},
      {{}, "Corrupt preference file for Bad"},
  };
  for (const Case& c : cases) {
    log().Clear();
    PlayerPrefs::SetString("Bad", engine::Base64Encode(std::span<const std::uint8_t>(c.block)));
    EXPECT_TRUE(X::GetFloatArray("Bad").empty()) << c.error;
    EXPECT_EQ(log().Errors(), std::vector<std::string>{c.error});
  }
}

TEST_F(AddOnsTest, TheOtherFormsRoundTrip) {
  X::SetVector3("V3", {1, 2, 3});
  EXPECT_EQ(X::GetVector3("V3"), glm::vec3(1, 2, 3));
  X::SetQuaternion("Q", glm::quat(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(X::GetQuaternion("Q"), glm::quat(0.5f, 0.5f, 0.5f, 0.5f));
  X::SetLong("L", 1234567890123LL);
  EXPECT_EQ(X::GetLong("L"), 1234567890123LL);
  X::SetIntArray("I", {-1, 0, 7});
  EXPECT_EQ(X::GetIntArray("I"), (std::vector<int>{-1, 0, 7}));
  X::SetBoolArray("B", {true, false, true});
  EXPECT_EQ(X::GetBoolArray("B"), (std::vector<bool>{true, false, true}));
  // The comma inside an element and the empty last element must both survive the joining and
  // splitting.
  X::SetStringArray("S", {"a", "b,c", ""});
  EXPECT_EQ(X::GetStringArray("S"), (std::vector<std::string>{"a", "b,c", ""}));
  X::SetVector2Array("V2s", {{1, 2}, {3, 4}});
  EXPECT_EQ(X::GetVector2Array("V2s"), (std::vector<glm::vec2>{{1, 2}, {3, 4}}));
  X::SetColorArray("Cs", {engine::Color(1, 0, 0, 1)});
  EXPECT_EQ(X::GetColorArray("Cs").at(0).r, 1.0f);
  EXPECT_TRUE(X::GetVector3Array("I").empty());  // an int array is not a vector array
  // The list holds this one message, which also shows that none of the round trips above logged an
  // error.
  EXPECT_EQ(log().Errors(), std::vector<std::string>{"I is not a Vector3 array"});
}

// ---- add-on holder ----

TEST_F(AddOnsTest, TheHolderRegistersWithTheCarAndFindsAddOnsOnlyDuringItsFirstMoments) {
  UseNeutralSettings();
  test::TestCar car = test::BuildTestCar();
  engine::GameObject* node = engine::GameObject::Create("Addons");
  node->transform()->SetParent(car.root->transform(), false);
  auto* holder = node->AddComponent<Kestro_OtherAddons>();
  // Checked before any Step: adding the holder under the car's root is enough to register it.
  EXPECT_EQ(car.controller->OtherAddonsManager(), holder);

  auto* nos = node->AddComponent<Kestro_Nos>();  // registers into the holder
  EXPECT_EQ(holder->_nos.Get(), nos);
  engine::GameObject* hidden = engine::GameObject::Create("Limiter");
  hidden->transform()->SetParent(car.root->transform(), false);
  hidden->SetActive(false);
  // The limiter hangs under the car's root, not under the holder's node, so the lookup has to
  // cover the whole car.
  auto* limiter = hidden->AddComponent<Kestro_Limiter>();
  EXPECT_EQ(holder->Limiter(), limiter);  // inactive children count

  // After these steps the holder has taken its components and stops searching, so a recorder added
  // now stays unknown until UpdateComponents collects again.
  Step(3);
  EXPECT_TRUE(holder->componentsTaken);
  node->AddComponent<Kestro_Recorder>();
  EXPECT_EQ(holder->Recorder(), nullptr);
  holder->UpdateComponents();
  EXPECT_NE(holder->Recorder(), nullptr);

  nos->nosInUse = true;
  Step();
  EXPECT_FLOAT_EQ(car.controller->nosInput_V, 1.0f);
}

// ---- bounds ----

TEST_F(AddOnsTest, BoundsCombineEveryRendererUnderTheObject) {
  auto box = [](glm::vec3 min, glm::vec3 max) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices({min, max});
    return mesh;
  };
  engine::GameObject* car = engine::GameObject::Create("Car");
  engine::GameObject* body = engine::GameObject::Create("Body");
  body->transform()->SetParent(car->transform(), false);
  body->AddComponent<engine::MeshFilter>()->SetSharedMesh(box({-1, 0, -2}, {1, 1, 2}));
  body->AddComponent<engine::MeshRenderer>();
  engine::GameObject* spoiler = engine::GameObject::Create("Spoiler");
  spoiler->transform()->SetParent(car->transform(), false);
  // In the car's space the spoiler spans x -1..1, y 1..1.5 and z -2.25..-1.75. Joined with the
  // body that gives y 0..1.5 and z -2.25..2, hence the centre (0, 0.75, -0.125) and the longest
  // half-length 4.25 / 2 = 2.125.
  spoiler->transform()->SetLocalPosition({0, 1, -2});
  spoiler->transform()->SetLocalScale({2, 1, 1});
  auto* spoilerMesh = spoiler->AddComponent<engine::MeshFilter>();
  spoilerMesh->SetSharedMesh(box({-0.5f, 0, -0.25f}, {0.5f, 0.5f, 0.25f}));
  spoiler->AddComponent<engine::MeshRenderer>();

  EXPECT_EQ(Kestro_GetBounds::GetBoundsCenter(car), glm::vec3(0.0f, 0.75f, -0.125f));
  EXPECT_FLOAT_EQ(Kestro_GetBounds::MaxBoundsExtent(car), 2.125f);
  EXPECT_FLOAT_EQ(Kestro_GetBounds::MaxBoundsExtentSecond(spoilerMesh), 1.0f);  // 0.5 × scale 2
  EXPECT_EQ(Kestro_GetBounds::GetBiggestMesh(car), body->GetComponent<engine::MeshFilter>());
}

// ---- joint record ----

TEST_F(AddOnsTest, AJointRecordPutsAPartBackWhereItWas) {
  engine::GameObject* car = engine::GameObject::Create("Car");
  auto* body = car->AddComponent<engine::Rigidbody>();
  engine::GameObject* door = engine::GameObject::Create("Door");
  door->transform()->SetParent(car->transform(), false);
  door->transform()->SetLocalPosition({0.9f, 0.5f, 0.3f});
  door->AddComponent<engine::Rigidbody>();
  auto* joint = door->AddComponent<engine::ConfigurableJoint>();
  joint->SetConnectedBody(body);
  joint->SetAngularYMotion(engine::ConfigurableJointMotion::Limited);
  joint->SetAngularYLimit({70.0f, 0.0f, 0.0f});
  joint->SetAnchor({0, 0, 0.5f});

  Kestro_Joint record;
  // The record must be filled while the door is still in place: it keeps the parent, local
  // position, motions, limit and anchor that SetProperties writes back later.
  record.GetProperties(*joint);
  door->transform()->SetParent(nullptr, true);
  door->transform()->SetLocalPosition({10, 0, 0});
  Kestro_Joint::LockPart(*joint);
  EXPECT_EQ(joint->angularYMotion(), engine::ConfigurableJointMotion::Locked);
  EXPECT_EQ(joint->xMotion(), engine::ConfigurableJointMotion::Locked);

  record.SetProperties(*joint);
  EXPECT_EQ(door->transform()->parent(), car->transform());
  EXPECT_EQ(door->transform()->localPosition(), glm::vec3(0.9f, 0.5f, 0.3f));
  EXPECT_EQ(joint->angularYMotion(), engine::ConfigurableJointMotion::Limited);
  EXPECT_FLOAT_EQ(joint->angularYLimit().limit, 70.0f);
  EXPECT_EQ(joint->anchor(), glm::vec3(0, 0, 0.5f));
  EXPECT_STRNE(Kestro_Version::version, "");
}

}  // namespace
}  // namespace tarn
