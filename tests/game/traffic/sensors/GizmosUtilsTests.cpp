#include <gtest/gtest.h>

#include <algorithm>

#include "engine/math/Math.h"
#include "engine/render/EditorDrawing.h"
#include "game/traffic/sensors/GizmosUtils.h"
#include "tarn_test/AppFixture.h"

namespace tarn::Vistel {
namespace {

using engine::Color;
using engine::EditorDrawing;
using engine::EditorDrawingRecord;

class GizmosUtilsTest : public test::AppFixture {};

void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(GizmosUtilsTest, CrossesRunAlongTheirAxes) {
  const EditorDrawingRecord world = EditorDrawing::Record([] { GizmosUtils::DrawCross({1, 2, 3}, 0.5f); });
  ASSERT_EQ(world.lines.size(), 3u);
  ExpectNear(world.lines[0].from, {0.5f, 2, 3});
  ExpectNear(world.lines[0].to, {1.5f, 2, 3});
  ExpectNear(world.lines[2].to, {1, 2, 3.5f});

  const EditorDrawingRecord turned = EditorDrawing::Record([] {
    GizmosUtils::DrawCross2D({0, 0, 0}, engine::Euler(0, 90, 0), 1.0f);
  });
  ASSERT_EQ(turned.lines.size(), 2u);
  ExpectNear(turned.lines[0].to, {0, 0, -1});  // x turned a quarter about y
  ExpectNear(turned.lines[1].to, {0, 1, 0});
  EXPECT_TRUE(EditorDrawing::Record([] {}).lines.empty());
}

TEST_F(GizmosUtilsTest, AnArrowColoursOneSideOfEachOutlineAndKeepsTheColour) {
  const EditorDrawingRecord record = EditorDrawing::Record([] {
    EditorDrawing::SetColor(Color::blue());
    GizmosUtils::DrawDirectionArrow({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 2.0f);
    EXPECT_EQ(EditorDrawing::color(), Color::blue());
  });
  ASSERT_EQ(record.lines.size(), 14u);  // two outlines of three lines a side and a foot
  const auto count = [&](const Color& c) {
    return std::count_if(record.lines.begin(), record.lines.end(),
                         [&](const auto& l) { return l.color == c; });
  };
  EXPECT_EQ(count(Color::green()), 3);
  EXPECT_EQ(count(Color::red()), 3);
  EXPECT_EQ(count(Color::blue()), 8);
  // The first outline lies in the plane of up: its coloured side is above the axis,
  // the head 0.3 m wide each way starting at 1.5 m, the tip at 2 m.
  ExpectNear(record.lines[0].from, {0, 0.09f, 0});
  ExpectNear(record.lines[1].to, {0, 0.3f, 1.5f});
  ExpectNear(record.lines[2].to, {0, 0, 2});
  // The second in the plane of up × direction (+x here).
  ExpectNear(record.lines[8].to, {0.3f, 0, 1.5f});

  const EditorDrawingRecord tinted = EditorDrawing::Record([] {
    GizmosUtils::DrawDirectionArrow(Color::magenta(), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0f);
  });
  EXPECT_EQ(std::count_if(tinted.lines.begin(), tinted.lines.end(),
                          [](const auto& l) { return l.color == Color::magenta(); }),
            6);
}

}  // namespace
}  // namespace tarn::Vistel
