/*
 * Exercises the in-world ad code on scripted platform clients: the rule for swapping video
 * placements for banners, the swap itself with its reshaping of the object, the path of an
 * impression to attribution and analytics, and the component that switches objects off. The device
 * a case needs comes from recreating the fixture's app and then writing the memory size, so both
 * happen before anything is built or asked. Where shape matters, objects get a mesh of known size
 * and the tests read the resulting scale.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/device/Device.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/core/ads/GadsmeHolder.h"
#include "game/core/ads/GadsmeILRD.h"
#include "game/core/ads/GadsmeVideoReplacer.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "platform/ads/InWorldAds.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "platform/testing/ScriptedAdsClients.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// An object with a mesh of `size` (m) at scale one.
engine::GameObject* Screen(glm::vec3 size) {
  engine::GameObject* go = engine::GameObject::Create("Screen");
  auto mesh = std::make_shared<engine::Mesh>();
  const glm::vec3 h = size * 0.5F;
  // Two opposite corners are enough to give the mesh its extents: {4, 1, 0.1} becomes (-2, -0.5,
  // -0.05) and (2, 0.5, 0.05), centred on the origin.
  mesh->SetVertices({-h, h});
  go->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
  return go;
}

class GadsmeTest : public test::AppFixture {
 protected:
  // Recreates the app, so call it before creating the objects of a test. The memory size goes in
  // last, on the recreated app.
  void OnAndroidWith(int memoryMb) {
    engine::ApplicationOptions options = DefaultOptions();
    options.platform = engine::RuntimePlatform::Android;
    Recreate(options);
    engine::SystemInfo::Data().systemMemorySize = memoryMb;
  }
};

TEST_F(GadsmeTest, VideoPlacementsAreReplacedOnlyOnAndroidWithUpTo4608Megabytes) {
  // The limit is inclusive: 4608 still replaces, 4609 does not. The third row has far less memory
  // than the limit but keeps the default platform, so low memory alone is not enough.
  const struct {
    bool android;
    int memory;
    bool replaces;
  } cases[] = {{true, 4608, true}, {true, 4609, false}, {false, 2048, false}};
  for (const auto& c : cases) {
    if (c.android) {
      OnAndroidWith(c.memory);
    } else {
      Recreate(DefaultOptions());
      engine::SystemInfo::Data().systemMemorySize = c.memory;
    }
    EXPECT_EQ(GadsmeVideoReplacer::ShouldReplace(), c.replaces) << c.memory;
  }
}

TEST_F(GadsmeTest, AReplacedVideoBecomesABannerOfTheSameSettingsInABannersShape) {
  OnAndroidWith(4096);
  const std::shared_ptr<InWorldAdsSettings> ids = InWorldAdsSettings::Load();
  engine::GameObject* screen = Screen({4.0F, 1.0F, 0.1F});
  auto* video = screen->AddComponent<platform::InWorldVideoPlacement>();
  video->settings.formatId = ids->videoFormatId4x3;
  video->settings.placementId = "city-screen";
  EXPECT_EQ(GadsmeVideoReplacer::ReplaceIn(engine::SceneManager::GetActiveScene()), 1);
  // No Tick lies between the call and this check, so the video component has to be gone by the
  // time ReplaceIn returns.
  EXPECT_EQ(screen->GetComponent<platform::InWorldVideoPlacement>(), nullptr);
  const auto* banner = screen->GetComponent<platform::InWorldBannerPlacement>();
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->settings.formatId, ids->bannerFormatId);
  EXPECT_EQ(banner->settings.placementId, "city-screen");
  EXPECT_TRUE(screen->activeSelf());
  const glm::vec3 scale = screen->transform()->localScale();
  // Only x shrinks. The mesh is 4 wide and 1 high, so an x scale of 0.3 makes it 1.2 wide, a shape
  // of 1.2 : 1.
  EXPECT_NEAR(scale.x * 4.0F, 1.2F, 1e-5F);
  EXPECT_EQ(scale.y, 1.0F);
  EXPECT_EQ(scale.z, 1.0F);

  engine::GameObject* square = Screen({1.1F, 1.0F, 0.1F});
  // At 1.1 : 1 the object is already narrower than the 1.2 : 1 target, and it must not be widened
  // to reach it.
  GadsmeVideoReplacer::NarrowToBanner(square);
  EXPECT_EQ(square->transform()->localScale(), glm::vec3(1.0F)) << "1.1 : 1 is banner enough";
}

TEST_F(GadsmeTest, AnImpressionGoesToTheAttributionAndToAnalytics) {
  auto analytics = std::make_shared<platform::FakeAnalyticsClient>();
  platform::FakeAnalyticsClient::Install(analytics);
  FirebaseAnalytic::Start();
  FirebaseGate::OnResult(true, "Available");
  auto attribution = std::make_shared<platform::ScriptedAttributionClient>();
  platform::AttributionClient::SetDefaultInstance(attribution);
  // The test never calls the forwarder; it only has to be alive when the impression is raised.
  GadsmeILRD forwarder;
  platform::InWorldAdsClient::OnImpression().Invoke({"highway-billboard-left", "format", 0.002, "USD"});
  ASSERT_EQ(attribution->impressions.size(), 1U);
  // Attribution gets the revenue times a thousand, 0.002 becoming 2, while the analytics event
  // below keeps 0.002. The format reads "banner" whatever the impression carried. The text is
  // compared whole, so the order of the keys counts too.
  EXPECT_EQ(
      attribution->impressions[0],
      R"({"revenue":2,"ad_revenue_currency":"USD","network_name":"Gadsme","ad_unit_id":"highway-billboard-left",)"
      R"("format":"banner","creative_id":"","revenue_precision":"none"})");
  const auto events = analytics->events();
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].name, "ad_impression");
  const auto& params = *events[0].parameters;
  EXPECT_EQ(params[0].Text(), InWorldAdsSettings::Load()->adPlatform);
  EXPECT_EQ(params[2].Text(), "highway-billboard-left");
  EXPECT_EQ(params[5].Name, "value");
  EXPECT_EQ(params[5].Double(), 0.002);
}

TEST_F(GadsmeTest, TheNoAdsSwitchHidesItsObjectsWithoutAdsOrAClient) {
  for (const bool donate : {true, false}) {
    Recreate(DefaultOptions());
    AdditionalParamsService::SetDonate(donate);
    if (!donate) platform::InWorldAdsClient::Init();
    engine::GameObject* holder = engine::GameObject::Create("Billboard");
    engine::GameObject* board = engine::GameObject::Create("Board");
    // The list is filled after AddComponent, so the component can't act on it while it is being
    // added; the Tick below gives it its turn.
    holder->AddComponent<GadsmeNoADS>()->offObjects.emplace_back(board);
    Tick();
    // With donate set, the listed board and the holder itself both go off. With donate unset and
    // the client initialised, both stay on.
    EXPECT_EQ(board->activeSelf(), !donate);
    EXPECT_EQ(holder->activeSelf(), !donate);
  }
}

}  // namespace
}  // namespace tarn
