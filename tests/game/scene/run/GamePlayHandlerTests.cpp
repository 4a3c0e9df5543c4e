// The run controller alone in a driving scene: the spawn in the client's offline room,
// the ends of a run, the exits and the connection rules.

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "../support/RunScene.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/json/JsonUtility.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/boot/Loading.h"
#include "game/core/connectivity/ConnectioFailService.h"
#include "game/core/connectivity/ConnectionFailPanel.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/network/RoomProtocol.h"
#include "game/scene/run/FinishWrapper.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "platform/multiplayer/Network.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
using test::kMenuScene;
using test::kRoadScene;
using test::kSpawnPoint;

// What the controller announced when the car was spawned, read at that moment.
struct Spawned {
  // The car drives on after the announcement, so position and velocity are copied here; reading
  // them from the player after Spawn returns could give later values.
  Tarn_PlayerHandler* player = nullptr;
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  bool gameStarted = false;
};

// Scores are stored by value because the event hands them over as a reference.
struct Ended {
  Tarn_PlayerHandler* player = nullptr;
  RunScores scores{};
};

// A few numbers in the car handler's run state, so its sums are not all zero.
void DriveSomeRun(Tarn_PlayerHandler& player) {
  player.distance = 2.5f;
  player.nearMisses = 3;
  player.highSpeedTotal = 12.0f;
}

// Each test loads the road, lets the car spawn, calls the controller and then reads what its
// events left in these vectors. The events are reached through static functions, so SetUp can
// subscribe before a scene has created a controller.
class GamePlayHandlerTest : public test::AppFixture {
 protected:
  void SetUp() override {
    services.Install();
    subs.push_back(Tarn_GamePlayHandler::OnRaceStarted().Subscribe([this] { ++raceStarts; }));
    subs.push_back(Tarn_GamePlayHandler::OnPlayerSpawned().Subscribe([this](Tarn_PlayerHandler* player) {
      const engine::Rigidbody* body = player->GetComponent<engine::Rigidbody>();
      // A car without a Rigidbody is recorded with velocity (-1, -1, -1), which cannot pass for
      // the expected (0, 0, 20). The handler is null until EnterRoad has found it, and a spawn
      // announced before that counts as not started.
      spawns.push_back({player, player->transform()->position(),
                        body != nullptr ? body->velocity() : glm::vec3(-1.0f),
                        handler != nullptr && handler->IsGameStarted()});
    }));
    subs.push_back(Tarn_GamePlayHandler::OnPlayerDied().Subscribe(
        [this](Tarn_PlayerHandler* player, const RunScores& scores) {
          deaths.push_back({player, scores});
        }));
    subs.push_back(Tarn_GamePlayHandler::OnPlayerExitOnline().Subscribe(
        [this](Tarn_PlayerHandler* player, const RunScores& scores) {
          exits.push_back({player, scores});
        }));
  }
  void TearDown() override {
    // The subscriptions go before the scenes and the base fixture, because their callbacks capture
    // this fixture and write to its vectors.
    subs.clear();
    services.scenes.Dispose();
    AppFixture::TearDown();
  }

  // The road scene with the player alone in an offline room.
  void EnterRoad() {
    engine::SceneManager::LoadScene(kRoadScene);
    // A room that is already joined is kept. Otherwise offline mode has to be on before the join,
    // so that the room is a local one and needs no server.
    if (!mp::Network::InRoom()) {
      mp::Network::SetOfflineMode(true);
      mp::Network::JoinRandomRoom();
    }
    Tick();
    // gtest's ASSERT macros compile only in functions returning void, which is why this helper
    // returns nothing while Spawn reports a bool for its caller to assert.
    ASSERT_TRUE(mp::Network::InRoom());
    // Looked up on every entry, so a test that loads the road again does not go on with the
    // pointer from the earlier load.
    handler = test::Handler();
    ASSERT_NE(handler, nullptr);
  }
  // Init with the key and frames until the car is out; false when it never comes.
  bool Spawn(const std::string& key, int limit = 30) {
    // Success means that the list grew, not that it holds one entry, so a test can spawn a second
    // car without clearing the first. With one entry before, the loop stops at two or after limit
    // frames.
    const std::size_t before = spawns.size();
    handler->Init(key);
    for (int i = 0; i < limit && spawns.size() == before; ++i) Tick();
    return spawns.size() > before;
  }
  // Lets a table test run its rows in one fixture: the room is left, so the next EnterRoad joins a
  // new one, and the records restart at zero, so each row can expect exact counts. The ads, the
  // log and the handler pointer are not reset here.
  void LeaveRoad() {
    mp::Network::LeaveRoom();
    Tick();
    spawns.clear();
    deaths.clear();
    exits.clear();
    raceStarts = 0;
  }

