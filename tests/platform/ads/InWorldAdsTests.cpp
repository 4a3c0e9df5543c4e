/*
 * Checks when a board in the world counts as seen by the main camera, and how often. The client is
 * set up first, then boards are placed at chosen distances and time is advanced. Each impression
 * adds its placement id to one list, which the tests compare.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "platform/ads/InWorldAds.h"
#include "tarn_test/AppFixture.h"

namespace tarn::platform {
namespace {

class InWorldAdsTest : public test::AppFixture {
 protected:
  void SetUpClient(SimulatedFill fill) {
    InWorldAdsClient::SetFill(fill);
    InWorldAdsClient::Init();
    engine::GameObject* eye = engine::GameObject::Create("Camera");
    camera = eye->AddComponent<engine::Camera>();
    InWorldAdsClient::SetMainCamera(camera);
    impressions = InWorldAdsClient::OnImpression().Subscribe(
        [this](const InWorldImpression& shown) { seen.push_back(shown.placementId); });
  }
  InWorldBannerPlacement* Board(const std::string& id, glm::vec3 at) {
    engine::GameObject* go = engine::GameObject::Create(id);
    go->transform()->SetPosition(at);
    auto* placement = go->AddComponent<InWorldBannerPlacement>();
    placement->settings.placementId = id;
    return placement;
  }

  engine::Camera* camera = nullptr;
  engine::Subscription impressions;
  std::vector<std::string> seen;
};

TEST_F(InWorldAdsTest, APlacementInViewForASecondCountsOnceEveryThirtySeconds) {
  SetUpClient(SimulatedFill::Fill);
  Board("ahead", {0.0F, 0.0F, 100.0F});
  // This board is straight ahead like the first, so only its distance of 151 can keep it from
  // counting.
  Board("far", {0.0F, 0.0F, 151.0F});
  Board("behind", {0.0F, 0.0F, -20.0F});
  Seconds(0.9F);
  EXPECT_TRUE(seen.empty());
  Seconds(0.2F);
  EXPECT_EQ(seen, std::vector<std::string>{"ahead"});
  // The first impression came at about 1 s, so the next is due near 31 s. The clock now stands at
  // 30.6 s, and the following second takes it to 31.6 s.
  Seconds(29.5F);
  EXPECT_EQ(seen.size(), 1U);
  Seconds(1.0F);
  EXPECT_EQ(seen.size(), 2U);
  EXPECT_EQ(InWorldAdsClient::ImpressionCount(), 2);
}

TEST_F(InWorldAdsTest, WithoutFillPlacementsStayEmpty) {
  for (const SimulatedFill fill : {SimulatedFill::NoFill, SimulatedFill::Fail}) {
    Restart();
    SetUpClient(fill);
    const InWorldPlacement* ahead = Board("ahead", {0.0F, 0.0F, 50.0F});
    Seconds(3.0F);
    EXPECT_FALSE(ahead->filled());
    EXPECT_TRUE(seen.empty());
    // The list belongs to the fixture rather than the application, so Restart does not empty it.
    seen.clear();
  }
}

}  // namespace
}  // namespace tarn::platform
