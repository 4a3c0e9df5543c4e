/*
 * Drives a free-roam scene through spawning, respawning and the ground probe, with an offline room
 * in place of a server. The fixture puts the car catalogue, the selection and the network setup in
 * place first and then lets the base fixture build the scene. A test picks a car, joins the
 * offline room and runs three frames, after which the free-roam starter holds the spawned car in
 * player. The selection has to be made before the room is joined, because the spawn follows within
 * those frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/DrivingScene.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/SceneManager.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/network/NetworkSetup.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/scene/run/FreeRoomController.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/GamplayMechanicsHandler.h"
#include "game/scene/run/SoundFader.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {
namespace {

namespace mp = platform::mp;

// A free-roam test scene: two spawn points on the road, the sound fader, the game
// controller and the free-roam starter; the car catalogue and the selection live on.
class FreeRoomTest : public test::DrivingSceneTest {
 protected:
  void SetUp() override {
    // The catalogue object must survive scene loads, so it is marked as kept before the base SetUp
    // runs. Catalogue, selection, templates and network setup are all ready by the time BuildScene
    // adds the components.
    engine::GameObject* kept = engine::GameObject::Create("CarDataChecker");
    kept->AddComponent<CarDataChecker>();
    engine::DontDestroyOnLoad(kept);
    ServiceLocator::Register<CarSelectedHandlerService>(&selection);
    CarTemplateBuilder::RegisterTemplates();
    NetworkSetup::Apply();
    DrivingSceneTest::SetUp();
  }
  void BuildScene() override {
    mixer = engine::AudioMixer::Create("Scene");
    // The mixer's own level of -2 is what the fade has to end on; the first test reads it back
    // after 60 frames.
    mixer->ExposeParameter("Game", -2.0f);
    auto* fader = engine::GameObject::Create("SoundFader")->AddComponent<SoundFader>();
    fader->_mixers = {{mixer, "Game", 0.0f}};
    fader->_fadeTime = 1.0f;
    linker->SoundFader = fader;
    game = engine::GameObject::Create("GameController")->AddComponent<GameController>();
    game->_traceName = TraceName::Free;
    free = engine::GameObject::Create("FreeRoom")->AddComponent<FreeRoomController>();
    // The points lie 40 m apart along the road, so a car's z tells which of them was taken.
    for (const glm::vec3& at : {glm::vec3(-3.0f, 0.5f, 20.0f), glm::vec3(3.0f, 0.5f, 60.0f)}) {
      engine::GameObject* point = engine::GameObject::Create("Spawn");
      point->transform()->SetPositionAndRotation(at, engine::Euler(0.0f, 10.0f, 0.0f));
      free->spawnLocation.emplace_back(point->transform());
    }
    engine::GameObject::Create("Mechanics")->AddComponent<GamplayMechanicsHandler>();
  }
  void JoinOfflineRoom() {
    mp::Network::SetOfflineMode(true);
    mp::Network::JoinRandomRoom();
  }

  CarSelectedHandlerService selection;
  engine::AudioMixerPtr mixer;
  GameController* game = nullptr;
  FreeRoomController* free = nullptr;
};

TEST_F(FreeRoomTest, AnUnknownSelectedCarSpawnsTheCataloguesDefaultCarOnceTheRoomIsThere) {
  selection.SelectCar("NoSuchCar");
  std::vector<CarRoot*> spawned;
  // The subscription is declared after the vector its callback writes to, so it is destroyed
  // first.
  auto sub = FreeRoomController::OnCarSpawned().Subscribe([&](CarRoot* car) { spawned.push_back(car); });
  // Five frames without a room show that the starter waits for one before it spawns a car.
  Frames(5);
  EXPECT_TRUE(spawned.empty()) << "no room yet";
  EXPECT_EQ(free->onlineMode, AdditionalParamsService::ItsOnline());

  JoinOfflineRoom();
  Frames(3);
  ASSERT_EQ(spawned.size(), 1u);
  CarRoot* car = free->player.Get();
  ASSERT_EQ(spawned[0], car);
  EXPECT_EQ(car->key(), "Rio") << "the catalogue's first car";
  EXPECT_TRUE(log().Contains(
      "[FreeRoomController] The catalogue has no car \"NoSuchCar\": spawning the default car"));
  const glm::vec3 at = car->transform()->position();
  // Either point will do; the 1 m of slack lets the car move a little in the frames since its
  // spawn.
  EXPECT_TRUE(std::abs(at.z - 20.0f) < 1.0f || std::abs(at.z - 60.0f) < 1.0f) << "at one of the spawn points";
  EXPECT_EQ(Kestro_SceneManager::Instance()->activePlayerVehicle.Get(), car->CarController());
  EXPECT_TRUE(car->CarController()->canControl);
  ASSERT_NE(car->PhotonView(), nullptr);
  EXPECT_EQ(free->ownerMap.Get(), car->PhotonView()) << "the master's car owns the map";

  Frames(60);
  float level = 0.0f;
  ASSERT_TRUE(mixer->GetFloat("Game", level));
  EXPECT_EQ(level, -2.0f) << "the sound faded in from the start";
}

TEST_F(FreeRoomTest, TheSelectedCarIsSpawnedWhenTheCatalogueHasIt) {
  selection.SelectCar("Kitten");
  JoinOfflineRoom();
  Frames(3);
  ASSERT_NE(free->player.Get(), nullptr);
  EXPECT_EQ(free->player->key(), "Kitten");
}

// The respawn height is max(point y, ground y) + 0.5. A point at 3 over the road at 0 gives 3.5,
// and one at -0.4 gives 0 + 0.5 = 0.5. At x = 5000 the probe finds no ground, so the point's own 7
// gives 7.5.
TEST_F(FreeRoomTest, ARespawnPutsTheCarOnTheHigherOfItsPointAndTheGroundHalfAMetreUp) {
  selection.SelectCar("Rio");
  JoinOfflineRoom();
  Frames(3);
  Kestro_CarController* car = free->player->CarController();
  ASSERT_NE(car, nullptr);

  struct Case {
    const char* name;
    glm::vec3 point;
    float expectedY;
  };
  const Case cases[] = {
      {"a point 3 m above the road", {2.0f, 3.0f, 100.0f}, 3.5f},
      {"a point sunk into the road", {2.0f, -0.4f, 100.0f}, 0.5f},
      {"no ground below", {5000.0f, 7.0f, 0.0f}, 7.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* point = engine::GameObject::Create("Respawn");
    point->transform()->SetPositionAndRotation(c.point, engine::Euler(0.0f, 45.0f, 0.0f));
    // A list of one point leaves the respawn no choice, so the exact pose can be checked.
    free->spawnLocation = {point->transform()};
    // The car is given speed first, so the zero velocity below proves that the respawn stops it.
    car->Rigid()->SetVelocity({0.0f, 0.0f, 30.0f});
    free->RespawnCar(car);
    const engine::Transform* pose = car->transform();
    EXPECT_EQ(pose->position(), glm::vec3(c.point.x, c.expectedY, c.point.z));
    EXPECT_NEAR(glm::dot(pose->rotation(), point->transform()->rotation()), 1.0f, 1e-6f);
    EXPECT_EQ(car->Rigid()->velocity(), glm::vec3(0.0f));
  }

  free->spawnLocation.clear();
  car->transform()->SetPosition({1.0f, 1.0f, 1.0f});
  free->RespawnCar(car);
  EXPECT_EQ(car->transform()->position(), glm::vec3(1.0f, 1.0f, 1.0f)) << "no spawn point, no respawn";
  // A null car has to be ignored; getting past this call is the whole check.
  free->RespawnCar(nullptr);
}

TEST_F(FreeRoomTest, TheGroundProbeLooksThroughTheCarItIsAskedToIgnore) {
  selection.SelectCar("Rio");
  JoinOfflineRoom();
  Frames(3);
  Kestro_CarController* car = free->player->CarController();
  car->Rigid()->SetPosition({0.0f, 2.0f, 200.0f});
  // No physics step runs between the move and the probe, so the new pose is pushed to the physics
  // world by hand.
  engine::Physics::SyncTransforms();
  // Starts at -1 so that a height of 0 can be told from an output that was left unwritten.
  float height = -1.0f;
  ASSERT_TRUE(FreeRoomController::TryGetGroundHeight({0.0f, 0.0f, 200.0f}, car, height));
  EXPECT_EQ(height, 0.0f) << "the road under the car";
  ASSERT_TRUE(FreeRoomController::TryGetGroundHeight({0.0f, 0.0f, 200.0f}, nullptr, height));
  EXPECT_GT(height, 1.0f) << "the car's roof, when nothing is ignored";
  EXPECT_FALSE(FreeRoomController::TryGetGroundHeight({5000.0f, 0.0f, 0.0f}, nullptr, height));
  // A probe that finds nothing still writes 0, replacing the roof height that the probe before
  // left in the variable.
  EXPECT_EQ(height, 0.0f);
}

}  // namespace
}  // namespace tarn
