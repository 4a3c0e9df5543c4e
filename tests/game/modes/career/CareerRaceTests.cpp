// A career stage raced in a straight map's scene as the game loads it: the player's car
// against the stage's bot among the traffic, to the finish at the level's distance.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/boot/Loading.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/modes/career/CareerBotSpawner.h"
#include "game/modes/career/CareerController.h"
#include "game/modes/career/CareerFinishSpawner.h"
#include "game/modes/career/CareerFinishTrigger.h"
#include "game/modes/career/CareerSceneObjects.h"
#include "game/modes/hunting/HuntingBotsPath.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/SceneInitializer.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/Tarn_TrafficCar.h"
#include "game/traffic/TrafficTemplateBuilder.h"
#include "game/traffic/ai/BotTemplateBuilder.h"
#include "game/traffic/ai/TrafficBotController.h"
#include "game/vehicle/CarRoot.h"
#include "platform/multiplayer/NetworkView.h"
#include "support/CareerServices.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/OfflineHighwayRun.h"

namespace tarn {
namespace {

// One tick is a fiftieth of a second, so 500 frames in the tests below are 10 s of play.
constexpr float kDt = 0.02f;
// Scene numbers as LoadScene takes them; the log names number 4 as TarnNight.
constexpr int kFree = 3;
constexpr int kNight = 4;

// Each test starts the services, loads a scene and then ticks the game by hand. The controller is
// the way in to everything about the race: its bot, its positions and its finish. The player's car
// is driven by setting its velocity, so the outcome depends on chosen speeds and not on input.
class CareerRaceTest : public test::AppFixture {
 protected:
  CareerRaceTest() {
    // The templates are registered and the mode is set to Career before a test loads its scene,
    // which is built from them.
    test::PrepareOfflineHighwayRun(app(), kDt);
    TrafficTemplateBuilder::RegisterTemplates();
    BotTemplateBuilder::RegisterTemplates();
    CareerSceneObjects::RegisterTemplates();
    AdditionalParamsService::SetMode(ModeType::Career);
    AdditionalParamsService::SetNoDamage(false);  // no damage: a knock never ends the race
  }
  void TearDown() override {
    // Stopped ahead of the base fixture's teardown, the reverse of the order in which the two were
    // set up.
    services.Stop();
    AppFixture::TearDown();
  }

  // Loads the map with the career at level 0 stage 0, bots on at `botKmh`.
  void Load(int scene, bool traffic, float botKmh) {
    // The services are started before the scene loads, so the career's place and the bot section
    // are there when the scene's objects wake.
    services.Start(0, 0, test::BotsSection(true, false, botKmh));
    AdditionalParamsService::SetItsTrafficMode(traffic);
    engine::SceneManager::LoadScene(scene);
    // The controller belongs to the loaded scene, so it has to be looked up again after every
    // LoadScene.
    controller = engine::FindObjectOfType<CareerController>();
  }
  // Plays until the race has begun (the intro is 3.8 s), at most `seconds`.
  bool Begin(float seconds = 8.0f) {
    // Eight seconds are about 400 ticks, twice the length of the intro. The loop ends at the first
    // tick that finds the race begun, so the tests go on from its very start.
    for (int frame = 0; frame < static_cast<int>(seconds / kDt) && !controller->isInit; ++frame) Tick(kDt);
    return controller->isInit;
  }
  Tarn_PlayerHandler* Player() const {
    Tarn_GamePlayHandler* run = Linker::Instance()->Tarn_GamePlayHandler.Get();
    return run != nullptr ? run->Player() : nullptr;
  }
  engine::Transform* Bot() const {
    // The player is told apart by id, not by nickname, so this still finds the bot when both are
    // called Tom. With a single bot the order of the map does not matter. The result is null while
    // the player is alone.
    for (const auto& [id, transform] : controller->playerTransforms)
      if (id != CareerModel::PlayerId) return transform.Get();
    return nullptr;
  }
  // The player's car held at `speed` m/s straight down its lane until the race ends.
  void DriveToTheEnd(float speed, float seconds) {
    engine::Rigidbody* body = Player()->carRoot->GetComponent<engine::Rigidbody>();
    for (int frame = 0; frame < static_cast<int>(seconds / kDt) && !controller->Finished(); ++frame) {
      // The vertical speed is kept so that gravity and the wheels still act on the car. The
      // sideways speed is zeroed before every tick, or a knock would push the car out of its lane.
      glm::vec3 v = body->velocity();
      body->SetVelocity({0.0f, v.y, speed});
      Tick(kDt);
    }
  }
  int Stage() const { return services.career.ProgressModel->CurrentStage(); }
  // The floating origin moves the scene back as the cars drive on, so z alone jumps at each shift.
  // Adding the shifts made so far gives the distance along the road: if ZLimit were 500, a car at
  // z 30 in chunk 2 would be at 1030. Distances to the finish have to be compared in this measure.
  static float RoadZ(const engine::Transform* t) {
    const Tarn_FixFloatingOrigin* origin = Tarn_FixFloatingOrigin::Instance();
    return t->position().z + origin->ZLimit() * static_cast<float>(origin->ChunkId);
  }

