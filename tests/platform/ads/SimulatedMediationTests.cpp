/*
 * Runs the simulated ad mediation through loading, showing, closing and failing, with time
 * advanced by hand. Make builds a client and a manager and turns the manager's events into short
 * strings in one list, so a test can compare both what happened and in which order. Impression
 * revenue and application focus changes go into lists of their own. The last test skips Make,
 * because it needs the client's default choice of thread for raising events.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/device/Device.h"
#include "engine/ui/Text.h"
#include "platform/ads/SimulatedMediation.h"
#include "tarn_test/AppFixture.h"

namespace tarn::platform {
namespace {

// What the overlay says, or "" when nothing shows.
std::string Overlay() {
  // The label is recognised by its parent's name, so one without a parent has to be ruled out
  // before that name is read.
  for (engine::ui::TextLabel* label : engine::FindObjectsOfType<engine::ui::TextLabel>())
    if (label->transform()->parent() != nullptr &&
        label->transform()->parent()->gameObject()->name() == "AdOverlay")
      return std::string(label->text());
  return "";
}

class SimulatedMediationTest : public test::AppFixture {
 protected:
  // Each call replaces the client but keeps adding to the same lists, so a test that calls it more
  // than once clears events in between. The result is null when the client refuses to create the
  // manager.
  std::shared_ptr<IMediationManager> Make(SimulatedFill fill) {
    client = std::make_shared<SimulatedMediationClient>(fill);
    // The handlers below write to plain vectors that the test also reads, so the events have to
    // arrive on the main thread.
    client->SetInvokeEventsOnMainThread(true);
    auto manager =
        client->CreateManager("local-mediation-manager", [this](const MediationStartResult& result) {
          ++starts;
          startError = result.error;
        });
    if (manager == nullptr) return nullptr;
    subs.push_back(manager->RewardedLoaded.Subscribe([this] { events.emplace_back("loaded"); }));
    subs.push_back(manager->RewardedCompleted.Subscribe([this] { events.emplace_back("completed"); }));
    subs.push_back(manager->RewardedClosed.Subscribe([this] { events.emplace_back("closed"); }));
    subs.push_back(manager->RewardedFailedToLoad.Subscribe([this](const AdError& e) {
      // Code and message are joined into one string, for example "load failed 3 No fill".
      events.push_back("load failed " + std::to_string(e.code) + " " + e.message);
    }));
    subs.push_back(manager->RewardedFailedToShow.Subscribe(
        [this](const std::string& e) { events.push_back("show failed " + e); }));
    subs.push_back(manager->InterstitialShown.Subscribe([this] { events.emplace_back("i-shown"); }));
    subs.push_back(manager->InterstitialClosed.Subscribe([this] { events.emplace_back("i-closed"); }));
    subs.push_back(manager->RewardedImpression.Subscribe(
        [this](const AdImpressionData& i) { revenue.push_back(i.revenue); }));
    subs.push_back(manager->InterstitialImpression.Subscribe(
        [this](const AdImpressionData& i) { revenue.push_back(i.revenue); }));
    // Focus belongs to the application rather than the manager: an ad taking the screen adds
    // false, and its end adds true.
    subs.push_back(app().focusChanged.Subscribe([this](bool focus) { focusChanges.push_back(focus); }));
    return manager;
  }

  std::shared_ptr<SimulatedMediationClient> client;
  std::vector<engine::Subscription> subs;
  std::vector<std::string> events;
  std::vector<double> revenue;
  std::vector<bool> focusChanges;
  int starts = 0;
  std::optional<std::string> startError;
};

TEST_F(SimulatedMediationTest, AFilledRewardedAdTakesTheScreenForItsLengthThenCompletesAndCloses) {
  const auto manager = Make(SimulatedFill::Fill);
  ASSERT_NE(manager, nullptr);
  // One frame is enough for the start answer, while the first ad still needs about a second to
  // load.
  Tick();
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(startError.has_value());
  EXPECT_FALSE(manager->IsReady(AdKind::Rewarded));
  Seconds(1.0F);
  ASSERT_TRUE(manager->IsReady(AdKind::Rewarded));
  EXPECT_EQ(events, std::vector<std::string>{"loaded"});

  manager->Show(AdKind::Rewarded);
  EXPECT_TRUE(client->Showing());
  EXPECT_EQ(Overlay(), "Advertisement (rewarded, 15 s)");
  EXPECT_TRUE(log().Contains("[Ads] Showing rewarded ad (15 s)"));
  // No frame has run since Show, so the application loses focus within the call itself.
  EXPECT_EQ(focusChanges, std::vector<bool>{false});
  // The two waits enclose the 15 s length: at 14.9 s the list still holds only "loaded", and at
  // 15.1 s the ad has completed and closed.
  Seconds(14.9F);
  EXPECT_EQ(events.size(), 1U) << "frames go on while the ad shows";
  Seconds(0.2F);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "completed", "closed"}));
  EXPECT_EQ(revenue, std::vector<double>{0.02});
  EXPECT_EQ(focusChanges, (std::vector<bool>{false, true}));
  EXPECT_TRUE(log().Contains("[Ads] Rewarded ad completed"));
  // The overlay is only expected to be gone after one more frame.
  Tick();
  EXPECT_EQ(Overlay(), "");
  // The next one loads a second after the show.
  EXPECT_FALSE(manager->IsReady(AdKind::Rewarded));
  Seconds(1.0F);
  EXPECT_TRUE(manager->IsReady(AdKind::Rewarded));
  // A second ad has loaded by now but only one was shown, so this count follows Show and not
  // loading.
  EXPECT_EQ(client->Record().rewardedRequested, 1);
  EXPECT_EQ(client->Record().rewardedCompleted, 1);
  EXPECT_EQ(client->Record().rewardedFailed, 0);
}

TEST_F(SimulatedMediationTest, AnInterstitialShowsForFiveSecondsThenReportsShownAndClosed) {
  const auto manager = Make(SimulatedFill::Fill);
  Seconds(1.1F);
  manager->Show(AdKind::Interstitial);
  EXPECT_EQ(Overlay(), "Advertisement (interstitial, 5 s)");
  EXPECT_TRUE(log().Contains("[Ads] Showing interstitial (5 s)"));
  Seconds(5.1F);
  // Only the last two entries are compared, because the rewarded ad loads in the meantime and puts
  // its own event in the same list.
  EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
            (std::vector<std::string>{"i-shown", "i-closed"}));
  EXPECT_EQ(revenue, std::vector<double>{0.01});
  EXPECT_TRUE(log().Contains("[Ads] Interstitial closed"));
  EXPECT_EQ(client->Record().interstitialShown, 1);
}

TEST_F(SimulatedMediationTest, NoFillFailOfflineAndAnUnknownManagerAnswerAsTheSdkDoes) {
  {
    const auto manager = Make(SimulatedFill::NoFill);
    // Loads fail at about 1, 11 and 21 s, so 21.1 s is just long enough for three failures.
    Seconds(21.1F);
    EXPECT_EQ(events, (std::vector<std::string>{"load failed 3 No fill", "load failed 3 No fill",
                                                "load failed 3 No fill"}))
        << "retried every 10 s";
    manager->Show(AdKind::Rewarded);
    Tick();
    EXPECT_EQ(events.back(), "show failed Ad is not ready");
    EXPECT_EQ(client->Record().rewardedFailed, 1);
  }
  events.clear();
  {
    // With this fill the ad loads normally and the failure comes only when it is shown.
    const auto manager = Make(SimulatedFill::Fail);
    Seconds(1.1F);
    ASSERT_TRUE(manager->IsReady(AdKind::Rewarded));
    manager->Show(AdKind::Rewarded);
    Tick();
    EXPECT_EQ(events.back(), "show failed Internal error");
    EXPECT_FALSE(client->Showing());
  }
  events.clear();
  {
    // Reachability is changed before the manager exists, so its first load already finds no
    // network. The client is set to fill, which leaves the network as the only cause of the error.
    engine::Network::SetInternetReachability(engine::NetworkReachability::NotReachable);
    const auto manager = Make(SimulatedFill::Fill);
    Seconds(1.1F);
    EXPECT_EQ(events, std::vector<std::string>{"load failed 2 Network error"});
    // The setting is static and would outlast this block, so it is put back.
    engine::Network::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  }
  // Make always passes the valid name, so the unknown one is tried on a client of its own.
  EXPECT_EQ(std::make_shared<SimulatedMediationClient>()->CreateManager("not-a-manager", {}), nullptr);
}

TEST_F(SimulatedMediationTest, UntoldTheSdkRaisesItsEventsOnAWorkerThread) {
  // SetInvokeEventsOnMainThread is deliberately not called on this client.
  client = std::make_shared<SimulatedMediationClient>();
  const auto manager = client->CreateManager("local-mediation-manager", {});
  const std::thread::id main = std::this_thread::get_id();
  // Starting from the main thread's id makes the test fail too if the event is never raised.
  std::thread::id raisedOn = main;
  const engine::Subscription loaded =
      manager->RewardedLoaded.Subscribe([&raisedOn] { raisedOn = std::this_thread::get_id(); });
  Seconds(1.1F);
  EXPECT_NE(raisedOn, main);
}

}  // namespace
}  // namespace tarn::platform
