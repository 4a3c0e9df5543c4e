// The career's bot spawner: which opponent races, where it starts and how it drives,
// with remote career bots on, off or missing.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/json/JsonUtility.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/modes/career/CareerBotData.h"
#include "game/modes/career/CareerBotSpawner.h"
#include "game/modes/hunting/HuntingBotsPath.h"
#include "game/scene/road/LinesData.h"
#include "game/scene/run/Linker.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/TrafficContainer.h"
#include "game/traffic/ai/AICarBase.h"
#include "game/traffic/ai/BotTemplateBuilder.h"
#include "game/traffic/ai/HuntingMovementNewModule.h"
#include "game/traffic/ai/TrafficBotController.h"
#include "support/CareerServices.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;

// Lane centres from left to right, 3.5 apart, so an index here is the lane number that the lane
// tests expect: index 1 is -1.75.
constexpr std::array<float, 4> kLaneX{-5.25f, -1.75f, 1.75f, 5.25f};
constexpr const char* kNotValid = "Remote config CareerBotsSettings not valid";

// Builds a small road by hand: four linked lanes, a traffic manager, a spawner with its shipped
// assets and a player car. Each test then chooses the remote section and the career place, runs
// the race start and reads what the two subscriptions recorded.
class CareerBotSpawnerTest : public test::AppFixture {
 protected:
  void SetUp() override {
    BotTemplateBuilder::RegisterTemplates();
    // Career is the default for these tests; the test for another mode overrides it before calling
    // Prepare.
    AdditionalParamsService::SetMode(ModeType::Career);
    engine::World& world = app().world();
    world.BeginConstruction();
    GameObject::Create("Linker")->AddComponent<Linker>();
    std::vector<LinesData*> lanes;
    for (float x : kLaneX) {
      GameObject* lane = GameObject::Create("Lane");
      lane->transform()->SetPosition({x, 0.0f, 0.0f});
      lanes.push_back(lane->AddComponent<LinesData>());
    }
    // Links each lane to its neighbours once all four exist, since a lane needs the pointer of the
    // one after it. Lane 0 is given no left neighbour and lane 3 no right one. Writing i + 1 <
    // size() rather than i < size() - 1 keeps the unsigned arithmetic from wrapping on an empty
    // list.
    for (std::size_t i = 0; i < lanes.size(); ++i) {
      if (i > 0) lanes[i]->leftLine = lanes[i - 1];
      if (i + 1 < lanes.size()) lanes[i]->rightLine = lanes[i + 1];
    }
    auto* traffic = GameObject::Create("LineTrafficManager")->AddComponent<LineTrafficManager>();
    traffic->_trafficContainer = GameObject::Create("TrafficContainer")->AddComponent<TrafficContainer>();
    for (LinesData* lane : lanes) traffic->lines.emplace_back(lane);
    blocker = GameObject::Create("CareerOnly");
    spawner = GameObject::Create("CareerBotSpawner")->AddComponent<CareerBotSpawner>();
    spawner->huntingBotDatas = engine::Resources::Load<CareerBotData>(CareerBotData::AssetPath);
    spawner->huntingBotsPath = engine::Resources::Load<HuntingBotsPath>(HuntingBotsPath::AssetPath);
    spawner->showBlocker.emplace_back(blocker);
    player = GameObject::Create("Player")->transform();
    // The player stands in lane index 2 at z 100. The bot is expected in lane index 1 at z 110, so
    // a spawner that copied the player's lane, or ignored its z, would fail the position checks.
    player->SetPosition({kLaneX[2], 0.0f, 100.0f});
    world.EndConstruction();
    // Both callbacks capture this and write to members, so their subscriptions are members as
    // well. They are declared last and so destroyed first, before the vectors they fill.
    spawned = spawner->BotSpawn.Subscribe([this](engine::Transform* bot, const std::string& name) {
      bots.push_back(bot);
      names.push_back(name);
    });
    ready = spawner->OnRaceReady.Subscribe([this] { ++readies; });
  }
  void TearDown() override {
    services.Stop();
    AppFixture::TearDown();
  }

