/*
 * Tests the validator that samples each lane of a layout and maps the points back to the path,
 * keeping those that land too far from where they began. The lanes run off the main thread, so a
 * test starts a validation, then calls Finish to join them and tick before it reads results or the
 * log. Straight paths stand for the good case and a 20 m circle with a 25 m offset for the failing
 * one.
 */
#include <gtest/gtest.h>

#include <string>

#include "LaneToolsSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/EditorDrawing.h"
#include "game/traffic/tools/PathValidator.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class PathValidatorTest : public test::AppFixture {
 protected:
  // The path's transform belongs to an object of its own, so a test can move the road without
  // moving the validator.
  PathValidator* Make(const engine::VertexPath& path, std::shared_ptr<RoadLayout> layout) {
    pathObject = engine::GameObject::Create("road");
    auto* validator = engine::GameObject::Create("validator")->AddComponent<PathValidator>();
    validator->SetPath(&path, pathObject->transform());
    validator->SetLayout(std::move(layout));
    return validator;
  }
  // Joins the lanes and lets the main thread log what they posted.
  void Finish(PathValidator& validator) {
    validator.WaitForLanes();
    Tick();
  }
  engine::GameObject* pathObject = nullptr;
};

// Without a bend, a point set sideways by any amount still has its own starting point as the
// nearest one, so even 40 m gives no failure.
TEST_F(PathValidatorTest, AStraightPathValidatesCleanForAnyOffset) {
  const engine::VertexPath path = test::StraightPath(60.0f);
  PathValidator* validator = Make(path, test::LayoutOf({-40.0f, -5.25f, 0.0f, 1.75f, 40.0f}));
  validator->StartValidation();
  EXPECT_TRUE(validator->isValidating());
  Finish(*validator);
  EXPECT_FALSE(validator->isValidating());
  EXPECT_TRUE(validator->Fails().empty());
  for (int lane = 0; lane < 5; ++lane)
    EXPECT_EQ(test::CountContaining(log(), ": Lane #" + std::to_string(lane) + ", Fails: 0"), 1u) << lane;
  EXPECT_EQ(log().Count("Finished validation."), 1u);
}

TEST_F(PathValidatorTest, ALaneWiderThanTheBendFoldsThere) {
  const engine::VertexPath path = test::CirclePath(20.0f);
  struct Case {
    float offset;
    int resolution;
    bool fails;
  };
  // Positive offsets go inwards: 5.25 leaves a radius of 14.75 and -5.25 gives 25.25, both good,
  // while 25 passes the centre. The verdict must be the same with and without a coarse first pass.
  for (const Case c : {Case{5.25f, 0, false}, Case{-5.25f, 0, false}, Case{25.0f, 0, true},
                       Case{25.0f, 16, true}, Case{-5.25f, 16, false}}) {
    PathValidator* validator = Make(path, test::LayoutOf({c.offset}));
    validator->m_resolution = c.resolution;
    validator->m_stepDistance = 0.5f;
    validator->StartValidation();
    Finish(*validator);
    EXPECT_EQ(!validator->Fails().empty(), c.fails) << c.offset << " at " << c.resolution;
    // The path measures the gap because the loop closes: distances just after 0 and just before
    // its 125.7 m length are neighbours, though their plain difference is large.
    for (const LanePointData& fail : validator->Fails())
      EXPECT_GT(path.DistanceGap(fail.ActualDistance, fail.SampledDistance), validator->m_maxDistanceError);
  }
}

TEST_F(PathValidatorTest, AStartWhileValidatingIsIgnoredAndTheNextRunStartsEmpty) {
  const engine::VertexPath path = test::CirclePath(20.0f);
  PathValidator* validator = Make(path, test::LayoutOf({25.0f, 0.0f}));
  validator->StartValidation();
  validator->StartValidation();
  Finish(*validator);
  EXPECT_EQ(log().Count("Finished validation."), 1u);
  // Had the second start been accepted, this lane would have reported twice.
  EXPECT_EQ(test::CountContaining(log(), ": Lane #0, Fails: "), 1u);
  const std::size_t fails = validator->Fails().size();
  EXPECT_GT(fails, 0u);
  validator->StartValidation();  // a new run: its failures replace the last run's
  Finish(*validator);
  // Path and layout are unchanged, so the count must match the first run; kept failures would
  // double it.
  EXPECT_EQ(validator->Fails().size(), fails);
  EXPECT_EQ(log().Count("Finished validation."), 2u);
}

TEST_F(PathValidatorTest, ADestroyedValidatorStopsAndJoinsItsLanes) {
  const engine::VertexPath path = test::CirclePath(400.0f);
  PathValidator* validator = Make(path, test::LayoutOf({-5.25f, -1.75f, 1.75f, 5.25f}));
  // The circle is about 2513 m round, so a 1 mm step means some 2.5 million samples a lane.
  validator->m_stepDistance = 0.001f;  // far more samples than the test waits for
  validator->StartValidation();
  // The lanes read the path, a local of this test, so they must be joined before it goes. The tick
  // then gives any posted log line its chance to appear.
  engine::DestroyImmediate(validator->gameObject());
  Tick();
  EXPECT_EQ(log().Count("Finished validation."), 0u);
  EXPECT_EQ(test::CountContaining(log(), ", Fails: "), 0u);
}

TEST_F(PathValidatorTest, FailuresAreDrawnRedThroughThePathsTransform) {
  const engine::VertexPath path = test::CirclePath(20.0f);
  PathValidator* validator = Make(path, test::LayoutOf({25.0f}));
  validator->m_stepDistance = 1.0f;
  // Failures stay in the path's own space. The move shows only in the drawn lines, which is why
  // 100 is added to z in the expectations.
  pathObject->transform()->SetPosition({0, 0, 100});
  validator->StartValidation();
  Finish(*validator);
  const std::vector<LanePointData> fails = validator->Fails();
  ASSERT_FALSE(fails.empty());
  const engine::EditorDrawingRecord record = engine::EditorDrawing::Record([&] {
    // A colour other than red, to show that drawing puts the previous one back.
    engine::EditorDrawing::SetColor(engine::Color::blue());
    validator->OnDrawGizmosSelected();
    EXPECT_EQ(engine::EditorDrawing::color(), engine::Color::blue());
  });
  ASSERT_EQ(record.lines.size(), fails.size());
  EXPECT_EQ(record.lines[0].color, engine::Color::red());
  EXPECT_EQ(record.lines[0].from, fails[0].ActualPosition + glm::vec3(0, 0, 100));
  EXPECT_EQ(record.lines[0].to, fails[0].SampledPosition + glm::vec3(0, 0, 100));
}

// Without a path the start ends in a warning and no finish line. With a path but no lanes it
// finishes within the call, so neither a join nor a tick is needed.
TEST_F(PathValidatorTest, NoPathOrNoLanes) {
  auto* validator = engine::GameObject::Create("validator")->AddComponent<PathValidator>();
  validator->StartValidation();
  EXPECT_FALSE(validator->isValidating());
  EXPECT_EQ(log().Warnings().size(), 1u);
  const engine::VertexPath path = test::StraightPath(10.0f);
  validator->SetPath(&path, nullptr);
  validator->SetLayout(test::LayoutOf({}));
  validator->StartValidation();
  EXPECT_FALSE(validator->isValidating());
  EXPECT_EQ(log().Count("Finished validation."), 1u);
}

}  // namespace
}  // namespace tarn
