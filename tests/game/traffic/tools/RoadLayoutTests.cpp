/*
 * Tests the road layout: its width, its lookup of lanes and neighbours, its random picks and the
 * layouts shipped for the circle maps. Most layouts come from LayoutOf, which hands SetLanes lanes
 * with index 0 and not reversed. A lookup that finds nothing must give InvalidLane, whose index is
 * -1.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "LaneToolsSupport.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "game/traffic/tools/RoadLayout.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using Lane = RoadLayout::RoadLane;

TEST(RoadLayoutTest, TheWidthSpansTheOutermostLaneEdges) {
  struct Case {
    std::vector<float> offsets;
    float width;
    float expected;
  };
  // Half a lane is added beyond each outer centre: -5.25 - 1.75 = -7 to 5.25 + 1.75 = 7 makes 14.
  // A lone lane's width does not depend on its offset, and no lanes give 0.
  for (const Case& c : {Case{{-3.5f, 3.5f}, 3.5f, 10.5f}, Case{{-5.25f, -1.75f, 1.75f, 5.25f}, 3.5f, 14.0f},
                        Case{{2.0f}, 3.0f, 3.0f}, Case{{}, 3.5f, 0.0f}}) {
    EXPECT_FLOAT_EQ(test::LayoutOf(c.offsets, c.width)->roadWidth(), c.expected) << c.offsets.size();
  }
  const auto layout = test::LayoutOf({-1, 0, 1});
  // The lanes went in with index 0, so these numbers come from SetLanes.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(layout->lanes()[static_cast<std::size_t>(i)].index, i);
}

TEST(RoadLayoutTest, LanesAndNeighboursInsideTheArrayOnly) {
  const auto layout = test::LayoutOf({-3.5f, 0.0f, 3.5f});
  Lane lane, left, right;
  struct Case {
    int index;
    bool found;
    int left;
    int right;
  };
  for (const Case c : {Case{0, true, -1, 1}, Case{1, true, 0, 2}, Case{2, true, 1, -1},
                       Case{3, false, -1, -1}, Case{-1, false, -1, -1}}) {
    // The same variable serves each case, so a failed lookup must overwrite the lane found before
    // it. Its neighbours are then invalid as well.
    EXPECT_EQ(layout->GetLane(c.index, lane), c.found) << c.index;
    EXPECT_EQ(lane.IsValid(), c.found);
    layout->GetNeighborLanes(lane, left, right);
    EXPECT_EQ(left.index, c.left) << c.index;
    EXPECT_EQ(right.index, c.right) << c.index;
  }
  const auto single = test::LayoutOf({0.0f});
  ASSERT_TRUE(single->GetLane(0, lane));
  single->GetNeighborLanes(lane, left, right);
  EXPECT_FALSE(left.IsValid());
  EXPECT_FALSE(right.IsValid());
  EXPECT_EQ(left, RoadLayout::InvalidLane);
}

class RoadLayoutAppTest : public test::AppFixture {};

TEST_F(RoadLayoutAppTest, RandomLanesComeFromTheMatchingOnes) {
  auto layout = test::LayoutOf({-5.25f, -1.75f, 1.75f, 5.25f});
  std::vector<Lane> lanes = layout->lanes();
  // Works on a copy of the lanes, which takes effect only when set again.
  lanes[0].reversed = lanes[1].reversed = true;
  layout->SetLanes(lanes);
  std::set<int> any, reversed, along;
  Lane lane;
  // With even picks, the chance that 200 draws miss one of four lanes is far below one in a
  // billion, so the full sets can be expected.
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(layout->GetRandomLane(lane));
    any.insert(lane.index);
    ASSERT_TRUE(layout->GetRandomLane(true, lane));
    reversed.insert(lane.index);
    ASSERT_TRUE(layout->GetRandomLane(false, lane));
    along.insert(lane.index);
  }
  EXPECT_EQ(any, (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(reversed, (std::set<int>{0, 1}));
  EXPECT_EQ(along, (std::set<int>{2, 3}));
  // The single lane is not reversed, so a request for a reversed one finds nothing and clears the
  // earlier result.
  const auto none = test::LayoutOf({1.0f});
  EXPECT_FALSE(none->GetRandomLane(true, lane));
  EXPECT_EQ(lane, RoadLayout::InvalidLane);
  EXPECT_FALSE(RoadLayout().GetRandomLane(lane));
}

TEST_F(RoadLayoutAppTest, TheCircleRoadsHaveFourLanesThreeAndAHalfMetresWide) {
  for (const char* map : {"Snow", "LongCircle", "ShortCircle"}) {
    const auto layout = engine::Resources::Load<RoadLayout>(std::string(RoadLayout::AssetFolder) + map);
    ASSERT_NE(layout, nullptr) << map;
    ASSERT_EQ(layout->laneCount(), 4) << map;
    // Neighbouring centres are 3.5 m apart, one lane width, so the lanes touch and span -7 to 7.
    const float offsets[] = {-5.25f, -1.75f, 1.75f, 5.25f};
    for (int i = 0; i < 4; ++i) {
      const Lane& lane = layout->lanes()[static_cast<std::size_t>(i)];
      EXPECT_EQ(lane.index, i);
      EXPECT_FLOAT_EQ(lane.offsetFromCenter, offsets[i]);
      EXPECT_FLOAT_EQ(lane.width, 3.5f);
    }
    EXPECT_FLOAT_EQ(layout->roadWidth(), 14.0f);
  }
}

}  // namespace
}  // namespace tarn
