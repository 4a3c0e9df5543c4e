// The circle maps' scenes as the game loads them: a closed road measured along its
// path, the car spawned on it facing along it, put back on it when it falls, no world
// shift however far it goes, and in a room the joiner's chunk answer and spawn.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/math/Math.h"
#include "engine/path/VertexPath.h"
#include "engine/physics/Rigidbody.h"
#include "game/base/GameplaySettings.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/network/NetworkSetup.h"
#include "game/scene/HighwaySceneBuilder.h"
#include "game/scene/road/RoadPath.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/traffic/Tarn_TrafficCar.h"
#include "game/tuning/garage/TuningSceneObjects.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/GamesInRoom.h"
#include "tarn_test/OfflineHighwayRun.h"

namespace tarn {
namespace {

namespace mp = platform::mp;

constexpr float kDt = 0.02f;
constexpr int kSunset = 5;
constexpr int kLongCircle = 7;
constexpr int kShortCircle = 8;

class CircleSceneTest : public test::AppFixture {
 protected:
  CircleSceneTest() { test::PrepareOfflineHighwayRun(app(), kDt); }

  Tarn_PlayerHandler* Enter(int sceneIndex) {
    engine::SceneManager::LoadScene(sceneIndex);
    handler = Linker::Instance()->Tarn_GamePlayHandler.Get();
    for (int frame = 0; frame < 300 && handler != nullptr && !handler->IsGameStarted(); ++frame) Tick(kDt);
    Tick(kDt);
    return handler != nullptr ? handler->Player() : nullptr;
  }

  const RoadPath* Road() const { return handler != nullptr ? handler->RoadPath.Get() : nullptr; }

  // Puts the car at rest `sideways` metres right of the path at `along`, `up` above it, facing along it.
  void Place(Tarn_PlayerHandler& player, float along, float sideways, float up) {
    const RoadPath::Frame frame = Road()->FrameAt(along);
    engine::Rigidbody* body = player.carRoot->CarController()->Rigid();
    const glm::vec3 at = frame.point + frame.right * sideways + glm::vec3(0.0f, up, 0.0f);
    body->SetPosition(at);
    body->SetRotation(engine::LookRotation(frame.forward));
    body->SetVelocity(glm::vec3(0.0f));
    body->SetAngularVelocity(glm::vec3(0.0f));
    player.carRoot->transform()->SetPositionAndRotation(at, engine::LookRotation(frame.forward));
  }

