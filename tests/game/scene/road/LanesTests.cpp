/*
 * Checks that lane markers link to their left and right neighbours and report a world position
 * that keeps up with the scene. The first test fills the neighbour links by hand and reads them
 * back, the second moves a marker and then its parent.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Object.h"
#include "game/scene/road/LinesData.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;

class LanesTest : public test::AppFixture {
 protected:
  static LinesData* Marker(float x, engine::Transform* parent = nullptr) {
    GameObject* go = GameObject::Create("Line");
    // The parent goes first so that the position set next is taken in the parent's space; with no
    // parent, x is the world position.
    go->transform()->SetParent(parent, false);
    go->transform()->SetLocalPosition({x, 0.2f, 0.0f});
    return go->AddComponent<LinesData>();
  }
};

TEST_F(LanesTest, NeighboursAreTheMarkersEitherSideAndEmptyAtTheEdges) {
  LinesData* only = Marker(0.0f);
  EXPECT_FALSE(only->leftLine) << "a one-lane road has nowhere to change to";
  EXPECT_FALSE(only->rightLine);

  std::vector<LinesData*> lanes = {Marker(-3.5f), Marker(0.0f), Marker(3.5f)};
  for (std::size_t i = 0; i < lanes.size(); ++i) {
    if (i > 0) lanes[i]->leftLine = lanes[i - 1];
    if (i + 1 < lanes.size()) lanes[i]->rightLine = lanes[i + 1];
  }
  EXPECT_FALSE(lanes.front()->leftLine);
  EXPECT_EQ(lanes.front()->rightLine.Get(), lanes[1]);
  EXPECT_EQ(lanes[1]->leftLine->Origin().x, -3.5f);
  EXPECT_EQ(lanes[1]->rightLine->Origin().x, 3.5f);
  EXPECT_FALSE(lanes.back()->rightLine);

  engine::DestroyImmediate(lanes[2]->gameObject());  // a removed neighbour reads as none
  EXPECT_FALSE(lanes[1]->rightLine);
}

TEST_F(LanesTest, TheOriginFollowsTheMarkerWhereverTheSceneMovesIt) {
  GameObject* road = GameObject::Create("Road");
  LinesData* lane = Marker(3.5f, road->transform());
  EXPECT_EQ(lane->Origin(), glm::vec3(3.5f, 0.2f, 0.0f));

  lane->transform()->SetPosition({-3.5f, 0.2f, 40.0f});
  EXPECT_EQ(lane->Origin(), glm::vec3(-3.5f, 0.2f, 40.0f));
  // The lane stands at z 40 under a road at the origin, so moving the road to -500 carries it to
  // 40 - 500 = -460.
  road->transform()->SetPosition({0.0f, 0.0f, -500.0f});  // the world re-centred
  EXPECT_EQ(lane->Origin(), glm::vec3(-3.5f, 0.2f, -460.0f));
}

}  // namespace
}  // namespace tarn
