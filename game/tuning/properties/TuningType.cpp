/*
 * Gives a part kind its name by using the enum value as an index into a fixed table. The names are
 * more than log text: TuningKeys builds stored property keys from them, so changing one would cut
 * the link to values saved under the old key.
 */
#include "game/tuning/properties/TuningType.h"

#include <array>

namespace tarn {

const char* ToString(TuningType type) {
  // Position is meaning here: "wheel" sits at 0 and "neon" at 26, matching the enum values, so a
  // new name goes at the end together with a higher TuningTypeCount. Too many names fail to
  // compile, but too few leave null pointers in the last places, and callers build a std::string
  // straight from the result.
  static constexpr std::array<const char*, TuningTypeCount> kNames = {"wheel",
                                                                      "mirror",
                                                                      "guba",
                                                                      "luk",
                                                                      "frontWindow",
                                                                      "rearWindow",
                                                                      "rearDiff",
                                                                      "plavnik",
                                                                      "spoiler",
                                                                      "ubka",
                                                                      "frontLight",
                                                                      "frontHrom",
                                                                      "frontSecondHrom",
                                                                      "rearHrom",
                                                                      "rearSecondHrom",
                                                                      "sideHrom",
                                                                      "sideSecondHrom",
                                                                      "frontBumper",
                                                                      "rearBumper",
                                                                      "rearLight",
                                                                      "exhaust",
                                                                      "bonnet",
                                                                      "skin",
                                                                      "combine",
                                                                      "wheelDiameter",
                                                                      "decorInside_0",
                                                                      "neon"};
  // Kept signed so that the lower bound test can catch negative values. 26 gives "neon", while -1
  // and 27 both give an empty string instead of reading outside the array.
  const auto index = static_cast<std::int32_t>(type);
  return index >= 0 && index < TuningTypeCount ? kNames[static_cast<std::size_t>(index)] : "";
}

}  // namespace tarn
