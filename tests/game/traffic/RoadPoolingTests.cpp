/*
 * Checks how the road pool handles a road piece: Init switches it on, centres it on the road and
 * lists it once, and ResetPhysicObjects later puts knocked props back where they belong. The piece
 * is built first and its linker handed to MakePool, because Init works on the road set there. A
 * null road, a missing resetter and a destroyed piece must all pass without an error.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "../scene/support/RoadPiece.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/scene/road/PhysicRoadReseter.h"
#include "game/scene/road/RoadPathLinker.h"
#include "game/scene/run/Linker.h"
#include "game/traffic/Tarn_RoadPooling.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;
using test::RoadPiece;

constexpr float kTolerance = 1e-3f;
constexpr float kStep = 0.02f;

class RoadPoolingTest : public test::AppFixture {
 protected:
  Tarn_RoadPooling* MakePool(RoadPathLinker* road) {
    // The road is set inside the construction bracket, so the pool already has it by the time it
    // wakes.
    app().world().BeginConstruction();
    GameObject* scene = GameObject::Create("Scene");
    linker = scene->AddComponent<Linker>();
    Tarn_RoadPooling* pool = scene->AddComponent<Tarn_RoadPooling>();
    pool->roadObjects.roadObject = road;
    app().world().EndConstruction();
    return pool;
  }
  static float Distance(const glm::vec3& a, const glm::vec3& b) { return glm::distance(a, b); }

  Linker* linker = nullptr;
};

TEST_F(RoadPoolingTest, InitActivatesAnInactivePieceOnTheRoadsCentreLineAtItsOwnHeightAndDistance) {
  // An x of 7.5 shows that Init sets x to 0, while the height of -0.2 and the distance of 240 have
  // to survive.
  RoadPiece piece = RoadPiece::Build({7.5f, -0.2f, 240.0f}, /*active=*/false);
  Tarn_RoadPooling* pool = MakePool(piece.linker);
  EXPECT_EQ(linker->Tarn_RoadPooling.Get(), pool);
  EXPECT_FLOAT_EQ(pool->RoadLength(), 60.0f);
  EXPECT_TRUE(pool->Roads().empty());

  pool->Init();
  EXPECT_TRUE(piece.root->activeSelf());
  EXPECT_LT(Distance(piece.root->transform()->position(), {0.0f, -0.2f, 240.0f}), kTolerance);
  ASSERT_EQ(pool->Roads().size(), 1u);
  EXPECT_EQ(pool->Roads()[0].Get(), piece.linker);
  // Woken before its reset, the piece has its props recorded and back in their template state.
  EXPECT_FALSE(piece.cone.body->isKinematic());
  // The two props differ in their template state: the cone is free to move and the sign is fixed.
  // A reset that treated them alike would fail on one of them.
  EXPECT_TRUE(piece.sign.body->isKinematic());
  EXPECT_LT(Distance(piece.cone.body->position(), glm::vec3(0.0f, -0.2f, 240.0f) + piece.cone.localPosition),
            kTolerance);
  EXPECT_TRUE(log().Warnings().empty());

  pool->Init();  // the road is listed once
  EXPECT_EQ(pool->Roads().size(), 1u);
}

TEST_F(RoadPoolingTest, ResettingThePhysicObjectsWaitsAFrameAndLeavesThePieceWhereItIs) {
  RoadPiece piece = RoadPiece::Build({0.0f, 0.0f, 60.0f});
  Tarn_RoadPooling* pool = MakePool(piece.linker);
  pool->Init();
  // The props must return relative to where the piece is now, at -440, and not to the 60 at which
  // Init found it.
  piece.root->transform()->SetPosition({0.0f, 0.0f, -440.0f});  // re-centred since
  RoadPiece::Knock(piece.cone);
  RoadPiece::Knock(piece.sign);
  const glm::vec3 knocked = piece.cone.body->position();

  pool->ResetPhysicObjects();
  EXPECT_LT(Distance(piece.cone.body->position(), knocked), kTolerance) << "not in this frame";
  Tick(kStep);

  EXPECT_LT(Distance(piece.root->transform()->position(), {0.0f, 0.0f, -440.0f}), kTolerance);
  const glm::vec3 conePlace = glm::vec3(0.0f, 0.0f, -440.0f) + piece.cone.localPosition;
  // The cone is free again during the tick and may settle slightly, hence 5 cm here instead of
  // kTolerance.
  EXPECT_LT(Distance(piece.cone.body->position(), conePlace), 0.05f);
  EXPECT_FALSE(piece.cone.body->isKinematic());
  EXPECT_TRUE(piece.sign.body->isKinematic());
  EXPECT_TRUE(piece.cone.collider->enabled());
  EXPECT_TRUE(piece.sign.renderer->enabled());
}

TEST_F(RoadPoolingTest, APieceGoneOrWithoutAResetterIsPassedOver) {
  RoadPiece piece = RoadPiece::Build({0.0f, 0.0f, 0.0f});
  piece.linker->_physicResetter = nullptr;
  Tarn_RoadPooling* pool = MakePool(piece.linker);
  pool->Init();
  // The missing resetter costs one warning and nothing more.
  EXPECT_EQ(log().Warnings().size(), 1u);

  Tarn_RoadPooling* empty = MakePool(nullptr);
  empty->Init();
  EXPECT_TRUE(empty->Roads().empty());

  // The resetter is put back and Init repeated, so the pool knows a complete piece before that
  // piece is destroyed.
  piece.linker->_physicResetter = piece.resetter;
  pool->Init();
  engine::DestroyImmediate(piece.root);
  pool->ResetPhysicObjects();
  Tick(kStep);  // its resetter is gone: nothing to do
  EXPECT_EQ(log().Errors().size(), 0u);
}

}  // namespace
}  // namespace tarn
