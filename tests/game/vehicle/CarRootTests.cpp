/*
 * Checks what a car links itself into when it wakes in a driving scene or in the main menu: the
 * player camera, the linker, the two player lists, its lights and its score pop-ups. The fixture
 * registers a builder for each scene, Load runs it and refills the fixture's pointers, and MakeCar
 * or a network spawn then adds the car. A Step lets the car link itself before the expectations
 * read the result. What is expected turns on two things: who owns the car through its network
 * view, and whether the scene is the menu.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/base/GameplaySettings.h"
#include "game/core/boot/Loading.h"
#include "game/network/NetworkSetup.h"
#include "game/scene/hud/Tarn_UIDynamicScoreDisplayer.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/tuning/CarTuning.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/effects/Kestro_Rumble2.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"
#include "support/VehicleFixture.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
using test::BuildFlatGround;
using test::TestCar;

constexpr int kMenuScene = 0;  // the main menu while no scene service says otherwise
constexpr int kRoadScene = 2;
constexpr int kOtherActor = 2;

// The chase-camera placements the test settings give each height class.
constexpr float kLowDistance = 6.0f, kLowHeight = 1.6f;
constexpr float kMiddleDistance = 7.0f, kMiddleHeight = 2.2f;

enum class Owner { Local, Remote, None };

// A driving scene (or the main menu) with the registry, the stand-by camera, the
// player camera (inactive, as authored), the game controller and the gameplay handler.
class CarRootTest : public test::VehicleFixture {
 protected:
  // The settings go in before a scene loads, since the camera placement of a car is read from
  // them. The scene builders capture this and write to its fields, so they must not run after the
  // fixture is gone.
  CarRootTest() {
    GameplaySettingsData settings;
    settings.CameraSettings.PositionSettings = {{CarHeights::Low, kLowDistance, kLowHeight},
                                                {CarHeights::Middle, kMiddleDistance, kMiddleHeight}};
    CommonGameplaySettings::Init(settings);
    for (int index : {kMenuScene, kRoadScene})
      engine::SceneManager::RegisterScene(index, "Scene" + std::to_string(index), [this] { BuildScene(); });
  }

  // The builder has run when LoadScene returns, so the object pointers may be used at once. A
  // second Load overwrites them; take them afresh after each one.
  void Load(int index) {
    engine::SceneManager::LoadScene(index);
    BuildFlatGround();
  }

  void BuildScene() {
    linker = engine::GameObject::Create("Linker")->AddComponent<Linker>();
    standBy = engine::GameObject::Create("SceneCamera");
    linker->sceneCamera = standBy;
    camera = engine::GameObject::Create("Camera")->AddComponent<Kestro_Camera>();
    game = engine::GameObject::Create("GameController")->AddComponent<GameController>();
    gameplay = engine::GameObject::Create("GamePlayHandler")->AddComponent<Tarn_GamePlayHandler>();
  }
  // The player camera waits inactive until a local car takes it over.
  void ParkCamera() {
    camera->gameObject()->SetActive(false);
    // Kept from before a car exists, so a test can show that a remote car left the placement
    // alone.
    originalDistance = camera->TPSDistance;
    originalHeight = camera->TPSHeight;
  }

  // A car whose fields are set before it wakes, as a template would carry them.
  TestCar MakeCar(Owner owner, CarHeights height = CarHeights::Low, bool withTuning = true) {
    // Fills score, rumble and view for the car it makes. The height counts only with tuning, and
    // Owner::None leaves view as it was, so view is to be read only after a Local or Remote car.
    engine::World& world = app().world();
    world.BeginConstruction();
    CarShape shape;
    TestCar car = CarTemplateBuilder::Build(nullptr, shape);
    car.root->SetName("Test car");
    if (withTuning) {
      car.carRoot->carTuning->tuningData.CarHeightKey = height;
    } else {
      // Taken off while construction is still open, so the car wakes without it.
      engine::DestroyImmediate(car.carRoot->carTuning.Get());
    }
    // On a child, as the templates carry it: an inactive displayer switches its object off.
    engine::GameObject* displayer = engine::GameObject::Create("ScoreDisplayer");
    displayer->transform()->SetParent(car.root->transform(), false);
    score = displayer->AddComponent<Tarn_UIDynamicScoreDisplayer>();
    car.carRoot->scoreDisplayer = score;
    rumble = car.root->AddComponent<Kestro_Rumble2>();
    rumble->kestro = car.controller;
    car.carRoot->rumble2 = rumble;
    if (owner != Owner::None) {
      const bool mine = owner == Owner::Local;
      const int actor = mine ? mp::Network::LocalPlayer().actorNumber : kOtherActor;
      view = car.root->AddComponent<mp::NetworkView>();
      // The id is counted from the actor's number, so views of different actors get different ids.
      view->Bind(mp::Network::client(), actor * mp::kViewIdsPerActor + 1, actor, mine);
    }
    world.EndConstruction();
    return car;
  }

  Linker* linker = nullptr;
  engine::GameObject* standBy = nullptr;
  Kestro_Camera* camera = nullptr;
  GameController* game = nullptr;
  Tarn_GamePlayHandler* gameplay = nullptr;
  Tarn_UIDynamicScoreDisplayer* score = nullptr;
  Kestro_Rumble2* rumble = nullptr;
  mp::NetworkView* view = nullptr;
  float originalDistance = 0.0f, originalHeight = 0.0f;
};

TEST_F(CarRootTest, TheLocalCarSpawnedInTheRoomTakesTheCameraAndIsLinkedIntoTheGame) {
  Load(kRoadScene);
  ParkCamera();
  // A networked spawn needs a template under its path and a room to spawn in, so both are set up
  // first.
  CarTemplateBuilder::RegisterTemplates();
  NetworkSetup::Apply();
  mp::Network::SetOfflineMode(true);
  mp::Network::JoinRandomRoom();
  Tick();
  ASSERT_TRUE(mp::Network::InRoom());

  engine::GameObject* spawned =
      mp::Network::Instantiate("Cars/Rio/[Rio]", {0.0f, 0.5f, 0.0f}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(spawned, nullptr);
  TestCar car = CarTemplateBuilder::Parts(spawned);
  // This car comes from the template and not from MakeCar, so score has to be taken from it by
  // hand.
  score = car.carRoot->scoreDisplayer.Get();
  ASSERT_NE(score, nullptr) << "every car template carries its near-miss pop-ups";
  Step();

  EXPECT_EQ(car.carRoot->key(), "Rio");
  EXPECT_TRUE(car.carRoot->IsLocalPlayer());
  EXPECT_FALSE(standBy->activeSelf());
  EXPECT_TRUE(camera->gameObject()->activeSelf());
  EXPECT_EQ(camera->cameraTarget.playerVehicle.Get(), car.controller);
  EXPECT_FLOAT_EQ(camera->TPSDistance, kLowDistance);
  EXPECT_FLOAT_EQ(camera->TPSHeight, kLowHeight);
  EXPECT_EQ(linker->localPlayer.Get(), car.carRoot);

  ASSERT_EQ(game->Players().size(), 1u);
  EXPECT_EQ(game->Players()[0].carRoot.Get(), car.carRoot);
  // The player is optional, so it is checked before its number is read.
  ASSERT_TRUE(game->Players()[0].player.has_value());
  EXPECT_EQ(game->Players()[0].player->actorNumber, mp::Network::LocalPlayer().actorNumber);
  ASSERT_EQ(gameplay->Players().size(), 1u);
  EXPECT_EQ(gameplay->Players()[0].Get(), car.carRoot->PhotonView());

  EXPECT_TRUE(car.lights->lowBeamHeadlights);
  EXPECT_FALSE(car.lights->highBeamHeadlights);
  EXPECT_TRUE(score->IsActivated());
  ASSERT_NE(score->nearMissText.Get(), nullptr);
  EXPECT_FLOAT_EQ(score->nearMissText->rectTransform()->anchoredPosition3D().y,
                  score->_settings->GetHeight(static_cast<int>(CarHeights::Low)))
      << "the pop-ups float at the height of the car's class";
}

TEST_F(CarRootTest, ARemoteCarLeavesCameraAndLocalPlayerButJoinsBothPlayerLists) {
  Load(kRoadScene);
  ParkCamera();
  TestCar car = MakeCar(Owner::Remote);
  Step();

  EXPECT_FALSE(car.carRoot->IsLocalPlayer());
  EXPECT_TRUE(standBy->activeSelf());
  EXPECT_FALSE(camera->gameObject()->activeSelf());
  EXPECT_EQ(camera->cameraTarget.playerVehicle.Get(), nullptr);
  EXPECT_FLOAT_EQ(camera->TPSDistance, originalDistance);
  EXPECT_EQ(linker->localPlayer.Get(), nullptr);
  ASSERT_EQ(game->Players().size(), 1u);
  EXPECT_EQ(game->Players()[0].carRoot.Get(), car.carRoot);
  ASSERT_EQ(gameplay->Players().size(), 1u);
  EXPECT_EQ(gameplay->Players()[0].Get(), view);
  EXPECT_FALSE(score->IsActivated()) << "the score shows above the player's own car only";
  EXPECT_TRUE(car.lights->lowBeamHeadlights);
}

TEST_F(CarRootTest, ACarWithoutAViewIsNotLinkedToTheGameControllerAndTheErrorNamesIt) {
  Load(kRoadScene);
  ParkCamera();
  TestCar car = MakeCar(Owner::None);
  Step();

  // Being local is not enough for the links below: a viewless car says yes here and is still left
  // out of the linker and both lists.
  EXPECT_TRUE(car.carRoot->IsLocalPlayer());
  EXPECT_TRUE(standBy->activeSelf()) << "only a car this client owns through its view takes the camera";
  EXPECT_EQ(linker->localPlayer.Get(), nullptr);
  EXPECT_TRUE(game->Players().empty());
  EXPECT_TRUE(gameplay->Players().empty());
  const std::vector<std::string> errors = log().Errors();
  // One error in all, so neither list adds a complaint of its own.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Test car"), std::string::npos);
  EXPECT_NE(errors[0].find("network view"), std::string::npos);
  EXPECT_TRUE(score->IsActivated()) << "a viewless car is this client's own";
}

TEST_F(CarRootTest, TheLargestCameraOffsetWinsAndOnlyForTheLocalCarOutsideTheMenu) {
  struct Case {
    const char* name;
    int scene;
    Owner owner;
    std::vector<float> offsets;
    float expectedOffset;
  };
  // With the low class at 1.6, offsets 0.5 and 0.3 must give 2.1 in either order. Summing them
  // would give 2.4, and keeping the last would give 1.9 in the first case.
  const Case cases[] = {
      {"larger first", kRoadScene, Owner::Local, {0.5f, 0.3f}, 0.5f},
      {"smaller first", kRoadScene, Owner::Local, {0.3f, 0.5f}, 0.5f},
      {"remote car", kRoadScene, Owner::Remote, {0.5f}, 0.0f},
      {"main menu", kMenuScene, Owner::Local, {0.5f}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.scene);
    TestCar car = MakeCar(c.owner);
    Step();
    // Read after the step, when the car has already had its chance to place the camera, so only
    // the offset calls can change it.
    const float heightBefore = camera->TPSHeight;
    for (float offset : c.offsets) car.carRoot->SetCameraOffsetHeight(offset);
    EXPECT_FLOAT_EQ(car.carRoot->_additionaCameraHeightOffset, c.expectedOffset);
    if (c.expectedOffset > 0.0f) {
      EXPECT_FLOAT_EQ(camera->TPSHeight, kLowHeight + c.expectedOffset);
    } else {
      EXPECT_FLOAT_EQ(camera->TPSHeight, heightBefore);
    }
  }
}

TEST_F(CarRootTest, InTheMainMenuTheCarShowsBothBeamsAndIsLinkedIntoNothing) {
  Load(kMenuScene);
  ASSERT_TRUE(Loading::IsMainMenu());
  // The car is local and has a view, so the menu scene alone keeps it out of the links.
  TestCar car = MakeCar(Owner::Local);
  Step();

  EXPECT_TRUE(car.lights->lowBeamHeadlights);
  EXPECT_TRUE(car.lights->highBeamHeadlights);
  EXPECT_TRUE(game->Players().empty());
  EXPECT_TRUE(gameplay->Players().empty());
  EXPECT_FALSE(score->IsActivated());
  EXPECT_EQ(rumble->kestroCamera.Get(), nullptr) << "the engine-sound bridge is never started in the menu";
}

TEST_F(CarRootTest, TheCameraPlacementFollowsTheCarsTuningDataAndDefaultsToTheLowClass) {
  struct Case {
    const char* name;
    bool withTuning;
    CarHeights height;
    float distance, cameraHeight;
    bool helperError;
  };
  // The second case asks for the middle class but removes the tuning, so the low placement shows
  // that the default is used and the height was ignored.
  const Case cases[] = {
      {"tuning of the middle class", true, CarHeights::Middle, kMiddleDistance, kMiddleHeight, false},
      {"no tuning, no data", false, CarHeights::Middle, kLowDistance, kLowHeight, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(kRoadScene);
    // Each case must see only its own messages, or an error from one would count in the next.
    log().Clear();
    TestCar car = MakeCar(Owner::Local, c.height, c.withTuning);
    Step();
    EXPECT_FLOAT_EQ(camera->TPSDistance, c.distance);
    EXPECT_FLOAT_EQ(camera->TPSHeight, c.cameraHeight);
    // Compared with EXPECT_EQ, so the message must also be absent when the tuning is there.
    EXPECT_EQ(log().Contains("Calling TryGetCarTuningData before Instance is created!"), c.helperError);
    // The offset goes on top of the class's height: 2.2 + 0.25 = 2.45 for the middle class and
    // 1.85 for the low one.
    car.carRoot->SetCameraOffsetHeight(0.25f);
    EXPECT_FLOAT_EQ(camera->TPSHeight, c.cameraHeight + 0.25f);
  }
}

}  // namespace
}  // namespace tarn