  // The race's order: prepared with the scene, initialised when it starts, then the car.
  void Race(int level, int stage, const std::optional<std::string>& section) {
    services.Start(level, stage, section);
    spawner->Prepare();
    spawner->Initialize();
    // SetPlayer is the call that spawns here. Initialize without a player makes no bot, so bots
    // and names are filled during this line.
    spawner->SetPlayer(player);
  }
  // Returns null both when there is no spawned behaviour, as with the fallback bot, and when the
  // behaviour is of another type, because dynamic_cast gives null for either. Tests must assert on
  // the result before reading through it.
  HuntingMovementNewModule* Movement() const {
    auto* hunting = dynamic_cast<HuntingBotCareer*>(spawner->SpawnedBehavior());
    return hunting != nullptr ? hunting->_huntingMovementNewModule : nullptr;
  }

  test::CareerServices services;
  CareerBotSpawner* spawner = nullptr;
  GameObject* blocker = nullptr;
  engine::Transform* player = nullptr;
  std::vector<engine::Transform*> bots;
  std::vector<std::string> names;
  int readies = 0;
  engine::Subscription spawned, ready;
};

TEST_F(CareerBotSpawnerTest, OutsideTheCareerPreparingOnlyHidesTheCareersObjects) {
  AdditionalParamsService::SetMode(ModeType::Offline);
  // Starts the services at level 3 with a section that would log the warning in career mode. The
  // level staying 0 and the absent warning therefore show that Prepare stopped before reading
  // either.
  services.Start(3, 2, std::string(test::CareerServices::NoBotsConfig));
  spawner->Prepare();
  EXPECT_FALSE(blocker->activeSelf());
  EXPECT_EQ(spawner->_level, 0);
  EXPECT_FALSE(log().Contains(kNotValid));
  spawner->Initialize();
  EXPECT_TRUE(blocker->activeSelf()) << "shown once the race starts";
}

// Without the remote section the level's fallback bot races; the career still decides the level.
TEST_F(CareerBotSpawnerTest, WithoutTheRemoteSectionTheFallbackBotRacesInTheSecondLaneTenMetresAhead) {
  // Level 3 races Sam, and stage 2 is the third entry of CareerStages, whose settings are compared
  // below.
  Race(3, 2, std::string(test::CareerServices::NoBotsConfig));
  EXPECT_TRUE(log().Contains(kNotValid));
  EXPECT_EQ(spawner->_level, 3);
  EXPECT_EQ(spawner->_stage, 2);
  EXPECT_EQ(spawner->_dataConfig.Type, BotType::Sam);
  ASSERT_EQ(bots.size(), 1u);
  EXPECT_EQ(names, (std::vector<std::string>{"Sam"}));
  EXPECT_EQ(readies, 1);
  const glm::vec3 at = bots[0]->position();
  EXPECT_FLOAT_EQ(at.x, -1.75f) << "lane index 1";
  // The player is at y 0, so this height is not copied from the player.
  EXPECT_FLOAT_EQ(at.y, 0.3f);
  EXPECT_FLOAT_EQ(at.z, 110.0f);
  auto* bot = bots[0]->GetComponent<TrafficBotController>();
  ASSERT_NE(bot, nullptr);
  EXPECT_EQ(bot->currentLane, 1);
  const Career::BotRaceSettings& stage = spawner->_dataConfig.CareerStages[2].BotRaceSettings;
  EXPECT_FLOAT_EQ(bot->maxMotorTorque, stage.MaxMotorTorque());
  EXPECT_FLOAT_EQ(bot->desiredSpeedKmh, stage.DesiredSpeedKmh());
  EXPECT_FLOAT_EQ(bot->startDesiredSpeed, stage.StartSpeed());
  // The start speed reaches the rigidbody unconverted, unlike the remote bot's top speed, which is
  // divided by 3.6 on its way to the movement module.
  EXPECT_FLOAT_EQ(bot->Rigidbody()->velocity().z, stage.StartSpeed()) << "launched in m/s";
  // The fallback bot is driven by TrafficBotController and leaves no spawned behaviour, so
  // Movement() would return null here.
  EXPECT_EQ(spawner->SpawnedBehavior(), nullptr);
}

TEST_F(CareerBotSpawnerTest, RemoteBotsOffAlsoRaceTheFallbackBot) {
  // The first argument turns remote bots off and the second asks for hard mode, which has no say
  // once they are off. The section itself is valid, so the same fallback is reached without the
  // warning of the test above.
  Race(0, 0, test::BotsSection(false, true, 100.0f));
  EXPECT_FALSE(log().Contains(kNotValid));
  ASSERT_EQ(bots.size(), 1u);
  EXPECT_NE(bots[0]->GetComponent<TrafficBotController>(), nullptr);
  EXPECT_EQ(names[0], "Angelica");
}

