// What the police drivers accept of their records read from JSON: the field that is
// wrong takes its default with one line said, the rest of the record stands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/json/JsonUtility.h"
#include "game/traffic/police/DriverRecordChecks.h"
#include "game/traffic/police/PoliceBotAssets.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using driver_records::LoadChecked;
using driver_records::ReadChecked;

class DriverRecordChecksTest : public test::AppFixture {
 protected:
  // Parses the text and runs it through the checked reader. `record` is the name that starts the
  // warning lines, so the expected lines must use the same one.
  template <class T>
  T Read(const std::string& json, const std::string& record = "Racer") {
    return ReadChecked<T>(engine::JsonUtility::Parse(json), record);
  }
};

// Every row carries one wrong field next to a good mass of 900, the witness that the rest of the
// record is still read.
TEST_F(DriverRecordChecksTest, AWrongFieldOfTheRacersConfigurationTakesItsDefaultAndTheRestStands) {
  struct Case {
    std::string json, line;
  };
  // The way a value is printed shows how it was read: "fast" is text and keeps its quotes, while
  // the strings "NaN" and "Infinity" are taken as numbers, printed bare and then refused for not
  // being finite.
  const std::vector<Case> cases{
      {R"({"maxSpeedKmh":"fast","mass":900})",
       R"([PoliceChase] Racer.maxSpeedKmh = "fast" is not valid; using 150)"},
      {R"({"maxSpeedKmh":"NaN","mass":900})",
       "[PoliceChase] Racer.maxSpeedKmh = NaN is not valid; using 150"},
      {R"({"maxSpeedKmh":-3,"mass":900})", "[PoliceChase] Racer.maxSpeedKmh = -3 is not valid; using 150"},
      {R"({"maxSpeedKmh":400.5,"mass":900})",
       "[PoliceChase] Racer.maxSpeedKmh = 400.5 is not valid; using 150"},
      {R"({"maxMotorTorque":100001,"mass":900})",
       "[PoliceChase] Racer.maxMotorTorque = 100001 is not valid; using 500"},
      {R"({"startSpeed":"Infinity","mass":900})",
       "[PoliceChase] Racer.startSpeed = Infinity is not valid; using 30"},
      {R"({"stuckBehaviour":7,"mass":900})", "[PoliceChase] Racer.stuckBehaviour = 7 is not valid; using 0"},
      {R"({"stuckBehaviour":true,"mass":900})",
       "[PoliceChase] Racer.stuckBehaviour = true is not valid; using 0"},
  };
  for (const Case& c : cases) {
    // Cleared per row, since the comparison is with the complete list of warnings and an earlier
    // row's line would break it.
    log().Clear();
    const AICarConfig config = Read<AICarConfig>(c.json);
    EXPECT_EQ(log().Warnings(), std::vector<std::string>{c.line}) << c.json;
    EXPECT_FLOAT_EQ(config.mass, 900.0f) << c.json;
    // A default record with the one good value is the whole expectation. Comparing complete
    // records shows both that the wrong field fell back and that no other field moved.
    AICarConfig expected;
    expected.mass = 900.0f;
    EXPECT_EQ(config, expected) << c.json;
  }
}

TEST_F(DriverRecordChecksTest, TheMassStaysBetweenFiftyKilogramsAndFiftyTonnes) {
  // Pairs of the mass given and the mass kept. Both limits are themselves accepted; 49 and 50001
  // lie just outside and give way to the default of 500.
  for (const auto& [mass, kept] : std::vector<std::pair<float, float>>{
           {49.0f, 500.0f}, {50.0f, 50.0f}, {50000.0f, 50000.0f}, {50001.0f, 500.0f}}) {
    AICarConfigLight light;
    light.mass = mass;
    // Check corrects the record in place and returns how many fields it replaced, so an accepted
    // mass gives 0 and a refused one gives 1.
    EXPECT_EQ(driver_records::Check(light, "Light"), mass == kept ? 0 : 1);
    EXPECT_FLOAT_EQ(light.mass, kept) << mass;
  }
  AICarConfigLight light;
  light.maxSpeedKmh = 90.0f;
  // Converting the light record yields a full configuration whose stuck behaviour is to move
  // backwards, while the speed is carried over.
  EXPECT_EQ(light.ToConfig().stuckBehaviour, StuckBeahaviourType::MoveBackwards);
  EXPECT_FLOAT_EQ(light.ToConfig().maxSpeedKmh, 90.0f);
}