  test::CareerServices services;
  CareerController* controller = nullptr;
};

TEST_F(CareerRaceTest, EveryStraightMapsSceneOffersTheCareerRace) {
  services.Start(0, 0);
  for (const int scene : {kFree, kNight, 5, 10}) {
    SCOPED_TRACE(scene);
    engine::SceneManager::LoadScene(scene);
    controller = engine::FindObjectOfType<CareerController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->botSpawner);
    EXPECT_TRUE(controller->careerFinishSpawner);
    // The scene's initializer must have picked this controller as its mode; the cast gives both
    // pointers the interface's type before they are compared.
    EXPECT_EQ(Linker::Instance()->SceneInitializer->CurrentMode(),
              static_cast<IModeInitializer*>(controller));
  }
}

// Night has traffic; the bot is registered with it as a player is.
TEST_F(CareerRaceTest, OnNightThePlayerPassesTheBotAmongTheTrafficAndWinsTheStageOnce) {
  // The bot's 100 km/h is about 27.8 m/s, while the player is held at 45 m/s, so its 10 m lead is
  // gone in under a second at full speed and the player should win.
  Load(kNight, true, 100.0f);
  ASSERT_NE(controller, nullptr);
  EXPECT_TRUE(log().Contains("Mode Initialized: Career"));
  ASSERT_TRUE(Begin());
  engine::Transform* bot = Bot();
  ASSERT_NE(bot, nullptr);
  EXPECT_EQ(controller->playerTransforms.size(), 2u);
  LineTrafficManager* traffic = Linker::Instance()->LineTrafficManager.Get();
  ASSERT_EQ(traffic->Bots.size(), 1u);
  EXPECT_EQ(traffic->Bots[0].Get(), bot->GetComponent<platform::mp::NetworkView>());
  EXPECT_EQ(traffic->TrafficSpawnState, TrafficSpawnState::Half);
  EXPECT_TRUE(traffic->CanDisableTraffic);
  EXPECT_FLOAT_EQ(traffic->MinDistanceBetweenCars(), 100.0f);
  ASSERT_NE(controller->model, nullptr);
  EXPECT_FALSE(controller->model->IsPlayerIsFirst()) << "the bot starts 10 m ahead";
  EXPECT_TRUE(Player()->carRoot->gameObject()->CompareTag("Player"));

  // A car in the list may be switched off, so only the active ones count as traffic on the road.
  int activeTraffic = 0;
  for (const auto& car : traffic->TrafficCars())
    if (car && car->gameObject()->activeSelf()) ++activeTraffic;
  EXPECT_GT(activeTraffic, 0) << "Night races in traffic";

  CareerFinishSpawner* finish = controller->careerFinishSpawner.Get();
  EXPECT_FLOAT_EQ(finish->FinishPosByZ(), 1000.0f) << "level 0's distance";
  // Shows that the finish object was really missing earlier in the race. Without it, an object
  // made at the very start would be caught only by the distance check.
  bool seenBeforeSpawn = false;
  engine::Rigidbody* body = Player()->carRoot->GetComponent<engine::Rigidbody>();
  // At 45 m/s the 1000 m take about 22 s, and 2000 ticks allow 40.
  for (int frame = 0; frame < 2000 && !controller->Finished(); ++frame) {
    // Read before the tick, while the finish object may appear during it. One tick covers 0.9 m,
    // so an object made at 700 m can be seen with a reading of 699.1, which is why the lower bound
    // is 699 and not 700.
    const float before = RoadZ(Player()->transform());
    body->SetVelocity({0.0f, body->velocity().y, 45.0f});
    Tick(kDt);
    if (!finish->finishObject && before < 1000.0f - 310.0f) seenBeforeSpawn = true;
    if (finish->finishObject) {
      EXPECT_GE(before, 1000.0f - 301.0f) << "made within 300 m only";
    }
  }
  EXPECT_TRUE(seenBeforeSpawn);
  ASSERT_TRUE(controller->Finished());
  EXPECT_TRUE(controller->WonRace());
  EXPECT_EQ(Stage(), 1) << "the stage is completed at the finish";
  EXPECT_TRUE(log().Contains("[Scene] Loaded TarnNight (4)"));

  // The finish event is raised again by hand after the race is over. If the controller did not
  // ignore it, the stage would go to 2.
  CareerFinishTrigger::Finished().Invoke();  // another collider of the car crossing
  Tick(kDt);
  EXPECT_EQ(Stage(), 1) << "one stage per race";
}

TEST_F(CareerRaceTest, ABotThatCrossedTheLineFirstWinsAndTheCareerStaysWhereItWas) {
  // At 150 km/h, about 41.7 m/s, the bot needs some 24 s for the 1000 m, while the player at 30
  // m/s needs about 33 s. The 60 s limit leaves room for both.
  Load(kFree, false, 150.0f);
  ASSERT_TRUE(Begin());
  DriveToTheEnd(30.0f, 60.0f);  // 108 km/h against 150
  // The race ends when the player crosses, not when the bot does; the bot's earlier crossing only
  // decides who won.
  ASSERT_TRUE(controller->Finished());
  EXPECT_FALSE(controller->WonRace());
  EXPECT_EQ(Stage(), 0);
  EXPECT_GT(RoadZ(Bot()), RoadZ(Player()->transform())) << "the bot's own crossing ended nothing";
}

TEST_F(CareerRaceTest, WithoutABotTheRaceNeverBeginsAndTheFinishEndsNothing) {
  Load(kFree, false, 100.0f);
  ASSERT_NE(controller, nullptr);
  // Swapped after the scene has loaded but before the first tick of Begin, so the spawner already
  // works with the empty path when it comes to place a bot.
  controller->botSpawner->huntingBotsPath = std::make_shared<HuntingBotsPath>();  // no car to be had
  // Ten seconds go well past the intro, so a false result means the race will not begin, not that
  // it is still counting down.
  EXPECT_FALSE(Begin(10.0f));
  EXPECT_EQ(controller->playerTransforms.size(), 1u);
  // The finish event is raised with no race running; it must neither finish the race nor complete
  // a stage.
  CareerFinishTrigger::Finished().Invoke();
  EXPECT_FALSE(controller->Finished());
  EXPECT_EQ(Stage(), 0);
}

// Without the remote section the level's fallback bot races on its wheels among the traffic.
TEST_F(CareerRaceTest, WithoutRemoteBotsTheFallbackBotDrivesTheRoadAmongTheTraffic) {
  // Started by hand and not through Load, which always begins at level 0 and brings a remote bot
  // section.
  services.Start(1, 0, std::string(test::CareerServices::NoBotsConfig));
  AdditionalParamsService::SetItsTrafficMode(true);
  engine::SceneManager::LoadScene(kNight);
  controller = engine::FindObjectOfType<CareerController>();
  ASSERT_TRUE(Begin());
  engine::Transform* bot = Bot();
  ASSERT_NE(bot, nullptr);
  EXPECT_EQ(controller->playerTransforms.count("Lora"), 1u) << "level 1's bot";
  EXPECT_NE(bot->GetComponent<TrafficBotController>(), nullptr);
  // Covering more than 150 m in 500 ticks means an average above 15 m/s, so a bot that only creeps
  // or gets stuck fails.
  const float start = RoadZ(bot);
  float widest = 0.0f;
  for (int frame = 0; frame < 500; ++frame) {
    Tick(kDt);
    // The widest offset over all ticks is kept, so a short swerve off the road counts even if the
    // bot has returned by the end.
    widest = std::max(widest, std::abs(bot->position().x));
  }
  EXPECT_GT(RoadZ(bot) - start, 150.0f) << "10 s at speed";
  EXPECT_LT(widest, 7.0f) << "on the road's lanes";
}

// Level 5 races Tom; a player who calls themself Tom still races him.
TEST_F(CareerRaceTest, APlayerNamedLikeTheLevelsBotStillRacesIt) {
  // The nickname equals the bot's id. Were the player entered under the nickname, both would share
  // one key and the counts below would be 1 instead of 2.
  AdditionalParamsService::SetNickname("Tom", false);
  services.Start(5, 0, test::BotsSection(true, false, 100.0f));
  engine::SceneManager::LoadScene(kFree);
  controller = engine::FindObjectOfType<CareerController>();
  ASSERT_TRUE(Begin());
  EXPECT_EQ(controller->playerTransforms.size(), 2u);
  ASSERT_NE(controller->model, nullptr);
  EXPECT_EQ(controller->model->Positions.size(), 2u);
  // Looking up "Tom" must give the bot's entry; the player's nickname is kept apart from the ids.
  ASSERT_NE(controller->model->Find("Tom"), nullptr);
  EXPECT_FALSE(controller->model->Find("Tom")->isPlayer);
  EXPECT_EQ(controller->model->playerNickname, "Tom");
}

TEST_F(CareerRaceTest, LeavingThroughThePauseMenuHidesTheHudAndGoesHome) {
  Load(kFree, false, 100.0f);
  ASSERT_TRUE(Begin());
  MainUIController* mainUI = Linker::Instance()->MainUIController.Get();
  // The HUD must be visible first, or finding it hidden afterwards would prove nothing.
  ASSERT_FALSE(mainUI->IsMainUIHidden());
  // Raises the menu's event directly, so no button has to be found and clicked.
  MainUIController::OnMainMenu().Invoke();
  EXPECT_TRUE(mainUI->IsMainUIHidden());
  EXPECT_TRUE(Linker::Instance()->Tarn_GamePlayHandler->_isLeaving);
  EXPECT_FALSE(controller->Finished()) << "leaving completes nothing";
  EXPECT_EQ(Stage(), 0);
}

// The next-level button leads to the map of the career's level now; a map the catalogue
// does not have is no level to go to.
TEST_F(CareerRaceTest, TheNextLevelNeedsTheMapsSettings) {
  Load(kFree, false, 100.0f);
  ASSERT_TRUE(Begin());
  GameController* game = Linker::Instance()->GameController.Get();
  // The career stands at level 0, so entry 0 is the one the controller looks up. It is changed in
  // place, after the race has begun, and read when GoToNextLevel is called.
  services.career.careerBotSettingsData->dataConfigs[0].TraceName = TraceName::None;
  controller->GoToNextLevel();
  EXPECT_TRUE(log().Contains("[CareerController] no map settings for None: no next level"));
  // The refusal comes before the panel is shown or a load is started, so the player is not left
  // behind a loading panel that leads nowhere.
  EXPECT_FALSE(game->loadPanel->activeSelf());
  EXPECT_EQ(Loading::CurrentLoad(), nullptr);

  // The same call works once the map is known, so the earlier refusal left nothing behind that
  // blocks a later try.
  services.career.careerBotSettingsData->dataConfigs[0].TraceName = TraceName::Night;
  controller->GoToNextLevel();
  EXPECT_TRUE(game->loadPanel->activeSelf());
  EXPECT_NE(Loading::CurrentLoad(), nullptr) << "Night's scene is loading behind the panel";
}

}  // namespace
}  // namespace tarn
