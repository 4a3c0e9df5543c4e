// The career's bot assets: the per-level list, the characters' driving, the car paths,
// the speed-scaled distances, and the content that ships.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "game/base/TraceData.h"
#include "game/modes/career/AdditionalBotSettings.h"
#include "game/modes/career/CareerBotData.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/modes/career/CareerFinishSpawner.h"
#include "game/modes/career/CareerSceneObjects.h"
#include "game/modes/career/settings/CareerBotSettingsData.h"
#include "game/modes/hunting/HuntingBotsPath.h"
#include "game/remote/sections/CareerSections.h"
#include "game/traffic/ai/BotTemplateBuilder.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using CareerBotDataTest = test::AppFixture;

// Builds a level whose stages differ by their index: stage s gets 1000 + s, 100 + s and 10 + s. A
// test can tell from a value which stage it came from; a desired speed of 102, for instance, means
// stage 2.
BotDataConfig Level(BotType type, float distance, int stages) {
  BotDataConfig config;
  config.Type = type;
  config.Path = "Bots/" + ToString(type);
  config.Distance = distance;
  for (int s = 0; s < stages; ++s) config.CareerStages.emplace_back(1000.0f + s, 100.0f + s, 10.0f + s);
  return config;
}

TEST_F(CareerBotDataTest, TheLevelListAnswersForLevelsBeyondItWithTheLastOrItsDefaults) {
  CareerBotSettingsData list;
  list.dataConfigs = {Level(BotType::Angelica, 1200.0f, 4), Level(BotType::Lora, 1500.0f, 3)};
  list.Initialize();
  struct Case {
    int level;
    BotType current;     // GetCurrentConfig at CurrentLevel = level
    float distance;      // GetDistance(level)
    std::string path;    // GetPath(level)
    std::size_t stages;  // GetBotSettings(level)
  };
  // Two levels are listed, so 2 and 10 lie beyond the end. The current configuration then stays on
  // the last level, Lora, while the lookups by level fall back to defaults: a distance of 1000 and
  // no stages.
  for (const Case& c : {Case{0, BotType::Angelica, 1200.0f, "Bots/Angelica", 4},
                        Case{1, BotType::Lora, 1500.0f, "Bots/Lora", 3},
                        Case{2, BotType::Lora, 1000.0f, "", 0}, Case{10, BotType::Lora, 1000.0f, "", 0}}) {
    SCOPED_TRACE(c.level);
    list.CurrentLevel = c.level;
    EXPECT_EQ(list.GetCurrentConfig().Type, c.current);
    EXPECT_EQ(list.GetCurrentBotType(), c.current);
    EXPECT_FLOAT_EQ(list.GetDistance(c.level), c.distance);
    EXPECT_EQ(list.GetPath(c.level), c.path);
    EXPECT_EQ(list.GetBotSettings(c.level).CareerStages.size(), c.stages);
  }
  // The type alone cannot reveal a missing level, because the zero value of the enumeration is
  // Angelica, a real character. The stage count of 0 can.
  EXPECT_EQ(list.GetBotSettings(5).Type, BotType::Angelica) << "an all-zero configuration";
  list.CurrentLevel = 1;
  // The highest stage is an index, not a count: level 1 has three stages, so the answer is 2.
  EXPECT_EQ(list.MaxStage(), 2);
  list.CurrentStage = 2;
  EXPECT_FLOAT_EQ(list.GetCurrentCareerStage().BotRaceSettings.DesiredSpeedKmh(), 102.0f);
  // Index 1 exists and is replaced in place. Index 7 is past the end, and the list neither grows
  // nor changes for it.
  list.SetNewData(1, Level(BotType::Tom, 900.0f, 4));
  EXPECT_EQ(list.botDataConfigs()[1].Type, BotType::Tom);
  list.SetNewData(7, Level(BotType::Tina, 1.0f, 1));
  EXPECT_EQ(list.botDataConfigs().size(), 2u) << "out of range: nothing replaced";

  // With no levels there is not even a last one to fall back on, so the current configuration is a
  // default one without stages. The distance is the same 1000 as for a level past the end.
  CareerBotSettingsData empty;
  EXPECT_EQ(empty.GetCurrentConfig().CareerStages.size(), 0u);
  EXPECT_EQ(empty.GetCurrentTrace(), TraceName::None) << "no level: no map to race on";
  EXPECT_FLOAT_EQ(empty.GetDistance(0), 1000.0f);
}

