#pragma once

#include <cstdint>

namespace tarn {

// The kinds of car part. The values are stored and sent, so they never change.
enum class TuningType : std::int32_t {
  wheel = 0,
  mirror = 1,
  guba = 2,
  luk = 3,
  frontWindow = 4,
  rearWindow = 5,
  rearDiff = 6,
  plavnik = 7,
  spoiler = 8,
  ubka = 9,
  frontLight = 10,
  frontHrom = 11,
  frontSecondHrom = 12,
  rearHrom = 13,
  rearSecondHrom = 14,
  sideHrom = 15,
  sideSecondHrom = 16,
  frontBumper = 17,
  rearBumper = 18,
  rearLight = 19,
  exhaust = 20,
  bonnet = 21,
  skin = 22,
  combine = 23,
  wheelDiameter = 24,
  decorInside_0 = 25,
  neon = 26,
};

inline constexpr int TuningTypeCount = 27;

// The categories of the tuning screens; a car's catalogue ties each to a part kind.
enum class TuningCategory : std::int32_t {
  None = 0,
  BodyPaint = 1,
  RimsPaint = 2,
  GlassPaint = 3,
  Rims = 4,
  Stance = 5,
  FrontBumper = 6,
  FrontStyling = 7,
  Hood = 8,
  Headlights = 9,
  SideStyling = 10,
  Skirt = 11,
  Mirror = 12,
  RearBumper = 13,
  Spoiler = 14,
  BackStyling = 15,
  Exhaust = 16,
  Skin = 17,
  Roof = 18,
  InteriorDecor_0 = 19,
  Neon = 20,
};

// The groups of the category menu.
enum class TuningCategoryGroup : std::int32_t {
  None = 0,
  Styling = 1,
  Wheels = 2,
  Front = 3,
  Side = 4,
  Back = 5,
  Interior = 6,
};

// How a catalogue element is obtained. Career and TLE elements are switched to Free or
// Currency in memory when their reward is granted.
enum class UnlockType : std::int32_t { Free = 0, Currency = 1, Career = 2, TLE = 3 };

// Which surface of a part a skin paints.
enum class SkinType : std::int32_t { None = 0, Body = 1, Window = 2, BodyWithoutSkin = 3 };

// The stance values; each one's property id is its name.
enum class WheelType : std::int32_t {
  suspensionFront = 0,
  camberFront = 1,
  wheelExitFront = 2,
  suspensionRear = 3,
  camberRear = 4,
  wheelExitRear = 5,
  wheelScaleFront = 6,
  wheelScaleRear = 7,
  widthFront = 8,
  widthRear = 9,
};

// The paint targets of the key table.
enum class ColorType : std::int32_t { ColorBody = 0, ColorDisk = 1, ColorDiskSecond = 2, ColorWindow = 3 };

// The material values of the key table.
enum class CarMaterialType : std::int32_t {
  MetallicBody = 0,
  SmoothnessBody = 1,
  MetallicDisk = 2,
  SmoothnessDisk = 3,
  MetallicDiskSecond = 4,
  SmoothnessDiskSecond = 5,
  Toner = 6,
  WheelWidthFront = 7,
  WheelWidthRear = 8,
};

// The state of one element of the tuning screens' element strip.
enum class PointType : std::int32_t { Lock = 0, Selected = 1, Unlock = 2, Premium = 3, BatlePass = 4 };

namespace TuningUI {

// The colour targets a colour switcher of the tuning screens offers.
enum class ColorType : std::int32_t {
  None = 0,
  BodyColor = 1,
  DiskColor = 2,
  DiskSecondColor = 3,
  GlassColor = 4,
  DiskColor_3 = 5,
  BodyColor_1 = 6,
  BodyColor_2 = 7,
  BodyColor_3 = 8,
  BodyWaveColor = 9,
};

}  // namespace TuningUI

// The enumerator's name, as log lines print it ("spoiler"); empty for other values.
const char* ToString(TuningType type);

}  // namespace tarn
