/*
 * Checks which string keys the tuning kinds, wheel settings, colours and materials map to. The
 * GetKey overloads return an optional that is empty for a value outside the enum, while a separate
 * map gives some tuning kinds a second string.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/tuning/properties/TuningKeys.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class TuningKeysTest : public test::AppFixture {};

TEST_F(TuningKeysTest, SelectionIdsAndBoughtFragmentsFollowTheKind) {
  // The two strings may differ, as for wheel, or be equal, as for neon; wheelDiameter has a
  // selection key but no map entry.
  struct Case {
    TuningType type;
    const char* selection;
    const char* fragment;  // null: the kind has none
  };
  const Case cases[] = {
      {TuningType::wheel, "wheelTuningSelected", "wheelTuning"},
      {TuningType::spoiler, "spoilerTuningSelected", "spoilerTuning"},
      {TuningType::skin, "skinTuningSelected", "skinTuning"},
      {TuningType::combine, "combineTuningSelected", "combineTuning"},
      {TuningType::wheelDiameter, "WheelDiameter", nullptr},
      {TuningType::decorInside_0, "decorInside_0", "decorInside_0"},
      {TuningType::neon, "neon", "neon"},
  };
  const auto& fragments = TuningKeys::tuningTypeKey();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    EXPECT_EQ(TuningKeys::GetKey(c.type), std::string_view(c.selection));
    const auto fragment = fragments.find(c.type);
    if (c.fragment == nullptr) {
      EXPECT_EQ(fragment, fragments.end());
    } else {
      ASSERT_NE(fragment, fragments.end());
      EXPECT_EQ(fragment->second, c.fragment);
    }
  }
  EXPECT_EQ(fragments.size(), 26U);
  // The cast makes a value without a key; the lookup answers with an empty optional instead of
  // throwing.
  EXPECT_FALSE(TuningKeys::GetKey(static_cast<TuningType>(27)).has_value());
}

TEST_F(TuningKeysTest, WheelColourAndMaterialKeysAreTheirNames) {
  EXPECT_EQ(TuningKeys::GetKey(WheelType::suspensionFront), "suspensionFront");
  EXPECT_EQ(TuningKeys::GetKey(WheelType::widthRear), "widthRear");
  EXPECT_EQ(TuningKeys::GetKey(ColorType::ColorDiskSecond), "colorDiskSecond");
  // Keys can't be derived from enumerator spelling: SmoothnessBody gives smoothBody, and
  // WheelWidthFront drops its prefix.
  EXPECT_EQ(TuningKeys::GetKey(CarMaterialType::SmoothnessBody), "smoothBody");
  EXPECT_EQ(TuningKeys::GetKey(CarMaterialType::WheelWidthFront), "widthFront");
  EXPECT_FALSE(TuningKeys::GetKey(static_cast<WheelType>(10)).has_value());
}

}  // namespace
}  // namespace tarn