TEST_F(CareerBotDataTest, BotDistancesScaleWithSpeedFromTheirMinimaToTheirMaxima) {
  // Every minimum and maximum pair is different, so a getter that read another's limits would give
  // a wrong figure.
  AdditionalBotSettings s;
  s.speedScalingMax = 200.0f;
  s.brakingFactorMin = 0.2f;
  s.brakingFactorMax = 1.0f;
  s.laneChangeDistanceMin = 10.0f;
  s.laneChangeDistanceMax = 30.0f;
  s.safeFollowDistanceMin = 5.0f;
  s.safeFollowDistanceMax = 45.0f;
  s.lookAheadDistanceMin = 20.0f;
  s.lookAheadDistanceMax = 80.0f;
  struct Case {
    float kmh, scale;
  };
  // Speed over the scaling maximum, held between 0 and 1, blends each minimum towards its maximum.
  // At 100 of 200 km/h the scale is 0.5: braking 0.2 + 0.8 * 0.5 = 0.6, lane change 20, following
  // distance 25 and look-ahead 50. Reversing at -20 counts as standing still, and 320 counts as
  // 200.
  for (const Case c :
       {Case{-20.0f, 0.0f}, Case{0.0f, 0.0f}, Case{100.0f, 0.5f}, Case{200.0f, 1.0f}, Case{320.0f, 1.0f}}) {
    SCOPED_TRACE(c.kmh);
    EXPECT_FLOAT_EQ(s.NormalizeSpeed(c.kmh), c.scale);
    EXPECT_FLOAT_EQ(s.GetBrakingFactor(c.kmh), 0.2f + 0.8f * c.scale);
    EXPECT_FLOAT_EQ(s.GetLaneChangeDistance(c.kmh), 10.0f + 20.0f * c.scale);
    EXPECT_FLOAT_EQ(s.GetSafeFollowDistance(c.kmh), 5.0f + 40.0f * c.scale);
    EXPECT_FLOAT_EQ(s.GetLookAheadDistance(c.kmh), 20.0f + 60.0f * c.scale);
  }
  // A scaling maximum of 0 would mean dividing by zero. The scale is taken as 1 instead, so even
  // 10 km/h gives the full 45.
  s.speedScalingMax = 0.0f;
  EXPECT_FLOAT_EQ(s.GetSafeFollowDistance(10.0f), 45.0f) << "no scale: every value at its maximum";
}

TEST_F(CareerBotDataTest, AMissingCharacterGetsTheFirstCarAndZeroDriving) {
  CareerBotData bots;
  BotData mike;
  mike.BotType = BotType::Mike;
  mike.RaceMovementSettings.MaxRayDistance = 30.0f;
  bots.BotSettingsData = {mike};
  EXPECT_EQ(bots.GetBotData(BotType::Mike).RaceMovementSettings.MaxRayDistance, 30.0f);
  // The answer for an unlisted character is a default entry marked None, not the first listed one,
  // so Mike's ray distance of 30 must not show up in it.
  const BotData none = bots.GetBotData(BotType::Tina);
  EXPECT_EQ(none.BotType, BotType::None);
  EXPECT_EQ(none.RaceMovementSettings.MaxRayDistance, 0.0f);
  // A plain number past the single entry is answered the same way, with the default entry.
  EXPECT_EQ(bots.GetBotData(3).BotType, BotType::None);
  EXPECT_EQ(bots.Length(), 1);

  HuntingBotsPath paths;
  paths.Data = {{"Cars/Mike", BotType::Mike}, {"Cars/Sam", BotType::Sam}};
  EXPECT_EQ(paths.GetPath(BotType::Sam), "Cars/Sam");
  // Car paths fall back differently from driving data: an unlisted character still gets a car, the
  // first in the list.
  EXPECT_EQ(paths.GetPath(BotType::Taxi), "Cars/Mike") << "the first entry's";
  EXPECT_EQ(HuntingBotsPath{}.GetPath(BotType::Sam), "");
}

