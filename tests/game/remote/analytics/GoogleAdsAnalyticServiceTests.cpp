/*
 * Checks how ad revenue adds up in three stored totals, each of which sends its own ads_ad_bundle
 * event and returns to zero once it passes its threshold. The fixture makes analytics ready, then
 * prepares the service and gives it a scripted manager. An impression flows from the manager into
 * the totals and, when one fires, into the fake's event list, which Bundles turns into text. Tests
 * also read and set the service's totals and thresholds directly.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "game/remote/analytics/GoogleAdsAnalyticService.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "platform/testing/ScriptedAdsClients.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using platform::AdKind;
using platform::FakeAnalyticsClient;

class GoogleAdsAnalyticServiceTest : public test::AppFixture {
 protected:
  GoogleAdsAnalyticServiceTest() { Open(); }
  // Runs again after a Restart, so fake, manager and service are all new and only the preferences
  // carry a total over. The gate is opened through OnResult, without a dependency check.
  void Open() {
    analytics = std::make_shared<FakeAnalyticsClient>();
    FakeAnalyticsClient::Install(analytics);
    FirebaseAnalytic::Start();
    FirebaseGate::OnResult(true, "Available");
    manager = std::make_shared<platform::ScriptedMediationManager>();
    service = std::make_unique<GoogleAdsAnalyticService>();
    service->Prepare();
    service->Initialize(manager);
  }
  // The bundle events sent, as "name=value".
  std::vector<std::string> Bundles() const {
    std::vector<std::string> out;
    for (const auto& e : analytics->events()) {
      // Other events share the list; rfind from position 0 matches only at the start of the name.
      // The parameters are read by index, currency first and value second, so their order matters.
      if (e.name.rfind("ads_ad_bundle_", 0) != 0 || !e.parameters) continue;
      EXPECT_EQ((*e.parameters)[0].Text(), "USD");
      out.push_back(e.name + "=" + engine::ToStringShortest((*e.parameters)[1].Double()));
    }
    return out;
  }

  std::shared_ptr<FakeAnalyticsClient> analytics;
  std::shared_ptr<platform::ScriptedMediationManager> manager;
  std::unique_ptr<GoogleAdsAnalyticService> service;
};

TEST_F(GoogleAdsAnalyticServiceTest, EachTotalFiresItsEventWhenItPassesItsThreshold) {
  manager->Impression(AdKind::Rewarded, 0.05);
  manager->Impression(AdKind::Interstitial, 0.05);
  EXPECT_TRUE(Bundles().empty()) << "0.1 is still below the single-precision 0.1";
  manager->Impression(AdKind::Rewarded, 0.05);
  // Added up step by step as the reports came, because the literal 0.15 can differ from this sum
  // in its last bit. Only the first total fires and is cleared; the other two keep the sum.
  const double sum = 0.05 + 0.05 + 0.05;
  EXPECT_EQ(Bundles(), std::vector<std::string>{"ads_ad_bundle_1=" + engine::ToStringShortest(sum)});
  EXPECT_EQ(service->currentBundles[0].second, 0.0);
  EXPECT_EQ(service->currentBundles[1].second, sum);
  EXPECT_EQ(service->currentBundles[2].second, sum);

  analytics->ClearRecords();
  service->currentBundles = {{{GoogleAdsAnalyticService::bundle_1, 0.0},
                              {GoogleAdsAnalyticService::bundle_2, 0.0},
                              {GoogleAdsAnalyticService::bundle_3, 0.0}}};
  manager->Impression(AdKind::Rewarded, 0.5);
  EXPECT_EQ(Bundles(),
            (std::vector<std::string>{"ads_ad_bundle_1=0.5", "ads_ad_bundle_2=0.5", "ads_ad_bundle_3=0.5"}));
}

TEST_F(GoogleAdsAnalyticServiceTest, AZeroThresholdFiresEveryTimeAndBannersCountOnlyWhenEnabled) {
  // Each event carries 0.001 and not 0.002, which shows that the total is cleared after every
  // firing.
  service->thresholdBundles[1].second = 0.0;
  manager->Impression(AdKind::Interstitial, 0.001);
  manager->Impression(AdKind::Interstitial, 0.001);
  EXPECT_EQ(Bundles(), (std::vector<std::string>{"ads_ad_bundle_2=0.001", "ads_ad_bundle_2=0.001"}));
  // A counted banner of 1.0 would fire all three bundles, since 0.5 alone is enough for that.
  manager->Impression(AdKind::Banner, 1.0);
  EXPECT_EQ(Bundles().size(), 2U) << "banners are off";
}

TEST_F(GoogleAdsAnalyticServiceTest, TotalsSurviveARestartAndBadOnesCountAsZero) {
  manager->Impression(AdKind::Rewarded, 0.07);
  service.reset();
  Restart();
  Open();
  EXPECT_EQ(service->currentBundles[0].second, 0.07);
  // 0.07 from before the restart and 0.04 now make 0.11, past the first threshold; neither would
  // pass it alone.
  manager->Impression(AdKind::Rewarded, 0.04);
  EXPECT_EQ(Bundles(), std::vector<std::string>{"ads_ad_bundle_1=" + engine::ToStringShortest(0.07 + 0.04)});
  // A stored total that is no number, or a report that is not finite, counts for nothing.
  engine::PlayerPrefs::SetString(GoogleAdsAnalyticService::bundle_2, "lots");
  service->Initialize(nullptr);
  EXPECT_EQ(service->currentBundles[1].second, 0.0);
  // A NaN once added would stay in the sum and make every later comparison false, so that total
  // could never fire again.
  service->AddRevenue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(service->currentBundles[2].second, 0.07 + 0.04);
}

}  // namespace
}  // namespace tarn