  test::RunServices services;
  Tarn_GamePlayHandler* handler = nullptr;
  std::vector<engine::Subscription> subs;
  std::vector<Spawned> spawns;
  std::vector<Ended> deaths, exits;
  int raceStarts = 0;
};

// ---- the spawn ----

TEST_F(GamePlayHandlerTest, AloneInAnOfflineRoomTheCarSpawnsAtTheSpawnPointDrivingForward) {
  struct Case {
    const char* key;
    // Differs from key where the catalogue has no such car: "NoSuchCar" and the empty key both end
    // as Rio.
    const char* spawnedKey;
    bool damage;
  };
  const Case cases[] = {
      {"Kitten", "Kitten", true},
      {"Bison", "Bison", false},
      {"NoSuchCar", "Rio", true},  // the catalogue's default car
      {"", "Rio", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Set before the scene loads and the car spawns. Going by the canCrash check below, passing
    // true here gives a car that can crash, whatever the setter's name suggests.
    AdditionalParamsService::SetNoDamage(c.damage);
    EnterRoad();
    // Drops what loading the scene logged, so the message and error checks below cover this row's
    // spawn alone.
    log().Clear();
    EXPECT_FLOAT_EQ(test::DrivingUI()->alpha(), 0.0f) << "the driving UI waits for the car";
    EXPECT_FALSE(handler->IsGameStarted());

    ASSERT_TRUE(Spawn(c.key));
    EXPECT_EQ(raceStarts, 1);
    ASSERT_EQ(spawns.size(), 1u);
    Tarn_PlayerHandler* player = spawns[0].player;
    EXPECT_EQ(player, handler->Player());
    EXPECT_TRUE(spawns[0].gameStarted) << "the run is on when the spawn is announced";
    EXPECT_EQ(spawns[0].position, kSpawnPoint);
    EXPECT_EQ(spawns[0].velocity, glm::vec3(0.0f, 0.0f, 20.0f));
    ASSERT_NE(player->carRoot.Get(), nullptr);
    EXPECT_EQ(player->carRoot->key(), c.spawnedKey);
    EXPECT_EQ(player->canCrash, c.damage);
    EXPECT_TRUE(handler->IsGameStarted());
    EXPECT_FLOAT_EQ(test::DrivingUI()->alpha(), 1.0f);

    // The controller, the scene manager and the network view must all point to the same car; these
    // checks tie the references together.
    Kestro_CarController* car = handler->kestro_Car.Get();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(Kestro_SceneManager::Instance()->activePlayerVehicle.Get(), car);
    EXPECT_TRUE(car->canControl);
    EXPECT_FALSE(car->OverrideControl);
    EXPECT_EQ(handler->curentPlayer.Get(), player->carRoot->PhotonView());
    EXPECT_EQ(handler->OwnerMap(), handler->curentPlayer.Get()) << "offline the player is the master";
    // The warning is expected when the key was replaced and was not empty. "NoSuchCar" becomes
    // Rio, so it must be logged; "" also becomes Rio but must stay silent; "Kitten" is kept, so
    // there is nothing to log.
    EXPECT_EQ(log().Contains("[Tarn_GamePlayHandler] Car \"" + std::string(c.key) +
                             "\" is not in the catalogue, spawning the default car Rio"),
              std::string(c.key) != c.spawnedKey && *c.key != '\0')
        << "a key nobody selected yet takes the default car without a word";

    Tick();
    ASSERT_EQ(handler->Players().size(), 1u) << "the car joins the race list when it starts";
    EXPECT_EQ(handler->Players()[0].Get(), handler->curentPlayer.Get());
    EXPECT_EQ(mp::Network::CurrentRoom()->CustomProperties().Find("isLoaded"), nullptr)
        << "only an online run lists its room";
    EXPECT_EQ(spawns.size(), 1u);
    // gtest evaluates the streamed text only when the check fails, so front() is not called on an
    // empty error list.
    EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
    LeaveRoad();
  }
}

TEST_F(GamePlayHandlerTest, AnOnlineRunListsItsRoomOnceTheMastersCarIsOutAndARoomObjectUnlistsIt) {
  // Marks the run as online while EnterRoad still joins an offline room. The client is then the
  // master, and the listing can be tested without a server.
  AdditionalParamsService::SetItsOnline(true);
  EnterRoad();
  ASSERT_TRUE(handler->onlineMode);
  ASSERT_TRUE(Spawn("Rio"));
  const mp::Room& room = *mp::Network::CurrentRoom();
  ASSERT_NE(room.CustomProperties().Find("isLoaded"), nullptr);
  EXPECT_EQ(*room.CustomProperties().Find("isLoaded"), mp::Value(true));

  // A view from 50000 on (an object of the room, not a player's car).
  engine::GameObject* roomObject = engine::GameObject::Create("RoomObject");
  auto* view = roomObject->AddComponent<mp::NetworkView>();
  // The id is exactly the minimum, so this also pins the boundary: the limit itself already counts
  // as a room object.
  view->Bind(mp::Network::client(), Tarn_GamePlayHandler::MinimumRoomObjectViewId, 0, false);
  handler->AddPlayer(view);
  // Unlisting keeps the property and turns it to false; it is not removed.
  EXPECT_EQ(*room.CustomProperties().Find("isLoaded"), mp::Value(false));
  EXPECT_EQ(handler->Players().back().Get(), view);
}

TEST_F(GamePlayHandlerTest, OfflinePlayNeverCountsAsALostConnection) {
  struct Case {
    const char* name;
    bool online;
    bool competitive;
    bool offlineClient;
    // True when the run is online or competitive and the client is not in offline mode. Row three
    // is competitive with an offline client, so false; row five is the same run without offline
    // mode, so true.
    bool lost;
  };
  const Case cases[] = {
      {"offline run, no server", false, false, false, false},
      {"online run, offline client", true, false, true, false},
      {"competitive run, offline client", false, true, true, false},
      {"online run, never connected", true, false, false, true},
      {"competitive run, never connected", false, true, false, true},
  };
  EnterRoad();
  // One scene serves all the rows, since the three flags are rewritten before each call and no car
  // is needed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mp::Network::SetOfflineMode(c.offlineClient);
    handler->onlineMode = c.online;
    handler->IsCompetitiveMode = c.competitive;
    EXPECT_EQ(handler->IsConnectionLost(), c.lost);
  }
}

