// The finish of a career race: placed once, in the floating origin's frame, only when
// the player comes within 300 m of it; a map without a finish has none.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/json/JsonUtility.h"
#include "engine/physics/Collider.h"
#include "game/modes/career/CareerFinishSpawner.h"
#include "game/modes/career/CareerFinishTrigger.h"
#include "game/modes/career/CareerSceneObjects.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;

// Drives the spawner by setting the floating origin's chunk and the player's local z directly. The
// distance run is chunk * 500 + z, so chunk 1 at z 400 means 900 m.
class CareerFinishSpawnerTest : public test::AppFixture {
 protected:
  // The map is set on the GameController before construction ends. It decides whether the race
  // gets a finish at all.
  void Build(TraceName map) {
    CareerSceneObjects::RegisterTemplates();
    engine::World& world = app().world();
    world.BeginConstruction();
    GameObject::Create("Linker")->AddComponent<Linker>();
    origin = GameObject::Create("FloatingOrigin")->AddComponent<Tarn_FixFloatingOrigin>();
    origin->UseReset = false;  // the test moves the chunk by hand
    GameObject::Create("GameController")->AddComponent<GameController>()->_traceName = map;
    spawner = GameObject::Create("CareerFinishSpawner")->AddComponent<CareerFinishSpawner>();
    spawner->careerFinishData = engine::Resources::Load<CareerFinishData>(CareerFinishData::AssetPath);
    player = GameObject::Create("Player")->transform();
    world.EndConstruction();
  }
  // Chunk and position are both set before the single tick, so the spawner never sees a new chunk
  // with the old z, which would be a jump of 500 m.
  void At(int chunk, float z) {
    origin->ChunkId = chunk;
    player->SetPosition({0.0f, 0.0f, z});
    Tick(0.02f);
  }

  Tarn_FixFloatingOrigin* origin = nullptr;
  CareerFinishSpawner* spawner = nullptr;
  engine::Transform* player = nullptr;
};

TEST_F(CareerFinishSpawnerTest, AFinishOneAndAHalfChunksAheadIsMadeOnceWithinThreeHundredMetres) {
  Build(TraceName::Night);
  spawner->Init(player, 1200.0f);
  // 1200 m is two whole chunks of 500 and 200 m into the next, hence chunk 2 and a local z of 200.
  EXPECT_EQ(spawner->FinishChunkId(), 2);
  EXPECT_FLOAT_EQ(spawner->LocalFinishPos().z, 200.0f);
  At(0, 0.0f);
  At(0, 450.0f);  // 750 m to go
  At(1, 400.0f);  // 300 m: not yet less
  EXPECT_FALSE(spawner->finishObject);
  At(1, 450.0f);  // 250 m
  GameObject* finish = spawner->finishObject.Get();
  ASSERT_NE(finish, nullptr);
  // The finish is placed relative to the chunk the player is in: (2 - 1) * 500 + 200 = 700.
  EXPECT_FLOAT_EQ(finish->transform()->position().z, 700.0f) << "the start of chunk 2 is 500 ahead";
  EXPECT_NE(finish->GetComponent<CareerFinishTrigger>(), nullptr);
  // Now 1150 m are run and the finish is 50 m away, well inside the range again, yet the object
  // must be the same one.
  At(2, 150.0f);
  EXPECT_EQ(spawner->finishObject.Get(), finish) << "made once per race";
}

TEST_F(CareerFinishSpawnerTest, AMapWithoutAFinishRacesOnWithoutAnEnd) {
  Build(TraceName::None);
  spawner->Init(player, 1000.0f);
  EXPECT_TRUE(log().Contains(
      "[CareerFinishSpawner] no finish for None: the race has no end until the player leaves"));
  // 999 m and then 1010 m: just before and just past the requested distance. On a map with a
  // finish both would be within range.
  At(1, 499.0f);
  At(2, 10.0f);
  EXPECT_FALSE(spawner->finishObject);
}

TEST_F(CareerFinishSpawnerTest, OnlyAColliderTaggedPlayerFinishes) {
  int finishes = 0;
  engine::Subscription counted = CareerFinishTrigger::Finished().Subscribe([&] { ++finishes; });
  engine::World& world = app().world();
  world.BeginConstruction();
  GameObject* finish = CareerSceneObjects::BuildFinish();
  GameObject* bot = GameObject::Create("Bot");
  // Bot and car have the same kind of collider and differ in the tag, so the tag alone decides.
  // The trigger is called directly, without a physics step.
  auto* botBox = bot->AddComponent<engine::BoxCollider>();
  GameObject* car = GameObject::Create("Car");
  car->SetTag("Player");
  auto* carBox = car->AddComponent<engine::BoxCollider>();
  world.EndConstruction();
  auto* trigger = finish->GetComponent<CareerFinishTrigger>();
  trigger->OnTriggerEnter(*botBox);
  EXPECT_EQ(finishes, 0);
  trigger->OnTriggerEnter(*carBox);
  EXPECT_EQ(finishes, 1);
}

}  // namespace
}  // namespace tarn
