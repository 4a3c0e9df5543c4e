/*
 * Looks enum values up in small constant tables of names and checks each way a value without a row
 * is handled: its number as text, a fallback given by the caller, or a null pointer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/text/EnumNames.h"

namespace tarn::engine {
namespace {

enum class Signed : int { Minus = -2, Zero = 0, Two = 2 };
enum class Small : std::uint8_t { A = 1, B = 200 };

constexpr EnumName<Signed> kSigned[] = {
    {Signed::Minus, "Minus"}, {Signed::Zero, "Zero"}, {Signed::Two, "Two"}};
// B has no row, so each lookup of it takes the path for a missing name.
constexpr EnumName<Small> kSmall[] = {{Small::A, "A"}};

TEST(EnumNamesTest, ARowGivesItsNameAndAMissingOneItsNumberOrTheFallback) {
  EXPECT_EQ(EnumNameOrNumber(Signed::Minus, kSigned), "Minus");
  EXPECT_EQ(EnumNameOrNumber(Signed::Two, kSigned), "Two");
  // The value matches no enumerator at all, and its number keeps the sign.
  EXPECT_EQ(EnumNameOrNumber(static_cast<Signed>(-7), kSigned), "-7");
  // An unsigned byte reads as a number, never as a character.
  EXPECT_EQ(EnumNameOrNumber(Small::B, kSmall), "200");
  EXPECT_STREQ(EnumNameOr(Small::B, kSmall, "Unknown"), "Unknown");
  EXPECT_STREQ(EnumNameOr(Small::A, kSmall, "Unknown"), "A");
  EXPECT_EQ(FindEnumName(Small::B, kSmall), nullptr);
  static_assert(std::string_view(EnumNameOr(Signed::Zero, kSigned, "")) == "Zero",
                "usable in constant expressions");
}

}  // namespace
}  // namespace tarn::engine