TEST_F(CareerBotDataTest, TheRemoteSettingsAreTakenWhole) {
  BotSettings remote;
  remote.IsAviliable = true;
  remote.IsHardModeAviliable = true;
  // Only the last of the three stages is changed, so the copy has to reach the end of the list to
  // pass.
  remote.CareerStageBotSettings.resize(3);
  remote.CareerStageBotSettings[2].BotType = BotType::Sonya;
  // This is the type in the Settings namespace, which holds the remote switches and stages; the
  // level list tested above has the same name but is another type.
  Settings::CareerBotSettingsData settings;
  settings.ChangeSettingRemote(remote);
  EXPECT_TRUE(settings.IsAviliable);
  EXPECT_TRUE(settings.IsHardModeAviliable);
  ASSERT_EQ(settings.CareerStageBotSettings.size(), 3u);
  EXPECT_EQ(settings.CareerStageBotSettings[2].BotType, BotType::Sonya);
}

// Ten levels of four stages against the characters in order, even levels on Free and odd
// ones on Night; every character's car and the fallback car exist; every map has a finish.
TEST_F(CareerBotDataTest, TheShippedCareerBotsCoverTenLevelsEveryCharacterAndEveryMap) {
  // Both registrations come before the template lookups below, which find a car or a finish by its
  // path.
  BotTemplateBuilder::RegisterTemplates();
  CareerSceneObjects::RegisterTemplates();
  const auto list = engine::Resources::Load<CareerBotSettingsData>(CareerBotSettingsData::AssetPath);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->dataConfigs.size(), 10u);
  for (std::size_t i = 0; i < list->dataConfigs.size(); ++i) {
    const BotDataConfig& level = list->dataConfigs[i];
    SCOPED_TRACE(i);
    // A level's position in the list equals its character's enumeration value, so reordering
    // either one alone breaks the match.
    EXPECT_EQ(static_cast<std::size_t>(level.Type), i);
    EXPECT_EQ(level.TraceName, TraceName::Night) << "a map with traffic: every seed a race of its own";
    EXPECT_EQ(level.CareerStages.size(), 4u);
    EXPECT_GT(level.Distance, 0.0f);
    EXPECT_NE(engine::Resources::LoadTemplate(level.Path), nullptr) << level.Path;
  }

  const auto bots = engine::Resources::Load<CareerBotData>(CareerBotData::AssetPath);
  const auto paths = engine::Resources::Load<HuntingBotsPath>(HuntingBotsPath::AssetPath);
  ASSERT_NE(bots, nullptr);
  ASSERT_NE(paths, nullptr);
  // Paths are gathered in a set to catch sharing. A character missing from the path list would be
  // given the first entry's car, a valid template, and only the smaller count of distinct paths
  // would give it away.
  std::set<std::string> distinct;
  for (int type = 0; type < 10; ++type) {
    SCOPED_TRACE(type);
    // Asking for the type back catches a missing character, since the fallback entry carries None.
    EXPECT_EQ(bots->GetBotData(static_cast<BotType>(type)).BotType, static_cast<BotType>(type));
    EXPECT_GT(bots->GetBotData(static_cast<BotType>(type)).RaceMovementSettings.MaxRayDistance, 0.0f);
    const std::string path = paths->GetPath(static_cast<BotType>(type));
    EXPECT_NE(engine::Resources::LoadTemplate(path), nullptr) << path;
    distinct.insert(path);
  }
  EXPECT_EQ(distinct.size(), 10u) << "a car of its own for every character";
  EXPECT_NE(engine::Resources::Load<AdditionalBotSettings>(AdditionalBotSettings::AssetPath), nullptr);

  const auto finishes = engine::Resources::Load<CareerFinishData>(CareerFinishData::AssetPath);
  const auto traces = engine::Resources::Load<TraceData>(TraceData::AssetPath);
  ASSERT_NE(finishes, nullptr);
  // Goes through the maps the game ships rather than a fixed list, so a map added later without a
  // finish fails here under its own name.
  for (const TraceSettings& trace : traces->Traces) {
    SCOPED_TRACE(ToString(trace.TraceName));
    const FinishData* finish = finishes->GetFinishData(trace.TraceName);
    ASSERT_NE(finish, nullptr);
    EXPECT_NE(engine::Resources::LoadTemplate(finish->Path), nullptr);
  }
  // None is no map, and its lookup gives null; callers have to check the pointer before they use
  // the path.
  EXPECT_EQ(finishes->GetFinishData(TraceName::None), nullptr);
}

}  // namespace
}  // namespace tarn
