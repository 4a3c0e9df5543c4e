/*
 * Runs the traffic mode in a small hand-built scene and feeds it the run's events: a car spawned,
 * a player died, a player left an online run. The fixture registers the scene, loads it and adds a
 * car; a test then picks the mode, starts it and invokes the static events as the run would. The
 * results are read from the HUD, the standings and the money lines of the game-over panel. Order
 * matters throughout: the mode listens only between its start and its stop, and the first ending
 * of a run decides the scores.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/modes/TrafficModeController.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/PlayersPanel.h"
#include "game/scene/hud/Tarn_UIGameOverPanel.h"
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using Scores = std::array<int, 4>;

// A traffic map's scene: the registry, the run controller, the road HUD, the game-over
// panel and the main UI with its online standings, and the traffic mode.
class TrafficModeTest : public test::AppFixture {
 protected:
  // The scene is filled by a callback, so its objects come into being when LoadScene runs and not
  // when the scene is registered. The lambda stores them in the fixture's fields, which are
  // therefore null until the load.
  TrafficModeTest() {
    engine::SceneManager::RegisterScene(3, "Traffic", [this] {
      linker = engine::GameObject::Create("Linker")->AddComponent<Linker>();
      gameplay = engine::GameObject::Create("GamePlayHandler")->AddComponent<Tarn_GamePlayHandler>();
      hud = engine::GameObject::Create("Hud")->AddComponent<Tarn_UIGamePlayPanel>();
      stats = engine::GameObject::Create("Stats");
      // The stats block starts hidden, so a test that finds it active knows the mode switched it
      // on.
      stats->SetActive(false);
      hud->_stats = stats;
      gameOver = engine::GameObject::Create("GameOver")->AddComponent<Tarn_UIGameOverPanel>();
      // The loop goes over the addresses of the panel's fields, so each of the three gets a label
      // of its own.
      for (auto* line :
           {&gameOver->totalDistanceMoney, &gameOver->totalNearMissMoney, &gameOver->totalOverspeedMoney})
        *line = engine::GameObject::Create("Money")->AddComponent<engine::ui::TextLabel>();
      mainUI = engine::GameObject::Create("MainUI")->AddComponent<MainUIController>();
      standings = engine::GameObject::Create("Standings")->AddComponent<PlayersPanel>();
      mainUI->_onlineRaceLeaderboard = standings;
      mode = engine::GameObject::Create("TrafficMode")->AddComponent<TrafficModeController>();
    });
    engine::SceneManager::LoadScene(3);
    player = engine::GameObject::Create("Car")->AddComponent<Tarn_PlayerHandler>();
  }
  // The money lines of the results, once they show (a second of real time after the end).
  Scores ShownMoney() {
    // Twelve frames of 0.1 s make 1.2 s, enough to pass the one-second delay. The fourth score has
    // no money line and is returned as 0, so a test comparing the whole array must use 0 there
    // too.
    Frames(12, 0.1F);
    return {std::stoi(gameOver->totalDistanceMoney->text()), std::stoi(gameOver->totalNearMissMoney->text()),
            std::stoi(gameOver->totalOverspeedMoney->text()), 0};
  }
  // The current mode is set first, since what StartMode does depends on it: only the online one
  // brings up the standings.
  void Start(ModeType current) {
    AdditionalParamsService::SetMode(current);
    mode->StartMode();
  }

  Linker* linker = nullptr;
  Tarn_GamePlayHandler* gameplay = nullptr;
  Tarn_UIGamePlayPanel* hud = nullptr;
  engine::GameObject* stats = nullptr;
  Tarn_UIGameOverPanel* gameOver = nullptr;
  MainUIController* mainUI = nullptr;
  PlayersPanel* standings = nullptr;
  TrafficModeController* mode = nullptr;
  Tarn_PlayerHandler* player = nullptr;
};

// The table also holds the refused modes, None among them, so a mode taken by mistake fails under
// its own name.
TEST_F(TrafficModeTest, ItServesFreeRoamOfflineAndOnlineOnly) {
  struct Case {
    ModeType mode;
    bool taken;
  };
  for (const Case c :
       {Case{ModeType::Offline, true}, Case{ModeType::Online, true}, Case{ModeType::Race, false},
        Case{ModeType::Chase, false}, Case{ModeType::TLE, false}, Case{ModeType::Career, false},
        Case{ModeType::Patrol, false}, Case{ModeType::None, false}}) {
    SCOPED_TRACE(ToString(c.mode));
    EXPECT_EQ(mode->IsAvailable(c.mode), c.taken);
  }
}

TEST_F(TrafficModeTest, OnlyAnOnlineRunShowsTheStandings) {
  Start(ModeType::Offline);
  EXPECT_EQ(standings->shows, 0);
  EXPECT_EQ(mode->_gameplayHandler.Get(), gameplay);
  EXPECT_EQ(mode->_gameOverPanel.Get(), gameOver);
  EXPECT_EQ(mode->_gameplayPanel.Get(), hud);
  // The first run is stopped before the second begins, so the single show counted below belongs to
  // the online start.
  mode->StopMode();
  Start(ModeType::Online);
  EXPECT_EQ(standings->shows, 1);
}

TEST_F(TrafficModeTest, TheSpawnedCarGetsTheHudOnce) {
  Start(ModeType::Offline);
  Tarn_GamePlayHandler::OnPlayerSpawned().Invoke(player);
  EXPECT_TRUE(stats->activeSelf()) << "the traffic mode shows the stats block";
  EXPECT_EQ(hud->player.Get(), player);
  // A second car spawned in the same run must not take the HUD away from the first, because the
  // mode listens for one spawn only.
  auto* later = engine::GameObject::Create("LaterCar")->AddComponent<Tarn_PlayerHandler>();
  Tarn_GamePlayHandler::OnPlayerSpawned().Invoke(later);
  EXPECT_EQ(hud->player.Get(), player) << "the handler dropped itself";
}

TEST_F(TrafficModeTest, ACrashThenAnExitIsHandledOnceWithTheCrashesScores) {
  Start(ModeType::Offline);
  // Three different amounts, so swapped money lines would show, and all unlike the exit's 1, 2 and
  // 3. The total is 4500 + 210 + 805 = 5515.
  const Scores crash{4500, 210, 805, 0};
  Tarn_GamePlayHandler::OnPlayerDied().Invoke(player, crash);
  Tarn_GamePlayHandler::OnPlayerExitOnline().Invoke(player, Scores{1, 2, 3, 4});
  EXPECT_TRUE(gameOver->IsActive());
  EXPECT_EQ(ShownMoney(), crash);
  EXPECT_EQ(gameOver->Score(), 4500 + 210 + 805);
}

// The reverse order of the crash test: here the exit comes first, and the death that follows must
// not overwrite its scores.
TEST_F(TrafficModeTest, AnExitAloneOpensTheResults) {
  Start(ModeType::Online);
  Tarn_GamePlayHandler::OnPlayerExitOnline().Invoke(player, Scores{10, 20, 30, 0});
  Tarn_GamePlayHandler::OnPlayerDied().Invoke(player, Scores{1, 2, 3, 4});
  EXPECT_EQ(ShownMoney(), (Scores{10, 20, 30, 0}));
}

TEST_F(TrafficModeTest, AStoppedModeIgnoresTheRunsEventsAndStoppingTwiceIsHarmless) {
  Start(ModeType::Offline);
  mode->StopMode();
  mode->StopMode();
  // Both events are static and outlive the mode's run, so a subscription left behind by StopMode
  // would still reach the HUD and the panel.
  Tarn_GamePlayHandler::OnPlayerSpawned().Invoke(player);
  Tarn_GamePlayHandler::OnPlayerDied().Invoke(player, Scores{});
  EXPECT_EQ(hud->player.Get(), nullptr);
  EXPECT_FALSE(gameOver->IsActive());
}

TEST_F(TrafficModeTest, AMissingGameOverPanelIsReported) {
  // The panel goes before the start, so the mode has none to find. The run's end must then log the
  // problem and carry on without a panel.
  engine::DestroyImmediate(gameOver->gameObject());
  Start(ModeType::Offline);
  Tarn_GamePlayHandler::OnPlayerDied().Invoke(player, Scores{});
  EXPECT_TRUE(log().Contains("[TrafficModeController] No game-over panel for the run's results"));
}

}  // namespace
}  // namespace tarn
