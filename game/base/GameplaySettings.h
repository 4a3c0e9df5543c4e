#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"

namespace tarn {

struct TuningData;

// Height classes of cars, each with its own chase-camera placement.
enum class CarHeights : std::int32_t {
  Low = 0,
  Middle = 1,
  High = 2,
  XLow = 3,
  XXLow = 4,
  XMiddle = 5,
  XXMiddle = 6,
  XHigh = 7,
  XXHigh = 8,
};

struct CemeraPositionData {
  CarHeights HeightKey = CarHeights::Low;
  float Distance = 0.0F;  // m, camera distance behind the car
  float Height = 0.0F;    // m, camera height
  TARN_FIELDS(HeightKey, Distance, Height)
};

struct CameraSettingsData {
  static constexpr float CONST_CAMERA_DISTANCE = 5.5F;  // m, when no entry matches
  static constexpr float CONST_CAMERA_HEIGHT = 1.0F;    // m, when no entry matches

  std::vector<CemeraPositionData> PositionSettings;
  TARN_FIELDS(PositionSettings)

  // The first entry of the class wins; unknown classes get the constants.
  float GetCameraHeight(CarHeights heightKey) const;
  float GetCameraDistance(CarHeights heightKey) const;

 private:
  const CemeraPositionData* Find(CarHeights heightKey) const;
};

// The asset at resource path "GameplaySettings".
struct GameplaySettingsData {
  CameraSettingsData CameraSettings;
  TARN_FIELDS(CameraSettings)
};

// The gameplay settings in force in the current application.
class CommonGameplaySettings {
 public:
  static constexpr std::string_view ResourcePath = "GameplaySettings";

  static void Init(const GameplaySettingsData& data);
  // Null until Init has run.
  static const CameraSettingsData* CameraSettings();
};

// The chase-camera placement of a car, from its height class. Init must have run
// (the service start-up order sees to it); otherwise std::logic_error.
class TuningDataExtentions {
 public:
  static float GetCameraHieght(const TuningData& tuningData);
  static float GetCameraDistance(const TuningData& tuningData);
};

}  // namespace tarn
