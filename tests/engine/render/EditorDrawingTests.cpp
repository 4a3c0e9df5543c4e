/*
 * Checks that lines and wire spheres are collected only while a recording pass runs, each with the
 * colour current at the call. Record runs a callback and returns what was drawn during it; the
 * static drawing calls find their pass through the application in scope, which is why the second
 * test switches applications in the middle of a pass.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/render/EditorDrawing.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

class EditorDrawingTest : public test::AppFixture {};

TEST_F(EditorDrawingTest, RecordsOnlyInsideAPassWithTheColourOfEachCall) {
  EditorDrawing::SetColor(Color::red());  // outside a pass: nothing changes, nothing is kept
  EditorDrawing::DrawLine({0, 0, 0}, {1, 0, 0});
  EXPECT_FALSE(EditorDrawing::isDrawing());

  const EditorDrawingRecord record = EditorDrawing::Record([] {
    EXPECT_TRUE(EditorDrawing::isDrawing());
    EXPECT_EQ(EditorDrawing::color(), Color::white());
    EditorDrawing::DrawLine({0, 0, 0}, {0, 1, 0});
    EditorDrawing::SetColor(Color::green());
    EditorDrawing::DrawWireSphere({1, 2, 3}, 0.5f);
    // Still green, since the colour lasts until the next SetColor. Lines and spheres go to
    // separate lists, so this is lines[1] although it is the third call.
    EditorDrawing::DrawLine({0, 0, 0}, {0, 0, 1});
    // A nested pass draws into this one.
    EXPECT_TRUE(EditorDrawing::Record([] { EditorDrawing::DrawLine({1, 1, 1}, {2, 2, 2}); }).lines.empty());
  });
  ASSERT_EQ(record.lines.size(), 3u);
  EXPECT_EQ(record.lines[0], (EditorLine{{0, 0, 0}, {0, 1, 0}, Color::white()}));
  EXPECT_EQ(record.lines[1].color, Color::green());
  // The nested pass handed back no lines; its line was added to the outer record instead, in call
  // order.
  EXPECT_EQ(record.lines[2].to, glm::vec3(2, 2, 2));
  ASSERT_EQ(record.wireSpheres.size(), 1u);
  EXPECT_EQ(record.wireSpheres[0], (EditorWireSphere{{1, 2, 3}, 0.5f, Color::green()}));
  EXPECT_FALSE(EditorDrawing::isDrawing());

  // The next pass starts empty and white, and a pass that throws still ends.
  EXPECT_THROW(EditorDrawing::Record([] { throw std::runtime_error("x"); }), std::runtime_error);
  const EditorDrawingRecord next = EditorDrawing::Record([] { EditorDrawing::DrawLine({}, {1, 1, 1}); });
  ASSERT_EQ(next.lines.size(), 1u);
  EXPECT_EQ(next.lines[0].color, Color::white());
}

TEST_F(EditorDrawingTest, EachApplicationHasItsOwnPass) {
  Application other;
  EditorDrawingRecord inner;
  const EditorDrawingRecord outer = EditorDrawing::Record([&] {
    Application::Scope scope(other);
    EXPECT_FALSE(EditorDrawing::isDrawing());
    EditorDrawing::DrawLine({}, {1, 0, 0});  // the other application runs no pass
    inner = EditorDrawing::Record([] { EditorDrawing::DrawWireSphere({}, 1.0f); });
  });
  EXPECT_TRUE(outer.lines.empty());
  EXPECT_TRUE(outer.wireSpheres.empty());
  EXPECT_EQ(inner.wireSpheres.size(), 1u);
  {
    // The other application is made current for its own shutdown, and the block ends that scope
    // before the object is destroyed.
    Application::Scope scope(other);
    other.Shutdown();
  }
}

}  // namespace
}  // namespace tarn::engine
