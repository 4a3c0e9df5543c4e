/*
 * Checks the camera height and distance chosen for a car's height class, from the lookup itself
 * through the JSON names to the values in the loaded asset. CameraSettingsData searches its
 * records and falls back to constants. CommonGameplaySettings holds the settings passed to Init
 * for the running application, and TuningDataExtentions looks them up by the tuning's height key.
 * Init therefore has to come before the extensions, and a restart drops the settings again.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "game/base/GameplaySettings.h"
#include "game/tuning/TuningData.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// Its size is also the number of records expected in the asset, so a new height class has to be
// added both here and there.
constexpr CarHeights kAllHeights[] = {CarHeights::Low,      CarHeights::Middle, CarHeights::High,
                                      CarHeights::XLow,     CarHeights::XXLow,  CarHeights::XMiddle,
                                      CarHeights::XXMiddle, CarHeights::XHigh,  CarHeights::XXHigh};

TEST(CameraSettingsDataTests, LookupTakesTheFirstMatchOrTheConstants) {
  CameraSettingsData settings;
  // Records give the distance before the height, while the cases below give the height first:
  // {High, 7, 2} is expected as height 2 and distance 7.
  settings.PositionSettings = {
      {CarHeights::High, 7.0F, 2.0F},
      {CarHeights::Low, 5.0F, 1.2F},
      {CarHeights::High, 9.0F, 3.0F},
  };
  struct Case {
    CarHeights key;
    float height;
    float distance;
  };
  // XXHigh has no record and 42 is no listed height class, so both end at the constants, 1.0 and
  // 5.5.
  const Case cases[] = {
      {CarHeights::High, 2.0F, 7.0F},  // the earlier duplicate wins both lookups
      {CarHeights::Low, 1.2F, 5.0F},
      {CarHeights::XXHigh, 1.0F, 5.5F},
      {static_cast<CarHeights>(42), 1.0F, 5.5F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    EXPECT_EQ(settings.GetCameraHeight(c.key), c.height);
    EXPECT_EQ(settings.GetCameraDistance(c.key), c.distance);
  }

  const CameraSettingsData empty;
  for (CarHeights key : kAllHeights) {
    EXPECT_EQ(empty.GetCameraHeight(key), CameraSettingsData::CONST_CAMERA_HEIGHT);
    EXPECT_EQ(empty.GetCameraDistance(key), CameraSettingsData::CONST_CAMERA_DISTANCE);
  }
}

TEST(CameraSettingsDataTests, RecordsUseTheFieldNamesOfTheAsset) {
  GameplaySettingsData data;
  // The height class is stored as its number, here 3, so renumbering the enum would change the
  // meaning of stored records.
  data.CameraSettings.PositionSettings = {{CarHeights::XLow, 5.25F, 1.5F}};
  EXPECT_EQ(engine::JsonUtility::ToJson(data),
            R"({"CameraSettings":{"PositionSettings":[{"HeightKey":3,"Distance":5.25,"Height":1.5}]}})");
  EXPECT_EQ(engine::JsonUtility::ToJson(TuningData{CarHeights::XXHigh}), R"({"CarHeightKey":8})");
}

class GameplaySettingsTests : public test::AppFixture {};

TEST_F(GameplaySettingsTests, TheAssetPlacesEveryHeightClassOnce) {
  const auto data = engine::Resources::Load<GameplaySettingsData>(CommonGameplaySettings::ResourcePath);
  ASSERT_NE(data, nullptr);
  std::set<CarHeights> seen;
  for (const CemeraPositionData& entry : data->CameraSettings.PositionSettings) {
    // insert reports false for a key seen before. The lookup stops at the first match, so a second
    // record for a class would have no effect.
    EXPECT_TRUE(seen.insert(entry.HeightKey).second) << "duplicate " << static_cast<int>(entry.HeightKey);
    EXPECT_GT(entry.Height, 0.5F);
    EXPECT_LT(entry.Height, 4.0F);
    EXPECT_GT(entry.Distance, 3.0F);
    EXPECT_LT(entry.Distance, 10.0F);
  }
  // With duplicates ruled out, nine distinct keys mean that each class has its own record and none
  // falls back to the constants.
  EXPECT_EQ(seen.size(), std::size(kAllHeights));
  // Taller classes sit the camera higher and further back.
  const auto& s = data->CameraSettings;
  EXPECT_LT(s.GetCameraHeight(CarHeights::XXLow), s.GetCameraHeight(CarHeights::Low));
  EXPECT_LT(s.GetCameraHeight(CarHeights::Low), s.GetCameraHeight(CarHeights::Middle));
  EXPECT_LT(s.GetCameraHeight(CarHeights::Middle), s.GetCameraHeight(CarHeights::High));
  EXPECT_LT(s.GetCameraHeight(CarHeights::High), s.GetCameraHeight(CarHeights::XXHigh));
  EXPECT_LT(s.GetCameraDistance(CarHeights::XXLow), s.GetCameraDistance(CarHeights::XXHigh));
}

TEST_F(GameplaySettingsTests, ExtensionsReadTheSettingsInForce) {
  EXPECT_EQ(CommonGameplaySettings::CameraSettings(), nullptr);
  // Without settings the extension throws; the constants stand in for a missing record, not for
  // missing settings.
  EXPECT_THROW(TuningDataExtentions::GetCameraHieght(TuningData{}), std::logic_error);

  const auto data = engine::Resources::Load<GameplaySettingsData>("GameplaySettings");
  ASSERT_NE(data, nullptr);
  // Takes the loaded data as the settings in force. From here the extensions have to agree with a
  // direct lookup in the same data for all nine classes.
  CommonGameplaySettings::Init(*data);
  ASSERT_NE(CommonGameplaySettings::CameraSettings(), nullptr);
  for (CarHeights key : kAllHeights) {
    SCOPED_TRACE(static_cast<int>(key));
    const TuningData tuning{key};
    EXPECT_EQ(TuningDataExtentions::GetCameraHieght(tuning), data->CameraSettings.GetCameraHeight(key));
    EXPECT_EQ(TuningDataExtentions::GetCameraDistance(tuning), data->CameraSettings.GetCameraDistance(key));
  }

  // Another application starts without settings.
  Restart();
  EXPECT_EQ(CommonGameplaySettings::CameraSettings(), nullptr);
}

}  // namespace
}  // namespace tarn