TEST_F(GamePlayHandlerTest, OfflineFreeRoamSpawnsWithoutAskingForTheInternet) {
  // No connection checker: every internet check would report the connection missing.
  ConnectionFailPanel::RegisterTemplate();
  ConnectioFailService failService;
  ServiceLocator::Register<ConnectioFailService>(&failService);
  // An online run in an offline room is the combination under test: the run's flag alone must not
  // trigger the internet check.
  AdditionalParamsService::SetItsOnline(true);
  EnterRoad();
  ASSERT_TRUE(Spawn("Rio"));
  EXPECT_FALSE(
      log().Contains("[Tarn_GamePlayHandler] Connection lost before the player car was spawned, returning to "
                     "the main menu"));
  ConnectionFailPanel* panel = failService.ConnectionFailPanel();
  // Both outcomes pass, a panel that was never created and one that exists but is hidden.
  EXPECT_TRUE(panel == nullptr || !panel->IsShown());
  // The service lives on this test's stack, so the locator must drop its pointer before the test
  // returns.
  ServiceLocator::Unregister<ConnectioFailService>();
}

TEST_F(GamePlayHandlerTest, ASceneOpenedForMultiplayerWithoutARoomReturnsToTheMenu) {
  // The preference is set before the load, and the scene is loaded directly because EnterRoad
  // would join a room. Both messages are expected before the first Tick, so the decision falls
  // during the load itself.
  engine::PlayerPrefs::SetInt("Multiplayer", 1);
  engine::SceneManager::LoadScene(kRoadScene);
  EXPECT_TRUE(
      log().Contains("Not connected to the server, or not in a room yet. Returning to the main menu..."));
  EXPECT_EQ(log().Count("[Tarn_GamePlayHandler] Connection lost before the player car was spawned, returning "
                        "to the main menu"),
            1u);
  // The way back to the menu may take several frames. The loop stops as soon as the menu is
  // active, and the check after it fails if 30 frames were not enough.
  for (int i = 0; i < 30 && Loading::GetActiveSceneIndex() != kMenuScene; ++i) Tick();
  EXPECT_EQ(Loading::GetActiveSceneIndex(), kMenuScene);
}

