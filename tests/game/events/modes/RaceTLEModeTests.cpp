// The race event's rules on plain cars driven by hand: eliminations at the
// checkpoints, the win at the last one, crashes and exits, the difficulty steps and a
// race through re-centrings of the world.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/events/TleRecords.h"
#include "game/events/modes/RaceTLEModeController.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// Runs the race event without driving physics: the cars are plain objects moved along z by fixed
// amounts, and the mode is ticked after each move. Prepare builds the event from settings, creates
// the cars and starts the race; Step or DriveUntilOver then advances it until the mode reports an
// end. Places count from 0, the winner, to 3, the last of four. The tests read the place and
// points from the mode and the streaks from the save container, which Prepare replaces each time.
class RaceTLEModeTest : public test::AppFixture {
 protected:
  // A race of `opponents` bots and the player, all at z 0, over these checkpoints.
  void Prepare(const std::vector<int>& checkpoints, int opponents, int wins = 2, int losses = 2) {
    StageSettings tier;
    tier.checkpointPositions = checkpoints;
    tier.opponentsDifficulties.assign(static_cast<std::size_t>(opponents), Difficulty::Story);
    TleItem item;
    item.EventId = TLEType::SakuraSpirit;
    item.tLESettings.type = TLEEventType::Race;
    RaceTLESettings settings({50, 30, 15, 5}, {tier}, wins, losses, false);
    // The settings go in as JSON text, the form in which an event item carries them, so the event
    // has to parse them back.
    item.tLESettings.rawData = engine::JsonUtility::ToJson(settings);
    // A new container for each race, so that one case's streaks cannot show up in the next.
    save = std::make_shared<DataContainer>();
    event = std::make_unique<TLEEvent>(item, save);
    mode = engine::GameObject::Create("Race")->AddComponent<RaceTLEModeController>();
    mode->TLEModeBase::Prepare(event.get(), std::make_shared<RaceTLEConfig>());
    ASSERT_TRUE(mode->IsPrepared());
    player = Car("Player");
    bots.clear();
    for (int i = 0; i < opponents; ++i) bots.push_back(Car("Bot" + std::to_string(i)));
    // The cars are handed over before the mode is made active and the race begun, as the race is
    // run between them.
    mode->SetUpRace(*player, bots);
    mode->IsActive = true;
    mode->BeginRace();
  }
  RaceTLEPlayer* Car(const std::string& name) {
    engine::GameObject* car = engine::GameObject::Create(name);
    return car->AddComponent<RaceTLEPlayer>();
  }
  // Every car one fixed step ahead at its speed (m per step).
  void Step(const std::vector<float>& playerThenBots) {
    // The player comes first and the bots follow in creation order, so the speeds need one entry
    // more than there are bots.
    std::vector<RaceTLEPlayer*> cars{player};
    cars.insert(cars.end(), bots.begin(), bots.end());
    for (std::size_t i = 0; i < cars.size(); ++i) {
      engine::Transform* t = cars[i]->transform();
      t->SetPosition(t->position() + glm::vec3(0.0F, 0.0F, playerThenBots[i]));
    }
    // Ticked only after every car has moved, so the mode sees all of them at the same step.
    app().Tick(engine::Time::fixedDeltaTime());
  }
  void DriveUntilOver(const std::vector<float>& speeds, int maxSteps = 2000) {
    // The step limit ends a race that never finishes; callers that need a finish check IsGameOver
    // themselves.
    for (int i = 0; i < maxSteps && !mode->IsGameOver(); ++i) Step(speeds);
  }

  std::shared_ptr<DataContainer> save;
  std::unique_ptr<TLEEvent> event;
  RaceTLEModeController* mode = nullptr;
  RaceTLEPlayer* player = nullptr;
  std::vector<RaceTLEPlayer*> bots;
};

