/*
 * Tests the walker that moves along a path and checks its lanes, and the helper that turns a
 * body's velocity. The walker tests advance frame by frame and read its distance and log lines;
 * the velocity test calls Step directly with chosen times.
 */
#include <gtest/gtest.h>

#include "LaneToolsSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/traffic/tools/MovingPath.h"
#include "game/traffic/tools/RigidbodyVelocityInterpolator.h"
#include "game/traffic/tools/TrafficCarsEater.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class MovingPathTest : public test::AppFixture {
 protected:
  // The walker gets a pointer to the caller's path, so the path must stay alive while frames run.
  MovingPath* Make(const engine::VertexPath& path, const std::vector<float>& offsets) {
    auto* walker = engine::GameObject::Create("walker")->AddComponent<MovingPath>();
    walker->pathCreator = &path;
    walker->roadLayout = test::LayoutOf(offsets);
    walker->deltaDistance = 5.0f;
    walker->maxErrorDistance = 1.0f;
    return walker;
  }
  std::size_t Reports() { return test::CountContaining(log(), "origDistance : "); }
};

TEST_F(MovingPathTest, WalksFiveMetresAFrameInHalfMetreStepsAndStaysQuietOnAStraightRoad) {
  const engine::VertexPath path = test::StraightPath(100.0f);
  MovingPath* walker = Make(path, {-5.25f, 5.25f});
  Tick();
  EXPECT_EQ(walker->distanceOnPath, 0.0f);  // idle until started
  walker->StartTest();
  Tick();
  EXPECT_NEAR(walker->distanceOnPath, 5.0f, 1e-4f);
  EXPECT_NEAR(walker->transform()->position().z, 5.0f, 1e-4f);
  Frames(3);
  EXPECT_NEAR(walker->distanceOnPath, 20.0f, 1e-3f);
  EXPECT_EQ(Reports(), 0u);
  // Thirty more frames of 5 m would lead to 170 m, but the walk ends in the first frame that
  // reaches the 100 m length, hence less than one frame's step beyond it.
  Frames(30);  // stops by itself at the end
  EXPECT_GE(walker->distanceOnPath, path.Length());
  EXPECT_LT(walker->distanceOnPath, path.Length() + 5.0f);

  walker->StopTest();
  EXPECT_TRUE(walker->pause);
  // Stopping puts the distance 1 m past the end, where later frames leave it; only a new start
  // returns it to 0.
  EXPECT_EQ(walker->distanceOnPath, path.Length() + 1.0f);
  Frames(2);
  EXPECT_EQ(walker->distanceOnPath, path.Length() + 1.0f);
  walker->StartTest();
  EXPECT_EQ(walker->distanceOnPath, 0.0f);
  Tick();
  EXPECT_NEAR(walker->distanceOnPath, 5.0f, 1e-4f);
}

TEST_F(MovingPathTest, ReportsEachSampleWhereALaneMapsBackAwayFromTheWalker) {
  const engine::VertexPath path = test::CirclePath(20.0f);
  MovingPath* walker = Make(path, {25.0f, 1.75f});
  walker->StartTest();
  Tick();
  // The lane set 25 m in towards the centre of a 20 m circle lies past the centre, by
  // the far side: ten reports in a frame, one a sub-step; the lane near the path none.
  EXPECT_EQ(Reports(), 10u);
  EXPECT_EQ(test::CountContaining(log(), "laneOffset : 25 OffsetDistance : "), 10u);
  // The circle starts at z = 20, so the first sample's lane point is at 20 - 25 = -5. The nearest
  // path point is then on the far side, about half a lap from distance 0.
  EXPECT_EQ(test::CountContaining(
                log(), "origDistance : 0.00, lanePosition : (0.00, 0.00, -5.00), sampledDistance : "),
            1u);
}

using RigidbodyVelocityInterpolatorTest = MovingPathTest;

TEST_F(RigidbodyVelocityInterpolatorTest, TurnsTheVelocityTowardsTheExpectedDirection) {
  auto* body = engine::GameObject::Create("body")->AddComponent<engine::Rigidbody>();
  body->SetUseGravity(false);
  RigidbodyVelocityInterpolator turner(body);
  EXPECT_EQ(turner.Rigidbody(), body);
  turner.SetExpectedDirection({1, 0, 0});
  struct Case {
    float dt;
    glm::vec3 expected;
  };
  // The time is the blend factor, held between 0 and 1: 0.5 mixes (0, 0, 10) and (10, 0, 0) evenly
  // into (5, 0, 5), 2 counts as 1 and -1 as 0. The mix is linear, so speed dips during the turn.
  for (const Case c :
       {Case{0.0f, {0, 0, 10}}, Case{0.5f, {5, 0, 5}}, Case{2.0f, {10, 0, 0}}, Case{-1.0f, {0, 0, 10}}}) {
    body->SetVelocity({0, 0, 10});
    turner.Step(c.dt);
    const glm::vec3 v = body->velocity();
    EXPECT_NEAR(v.x, c.expected.x, 1e-4f) << c.dt;
    EXPECT_NEAR(v.z, c.expected.z, 1e-4f) << c.dt;
  }
  engine::GameObject::Create("eater")->AddComponent<TrafficCarsEater>();
  engine::DestroyImmediate(body->gameObject());
  turner.Step(1.0f);  // a destroyed body is left alone
  EXPECT_EQ(turner.Rigidbody(), nullptr);
}

}  // namespace
}  // namespace tarn
