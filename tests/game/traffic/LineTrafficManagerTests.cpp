// The lane traffic manager on the master (offline play): the initial spawn around the
// player's car, the per-car caps, the spawn rules, the pass that counts, forgets and
// parks cars, the colliders behind the player, the world shift and the recycling of the
// fixed pool over a long drive.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/device/Random.h"
#include "engine/math/Math.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/traffic/TrafficOnPlayer.h"
#include "platform/multiplayer/Network.h"
#include "support/TrafficScene.h"

namespace tarn {
namespace {

using engine::GameObject;

// Tests run in a fixed order: Build, then MakePlayer, then PlayerSpawned, because the initial
// spawn works around cars that are already on the road. One step is 0.02 s, so a count such as
// Step(6) stands for 0.12 s, and the counts are chosen to fall just before or just after a delay
// in the manager.
class LineTrafficManagerTest : public test::TrafficSceneTest {
 protected:
  // The pool, woken and started: every car parked.
  void Build(int poolSize = 12) {
    BuildTraffic(poolSize);
    // The step lets the pool wake and be parked, so a test can check for parked cars or take them
    // on right after Build returns.
    Step();
  }
  // What the run controller does once the local car is on the road.
  void PlayerSpawned() {
    // Begin comes first because the recurring pass runs only in a started run. The event alone
    // still brings the initial spawn, which the test without a started run relies on.
    run->Begin();
    Tarn_GamePlayHandler::OnPlayerSpawned().Invoke(nullptr);
  }
  // A pool car driving at `speed` (0: standing) at the position, outside the manager.
  Tarn_TrafficCar* Activate(std::size_t index, const glm::vec3& at, float speed = 0.0f) {
    // This goes round the manager's bookkeeping: the car is counted neither in currentCarOn nor in
    // an entry until a pass sees it. Tests use that to set a car at an exact spot without using up
    // a cap.
    Tarn_TrafficCar* car = pool[index];
    car->transform()->SetPositionAndRotation(at, engine::QuaternionIdentity());
    car->ChangeSpeed(speed);
    car->gameObject()->SetActive(true);
    car->ResetSettings();
    return car;
  }
  LinesData* Lane(float x) const {
    // The comparison is exact, so x has to be the lane's very value. It works for 1.75 and 5.25
    // because a float holds both without rounding; a value that is no lane gives null.
    for (LinesData* lane : lanes)
      if (lane->Origin().x == x) return lane;
    return nullptr;
  }
  // The one car the last attempt activated, or null.
  Tarn_TrafficCar* OnlyActive() const {
    // Null covers both no active car and more than one, so this only helps where the rest of the
    // pool is parked, as in the loops that switch each car off before the next attempt.
    const std::vector<Tarn_TrafficCar*> active = ActiveCars();
    return active.size() == 1 ? active[0] : nullptr;
  }
  static bool OnALane(float x) {
    // Driving cars pass through the physics, so their x is compared with a small tolerance, unlike
    // the exact match in Lane.
    return std::any_of(kLaneX.begin(), kLaneX.end(), [x](float lane) { return std::abs(lane - x) < 1e-4f; });
  }
};

// What a car builds when it first wakes is built at the start, so its first activation in
// play builds nothing; the woken pool is parked again and holds nothing in the world.
TEST_F(LineTrafficManagerTest, ThePoolWakesOnceAtTheStartAndIsParkedOutOfTheWorld) {
  Build();
  for (Tarn_TrafficCar* car : pool) {
    EXPECT_FALSE(car->gameObject()->activeSelf());
    EXPECT_EQ(car->transform()->position(), LineTrafficManager::ParkingPosition);
    ASSERT_NE(car->engineSoundSource.Get(), nullptr);
    EXPECT_EQ(car->engineSoundSource->playCount(), 1) << "its engine started once as it woke";
    EXPECT_FALSE(car->engineSoundSource->isPlaying()) << "and stopped as it was parked";
  }
  // The mask ~0 takes in every layer, so a body left behind on any of them would be found, not
  // just one on a traffic layer.
  EXPECT_FALSE(engine::Physics::CheckBox(LineTrafficManager::ParkingPosition, glm::vec3(3.0f),
                                         engine::QuaternionIdentity(), ~0))
      << "no parked car's body or collider is left at the parking place";
  // Taken on afterwards, a car counts as never activated: no guard holds it back.
  [[maybe_unused]] const test::TestPlayerCar player = MakePlayer(0.0f);
  PlayerSpawned();
  // Only about 0.14 s have passed since the pool was built, less than the 0.2 s for which a car
  // just used is held back. If the parking at the start counted as a use, the spawn at 0.1 s would
  // find no car to activate.
  Step(6);
  EXPECT_GE(ActiveCars().size(), 5u);
}

TEST_F(LineTrafficManagerTest, ThePlayersSpawnBringsAtMostTenCarsOnTheLanesAroundItATenthOfASecondLater) {
  Build();
  EXPECT_EQ(linker->LineTrafficManager.Get(), manager);
  for (Tarn_TrafficCar* car : pool) EXPECT_FALSE(car->gameObject()->activeSelf()) << "parked at the start";
  EXPECT_EQ(manager->detectorLayers, engine::LayerMask::GetMask({"TrafficCar", "Kestro_Vehicle", "BotCar"}));
  EXPECT_FALSE(manager->CanDisableTraffic);
  EXPECT_FLOAT_EQ(manager->updateTime, manager->_updateConstTime);

  const test::TestPlayerCar player = MakePlayer(0.0f);
  PlayerSpawned();
  EXPECT_TRUE(manager->needTraffic);
  // Four steps are 0.08 s and the two after them make 0.12 s, so the 0.1 s delay is bracketed from
  // both sides.
  Step(4);
  EXPECT_TRUE(ActiveCars().empty()) << "not before 0.1 s";
  Step(2);
  const std::vector<Tarn_TrafficCar*> active = ActiveCars();
  ASSERT_GE(active.size(), 5u);
  EXPECT_LE(active.size(), 10u);
  EXPECT_EQ(manager->currentCarOn, static_cast<int>(active.size()));
  ASSERT_EQ(manager->PlayerTraffic.size(), 1u);
  TrafficOnPlayer& entry = *manager->PlayerTraffic[0];
  // The manager's player link is a plain pointer to an entry that PlayerTraffic owns, so it has to
  // be the same object and not an equal one. It must be renewed or cleared whenever the entries
  // are.
  EXPECT_EQ(manager->player, &entry);
  EXPECT_EQ(entry.Player.Get(), player.view);
  EXPECT_FALSE(entry.IsBot());
  for (Tarn_TrafficCar* car : active) {
    const glm::vec3 at = Position(car);
    SCOPED_TRACE(car->gameObject()->name());
    EXPECT_TRUE(OnALane(at.x)) << at.x;
    EXPECT_NEAR(at.y, 0.0f, 0.05f);
    EXPECT_LT(engine::Angle(car->transform()->rotation(), engine::QuaternionIdentity()), 0.5f) << "facing +z";
    EXPECT_GE(at.z - player.Z(), -100.0f);
    EXPECT_LE(at.z - player.Z(), 300.0f);
    EXPECT_TRUE(entry.IsReserved(car));
    EXPECT_EQ(car->AssignedPlayers, (std::set<TrafficOnPlayer*>{&entry}));
    for (Tarn_TrafficCar* other : active) {
      // The lanes used here lie 3.5 m apart, so an x within 1 m means the same lane. Cars side by
      // side in neighbouring lanes may be closer than 10 m and are skipped.
      if (other == car || std::abs(Position(other).x - at.x) > 1.0f) continue;
      EXPECT_GE(std::abs(Position(other).z - at.z), 10.0f) << "two cars of one lane too close";
    }
  }
  // Entries made afresh leave no car pointing at the ones they replace.
  manager->InitialSpawnTraffic();
  // The cars hold plain pointers to entries, so each pointer is looked up among the live ones. The
  // reference entry taken above belongs to the replaced set and must not be read from here on.
  for (Tarn_TrafficCar* car : pool) {
    for (TrafficOnPlayer* counted : car->AssignedPlayers) {
      EXPECT_TRUE(std::any_of(manager->PlayerTraffic.begin(), manager->PlayerTraffic.end(),
                              [counted](const auto& live) { return live.get() == counted; }));
    }
  }
  // The cars drive off; the pass keeps the quota without exceeding it.
  for (int frame = 0; frame < 250; ++frame) {
    Step();
    ASSERT_LE(ActiveCars().size(), 10u);
  }
  // The message is evaluated only when the check fails, so front() is reached only with at least
  // one error in the list.
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

TEST_F(LineTrafficManagerTest, ControllersThatWakeAfterTheManagerAreFoundWhenNeeded) {
  // The highway scene makes the manager before the run controller fills its slot.
  engine::Ref<Tarn_GamePlayHandler> controller = linker->Tarn_GamePlayHandler;
  engine::Ref<Tarn_FixFloatingOrigin> floating = linker->Tarn_FixFloatingOrigin;
  // The slots are emptied before Build so that the manager wakes without either controller. They
  // are filled again before the player spawns, which forces it to look them up later instead of
  // relying on what it found at the start.
  linker->Tarn_GamePlayHandler = nullptr;
  linker->Tarn_FixFloatingOrigin = nullptr;
  Build();
  EXPECT_FALSE(manager->_gameplayHandler);
  linker->Tarn_GamePlayHandler = controller;
  linker->Tarn_FixFloatingOrigin = floating;

  const test::TestPlayerCar player = MakePlayer(0.0f);
  FollowWithFloatingOrigin(player);
  PlayerSpawned();
  Step(6);
  EXPECT_EQ(manager->PlayerTraffic.size(), 1u);
  EXPECT_FALSE(ActiveCars().empty());
  player.Place(500.5f);
  // Half a metre past 500 m sets off the shift on the first step. The pause after it lasts about
  // 0.1 s, and the cars' chunk ids are settled when it ends, so seven steps are needed before they
  // are compared.
  Step(7);
  ASSERT_EQ(origin->ChunkId, 1);
  for (Tarn_TrafficCar* car : ActiveCars())
    EXPECT_EQ(car->ChunkId, origin->GetChunkIdFromWorldPosition(Position(car)));
}

TEST_F(LineTrafficManagerTest, WhenThePlayersCarIsGoneItsEntryAndThePlayerLinkGoWithIt) {
  Build(3);
  const test::TestPlayerCar player = MakePlayer(0.0f);
  manager->AddBot(MakeBot(-100.0f)->transform());
  PlayerSpawned();
  Step(6);
  ASSERT_NE(manager->player, nullptr);
  // With a bot present this flag switches on the collider rule, which measures from the player's
  // car. The pass therefore has to cope with that rule while the car it measures from is gone.
  manager->CanDisableTraffic = true;
  engine::DestroyImmediate(player.root);
  // The pass comes every 0.2 s, so 15 steps, or 0.3 s, are sure to include one. The other tests
  // that wait 15 steps do so for the same reason.
  Step(15);
  ASSERT_EQ(manager->PlayerTraffic.size(), 1u) << "the bot's entry stays";
  EXPECT_TRUE(manager->PlayerTraffic[0]->IsBot());
  EXPECT_EQ(manager->player, nullptr);
  // Comparing addresses proves that the removed entry was also taken out of each car's set, where
  // it would otherwise stay as a pointer to freed memory.
  for (Tarn_TrafficCar* car : pool) {
    for (TrafficOnPlayer* counted : car->AssignedPlayers) EXPECT_EQ(counted, manager->PlayerTraffic[0].get());
  }
}

TEST_F(LineTrafficManagerTest, TheModesDensityRescalesTheCapOfCarsAroundOneCar) {
  using State = TrafficSpawnState;
  struct Case {
    const char* what;
    std::vector<State> calls;
    int cap;
  };
  // Each call scales the current cap and not the original one, and fractions are dropped: Half
  // takes 10 to 5, a second Half takes 5 to 2, and Quarter takes 10 to 2.
  const std::vector<Case> cases{
      {"the scene's state", {}, 10},    {"Full", {State::Full}, 10},
      {"Half", {State::Half}, 5},       {"Half twice", {State::Half, State::Half}, 2},
      {"Quarter", {State::Quarter}, 2}, {"None", {State::None}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Because the scaling adds up, each case needs a fresh application with the cap back at 10.
    // The framework runs SetUp only once per test, so the scene has to be set up again by hand
    // after Recreate.
    Recreate(DefaultOptions());
    TrafficSceneTest::SetUp();
    Build();
    for (State state : c.calls) manager->SetTrafficSatte(state);
    EXPECT_EQ(manager->TrafficSpawnState, c.calls.empty() ? State::Full : c.calls.back());
    EXPECT_EQ(manager->maxCountCarNearOnePlayer, c.cap);
    MakePlayer(0.0f);
    PlayerSpawned();
    // The highest count over 3 s is kept, since a cap exceeded for a few frames would not show in
    // the count at the end.
    std::size_t most = 0;
    for (int frame = 0; frame < 150; ++frame) {
      Step();
      most = std::max(most, ActiveCars().size());
    }
    EXPECT_LE(most, static_cast<std::size_t>(c.cap));
    if (c.cap > 0) {
      EXPECT_GT(most, 0u);
    }
    EXPECT_EQ(manager->maxCountCarNearOnePlayer, c.cap) << "one car: the cap rule leaves it";
  }
}

TEST_F(LineTrafficManagerTest, ManyCarsShareTheGlobalCapAndTheCapIsNeverRaisedAgain) {
  Build();
  struct Case {
    int entries;
    int cap;
  };
  // The global 10 is divided by the number of entries and rounded down, but not below 1: 3 entries
  // give 3, 4 give 2, and 11 would give 0 and are held at 1. With no entries there is nothing to
  // divide by and the cap stays as it is.
  for (const Case c : {Case{0, 10}, Case{1, 10}, Case{2, 5}, Case{3, 3}, Case{4, 2}, Case{5, 2}, Case{6, 1},
                       Case{10, 1}, Case{11, 1}}) {
    SCOPED_TRACE(c.entries);
    // UpdateMaxCountCars only lowers the cap, so without this reset each case would inherit the
    // smallest value reached so far.
    manager->maxCountCarNearOnePlayer = 10;
    manager->PlayerTraffic.clear();
    for (int i = 0; i < c.entries; ++i)
      manager->PlayerTraffic.push_back(std::make_unique<TrafficOnPlayer>(nullptr, false));
    manager->UpdateMaxCountCars();
    EXPECT_EQ(manager->maxCountCarNearOnePlayer, c.cap);
  }
  manager->PlayerTraffic.resize(1);
  manager->UpdateMaxCountCars();
  EXPECT_EQ(manager->maxCountCarNearOnePlayer, 1) << "one entry left: still 1";
  // A cap of 0 means no traffic at all, so the floor of 1 must not lift it. Three entries would
  // otherwise give 3.
  manager->maxCountCarNearOnePlayer = 0;
  // Growing from one entry to three leaves two null pointers at the end, which the loop below
  // fills before the manager reads the list.
  manager->PlayerTraffic.resize(3);
  for (auto& entry : manager->PlayerTraffic)
    if (!entry) entry = std::make_unique<TrafficOnPlayer>(nullptr, false);
  manager->UpdateMaxCountCars();
  EXPECT_EQ(manager->maxCountCarNearOnePlayer, 0) << "None stays None";
  manager->PlayerTraffic.clear();

  // Three player cars far apart: three each, entries served front car first.
  const test::TestPlayerCar rear = MakePlayer(0.0f);
  // The cars are made in the order rear, front, middle, so the list order differs from the order
  // on the road and the sorting shows. At 800 m apart their windows, 100 m back and 300 m ahead,
  // do not overlap, so no car is shared.
  const test::TestPlayerCar front = MakePlayer(1600.0f);
  const test::TestPlayerCar middle = MakePlayer(800.0f);
  manager->maxCountCarNearOnePlayer = 10;
  manager->InitialSpawnTraffic();
  EXPECT_EQ(manager->maxCountCarNearOnePlayer, 3);
  ASSERT_EQ(manager->PlayerTraffic.size(), 3u);
  EXPECT_EQ(manager->PlayerTraffic[0]->Player.Get(), front.view);
  EXPECT_EQ(manager->PlayerTraffic[1]->Player.Get(), middle.view);
  EXPECT_EQ(manager->PlayerTraffic[2]->Player.Get(), rear.view);
  EXPECT_EQ(manager->player->Player.Get(), middle.view) << "the last car in the controller's list";
  for (const auto& entry : manager->PlayerTraffic) {
    EXPECT_LE(entry->PlayerTraffic.size(), 3u);
    EXPECT_GT(entry->PlayerTraffic.size(), 0u);
  }
}

TEST_F(LineTrafficManagerTest, ACarNoFasterThanThePlayersGoesAheadAndAFasterOneEitherWay) {
  Build();
  const test::TestPlayerCar player = MakePlayer(0.0f);
  // This entry belongs to the test and is not in the manager's list. TrySpawnTraffic is called on
  // it directly, so each attempt can be judged alone, without the pass or the initial spawn.
  TrafficOnPlayer entry(player.view, false);
  struct Case {
    const char* what;
    float playerSpeed, minSpeed, maxSpeed;
    int aheadMin, aheadMax;  // of 200 attempts
  };
  // Equal speeds count as not faster, so those cars too must all go ahead. For faster traffic an
  // even draw gives about 100 of 200 with a standard deviation near 7, so the range from 70 to 130
  // leaves four deviations on either side.
  const std::vector<Case> cases{
      {"slower traffic", 25.0f, 14.0f, 21.0f, 200, 200},
      {"traffic as fast", 20.0f, 20.0f, 20.0f, 200, 200},
      {"faster traffic", 0.0f, 14.0f, 21.0f, 70, 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    manager->minSpeed = c.minSpeed;
    manager->maxSpeed = c.maxSpeed;
    int ahead = 0;
    for (int attempt = 0; attempt < 200; ++attempt) {
      player.Drive(c.playerSpeed);
      ASSERT_TRUE(manager->TrySpawnTraffic(entry, false));
      Tarn_TrafficCar* car = OnlyActive();
      ASSERT_NE(car, nullptr);
      const float dz = Position(car).z - player.Z();
      // No step runs inside the loop, so the player's car stays at 0 and the distance can be
      // compared exactly with the two configured values.
      EXPECT_TRUE(dz == manager->spawnForvardDistance || dz == -manager->spawnBackDistance) << dz;
      EXPECT_GE(car->maximumSpeed, c.minSpeed);
      EXPECT_LE(car->maximumSpeed, c.maxSpeed);
      if (dz > 0.0f) ++ahead;
      manager->OffCar(car);
      ASSERT_TRUE(IsParked(car));
      // The attempts follow one another with no time passing, so without this the 0.2 s hold would
      // refuse a car that had just been used.
      manager->lastActivationTimes.clear();
    }
    EXPECT_GE(ahead, c.aheadMin);
    EXPECT_LE(ahead, c.aheadMax);
    EXPECT_EQ(manager->currentCarOn, 0);
  }
}

TEST_F(LineTrafficManagerTest, ASpawnTooCloseToACarOfItsLaneIsRejectedAndTheNextLaneTakesIt) {
  Build(3);
  const test::TestPlayerCar player = MakePlayer(0.0f, 30.0f);  // everything spawns 180 m ahead
  TrafficOnPlayer entry(player.view, false);
  Tarn_TrafficCar* blocker = Activate(0, {1.75f, 0.0f, 180.0f - 9.5f});

  // With a single lane in the list the manager has no other to fall back on, so the refusal can
  // only come from the car standing at 170.5 m, less than 10 m from the spawn point at 180 m.
  manager->lines = {Lane(1.75f)};
  EXPECT_FALSE(manager->TrySpawnTraffic(entry, false)) << "9.5 m from a car of its lane";
  EXPECT_EQ(ActiveCars().size(), 1u);
  EXPECT_EQ(manager->currentCarOn, 0);

  manager->lines = {Lane(5.25f)};
  ASSERT_TRUE(manager->TrySpawnTraffic(entry, false)) << "the same distance in the next lane";
  EXPECT_EQ(manager->currentCarOn, 1);
  EXPECT_EQ(ActiveCars().size(), 2u);

  blocker->transform()->SetPosition({1.75f, 0.0f, 180.0f - 10.5f});
  manager->lines = {Lane(1.75f)};
  EXPECT_TRUE(manager->TrySpawnTraffic(entry, false)) << "10.5 m in its lane";
  // The entry holds the two cars it spawned; the blocker was activated by hand and does not count.
  EXPECT_EQ(entry.PlayerTraffic.size(), 2u);
  for (Tarn_TrafficCar* car : ActiveCars())
    if (car != blocker) {
      EXPECT_FLOAT_EQ(Position(car).z, 180.0f);
    }
}

TEST_F(LineTrafficManagerTest, TheClearanceBoxIsTheCarsOwnSizeAndGrowsByTheBotOffsetAtTheInitialSpawn) {
  Build(1);
  const test::TestPlayerCar player = MakePlayer(0.0f, 30.0f);
  TrafficOnPlayer entry(player.view, false);
  // Both rules put the car 10 m ahead in the one lane (the initial draw is in [10, 10]).
  manager->spawnForvardDistance = 10.0f;
  manager->nearCarsForvardDistance = 10.0f;
  manager->lines = {Lane(1.75f)};
  manager->SetNearBotCheckOffset({0.0f, 0.0f, 10.0f});
  struct Case {
    const char* what;
    const char* layer;
    float obstacleAhead;  // m past the spawn point
    bool initial;
    bool spawns;
  };
  // The obstacle is 1 m long and the car spawns at 10 m, so 1.5 m ahead covers 11 to 12 m and 3 m
  // ahead covers 12.5 to 13.5 m. The car's own box must reach into the first and stop short of the
  // second, while the 10 m offset of the initial spawn takes in both.
  const std::vector<Case> cases{
      {"a bot in the car's length", "BotCar", 1.5f, false, false},
      {"a bot clear of it", "BotCar", 3.0f, false, true},
      {"the same bot inside the offset", "BotCar", 3.0f, true, false},
      {"the player's car inside the offset", "Kestro_Vehicle", 3.0f, true, false},
      {"a prop on no traffic layer", "Default", 3.0f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* obstacle = GameObject::Create("Obstacle");
    obstacle->SetLayer(engine::LayerMask::NameToLayer(c.layer));
    obstacle->transform()->SetPosition({1.75f, 0.0f, 10.0f + c.obstacleAhead});
    auto* box = obstacle->AddComponent<engine::BoxCollider>();
    box->SetSize({1.8f, 1.5f, 1.0f});
    box->SetCenter({0.0f, 0.75f, 0.0f});
    EXPECT_EQ(manager->TrySpawnTraffic(entry, c.initial), c.spawns);
    if (Tarn_TrafficCar* car = OnlyActive()) manager->OffCar(car);
    // The pool has one car and no time passes between the cases, so the hold on a car just used
    // has to be cleared or the next case would fail for the wrong reason.
    manager->lastActivationTimes.clear();
    // The obstacle has to go at once, since a delayed removal would leave its collider in place
    // for the next case's check.
    engine::DestroyImmediate(obstacle);
  }
}

TEST_F(LineTrafficManagerTest, ACarCountedByAnotherCarStaysAndTheLastToDropItParksIt) {
  Build(1);
  manager->maxCountCar = 0;  // no spawns: only the one car is watched
  const test::TestPlayerCar a = MakePlayer(0.0f);
  const test::TestPlayerCar b = MakePlayer(250.0f);
  // The flag is set directly and the spawn event is not sent, so the pass runs without an initial
  // spawn before it.
  manager->needTraffic = true;
  run->Begin();
  Tarn_TrafficCar* shared = Activate(0, {1.75f, 0.0f, 160.0f});
  Step(15);
  ASSERT_EQ(manager->PlayerTraffic.size(), 2u) << "the pass makes an entry per player car";
  EXPECT_EQ(shared->AssignedPlayers.size(), 2u) << "160 m ahead of one, 90 m behind the other";

  // From -200 m the car at 160 m is outside the 300 m window, so this entry drops it. The other
  // player's car, 90 m ahead of it, still counts it, and that alone keeps it on the road.
  a.Place(-200.0f);  // the car is now 360 m ahead of it
  Step(15);
  EXPECT_TRUE(shared->gameObject()->activeSelf());
  ASSERT_EQ(shared->AssignedPlayers.size(), 1u);
  EXPECT_EQ((*shared->AssignedPlayers.begin())->Player.Get(), b.view);

  // The car is now 440 m behind one player's car and 360 m ahead of the other, beyond the 350 m
  // limit from both, so the last entry to drop it also parks it.
  b.Place(600.0f);  // 440 m behind the last one
  Step(15);
  EXPECT_TRUE(IsParked(shared));
  EXPECT_TRUE(shared->AssignedPlayers.empty());
  for (const auto& entry : manager->PlayerTraffic) EXPECT_FALSE(entry->IsReserved(shared));
  EXPECT_EQ(shared->transform()->rotation(), engine::QuaternionIdentity());
}

TEST_F(LineTrafficManagerTest, ACarInNoWindowIsParkedOnceItIsMoreThan350MetresFromEveryCar) {
  Build(2);
  manager->maxCountCar = 0;
  MakePlayer(0.0f);
  manager->needTraffic = true;
  run->Begin();
  // Both cars stand still, so their distances hold through the wait. They lie on either side of
  // 350 m and both beyond the 300 m window, which separates the parking limit from the counting
  // window.
  Tarn_TrafficCar* near = Activate(0, {1.75f, 0.0f, 340.0f});
  Tarn_TrafficCar* far = Activate(1, {5.25f, 0.0f, 360.0f});
  Step(15);
  EXPECT_TRUE(near->gameObject()->activeSelf()) << "beyond the window, within 350 m";
  EXPECT_TRUE(near->AssignedPlayers.empty());
  EXPECT_TRUE(IsParked(far));
}

TEST_F(LineTrafficManagerTest, ACarParkedAndPickedAgainWithinAFifthOfASecondIsPlacedButNotActivated) {
  Build(1);
  const test::TestPlayerCar player = MakePlayer(0.0f, 30.0f);
  TrafficOnPlayer entry(player.view, false);
  manager->lines = {Lane(-1.75f)};
  ASSERT_TRUE(manager->TrySpawnTraffic(entry, false));
  Tarn_TrafficCar* car = pool[0];
  manager->OffCar(car);
  ASSERT_TRUE(IsParked(car));
  EXPECT_EQ(manager->currentCarOn, 0);

  // A refused attempt has already moved the car to its spawn point, but it must leave the count
  // and the entry untouched, or a car that is not driving would use up a place.
  EXPECT_FALSE(manager->TrySpawnTraffic(entry, false));
  EXPECT_FALSE(car->gameObject()->activeSelf());
  EXPECT_EQ(Position(car), glm::vec3(-1.75f, 0.0f, player.Z() + 180.0f)) << "placed where it would drive";
  EXPECT_EQ(manager->currentCarOn, 0);
  EXPECT_TRUE(entry.PlayerTraffic.empty());

  Step(9);  // 0.18 s
  // This refusal at 0.18 s must not restart the hold: the attempt at 0.22 s succeeds only 0.04 s
  // after it.
  EXPECT_FALSE(manager->TrySpawnTraffic(entry, false));
  Step(2);  // 0.22 s
  EXPECT_TRUE(manager->TrySpawnTraffic(entry, false));
  EXPECT_TRUE(car->gameObject()->activeSelf());
  EXPECT_EQ(manager->currentCarOn, 1);
}

TEST_F(LineTrafficManagerTest, ABotAddedBeforeTheInitialSpawnHasTrafficAndALateOneNone) {
  Build();
  MakePlayer(0.0f);
  GameObject* early = MakeBot(1000.0f);
  manager->AddBot(early->transform());
  manager->AddBot(GameObject::Create("NoView")->transform());
  manager->AddBot(nullptr);
  ASSERT_EQ(manager->Bots.size(), 1u) << "only objects with a network view";
  PlayerSpawned();
  Step(6);
  ASSERT_EQ(manager->PlayerTraffic.size(), 2u);
  // The global 10 is shared by two entries, the player's and the bot's, which leaves 5 each.
  EXPECT_EQ(manager->maxCountCarNearOnePlayer, 5);
  const auto bots = std::count_if(manager->PlayerTraffic.begin(), manager->PlayerTraffic.end(),
                                  [](const auto& entry) { return entry->IsBot(); });
  EXPECT_EQ(bots, 1);
  const auto nearBot = std::count_if(pool.begin(), pool.end(), [](Tarn_TrafficCar* car) {
    return car->gameObject()->activeSelf() && std::abs(Position(car).z - 1000.0f) <= 300.0f;
  });
  EXPECT_GT(nearBot, 0);

  GameObject* late = MakeBot(3000.0f);
  manager->AddBot(late->transform());
  EXPECT_EQ(manager->Bots.size(), 2u);
  // One second gives the pass about five chances to pick up the late bot. It stands 2000 m from
  // the nearest other car, so traffic within 300 m of it could only come from an entry of its own.
  Step(50);
  EXPECT_EQ(manager->PlayerTraffic.size(), 2u) << "bots are read by the initial spawn only";
  for (Tarn_TrafficCar* car : ActiveCars()) EXPECT_GT(std::abs(Position(car).z - 3000.0f), 300.0f);

  manager->RemoveBot(early->transform());
  EXPECT_EQ(manager->Bots.size(), 1u);
  EXPECT_EQ(manager->PlayerTraffic.size(), 2u) << "its entry stays";
}

TEST_F(LineTrafficManagerTest, WithABotTheCareerSwitchesOffTheCollidersFiftyMetresBehindThePlayer) {
  for (const bool canDisable : {true, false}) {
    SCOPED_TRACE(canDisable);
    Recreate(DefaultOptions());
    TrafficSceneTest::SetUp();
    Build(3);
    manager->maxCountCar = 0;
    MakePlayer(0.0f);
    manager->AddBot(MakeBot(-100.0f)->transform());
    Tarn_TrafficCar* farBehind = Activate(0, {1.75f, 0.0f, -60.0f});
    Tarn_TrafficCar* atLimit = Activate(1, {-1.75f, 0.0f, -50.0f});
    Tarn_TrafficCar* close = Activate(2, {5.25f, 0.0f, -20.0f});
    // Bots get their entries only here, so the call is needed although a cap of 0 lets it spawn
    // nothing.
    manager->InitialSpawnTraffic();
    manager->CanDisableTraffic = canDisable;
    manager->needTraffic = true;
    run->Begin();
    Step(15);
    EXPECT_EQ(farBehind->bodyCollider->enabled(), !canDisable);
    // A car at exactly 50 m behind already counts as behind, so the limit itself is included.
    EXPECT_EQ(atLimit->bodyCollider->enabled(), !canDisable);
    EXPECT_TRUE(close->bodyCollider->enabled());
  }
}

TEST_F(LineTrafficManagerTest, AWorldShiftMovesTheDrivingCarsLeavesTheParkedOnesAndPausesTheTraffic) {
  Build(4);
  const test::TestPlayerCar player = MakePlayer(0.0f);
  FollowWithFloatingOrigin(player);
  Tarn_TrafficCar* ahead = Activate(0, {1.75f, 0.0f, 600.0f});
  Tarn_TrafficCar* behind = Activate(1, {-1.75f, 0.0f, 450.0f});
  Tarn_TrafficCar* beyond = Activate(2, {5.25f, 0.0f, 1400.0f});
  // This car is switched off before the shift, so it has to stay at the parking place while the
  // world moves by 500 m: 600 becomes 100, 450 becomes -50 and 1400 becomes 900.
  Tarn_TrafficCar* parked = Activate(3, {-5.25f, 0.0f, 550.0f});
  manager->OffCar(parked);
  Step();
  ASSERT_TRUE(IsParked(parked));

  manager->maxCountCar = 0;
  manager->needTraffic = true;
  run->Begin();
  player.Place(500.5f);
  Step();
  ASSERT_EQ(origin->ChunkId, 1);
  EXPECT_NEAR(player.Z(), 0.5f, 1e-3f);
  EXPECT_NEAR(Position(ahead).z, 100.0f, 0.05f);
  EXPECT_NEAR(Position(behind).z, -50.0f, 0.05f);
  // The transform and the physics body are checked separately, because a body left at the old
  // place would pull the car back on a later step.
  EXPECT_NEAR(ahead->rigid->position().z, 100.0f, 0.05f) << "the body moved with it";
  EXPECT_TRUE(IsParked(parked)) << "a parked car is no subscriber of the shift";
  EXPECT_TRUE(manager->isChangeChunk);
  for (Tarn_TrafficCar* car : {ahead, behind, beyond}) {
    EXPECT_TRUE(car->IsResetRoad);
    EXPECT_FALSE(car->engineSoundSource->isPlaying());
  }
  const TrafficOnPlayer* entry = manager->PlayerTraffic.empty() ? nullptr : manager->PlayerTraffic[0].get();
  if (entry != nullptr) {
    TrafficOnPlayer probe(player.view, false);
    // The cap is raised for this one attempt so that the refusal comes from the shift and not from
    // a cap of 0, then put back so that the passes below spawn nothing.
    manager->maxCountCar = 10;
    EXPECT_FALSE(manager->TrySpawnTraffic(probe, false)) << "no spawn while the world shifts";
    manager->maxCountCar = 0;
  }

  // Five steps, or 0.1 s, have now passed since the shift, and the pause still holds. It ends
  // within the next two.
  Step(4);
  EXPECT_TRUE(manager->isChangeChunk);
  EXPECT_TRUE(beyond->gameObject()->activeSelf()) << "the pass waits";
  Step(2);
  EXPECT_FALSE(manager->isChangeChunk);
  for (Tarn_TrafficCar* car : {ahead, behind, beyond}) {
    EXPECT_FALSE(car->IsResetRoad);
    EXPECT_TRUE(car->engineSoundSource->isPlaying());
  }
  // A chunk is 500 m long and the origin now starts chunk 1: z 100 lies in chunk 1, z -50 in the
  // one before, and z 900 in the one after.
  EXPECT_EQ(ahead->ChunkId, 1);
  EXPECT_EQ(behind->ChunkId, 0) << "50 m behind the new origin is the chunk before";
  EXPECT_EQ(beyond->ChunkId, 2);

  Step(15);
  EXPECT_TRUE(IsParked(beyond)) << "900 m ahead: swept once the pass runs again";
  EXPECT_TRUE(ahead->gameObject()->activeSelf());

  // Disabled during a shift's pause, the manager leaves no car frozen and no pause behind.
  player.Place(500.5f);
  Step();
  ASSERT_EQ(origin->ChunkId, 2);
  ASSERT_TRUE(manager->isChangeChunk);
  manager->SetEnabled(false);
  EXPECT_FALSE(manager->isChangeChunk);
  EXPECT_FALSE(ahead->IsResetRoad);
  manager->SetEnabled(true);
  // Ten steps are twice the length of the pause, so anything left of the interrupted one would
  // have shown itself by then.
  Step(10);
  EXPECT_FALSE(manager->isChangeChunk);
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

TEST_F(LineTrafficManagerTest, OverAKilometreThePoolIsRecycledFromBehindToAheadAndNoCarIsMadeOrLost) {
  Build();
  const std::vector<Tarn_TrafficCar*> before = engine::FindObjectsOfType<Tarn_TrafficCar>(true);
  ASSERT_EQ(before.size(), pool.size());
  const test::TestPlayerCar player = MakePlayer(0.0f, 25.0f);
  PlayerSpawned();

  std::map<Tarn_TrafficCar*, bool> wasActive;
  std::map<Tarn_TrafficCar*, float> lastZ;
  int activations = 0;
  int parkings = 0;
  int frames = 0;
  // At 25 m/s the kilometre takes 40 s, or 2000 steps; the limit of 3000 ends the loop if the car
  // is ever held up.
  while (player.Z() < 1000.0f && frames++ < 3000) {
    Step();
    for (Tarn_TrafficCar* car : pool) {
      const bool active = car->gameObject()->activeSelf();
      if (active && !wasActive[car]) {
        ++activations;
        // Recycled cars keep their body, so speed from the earlier drive would still be there if
        // it were not cleared on activation.
        EXPECT_EQ(car->rigid->velocity(), glm::vec3(0.0f)) << "a car starts from rest";
        EXPECT_TRUE(car->bodyCollider->enabled());
      }
      if (!active && wasActive[car]) {
        ++parkings;
        EXPECT_TRUE(IsParked(car));
        EXPECT_LT(lastZ[car] - player.Z(), -100.0f + 6.0f) << "only cars left behind are parked";
      }
      wasActive[car] = active;
      // The position is recorded only while the car drives, because parking moves it away. The
      // check above needs the place it had on the step before it was parked.
      if (active) lastZ[car] = Position(car).z;
    }
    ASSERT_LE(ActiveCars().size(), 10u);
  }
  EXPECT_GE(player.Z(), 1000.0f);
  EXPECT_NEAR(player.body->velocity().z, 25.0f, 0.01f) << "the player's car met no traffic";
  EXPECT_GT(parkings, 0);
  // With more activations than cars in the pool, at least one car must have been activated twice.
  EXPECT_GT(activations, static_cast<int>(pool.size())) << "parked cars came back ahead";
  EXPECT_EQ(manager->currentCarOn, static_cast<int>(ActiveCars().size()));
  const std::vector<Tarn_TrafficCar*> after = engine::FindObjectsOfType<Tarn_TrafficCar>(true);
  EXPECT_EQ(after, before) << "the same cars, none made and none destroyed";
  for (Tarn_TrafficCar* car : ActiveCars()) {
    // The windows are enforced only every 0.2 s, in which the player's car covers 5 m, so even a
    // car at rest stays within the 6 m of slack.
    const float dz = Position(car).z - player.Z();
    EXPECT_GT(dz, -100.0f - 6.0f);
    EXPECT_LT(dz, 300.0f + 6.0f);
  }
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

// A client that has just become master holds its pass for a second while the others
// take its chunk and cars: nothing is spawned or parked, however far the cars fall.
TEST_F(LineTrafficManagerTest, ANewMasterNeitherSpawnsNorParksUntilItsHoldEnds) {
  Build();
  const test::TestPlayerCar player = MakePlayer(0.0f);
  PlayerSpawned();
  Step(30);
  const std::vector<Tarn_TrafficCar*> before = ActiveCars();
  ASSERT_FALSE(before.empty());

  // Offline play has no change of master, so the callback is called by hand; passing the local
  // player makes this client the new one.
  manager->OnMasterClientSwitched(platform::mp::Network::LocalPlayer());
  EXPECT_TRUE(manager->waitForMasterSync);
  // No floating origin follows the car in this test, so the jump causes no shift whose own pause
  // could hide the hold.
  player.Place(2000.0f);  // every car now far behind: a pass would park them all
  Step(45);               // 0.9 s
  EXPECT_EQ(ActiveCars(), before) << "held: no car parked, none spawned";

  Step(25);  // past the second, then the pass's 0.2 s
  EXPECT_FALSE(manager->waitForMasterSync);
  for (Tarn_TrafficCar* car : before) {
    // Parked, or parked and picked again around the car.
    EXPECT_TRUE(IsParked(car) || Position(car).z > player.Z() - 100.0f) << car->gameObject()->name();
  }
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

TEST_F(LineTrafficManagerTest, WithoutTrafficModeOrAStartedRunNothingSpawns) {
  AdditionalParamsService::SetItsTrafficMode(false);
  Build();
  MakePlayer(0.0f);
  PlayerSpawned();
  Step(100);
  EXPECT_FALSE(manager->needTraffic);
  EXPECT_TRUE(ActiveCars().empty());

  // Traffic wanted, but the run has not started: the initial spawn comes, no pass.
  AdditionalParamsService::SetItsTrafficMode(true);
  // PlayerSpawned has begun the run above, so it is ended here and only the event is sent again.
  run->End();
  Tarn_GamePlayHandler::OnPlayerSpawned().Invoke(nullptr);
  Step(6);
  const std::size_t initial = ActiveCars().size();
  EXPECT_GT(initial, 0u);
  manager->maxCountCarNearOnePlayer = 10;
  Step(100);
  // The two values are compared exactly: a clock that had lost even one step of time would differ.
  EXPECT_EQ(manager->updateTime, manager->_updateConstTime) << "the pass's clock stands";

  // Without a run controller the initial spawn holds no car.
  engine::DestroyImmediate(run->gameObject());
  manager->InitialSpawnTraffic();
  EXPECT_EQ(manager->PlayerTraffic.size(), 1u) << "the entries of before are kept";
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

TEST_F(LineTrafficManagerTest, TheSameSeedLaysOutTheSameTraffic) {
  std::vector<glm::vec3> first;
  for (int attempt = 0; attempt < 2; ++attempt) {
    Recreate(DefaultOptions());
    TrafficSceneTest::SetUp();
    Build();
    MakePlayer(0.0f, 10.0f);
    PlayerSpawned();
    Step(100);
    std::vector<glm::vec3> layout;
    // The whole pool is recorded in its own order, parked cars included, so a layout also differs
    // when another car was picked for the same place.
    for (Tarn_TrafficCar* car : pool) layout.push_back(Position(car));
    if (attempt == 0) {
      first = layout;
    } else {
      EXPECT_EQ(layout, first);
    }
  }
}

}  // namespace
}  // namespace tarn
