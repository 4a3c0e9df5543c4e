/*
 * Drives the ads service against a scripted mediation client and a fake analytics client, so that
 * each answer of the ad network is played by hand. A test asks the service for an ad, makes the
 * scripted manager show, fail, complete or close it, then checks the callbacks, the analytics
 * events, the log and the AdPresentation flag. That flag is raised by a request and must drop
 * again at its answer or at its time limit. The fakes have to be installed before the service is
 * prepared and initialized, which the fixture's constructor does for its own service.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/remote/analytics/AdPresentation.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "game/remote/analytics/OrganicAdGrace.h"
#include "game/remote/analytics/TenjinProvider.h"
#include "platform/ads/MediationClient.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "platform/testing/ScriptedAdsClients.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using platform::AdKind;
using platform::FakeAnalyticsClient;
using platform::ScriptedMediationClient;
using platform::ScriptedMediationManager;

class AdsManagerServiceTest : public test::AppFixture {
 protected:
  // The order matters: the analytics client is installed before FirebaseAnalytic starts, and the
  // mediation client becomes the default before the service is prepared, so the service meets the
  // scripted one.
  AdsManagerServiceTest() {
    FakeAnalyticsClient::Install(analytics);
    FirebaseAnalytic::Start();
    FirebaseGate::OnResult(true, "Available");
    platform::MediationClient::SetDefaultInstance(mediation);
    ads.Prepare();
    ads.Initialize();
  }

  // The "Interstitial_trigger" events, as "Shown/Source".
  std::vector<std::string> Triggers() const {
    // Both parameters are read by position: the first is whether the ad was shown, the second its
    // trigger. An event without parameters is skipped rather than dereferenced.
    std::vector<std::string> out;
    for (const auto& e : analytics->events())
      if (e.name == "Interstitial_trigger" && e.parameters)
        out.push_back((*e.parameters)[0].Text() + "/" + (*e.parameters)[1].Text());
    return out;
  }
  int Shows(AdKind kind) const {
    // Counts the requests that reached the manager, not the ads that were seen, so one that later
    // fails to show is included and one the service refused is not.
    int n = 0;
    for (const AdKind shown : manager().shows) n += shown == kind ? 1 : 0;
    return n;
  }
  ScriptedMediationManager& manager() const { return *mediation->manager; }
  // A rewarded request that records what it heard.
  void Request() {
    // The words pile up in the order the callbacks ran, across requests, so a test that wants only
    // the latest answer has to clear the list first.
    ads.ShowRewardedAd([this] { heard.emplace_back("complete"); }, [this] { heard.emplace_back("failed"); });
  }

  std::shared_ptr<FakeAnalyticsClient> analytics = std::make_shared<FakeAnalyticsClient>();
  std::shared_ptr<ScriptedMediationClient> mediation = std::make_shared<ScriptedMediationClient>();
  // Declared after the two fakes and so destroyed before them, since members go in reverse order.
  AdsManagerService ads;
  std::vector<std::string> heard;
};

TEST_F(AdsManagerServiceTest, InterstitialsFollowTheNoAdsFlagTheirTriggerAndTheirAnswer) {
  EXPECT_TRUE(mediation->mainThread) << "Prepare asks for events on the main thread";
  TenjinProvider::SetOrganicUser(false);  // no organic pacing between the shows below
  // No ads: nothing shows, nothing is sent.
  AdditionalParamsService::SetDonate(true);
  ads.ShowInterstitial(InterstitialTriggerType::home_from_result_screen);
  EXPECT_EQ(Shows(AdKind::Interstitial), 0);
  EXPECT_TRUE(log().Contains("[Service: AdsManagerService]: Interstitial not shown: no ads"));
  AdditionalParamsService::SetDonate(false);

  // Trigger None: shown, but not reported.
  ads.ShowInterstitial(InterstitialTriggerType::None);
  EXPECT_TRUE(AdPresentation::IsShowing());
  // Plays the network's answer to the request above. The presentation flag was already up before
  // it, from the moment of the request.
  manager().ShowInterstitial();
  EXPECT_FALSE(AdPresentation::IsShowing());
  EXPECT_TRUE(Triggers().empty());

  // Shown: "true" with its trigger.
  ads.ShowInterstitial(InterstitialTriggerType::restart_from_pause);
  manager().ShowInterstitial();
  EXPECT_EQ(Triggers(), std::vector<std::string>{"true/restart_from_pause"});

  // Failed: "false", and the presentation ends at once.
  ads.ShowInterstitial(InterstitialTriggerType::home_from_result_screen);
  ASSERT_TRUE(AdPresentation::IsShowing());
  manager().FailInterstitialToShow("Internal error");
  EXPECT_FALSE(AdPresentation::IsShowing());
  EXPECT_EQ(Triggers(),
            (std::vector<std::string>{"true/restart_from_pause", "false/home_from_result_screen"}));
  // The three are the None, restart_from_pause and failed home_from_result_screen requests; the
  // one refused under the no-ads flag never reached the manager.
  EXPECT_EQ(Shows(AdKind::Interstitial), 3);
}

TEST_F(AdsManagerServiceTest, AFreshInstallSeesNoInterstitialForItsGraceThenOnePerIntervalWhileOrganic) {
  OrganicAdGrace::Init();
  ads.ShowInterstitial(InterstitialTriggerType::home_from_result_screen);
  EXPECT_TRUE(log().Contains("[Service: AdsManagerService]: Interstitial not shown: organic grace"));
  // The grace lasts 900 seconds or just over: at 899 the request is still refused, and after
  // another 1.5, at 900.5, it goes through.
  Seconds(899.0F, 0.5F);
  ads.ShowInterstitial(InterstitialTriggerType::home_from_result_screen);
  EXPECT_EQ(Shows(AdKind::Interstitial), 0);
  Seconds(1.5F, 0.5F);
  ads.ShowInterstitial(InterstitialTriggerType::home_from_result_screen);
  ASSERT_EQ(Shows(AdKind::Interstitial), 1);
  manager().ShowInterstitial();
  ads.ShowInterstitial(InterstitialTriggerType::home_from_result_screen);
  EXPECT_TRUE(log().Contains("[Service: AdsManagerService]: Interstitial not shown: organic interval 120s"));
  // The same bracketing around the 120 second interval: refused at 119 seconds after the first
  // show, allowed at 120.5.
  Seconds(119.0F, 0.5F);
  ads.ShowInterstitial(InterstitialTriggerType::home_from_result_screen);
  EXPECT_EQ(Shows(AdKind::Interstitial), 1);
  Seconds(1.5F, 0.5F);
  ads.ShowInterstitial(InterstitialTriggerType::home_from_result_screen);
  EXPECT_EQ(Shows(AdKind::Interstitial), 2);
  // The second interstitial was requested but never answered here, and the refused ones send
  // nothing, so one event remains.
  EXPECT_TRUE(Triggers().size() == 1U);
}

TEST_F(AdsManagerServiceTest, ARewardedRequestRunsAloneAndEndsAtItsFirstTerminalEvent) {
  Request();
  Request();  // a second quick tap
  EXPECT_TRUE(log().Contains(
      "[Service: AdsManagerService]: Attempt to show Rewarded ad while another request in progress."));
  // This failure belongs to the second tap, which is turned away at once; the first request is
  // still running and has heard nothing yet.
  EXPECT_EQ(heard, std::vector<std::string>{"failed"});
  EXPECT_EQ(Shows(AdKind::Rewarded), 1);
  EXPECT_TRUE(AdPresentation::IsShowing());
  // Completed then closed: the reward once, no failure.
  manager().CompleteRewarded();
  EXPECT_EQ(heard, (std::vector<std::string>{"failed", "complete"}));
  EXPECT_FALSE(AdPresentation::IsShowing());

  // Closed early: no reward.
  heard.clear();
  // This request can only run because the completed one before it released the service.
  Request();
  manager().CloseRewardedEarly();
  EXPECT_EQ(heard, std::vector<std::string>{"failed"});
  // A failed load and a failed show fail the request.
  heard.clear();
  Request();
  manager().FailRewardedToLoad(3, "No fill");
  Request();
  manager().FailRewardedToShow("Ad is not ready");
  EXPECT_EQ(heard, (std::vector<std::string>{"failed", "failed"}));
}

TEST_F(AdsManagerServiceTest, ARewardedAdThatNeverAnswersFailsAfterThreeMinutesAndFreesTheService) {
  Request();
  // Stops one second short of the limit, where the request must still be waiting; the 1.5 seconds
  // that follow carry it half a second past.
  Seconds(AdPresentation::MaxShowSeconds - 1.0F, 0.5F);
  EXPECT_TRUE(heard.empty());
  Seconds(1.5F, 0.5F);
  EXPECT_EQ(heard, std::vector<std::string>{"failed"});
  manager().CompleteRewarded();  // too late: nothing is listening
  EXPECT_EQ(heard, std::vector<std::string>{"failed"});
  Request();
  // A request refused as already in progress would not reach the manager, so a count of two proves
  // that the timeout released the service.
  EXPECT_EQ(Shows(AdKind::Rewarded), 2);
}

TEST_F(AdsManagerServiceTest, AThrowingCallbackIsLoggedAndTheNextRequestRuns) {
  // The failure callback is left empty. The exception must stop inside the service: if it escaped,
  // it would come out of CompleteRewarded and end the test.
  ads.ShowRewardedAd([] { throw std::runtime_error("reward broke"); }, {});
  manager().CompleteRewarded();
  EXPECT_TRUE(
      log().Contains("[Service: AdsManagerService]: Exception during OnRewardedComplete: reward broke"));
  Request();
  manager().CompleteRewarded();
  EXPECT_EQ(heard, std::vector<std::string>{"complete"});
}

TEST_F(AdsManagerServiceTest, WithoutAManagerNothingShowsAndRewardsFailAtOnce) {
  // The fixture's own service is initialized and has a manager, so a separate instance is needed
  // to see the case without one.
  AdsManagerService none;  // never initialised: no manager
  bool failed = false;
  none.ShowRewardedAd({}, [&failed] { failed = true; });
  // No time passes before this check, so the failure has to be reported inside the call itself.
  EXPECT_TRUE(failed);
  none.ShowInterstitial(InterstitialTriggerType::home_from_result_screen);
  EXPECT_FALSE(AdPresentation::IsShowing()) << "nothing holds scene activation";
  EXPECT_FALSE(none.IsRewardedAdReady());
}

TEST_F(AdsManagerServiceTest, ALoadedRewardedAdIsAnnouncedAndReady) {
  int loaded = 0;
  const engine::Subscription sub = ads.OnRewardedAdLoaded.Subscribe([&loaded] { ++loaded; });
  EXPECT_FALSE(ads.IsRewardedAdReady());
  // Initialization alone does not make an ad ready; the load both raises the event and turns the
  // readiness answer to true.
  manager().LoadRewarded();
  EXPECT_EQ(loaded, 1);
  EXPECT_TRUE(ads.IsRewardedAdReady());
  mediation->Start();
  EXPECT_TRUE(log().Contains("[Service: AdsManagerService]: Mediation started, error: none"));
}

}  // namespace
}  // namespace tarn