// ---- ends of a run ----

TEST_F(GamePlayHandlerTest, ACrashEndsTheRunWithTheSumsTheCarHandlerFills) {
  EnterRoad();
  ASSERT_TRUE(Spawn("Rio"));
  Tarn_PlayerHandler* player = handler->Player();
  DriveSomeRun(*player);
  // The expected scores and the total are taken before the crash, so nothing that PlayerCrashed
  // does to the car can shift the values compared.
  RunScores expected{};
  player->ApplyScore(expected);
  const int total = player->GetTotalMoney();

  handler->PlayerCrashed(player);
  ASSERT_EQ(deaths.size(), 1u);
  EXPECT_EQ(deaths[0].player, player);
  EXPECT_EQ(deaths[0].scores, expected);
  // The score entries are the parts of the total, so their sum has to match GetTotalMoney.
  EXPECT_EQ(std::accumulate(deaths[0].scores.begin(), deaths[0].scores.end(), 0), total);
  EXPECT_FALSE(handler->IsGameStarted());
  EXPECT_TRUE(exits.empty());
}

// Ends the run of the car it sits on from inside a frame, right after destroying the
// car there and then, as a component reacting to the car's end would.
class ExitAfterDestroy : public engine::Component {
 public:
  Tarn_GamePlayHandler* handler = nullptr;
  Tarn_PlayerHandler* player = nullptr;
  bool done = false;
  void Update() override {
    if (done) return;
    // Set before the work, so later frames do not touch the player pointer again.
    done = true;
    // DestroyImmediate takes effect at once, unlike Destroy, so ExitPlayer receives a pointer to a
    // car that is already gone.
    engine::DestroyImmediate(player->gameObject());
    handler->ExitPlayer(player);
  }
};

TEST_F(GamePlayHandlerTest, ExitPlayerTakesALiveCarOutOfPlayAndADestroyedOneSilently) {
  EnterRoad();
  ASSERT_TRUE(Spawn("Rio"));
  Tarn_PlayerHandler* player = handler->Player();
  DriveSomeRun(*player);
  RunScores expected{};
  player->ApplyScore(expected);

  // Null is accepted and raises no event.
  handler->ExitPlayer(nullptr);
  EXPECT_TRUE(exits.empty());

  // A car whose destruction is only pending (the room takes cars at the frame's end).
  engine::Destroy(player->gameObject());
  handler->ExitPlayer(player);
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0].player, player);
  EXPECT_EQ(exits[0].scores, expected);
  EXPECT_TRUE(handler->IsGameStarted()) << "a departure leaves the run's flag alone";
  EXPECT_TRUE(deaths.empty());
  // The frame's end carries out the pending destruction, after which the controller reports no
  // player.
  Tick();
  EXPECT_EQ(handler->Player(), nullptr);

  ASSERT_TRUE(Spawn("Kitten"));
  // The probe gets an object of its own, so destroying the car does not take the probe with it in
  // the middle of its Update.
  auto* probe = engine::GameObject::Create("Probe")->AddComponent<ExitAfterDestroy>();
  probe->handler = handler;
  probe->player = handler->Player();
  Tick();
  EXPECT_TRUE(probe->done);
  EXPECT_EQ(exits.size(), 1u) << "nothing is raised for a destroyed car";
  EXPECT_EQ(handler->Player(), nullptr);
}