  Tarn_GamePlayHandler* handler = nullptr;
};

// Along the road the car lies on, from the spawn of the run.
float Around(float found, float expected, float length) { return std::remainder(found - expected, length); }

TEST_F(CircleSceneTest, EachCircleMapSpawnsTheCarOnItsClosedRoadFacingAlongIt) {
  struct Case {
    int scene;
    const char* name;
    float length;  // m
  };
  for (const Case c : {Case{6, "TarnSnow", 2000.0f}, Case{kLongCircle, "TarnLongCircle", 2900.0f},
                       Case{kShortCircle, "TarnShortCircle", 1200.0f}}) {
    SCOPED_TRACE(c.name);
    Tarn_PlayerHandler* player = Enter(c.scene);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(
        log().Contains(std::string("[Scene] Loaded ") + c.name + " (" + std::to_string(c.scene) + ")"));
    ASSERT_NE(Road(), nullptr);
    const engine::VertexPath* path = Road()->Path();
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->IsClosed());
    EXPECT_NEAR(path->Length(), c.length, c.length * 0.03f);
    EXPECT_TRUE(handler->NeedLinePath);
    EXPECT_TRUE(handler->IgnoreSideBorders);
    EXPECT_EQ(player->roadPath.Get(), Road()) << "the car measures along the map's road";
    const Linker* linker = Linker::Instance();
    EXPECT_EQ(linker->Tarn_RoadPooling.Get(), nullptr) << "no pooled road";
    EXPECT_TRUE(engine::FindObjectsOfType<Tarn_TrafficCar>(true).empty()) << "no traffic";
    ASSERT_NE(Tarn_FixFloatingOrigin::Instance(), nullptr);
    EXPECT_FALSE(Tarn_FixFloatingOrigin::Instance()->UseReset);

    // In the right-hand lane just past the start, rolling along the road.
    const glm::vec3 at = player->transform()->position();
    const float along = Road()->DistanceOfClosestPoint(at);
    EXPECT_NEAR(Around(along, 5.0f, path->Length()), 0.0f, 2.0f);
    const RoadPath::Frame frame = Road()->FrameAt(along);
    EXPECT_NEAR(glm::dot(at - frame.point, frame.right), 1.75f, 0.15f);
    EXPECT_GT(glm::dot(player->transform()->forward(), frame.forward), 0.99f);
    const glm::vec3 velocity = player->carRoot->CarController()->Rigid()->velocity();
    EXPECT_GT(glm::dot(velocity, frame.forward), 15.0f) << "the spawn's speed along the road";
    EXPECT_LT(std::abs(glm::dot(velocity, frame.right)), 1.5f);
    EXPECT_NEAR(player->distanceOnPath, along, 0.5f);
    EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
    engine::SceneManager::LoadScene(kSunset);
    Tick(kDt);
  }
}

TEST_F(CircleSceneTest, ACarOffTheRoadStaysUntilItFallsAndIsPutBackOnThePathAhead) {
  Tarn_PlayerHandler* player = Enter(kShortCircle);
  ASSERT_NE(player, nullptr);
  ASSERT_NE(Road(), nullptr);
  const float length = Road()->Path()->Length();

  // Far beyond |x| 15 and 30 m off the road: the side border is not this map's.
  Place(*player, 300.0f, 30.0f, 0.6f);
  Frames(5, kDt);
  EXPECT_NEAR(Around(Road()->DistanceOfClosestPoint(player->transform()->position()), 300.0f, length), 0.0f,
              1.0f);
  EXPECT_NEAR(player->distanceOnPath, Road()->DistanceOfClosestPoint(player->transform()->position()), 0.5f);

  // Below the world: back on the path 15 m on from the closest point, 2 m up, along it at 12 m/s.
  struct Case {
    float along;
    const char* why;
  };
  for (const Case c : {Case{300.0f, "on the way round"}, Case{length - 5.0f, "across the start"}}) {
    SCOPED_TRACE(c.why);
    Place(*player, c.along, 10.0f, -30.0f);
    const float closest = Road()->DistanceOfClosestPoint(player->transform()->position());
    EXPECT_NEAR(Around(closest, c.along, length), 0.0f, 0.2f);
    player->TeleportCar(true);
    const RoadPath::Frame ahead = Road()->FrameAt(closest + 15.0f);
    engine::Rigidbody* body = player->carRoot->CarController()->Rigid();
    const glm::vec3 at = body->position();
    EXPECT_NEAR(glm::distance(at, ahead.point + glm::vec3(0.0f, 2.0f, 0.0f)), 0.0f, 0.3f);
    EXPECT_NEAR(glm::distance(body->velocity(), ahead.forward * 12.0f), 0.0f, 1e-3f);
    EXPECT_GT(glm::dot(body->rotation() * glm::vec3(0.0f, 0.0f, 1.0f), ahead.forward), 0.999f);
  }
  // The status check does it by itself.
  Place(*player, 600.0f, 3.0f, -26.0f);
  Tick(kDt);
  EXPECT_NEAR(Around(Road()->DistanceOfClosestPoint(player->transform()->position()), 615.0f, length), 0.0f,
              1.0f);
  EXPECT_GT(player->transform()->position().y, 0.5f);
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

TEST_F(CircleSceneTest, FarFromTheOriginTheWorldNeverShifts) {
  Tarn_PlayerHandler* player = Enter(kLongCircle);
  ASSERT_NE(player, nullptr);
  Frames(150, kDt);  // distance counting has begun
  // The loop's farthest point from the start.
  float farthest = 0.0f, where = 0.0f;
  for (float along = 0.0f; along < Road()->Path()->Length(); along += 10.0f) {
    const float z = std::abs(Road()->FrameAt(along).point.z);
    if (z > farthest) {
      farthest = z;
      where = along;
    }
  }
  ASSERT_GT(farthest, Tarn_FixFloatingOrigin::DefaultZLimit) << "where a straight map would have shifted";
  Place(*player, where, 1.75f, 0.6f);
  Frames(30, kDt);
  const Tarn_FixFloatingOrigin* origin = Tarn_FixFloatingOrigin::Instance();
  EXPECT_EQ(origin->ChunkId, 0);
  EXPECT_NEAR(std::abs(player->transform()->position().z), farthest, 20.0f) << "nothing moved it back";
}

// The spawn of a car that joins others: 5 m per player behind the rearmost car, along
// z on a straight map and along the path on a circle map, 2 m higher, in its own lane.
TEST_F(CircleSceneTest, AJoiningCarSpawnsBehindTheRearmostAlongItsRoad) {
  for (const int scene : {kSunset, kShortCircle}) {
    SCOPED_TRACE(scene);
    Tarn_PlayerHandler* player = Enter(scene);
    ASSERT_NE(player, nullptr);
    const bool path = scene == kShortCircle;
    ASSERT_EQ(Road() != nullptr, path);
    const auto place = [&](engine::Transform* t, float along) {
      if (path) {
        const RoadPath::Frame frame = Road()->FrameAt(along);
        t->SetPosition(frame.point + frame.right * -1.75f);
      } else {
        t->SetPosition({-1.75f, 0.5f, along});
      }
    };
    if (path) {
      Place(*player, 600.0f, 1.75f, 0.6f);
    } else {
      player->carRoot->CarController()->Rigid()->SetPosition({1.75f, 0.6f, 300.0f});
      player->transform()->SetPosition({1.75f, 0.6f, 300.0f});
    }
    for (float along : {350.0f, 200.0f}) {
      engine::GameObject* other = engine::GameObject::Create("OtherCar");
      place(other->transform(), along);
      handler->AddPlayer(other->AddComponent<mp::NetworkView>());
    }
    const glm::vec3 own = handler->spawnLocation->position();
    handler->PlaceSpawnBehindOthers(15.0f);
    const engine::Transform* spawn = handler->spawnLocation.Get();
    if (path) {
      const float length = Road()->Path()->Length();
      const float along = Road()->DistanceOfClosestPoint(spawn->position());
      EXPECT_NEAR(Around(along, 185.0f, length), 0.0f, 0.5f);
      const RoadPath::Frame frame = Road()->FrameAt(along);
      EXPECT_NEAR(glm::dot(spawn->position() - frame.point, frame.right), 1.75f, 0.05f) << "its own lane";
      EXPECT_NEAR(spawn->position().y - frame.point.y, 0.5f + 2.0f, 0.05f);
      EXPECT_GT(glm::dot(spawn->forward(), frame.forward), 0.999f) << "facing along the road";
    } else {
      EXPECT_NEAR(spawn->position().x, own.x, 1e-4f);
      EXPECT_NEAR(spawn->position().y, own.y + 2.0f, 1e-4f);
      EXPECT_NEAR(spawn->position().z, 185.0f, 1e-4f);
      EXPECT_GT(spawn->forward().z, 0.9999f);
    }
    EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
    engine::SceneManager::LoadScene(scene == kSunset ? kShortCircle : kSunset);
    Tick(kDt);
  }
}

// Online on a circle map: the master's car spawns on the road, the joiner asks for the
// master's chunk (event 93) and is answered with 0, then spawns 5 m per player behind
// the master's car along the road, facing along it.
TEST(CircleRoomTest, AJoinerHearsChunkZeroAndSpawnsBehindTheMastersCarAlongTheRoad) {
  std::vector<std::unique_ptr<test::LogCapture>> logs;
  test::GamesInRoom games({"Ann", "Bo"}, [&](std::size_t) {
    TuningSceneObjects::AddCarTuningsHelper();
    const auto placements =
        engine::Resources::Load<GameplaySettingsData>(CommonGameplaySettings::ResourcePath);
    CommonGameplaySettings::Init(*placements);
    CarTemplateBuilder::RegisterTemplates();
    HighwaySceneBuilder::Register();
    NetworkSetup::Apply();
    AdditionalParamsService::SetMode(ModeType::Online);
    AdditionalParamsService::SetItsOnline(true);
    logs.push_back(std::make_unique<test::LogCapture>(engine::Application::Require()));
  });
  const auto run = [&](std::size_t i) {
    return games.Do(i, []() -> Tarn_GamePlayHandler* {
      const Linker* linker = Linker::Instance();
      return linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr;
    });
  };
  // The master loads the map for the room; the joiner's client follows it on entering.
  for (std::size_t i : {0u, 1u}) {
    games.Do(i, [] {
      mp::Network::SetAutomaticallySyncScene(true);
      return 0;
    });
  }
  ASSERT_TRUE(games.Join(0, "circle"));
  ASSERT_TRUE(games.Do(0, [] { return mp::Network::LoadLevel(kShortCircle); }));
  ASSERT_TRUE(games.StepUntil([&] { return run(0) != nullptr && run(0)->IsGameStarted(); }, 600));
  ASSERT_TRUE(games.Join(1, "circle"));
  ASSERT_TRUE(games.StepUntil([&] { return run(1) != nullptr && run(1)->IsGameStarted(); }, 900));

  games.Do(1, [&] {
    const Tarn_FixFloatingOrigin* origin = Tarn_FixFloatingOrigin::Instance();
    EXPECT_TRUE(origin->MasterChunkReceived) << "the master answered";
    EXPECT_EQ(origin->MasterChunkId, 0);
    EXPECT_EQ(origin->ChunkId, 0);
    const Tarn_GamePlayHandler* handler = Linker::Instance()->Tarn_GamePlayHandler.Get();
    const RoadPath* road = handler->RoadPath.Get();
    const float length = road->Path()->Length();
    // The master's car as this game sees it, and this game's own.
    const engine::Transform* own = handler->Player()->transform();
    const engine::Transform* master = nullptr;
    for (const auto& view : handler->Players())
      if (view.Get() != nullptr && view->transform() != own) master = view->transform();
    EXPECT_NE(master, nullptr);
    if (master == nullptr) return 0;
    const float masterAlong = road->DistanceOfClosestPoint(master->position());
    const float ownAlong = road->DistanceOfClosestPoint(own->position());
    // The master drove on while this game loaded; it spawned 10 m behind where the car was.
    const float behind = std::remainder(masterAlong - ownAlong, length);
    EXPECT_GT(behind, 10.0f - 1.0f);
    EXPECT_LT(behind, 40.0f);
    const RoadPath::Frame frame = road->FrameAt(ownAlong);
    EXPECT_GT(glm::dot(own->forward(), frame.forward), 0.98f) << "facing along the road";
    EXPECT_LT(std::abs(glm::dot(own->position() - frame.point, frame.right) - 1.75f), 1.0f) << "in its lane";
    return 0;
  });
  EXPECT_TRUE(logs[1]->Errors().empty()) << logs[1]->Errors().front();
  for (const test::LogLine& line : logs[1]->lines())
    EXPECT_EQ(line.text.find("No master chunk"), std::string::npos) << line.text;
}

}  // namespace
}  // namespace tarn