TEST_F(DriverRecordChecksTest, APresetsAggressionRangeMustRiseAndAWheelItDividesByIsNotZero) {
  // Equal ends make an empty range, so the minimum alone falls back: 0.9 to 0.9 becomes 0.6 to
  // 0.9. Repairing one end is enough to make it rise again.
  const BotBehaviorPreset preset = Read<BotBehaviorPreset>(
      R"({"minPushAggression":0.9,"floatmaxPushAggression":0.9,"followDistance":12})", "Hard1");
  EXPECT_FLOAT_EQ(preset.minPushAggression, 0.6f);
  EXPECT_FLOAT_EQ(preset.floatmaxPushAggression, 0.9f);
  EXPECT_FLOAT_EQ(preset.followDistance, 12.0f);
  EXPECT_TRUE(log().Contains("[PoliceChase] Hard1.minPushAggression = 0.9 is not valid; using 0.6"));
  log().Clear();
  // An enum number outside the known values is treated like a number out of range: it takes the
  // default and gets its own line, hence two warnings.
  const BotBehaviorPreset far = Read<BotBehaviorPreset>(R"({"followDistance":10001,"behavior":3})", "Hard2");
  EXPECT_FLOAT_EQ(far.followDistance, 20.0f);
  EXPECT_EQ(far.behavior, BehaviorType::Default);
  EXPECT_EQ(log().Warnings().size(), 2u);

  log().Clear();
  // Four of these values are wrong: the radius, the wheel mass, the suspension target and the x of
  // the centre. The spring is good and must come through.
  const WheelColliderSettingsSO wheels =
      Read<WheelColliderSettingsSO>(R"({"wheelRadius":0,"wheelMass":0,"suspensionTargetPosition":1.5,)"
                                    R"("colliderCenter":{"x":"NaN","y":0.1},"suspensionSpring":30000})",
                                    "Police/WheelSettingsFront");
  EXPECT_FLOAT_EQ(wheels.wheelRadius, 0.43f);
  EXPECT_FLOAT_EQ(wheels.wheelMass, 30.0f);
  EXPECT_FLOAT_EQ(wheels.suspensionTargetPosition, 0.45f);
  // A vector is checked component by component: x falls back to 0 while y keeps the 0.1 it was
  // given, and the warning names the path down to x.
  EXPECT_FLOAT_EQ(wheels.colliderCenter.x, 0.0f);
  EXPECT_FLOAT_EQ(wheels.colliderCenter.y, 0.1f);
  EXPECT_FLOAT_EQ(wheels.suspensionSpring, 30000.0f);
  EXPECT_EQ(log().Warnings().size(), 4u);
  EXPECT_TRUE(
      log().Contains("[PoliceChase] Police/WheelSettingsFront.colliderCenter.x = NaN is not valid; using 0"));
}

TEST_F(DriverRecordChecksTest, TheInterceptorsValuesAreCappedAndAnythingButARecordGivesTheDefaults) {
  // 120 m/s is 432 km/h, over the limit of 400, and 3601 s is one second over an hour. The spacing
  // is in range and stays.
  const PoliceInterceptAI data =
      Read<PoliceInterceptAI>(R"({"reverseSpeed":120,"avoidanceDuration":3601,"formationSpacing":5})", "AI");
  EXPECT_FLOAT_EQ(data.reverseSpeed, 15.0f) << "m/s beyond 400 km/h";
  EXPECT_FLOAT_EQ(data.avoidanceDuration, 1.5f) << "beyond an hour";
  EXPECT_FLOAT_EQ(data.formationSpacing, 5.0f);
  const BotMovementSettingsSO move =
      Read<BotMovementSettingsSO>(R"({"maxBrakeTorque":-1,"maxSpeed":90})", "Move");
  EXPECT_FLOAT_EQ(move.maxBrakeTorque, 10000.0f);
  EXPECT_FLOAT_EQ(move.maxSpeed, 90.0f);

  log().Clear();
  // A JSON array has no fields to check one at a time, so the whole value is refused with a single
  // line.
  const AICarConfig none = ReadChecked<AICarConfig>(engine::Json::array({1, 2}), "Racer");
  EXPECT_EQ(none, AICarConfig{});
  EXPECT_EQ(log().Warnings(),
            std::vector<std::string>{"[PoliceChase] Racer is not a record; using the defaults"});
}

TEST_F(DriverRecordChecksTest, TheShippedAssetsReadCleanOnceAndAreHeldUnderTheirPaths) {
  const auto data = LoadChecked<PoliceInterceptAI>(PoliceInterceptAI::AssetPath);
  ASSERT_NE(data, nullptr);
  // The pointers are compared, not the contents: a second load must return the object already
  // held, so whoever loads this path shares one record.
  EXPECT_EQ(data, LoadChecked<PoliceInterceptAI>(PoliceInterceptAI::AssetPath));
  EXPECT_NE(LoadChecked<BotMovementSettingsSO>(BotMovementSettingsSO::AssetPath), nullptr);
  EXPECT_NE(LoadChecked<BotBehaviorPreset>(BotBehaviorPreset::AssetPath), nullptr);
  EXPECT_NE(LoadChecked<WheelColliderSettingsSO>(WheelColliderSettingsSO::FrontAssetPath), nullptr);
  EXPECT_NE(LoadChecked<WheelColliderSettingsSO>(WheelColliderSettingsSO::RearAssetPath), nullptr);
  // Kept as authored: they read, and hold the values they were made with.
  const auto follow = engine::Resources::Load<FollowPlayerAI>(FollowPlayerAI::AssetPath);
  ASSERT_NE(follow, nullptr);
  // The layer is copied from the loaded record, which takes it out of the comparison. The
  // remaining fields must equal their defaults.
  EXPECT_EQ(*follow, FollowPlayerAI{.trafficLayer = follow->trafficLayer});
  const auto newer = engine::Resources::Load<PoliceNewInterceptAI>(PoliceNewInterceptAI::AssetPath);
  ASSERT_NE(newer, nullptr);
  EXPECT_EQ(*newer, PoliceNewInterceptAI{});
  // A path with no asset gives null and, as the next line shows, no warning, so callers have to
  // test the pointer.
  EXPECT_EQ(LoadChecked<PoliceInterceptAI>("Police/Missing"), nullptr);
  // Read last so that it covers the loads above as well: a shipped value outside its limits would
  // show up here.
  EXPECT_TRUE(log().Warnings().empty());
}

}  // namespace
}  // namespace tarn
