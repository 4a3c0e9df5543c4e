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

// Which surface of a part a skin paints.
enum class SkinType : std::int32_t { None = 0, Body = 1, Window = 2, BodyWithoutSkin = 3 };

// The categories of the tuning screens. A category meets a TuningType only through a
// car's catalogue.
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

}  // namespace tarn
