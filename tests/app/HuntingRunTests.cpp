// The hunting run's summary lines.

#include <gtest/gtest.h>

#include <string>

#include "HuntingRun.h"

namespace tarn::app {
namespace {

TEST(HuntingRunTest, TheSummaryNamesTheMapCarDuelsStoredLevelAndMoney) {
  const struct {
    TraceName map;
    // The three numbers are duels won, lost and left, in that order: {3, 1, 0} prints as "3 won, 1
    // lost, 0 left". Zero counts are printed too.
    HuntingRun::Tally tally;
    Difficulty level;
    int money;
    const char* expected;
  } cases[] = {
      {TraceName::Free,
       {3, 1, 0},
       Difficulty::Casual,
       3000,
       "Hunting: Free, Rio\nDuels: 3 won, 1 lost, 0 left\nDifficulty: Casual\nMoney: 3000\n"},
      {TraceName::Miami,
       {0, 0, 2},
       Difficulty::Story,
       0,
       "Hunting: Miami, Rio\nDuels: 0 won, 0 lost, 2 left\nDifficulty: Story\nMoney: 0\n"},
      {TraceName::Sunset,
       {12, 4, 1},
       Difficulty::Mythic,
       12000,
       "Hunting: Sunset, Rio\nDuels: 12 won, 4 lost, 1 left\nDifficulty: Mythic\nMoney: 12000\n"},
  };
  // The whole text is compared, so the order of the lines, the plain unseparated money and the
  // final line break all matter.
  for (const auto& c : cases)
    EXPECT_EQ(HuntingRun::Summary(c.map, "Rio", c.tally, c.level, c.money), c.expected);
}

}  // namespace
}  // namespace tarn::app
