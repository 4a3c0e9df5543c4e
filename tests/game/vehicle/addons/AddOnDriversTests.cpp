/*
 * Checks the add-ons that hang below a car, the AI driver and the trailer attacher, and how the
 * player camera reframes when a trailer is taken up or let go. An add-on registers with the car's
 * Kestro_OtherAddons holder as it is added, and the tests step first so that the holder's own
 * search cannot be what finds it. Towing runs from AttachTrailer on the attacher to the trailer's
 * joint, and release runs from the car's input back through the attacher. The camera tests extend
 * the same fixture with measured boxes and let the framing time pass before they look at distance
 * and height.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/core/Resources.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/scene/run/Linker.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Events.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/addons/Kestro_AI.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/addons/Kestro_TrailerAttacher.h"
#include "game/vehicle/addons/Kestro_TruckTrailer.h"
#include "game/vehicle/camera/CameraRigBuilder.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/input/Kestro_Input.h"

namespace tarn {
namespace {

using engine::ConfigurableJointMotion;

class AddOnDriversTest : public test::VehicleFixture {
 protected:
  // Done in the constructor, so the neutral settings are in force before a test builds its first
  // car.
  AddOnDriversTest() { UseNeutralSettings(); }

  // A car with its add-on holder, the way a template carries one.
  test::TestCar CarWithHolder() {
    test::TestCar car = test::BuildTestCar();
    // `holder` is overwritten by each call and so belongs to the car built last.
    holder = AddChild(car, "Addons")->AddComponent<Kestro_OtherAddons>();
    return car;
  }
  static engine::GameObject* AddChild(test::TestCar& car, const std::string& name) {
    engine::GameObject* node = engine::GameObject::Create(name);
    node->transform()->SetParent(car.root->transform(), false);
    return node;
  }

  Kestro_OtherAddons* holder = nullptr;
};

// ---- AI driver ----

TEST_F(AddOnDriversTest, AnAIDriverRegistersAnnouncesItselfAndOverridesTheInputsWithOneRecord) {
  test::TestCar car = CarWithHolder();
  Step(3);  // the holder has stopped searching: only registering finds the driver
  std::vector<Kestro_AI*> spawned, destroyed;
  auto s1 = Kestro_Events::OnKestroAISpawned().Subscribe([&](Kestro_AI* ai) { spawned.push_back(ai); });
  auto s2 = Kestro_Events::OnKestroAIDestroyed().Subscribe([&](Kestro_AI* ai) { destroyed.push_back(ai); });

  engine::GameObject* node = AddChild(car, "AI");
  auto* ai = node->AddComponent<Kestro_AI>();
  // AddComponent has already woken the driver, so the mode can only be set now. The checks below
  // come before any step: registering, the announcement and the input override all happen while
  // the component is being added.
  ai->navigationMode = Kestro_AI::NavigationMode::Off;
  EXPECT_EQ(holder->AI(), ai);
  EXPECT_EQ(spawned, std::vector<Kestro_AI*>{ai});
  EXPECT_TRUE(car.input->overrideInternalInputs);
  // The car's input holds the driver's own record, not a copy, so what the driver writes into it
  // reaches the car directly.
  EXPECT_EQ(car.input->inputs.get(), ai->Inputs().get());

  ai->navigationMode = Kestro_AI::NavigationMode::FollowWaypoints;  // no route: it holds the car
  const Kestro_Inputs* record = ai->Inputs().get();
  Step(5);
  EXPECT_EQ(car.input->inputs.get(), record) << "the same record every frame";
  EXPECT_FLOAT_EQ(record->brakeInput, 1.0f);
  EXPECT_FLOAT_EQ(record->throttleInput, 0.0f);

  // Deactivating the node is enough to announce the driver as gone and to give the inputs back;
  // the component itself still exists.
  node->SetActive(false);
  EXPECT_EQ(destroyed, std::vector<Kestro_AI*>{ai});
  EXPECT_FALSE(car.input->overrideInternalInputs) << "the player's inputs come back";
}

TEST_F(AddOnDriversTest, AnAIDriverWithoutACarDisablesItselfUnannounced) {
  // One counter serves both events, so a lone farewell would be noticed as well as a greeting.
  int announcements = 0;
  auto s1 = Kestro_Events::OnKestroAISpawned().Subscribe([&](Kestro_AI*) { ++announcements; });
  auto s2 = Kestro_Events::OnKestroAIDestroyed().Subscribe([&](Kestro_AI*) { ++announcements; });
  engine::GameObject* loose = engine::GameObject::Create("Loose");
  auto* ai = loose->AddComponent<Kestro_AI>();
  EXPECT_FALSE(ai->enabled());
  // A driver that was never announced as spawned must not be announced as destroyed either.
  loose->SetActive(false);
  EXPECT_EQ(announcements, 0);
}

// ---- trailer ----

TEST_F(AddOnDriversTest, ATrailerWheelWithoutAModelIsLoggedAndDisabled) {
  engine::GameObject* root = engine::GameObject::Create("Flatbed");
  root->AddComponent<engine::Rigidbody>();
  auto* trailer = root->AddComponent<Kestro_TruckTrailer>();
  engine::GameObject* wheelNode = engine::GameObject::Create("RearLeft");
  wheelNode->transform()->SetParent(root->transform(), false);
  auto* collider = wheelNode->AddComponent<engine::WheelCollider>();
  engine::GameObject* modelled = engine::GameObject::Create("RearRight");
  modelled->transform()->SetParent(root->transform(), false);
  auto* modelledCollider = modelled->AddComponent<engine::WheelCollider>();
  engine::GameObject* model = engine::GameObject::Create("Model");
  // The trailer already exists, but its wheels are looked at in the first step, so filling the
  // list here is early enough. The first wheel has no model, the second has one.
  trailer->trailerWheels = {{collider, nullptr}, {modelledCollider, model}};
  // Cleared so that the exact comparison below sees only what the step logs.
  log().Clear();
  Step();
  EXPECT_EQ(log().Errors(),
            std::vector<std::string>{
                "RearLeft wheel of the Flatbed is missing wheel model. This wheel is disabled"});
  EXPECT_FALSE(collider->enabled());
  EXPECT_TRUE(modelledCollider->enabled());
  glm::vec3 position;
  glm::quat rotation;
  // The pose is read from the collider after the step and is where the model must have been put.
  modelledCollider->GetWorldPose(position, rotation);
  EXPECT_NEAR(glm::distance(model->transform()->position(), position), 0.0f, 1e-5f) << "the model follows";
}

TEST_F(AddOnDriversTest, TheAttacherTowsATrailerAndTheDetachActionReleasesIt) {
  test::TestCar car = CarWithHolder();
  Step(3);
  auto* attacher = AddChild(car, "Hitch")->AddComponent<Kestro_TrailerAttacher>();
  EXPECT_EQ(holder->TrailAttacher(), attacher) << "registered, after the holder stopped searching";

  // The template has to be registered before it can be loaded by name.
  RegisterTestTrailerTemplate();
  const engine::Template* authored = engine::Resources::LoadTemplate(kTestTrailerTemplate);
  ASSERT_NE(authored, nullptr);
  log().Clear();
  engine::GameObject* trailerObject =
      engine::Instantiate(*authored, glm::vec3(0.0f, 1.0f, -8.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  auto* trailer = trailerObject->GetComponent<Kestro_TruckTrailer>();
  ASSERT_NE(trailer, nullptr);
  Step();
  EXPECT_TRUE(log().Errors().empty()) << "every wheel of the test trailer has its model";
  engine::ConfigurableJoint* joint = trailer->joint.Get();
  // Looked up only after a step has run on the new trailer.
  ASSERT_NE(joint, nullptr);
  EXPECT_EQ(joint->xMotion(), ConfigurableJointMotion::Free) << "loose while detached";

  attacher->AttachTrailer(*trailer);
  EXPECT_TRUE(trailer->attached);
  EXPECT_EQ(joint->connectedBody(), car.body);
  // The hitch is locked along x while the turn about y stays free, so the trailer is held but can
  // still swing behind the car.
  EXPECT_EQ(joint->xMotion(), ConfigurableJointMotion::Locked);
  EXPECT_EQ(joint->angularYMotion(), ConfigurableJointMotion::Free);

  // The release comes through the car's input and not through the attacher. It must clear the
  // trailer, the attacher and the joint within the call, as no step follows.
  car.input->TrailDetach();
  EXPECT_FALSE(trailer->attached);
  EXPECT_FALSE(attacher->attached);
  EXPECT_EQ(joint->connectedBody(), nullptr);
  EXPECT_EQ(joint->xMotion(), ConfigurableJointMotion::Free);
}

// ---- trailer and the player camera ----

// A scene with the player camera, a towing car and a test trailer, each measured by a
// box of the given half size (the camera frames the largest bounds extents).
class TrailerCameraTest : public AddOnDriversTest {
 protected:
  TrailerCameraTest() {
    engine::GameObject::Create("Linker")->AddComponent<Linker>();
    // Made before the camera and the car, so the manager is there when they arrive.
    Kestro_SceneManager::Instance();
    camera = CameraRigBuilder::Build();
    car = CarWithHolder();
    Box(car.root, 1.0f);
    attacher = AddChild(car, "Hitch")->AddComponent<Kestro_TrailerAttacher>();
    RegisterTestTrailerTemplate();
    const engine::Template* authored = engine::Resources::LoadTemplate(kTestTrailerTemplate);
    engine::GameObject* trailerObject =
        engine::Instantiate(*authored, glm::vec3(0.0f, 1.0f, -8.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    trailer = trailerObject->GetComponent<Kestro_TruckTrailer>();
    Box(trailerObject, 3.0f);
    // One step, so the trailer has been through its first update before a test attaches it.
    Step();
  }
  // Two opposite corners are enough to give the mesh bounds with extents of `half` on each axis;
  // no triangles are needed.
  static void Box(engine::GameObject* parent, float half) {
    engine::GameObject* go = engine::GameObject::Create("Box");
    go->transform()->SetParent(parent->transform(), false);
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices({glm::vec3(-half), glm::vec3(half)});
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    go->AddComponent<engine::MeshRenderer>();
  }
  void Settle() { Seconds(3.2f, kStep); }  // past the 3 s of framing

  Kestro_Camera* camera = nullptr;
  // The towing car. It is the camera's target only in a test that calls SetTarget with it.
  test::TestCar car;
  Kestro_TrailerAttacher* attacher = nullptr;
  Kestro_TruckTrailer* trailer = nullptr;
};

TEST_F(TrailerCameraTest, AttachingFramesCarAndTrailerAndDetachingFramesTheCarAgain) {
  ASSERT_EQ(Kestro_SceneManager::Instance()->activePlayerCamera.Get(), camera);
  camera->SetTarget(car.controller);
  ASSERT_NE(trailer, nullptr);

  attacher->AttachTrailer(*trailer);
  Settle();
  // The boxes' world bounds grow a little as the bodies settle on their wheels.
  constexpr float kSettled = 0.05f;
  // The half sizes of car and trailer are added: (1 + 3) * 2.8 = 11.2 for the distance and (1 + 3)
  // * 0.65 = 2.6 for the height.
  EXPECT_NEAR(camera->TPSDistance, (1.0f + 3.0f) * 2.8f, kSettled) << "car and trailer in view";
  EXPECT_NEAR(camera->TPSHeight, (1.0f + 3.0f) * 0.65f, kSettled);

  car.input->TrailDetach();
  Settle();
  // With the trailer gone only the car's half size of 1 counts, which gives 2.8 and 0.65.
  EXPECT_NEAR(camera->TPSDistance, 1.0f * 2.8f, kSettled) << "back on the car alone";
  EXPECT_NEAR(camera->TPSHeight, 1.0f * 0.65f, kSettled);

  const float framed = camera->TPSDistance;
  // A distance that neither framing gives, so a reframing by the second detach would be seen.
  camera->TPSDistance = 9.0f;
  car.input->TrailDetach();  // nothing towed: the view is not reframed
  Settle();
  EXPECT_FLOAT_EQ(camera->TPSDistance, 9.0f) << "was " << framed;
}

TEST_F(TrailerCameraTest, AnotherCarsTowLeavesThePlayersViewAlone) {
  // This car becomes the camera's target, while the attacher hangs on the fixture's other car.
  test::TestCar player = test::BuildTestCar();
  camera->SetTarget(player.controller);
  // Read after SetTarget, so the values already belong to the view of the player's car.
  const float distance = camera->TPSDistance;
  const float height = camera->TPSHeight;
  attacher->AttachTrailer(*trailer);
  // The full framing time passes after attaching and again after detaching, so a late reframing
  // would also show.
  Settle();
  attacher->DetachTrailer();
  Settle();
  EXPECT_FLOAT_EQ(camera->TPSDistance, distance);
  EXPECT_FLOAT_EQ(camera->TPSHeight, height);
}

}  // namespace
}  // namespace tarn