TEST_F(GamePlayHandlerTest, PausedTogglesBetweenItsTwoEvents) {
  EnterRoad();
  std::vector<std::string> seen;
  // Both subscriptions are declared after the vector they write to, so they are destroyed before
  // it.
  engine::Subscription p = Tarn_GamePlayHandler::OnPaused().Subscribe([&] { seen.emplace_back("paused"); });
  engine::Subscription r = Tarn_GamePlayHandler::OnResumed().Subscribe([&] { seen.emplace_back("resumed"); });
  handler->Paused();
  EXPECT_TRUE(handler->paused);
  handler->Paused();
  handler->Paused();
  EXPECT_EQ(seen, (std::vector<std::string>{"paused", "resumed", "paused"}));
}

// ---- exits ----

TEST_F(GamePlayHandlerTest, TheResultScreenExitReportsHowTheRunEnded) {
  struct Case {
    const char* name;
    bool canCrash;
    bool crashed;
    bool competitive;
    FinishedType type;
  };
  // A crash counts when damage is on, and then it outranks the competitive mode, as the last row
  // shows. Without such a crash a competitive run gives RaceMode and the others give Home.
  const Case cases[] = {
      {"crashed with damage on", true, true, false, FinishedType::CrashCar},
      {"crashed with damage off", false, true, false, FinishedType::Home},
      {"not crashed", true, false, false, FinishedType::Home},
      {"competitive", true, false, true, FinishedType::RaceMode},
      {"crashed in a competitive race", true, true, true, FinishedType::CrashCar},
  };
  EnterRoad();
  EXPECT_EQ(handler->MainMenuFinishType(), FinishedType::Home) << "no car yet";
  ASSERT_TRUE(Spawn("Rio"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    handler->Player()->canCrash = c.canCrash;
    handler->Player()->crashed = c.crashed;
    handler->IsCompetitiveMode = c.competitive;
    EXPECT_EQ(handler->MainMenuFinishType(), c.type);
  }
}

TEST_F(GamePlayHandlerTest, TheResultScreenExitLeavesForTheMenuOnceHoweverOftenItIsPressed) {
  EnterRoad();
  ASSERT_TRUE(Spawn("Rio"));
  // Time and sound are stopped first, so the checks below prove that the exit itself restores
  // them.
  engine::Time::SetTimeScale(0.0f);
  engine::AudioListener::SetPause(true);

  handler->DefaultMainMenu();
  EXPECT_TRUE(handler->_isLeaving);
  EXPECT_FALSE(handler->isMainMenuClick) << "the menu exit clears its own flag";
  EXPECT_EQ(services.ads.interstitials.size(), 1U);
  EXPECT_FALSE(mp::Network::InRoom()) << "an offline run leaves its room";
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(engine::AudioListener::pause());
  ASSERT_TRUE(Loading::IsSceneLoading());
  // Kept to compare after the extra presses: the same operation means that no second load was
  // started.
  const engine::AsyncOperationPtr load = Loading::CurrentLoad();

  handler->DefaultMainMenu(3);
  handler->DefaultMainMenu();
  EXPECT_EQ(services.ads.interstitials.size(), 1U) << "a second press while leaving is ignored";
  EXPECT_EQ(Loading::CurrentLoad(), load);
  for (int i = 0; i < 30 && Loading::GetActiveSceneIndex() != kMenuScene; ++i) Tick();
  EXPECT_EQ(Loading::GetActiveSceneIndex(), kMenuScene);
}

TEST_F(GamePlayHandlerTest, LeavingBeforeTheSpawnGoesToTheMenuAndWithACarShowsTheResults) {
  EnterRoad();
  handler->ExitPlayerBtn(false);
  EXPECT_TRUE(handler->_isLeaving);
  EXPECT_EQ(services.ads.interstitials.size(), 1U);
  EXPECT_FALSE(mp::Network::InRoom());
  EXPECT_TRUE(Loading::IsSceneLoading());
  for (int i = 0; i < 30 && Loading::GetActiveSceneIndex() != kMenuScene; ++i) Tick();
  EXPECT_EQ(Loading::GetActiveSceneIndex(), kMenuScene);

  EnterRoad();
  ASSERT_TRUE(Spawn("Rio"));
  handler->ExitPlayerBtn(true);
  EXPECT_TRUE(handler->_isLeaving);
  // The records were not cleared since the first half, so a count of one also shows that leaving
  // before the spawn raised no exit event.
  ASSERT_EQ(exits.size(), 1u) << "with a car the result panel offers the way out";
  EXPECT_EQ(exits[0].player, handler->Player());
  // Still the one ad from the first exit; with a car this button shows none and stays in the room.
  EXPECT_EQ(services.ads.interstitials.size(), 1U);
  EXPECT_TRUE(mp::Network::InRoom());
  EXPECT_FALSE(Loading::IsSceneLoading());
}

TEST_F(GamePlayHandlerTest, ARestartNeedsTheConnectionItsTriggerAsksFor) {
  struct Case {
    const char* name;
    bool connectionMissing;
    bool allowAds;
    bool restarts;
    int interstitials;
  };
  const Case cases[] = {
      {"blocked", true, true, false, 0},
      {"with an ad", false, true, true, 1},
      {"without an ad", false, false, true, 0},
  };
  ConnectionFailPanel::RegisterTemplate();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a connection checker the failed-connection panel knows of no internet.
    ConnectioFailService failService;
    // Registering the service is what makes the connection count as missing; the other rows run
    // without it and the restart goes through.
    if (c.connectionMissing) ServiceLocator::Register<ConnectioFailService>(&failService);
    // LeaveRoad does not touch the ads, so the count is cleared here for each row.
    services.ads.interstitials.clear();
    EnterRoad();
    ASSERT_TRUE(Spawn("Rio"));
    log().Clear();

    EXPECT_EQ(handler->Restart(c.allowAds, true), c.restarts);
    EXPECT_EQ(static_cast<int>(services.ads.interstitials.size()), c.interstitials);
    EXPECT_EQ(Loading::IsSceneLoading(), c.restarts);
    if (c.connectionMissing) {
      ASSERT_NE(failService.ConnectionFailPanel(), nullptr);
      EXPECT_TRUE(failService.ConnectionFailPanel()->IsShown()) << "the check shows its own warning";
    }
    // A blocked restart has started no load, so the loop ends at once. Otherwise the frames run
    // until the reload is done.
    for (int i = 0; i < 200 && Loading::IsSceneLoading(); ++i) Tick();
    // The log was cleared after the first load, so this counts the reload alone.
    EXPECT_EQ(log().Count("[Scene] Loaded Road (3)"), c.restarts ? 1u : 0u);
    // The service is local to this pass of the loop and must leave the locator before it is
    // destroyed.
    if (c.connectionMissing) ServiceLocator::Unregister<ConnectioFailService>();
    LeaveRoad();
  }
}