TEST_F(CareerBotSpawnerTest, RemoteBotsDriveTheCharactersCarAtTheStagesSpeedsWithItsOtherValues) {
  // Level 4 races Sarah. The last argument is the stage's top speed in km/h, so the movement
  // module should hold 117 / 3.6 = 32.5 m/s.
  Race(4, 1, test::BotsSection(true, false, 117.0f));
  ASSERT_EQ(bots.size(), 1u);
  EXPECT_EQ(names[0], "Sarah");
  EXPECT_EQ(bots[0]->gameObject()->name(), "BotSarah");
  EXPECT_FLOAT_EQ(bots[0]->position().x, -1.75f);
  EXPECT_FLOAT_EQ(bots[0]->position().z, 110.0f);
  HuntingMovementNewModule* movement = Movement();
  ASSERT_NE(movement, nullptr);
  // The character's own authored settings, read apart from the spawned bot. Top speed,
  // acceleration and deceleration come from the stage, while ray distance and steering must still
  // equal these.
  const MovementSettings own = spawner->huntingBotDatas->GetBotData(BotType::Sarah).RaceMovementSettings;
  EXPECT_FLOAT_EQ(movement->_movment.MaxAllowedSpeed, 117.0f / 3.6f);
  EXPECT_FLOAT_EQ(movement->_movment.Acceleration, 6.5f);
  EXPECT_FLOAT_EQ(movement->_movment.Deceleration, 9.0f);
  EXPECT_FLOAT_EQ(movement->_movment.MaxRayDistance, own.MaxRayDistance);
  EXPECT_FLOAT_EQ(movement->_movment.SteeringIntensity, own.SteeringIntensity);
  EXPECT_FALSE(movement->_isHardMode);
  // The conversion to m/s must stay in the bot's copy: the spawner still holds 117 while the bot
  // drives at 32.5.
  EXPECT_FLOAT_EQ(spawner->movementSettings.MaxAllowedSpeed, 117.0f) << "kept as authored, km/h";
}

TEST_F(CareerBotSpawnerTest, HardModeHandsTheCharactersCatchUpToTheBotAtOnce) {
  Race(0, 0, test::BotsSection(true, true, 100.0f));
  HuntingMovementNewModule* movement = Movement();
  ASSERT_NE(movement, nullptr);
  EXPECT_TRUE(movement->_isHardMode);
  // Asserted rather than expected, because dereferencing an empty optional on the next lines would
  // be undefined behaviour.
  ASSERT_TRUE(movement->_hardBotSettings.has_value());
  EXPECT_FLOAT_EQ(movement->_hardBotSettings->DistanceToCatchUp, 2.0f);
  EXPECT_FLOAT_EQ(movement->_hardBotSettings->MaxCatchUpSpeedMultiplier, 1.5f);
}

TEST_F(CareerBotSpawnerTest, ShortComplexitySettingsAreLoggedAndTheLaterStagesKeepTheCharactersDriving) {
  // The section carries settings for two stages, and stage 3 is the fourth, so nothing remote
  // applies to it. The speed then falls back to the character's own value, still divided by 3.6,
  // and the short list is logged as one error.
  Race(0, 3, test::BotsSection(true, false, 100.0f, 2));
  EXPECT_EQ(log().Errors().size(), 1u);
  HuntingMovementNewModule* movement = Movement();
  ASSERT_NE(movement, nullptr);
  const MovementSettings own = spawner->huntingBotDatas->GetBotData(BotType::Angelica).RaceMovementSettings;
  EXPECT_FLOAT_EQ(movement->_movment.MaxAllowedSpeed, own.MaxAllowedSpeed / 3.6f);
  EXPECT_FLOAT_EQ(movement->_movment.Acceleration, own.Acceleration);
}

TEST_F(CareerBotSpawnerTest, NoPlayerCarSpawnsNothingAndEachCallSpawnsOneMore) {
  services.Start(0, 0, test::BotsSection(true, false, 100.0f));
  spawner->Prepare();
  spawner->Initialize();
  // Initialize and this extra Init both run without a player. Neither may spawn a bot, raise
  // OnRaceReady or leave a spawn queued: SetPlayer below makes one bot and the last Init a second,
  // giving exactly two.
  spawner->Init();
  EXPECT_TRUE(bots.empty());
  EXPECT_EQ(readies, 0);
  spawner->SetPlayer(player);
  spawner->Init();
  EXPECT_EQ(bots.size(), 2u);
  EXPECT_NE(bots[0], bots[1]);
}

}  // namespace
}  // namespace tarn