TEST_F(RaceTLEModeTest, TheLastThroughEachCheckpointIsOut) {
  struct Case {
    const char* what;
    std::vector<float> speeds;  // the player's, then each bot's, in m per step
    int place;
  };
  // In the second row bot 0 is last through 100 m and bot 1 last through 200 m. Bot 2 then reaches
  // 300 m at step 100 and the player at step 120, which gives place 1 and 30 points.
  const std::vector<Case> cases = {
      {"the fastest wins", {3.0F, 1.0F, 1.5F, 2.0F}, 0},
      {"second at the finish loses", {2.5F, 1.0F, 1.5F, 3.0F}, 1},
      {"third at the second checkpoint", {1.6F, 1.0F, 2.0F, 3.0F}, 2},
      {"last at the first checkpoint", {0.5F, 1.0F, 2.0F, 3.0F}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare({100, 200, 300}, 3);
    DriveUntilOver(c.speeds);
    ASSERT_TRUE(mode->IsGameOver());
    EXPECT_EQ(mode->FinalPlace(), c.place);
    // The same prize list as in Prepare, indexed by place: 50 for place 0 down to 5 for place 3.
    EXPECT_EQ(mode->EarnedPoints(), std::vector<int>({50, 30, 15, 5})[static_cast<std::size_t>(c.place)]);
  }
}

TEST_F(RaceTLEModeTest, AnEliminatedBotIsDeactivatedAndARepeatedEntryCountsOnce) {
  Prepare({100, 200, 300}, 3);
  // At 1 m per step bot 0 reaches 100 m on step 100, and one more step leaves room for the entry
  // to be handled. The player is then at 191.9 m, still short of the second checkpoint.
  DriveUntilOver({1.9F, 1.0F, 1.5F, 1.7F}, 101);  // bot 0 is the last through 100 m
  EXPECT_FALSE(bots[0]->IsActive);
  EXPECT_FALSE(bots[0]->gameObject()->activeSelf());
  const int passed = player->PassedCheckpoints;
  mode->CheckpointEntered(mode->Checkpoints()[0].Get(), player);
  EXPECT_EQ(player->PassedCheckpoints, passed);
  // A racer entering the third checkpoint having missed the second counts one more.
  mode->CheckpointEntered(mode->Checkpoints()[2].Get(), bots[1]);
  // 2 and not 3: the count grows by one per new checkpoint entered and does not jump to the
  // checkpoint's own number.
  EXPECT_EQ(bots[1]->PassedCheckpoints, 2);
}

TEST_F(RaceTLEModeTest, CrashesAndExitsFixThePlaceOnly) {
  struct Case {
    const char* what;
    bool crash;
    int steps;
    int place;
  };
  // After 10 steps the player is at 30 m with no checkpoint passed, hence place 3. After 60 steps
  // it is at 180 m with one passed, hence place 2, even though the bots are only at 60 to 84 m.
  const std::vector<Case> cases = {
      {"a crash before any checkpoint is last", true, 10, 3},
      {"a crash after the first checkpoint", true, 60, 2},
      {"leaving is last even in the lead", false, 60, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare({100, 200, 300}, 3);
    for (int i = 0; i < c.steps; ++i) Step({3.0F, 1.0F, 1.2F, 1.4F});
    if (c.crash) {
      mode->OnPlayerCrashed();
    } else {
      mode->OnPlayerExit();
    }
    EXPECT_EQ(mode->FinalPlace(), c.place);
    int streak = -1;
    // Get returning false means the key was never written: a crash or an exit leaves the streaks
    // alone.
    EXPECT_FALSE(save->Get(RaceTLEModeController::KEY_WINS_STREAK, streak));
  }
}

TEST_F(RaceTLEModeTest, WinsAndLossesInARowMoveTheTier) {
  struct Case {
    const char* what;
    int index, wins, losses;
    bool win;
    int expectIndex, expectWins, expectLosses;
  };
  // Two in a row is the limit Prepare sets by default. From index 0 with one win, another win
  // makes two, so the index becomes 1 and the streak returns to 0. At index 5 or 0 the index
  // holds, but the full streak is still cleared.
  const std::vector<Case> cases = {
      {"a first win", 0, 0, 0, true, 0, 1, 0},    {"two wins in a row step up", 0, 1, 0, true, 1, 0, 0},
      {"never above 5", 5, 1, 0, true, 5, 0, 0},  {"two losses step down", 3, 0, 1, false, 2, 0, 0},
      {"never below 0", 0, 0, 1, false, 0, 0, 0}, {"a loss resets the win streak", 2, 1, 0, false, 2, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare({100, 200, 300}, 3);
    // Planted after Prepare, which makes a new mode, and before the finish, which updates the
    // streaks.
    mode->SetStreaks(c.index, c.wins, c.losses);
    DriveUntilOver(c.win ? std::vector<float>{3.0F, 1.0F, 1.5F, 2.0F}
                         : std::vector<float>{0.5F, 1.0F, 2.0F, 3.0F});
    // -1 is not an expected value in any case, so a key that was not saved fails the checks.
    int index = -1, wins = -1, losses = -1;
    save->Get(RaceTLEModeController::KEY_ADDITIONAL_DIFFICULTY, index);
    save->Get(RaceTLEModeController::KEY_WINS_STREAK, wins);
    save->Get(RaceTLEModeController::KEY_LOSE_STREAK, losses);
    EXPECT_EQ(index, c.expectIndex);
    EXPECT_EQ(wins, c.expectWins);
    EXPECT_EQ(losses, c.expectLosses);
  }
}

TEST_F(RaceTLEModeTest, ARaceThroughFourReCentringsOfTheWorld) {
  struct Case {
    const char* what;
    std::vector<float> speeds;
    int place;
  };
  // 750/1500/2250 m on a road re-centred every 500 m: four shifts before the finish.
  const std::vector<Case> cases = {
      {"first at the third checkpoint wins", {6.0F, 4.0F, 5.0F, 5.5F}, 0},
      {"second at the third checkpoint loses", {5.0F, 4.0F, 4.5F, 6.0F}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare({750, 1500, 2250}, 3);
    int shifts = 0;
    for (int i = 0; i < 2000 && !mode->IsGameOver(); ++i) {
      Step(c.speeds);
      // Most steps need no shift. At 6 m per step the player stands at 504 m after 84 steps and is
      // pulled back to 4 m.
      if (player->Position() < 500.0F) continue;
      // As the floating origin does: the event first, then every tracked object moves.
      const glm::vec3 offset(0.0F, 0.0F, -500.0F);
      Tarn_FixFloatingOrigin::OnResetRoad().Invoke(offset);
      for (RaceTLEPlayer* car : std::vector<RaceTLEPlayer*>{player, bots[0], bots[1], bots[2]})
        car->transform()->SetPosition(car->transform()->position() + offset);
      // The checkpoints must move with the cars to keep their distances. Otherwise the player,
      // pulled back at 500 m each time, would never reach the one at 750 m.
      for (const engine::Ref<Checkpoint>& checkpoint : mode->Checkpoints())
        checkpoint->transform()->SetPosition(checkpoint->transform()->position() + offset);
      ++shifts;
    }
    ASSERT_TRUE(mode->IsGameOver());
    // The finish at 2250 m lies past the shifts at 500, 1000, 1500 and 2000 m, so a race with
    // fewer than four ended too early.
    EXPECT_GE(shifts, 4);
    EXPECT_EQ(mode->FinalPlace(), c.place);
  }
}

}  // namespace
}  // namespace tarn