TEST_F(GamePlayHandlerTest, ARestartInALiveEventOrACareerReportsNoMoney) {
  struct Case {
    ModeType mode;
    bool reportsTheRunsMoney;
  };
  const Case cases[] = {{ModeType::Offline, true},
                        {ModeType::Online, true},
                        {ModeType::Chase, true},
                        {ModeType::TLE, false},
                        {ModeType::Career, false}};
  EnterRoad();
  ASSERT_TRUE(Spawn("Rio"));
  // With a total of zero the modes that report money and those that do not would look the same.
  DriveSomeRun(*handler->Player());
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // The mode changes after the spawn, so the amount must be decided when it is asked for.
    AdditionalParamsService::SetMode(c.mode);
    EXPECT_EQ(handler->RestartAnalyticMoney(),
              c.reportsTheRunsMoney ? handler->Player()->GetTotalMoney() : 0);
  }
}

TEST(FinishWrapperTest, ItsJsonIsTheFinishOrderTheRoomHolds) {
  FinishWrapper wrapper;
  EXPECT_EQ(engine::JsonUtility::ToJson(wrapper), R"({"Order":[]})");
  wrapper.Order = {"Ann", "Bo"};
  // Two separate writers must produce the same string, since the order may be written by one and
  // read by the other. The last check compares the two readers on the same stored text.
  EXPECT_EQ(engine::JsonUtility::ToJson(wrapper), RoomProtocol::WriteFinishOrderJson(wrapper.Order));
  const mp::Value stored(RoomProtocol::WriteFinishOrderJson(wrapper.Order));
  EXPECT_EQ(engine::JsonUtility::FromJson<FinishWrapper>(*stored.As<std::string>()).Order,
            RoomProtocol::ReadFinishOrder(&stored));
}

}  // namespace
}  // namespace tarn
