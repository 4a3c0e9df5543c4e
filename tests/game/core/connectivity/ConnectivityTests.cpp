/*
 * Runs the connection checker against loopback HTTP endpoints, then tests the trigger list and the
 * connection-failed panel that depend on its verdict. A test picks three probe addresses, starts
 * the checker, advances simulated time in quarter-second frames and reads the online flag, the
 * server's hit count and the number of restoration events. Transfers happen in real time while the
 * checker's waits follow the application's clock, so Run brings the two together before each
 * frame. Without the HTTP library and its OpenSSL support no test is compiled here.
 */
#include <gtest/gtest.h>

#if defined(CPPHTTPLIB_OPENSSL_SUPPORT) && __has_include(<httplib.h>)
#define TARN_LOOPBACK_SERVERS 1
#include <httplib.h>

#include "tarn_test/LoopbackHttp.h"
#endif

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/device/Device.h"
#include "engine/net/WebRequest.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/connectivity/ConnectioFailService.h"
#include "game/core/connectivity/ConnectionFailPanel.h"
#include "game/core/connectivity/InternetConnectionCheckerService.h"
#include "game/core/connectivity/InternetTriggerConnectionHandler.h"
#include "game/core/data/RuntimeOptions.h"
#include "game/core/services/ServiceLocator.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::NetworkReachability;
using namespace std::chrono_literals;

const std::string kCheckerTag = "[Service: InternetConnectionCheckerService]: ";

#ifdef TARN_LOOPBACK_SERVERS

using test::ClosedPort;

// The shared loopback endpoints, and one whose status the test switches.
class ProbeServer {
 public:
  std::string Url(const std::string& path) const { return http_.Url(path); }
  int hits() const { return http_.hits(); }

  // Atomic because the test changes it while the server may be answering a request on another
  // thread. It is declared before the server, so it exists before the handler can read it and
  // outlives the server. Starting at 500 makes the endpoint fail until a test switches it.
  std::atomic<int> switchStatus{500};

 private:
  // The handlers capture `this`, so the object has to stay at its address while the server runs.
  test::LoopbackServer http_{[this](httplib::Server& server) {
    server.Get("/switch",
               [this](const httplib::Request&, httplib::Response& res) { res.status = switchStatus.load(); });
  }};
};

class ConnectivityTest : public test::AppFixture {
 protected:
  static constexpr float kFrame = 0.25F;

  ProbeServer server;
  std::unique_ptr<InternetConnectionCheckerService> checker;
  engine::Subscription restoredSub;
  int restored = 0;

  // The checker goes first, while the application it runs on still exists.
  void TearDown() override {
    StopChecker();
    AppFixture::TearDown();
  }

  std::vector<std::string> Urls(std::initializer_list<const char*> paths) const {
    std::vector<std::string> urls;
    for (const char* path : paths) urls.push_back(server.Url(path));
    return urls;
  }

  // Can be called repeatedly in one test: the previous checker is ended and the restoration count
  // starts again at zero. The addresses are set before the new checker is created and prepared.
  void StartChecker(std::vector<std::string> urls) {
    StopChecker();
    restored = 0;
    RuntimeOptions::Current().probeUrls = std::move(urls);
    checker = std::make_unique<InternetConnectionCheckerService>();
    checker->Prepare();
    // Subscribed before Initialize, because that call can already settle a first result and an
    // event raised there would otherwise be missed.
    restoredSub = checker->OnConnectionRestored().Subscribe([this] { ++restored; });
    checker->Initialize();
  }
  // Does nothing without a checker. A test that has disposed the checker itself causes a second
  // Dispose here, so Dispose has to bear being repeated. The subscription is released before the
  // checker it came from is destroyed.
  void StopChecker() {
    if (!checker) return;
    checker->Dispose();
    restoredSub.Reset();
    checker.reset();
  }

  // Frames of kFrame seconds; before each, the worker has finished every answered
  // transfer, so the outcome does not race simulated time.
  void Run(float seconds) {
    // Rounding keeps a quotient just below a whole number from losing a frame: 2 s are 8 frames,
    // 5.5 s are 22.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) {
      ASSERT_TRUE(engine::WebRequest::WaitForIdle(10s));
      Tick(kFrame);
    }
  }
  // For silent endpoints, whose transfers only the time-out ends.
  void RunWithoutWaiting(float seconds) { Frames(static_cast<int>(std::lround(seconds / kFrame)), kFrame); }
};

TEST_F(ConnectivityTest, TheEndpointsKindDecidesWhichAnswersCount) {
  ClosedPort closed;
  struct Case {
    const char* name;
    std::vector<std::string> urls;
    bool online;
  };
  // The first two places accept a 204 and reject a 200; the third accepts the 200 with text. In
  // the third case both early answers are therefore discarded and the last endpoint fails, which
  // leaves the device offline although the server replied.
  const Case cases[] = {
      {"204 from the first", Urls({"/empty", "/fail", "/fail"}), true},
      {"204 from the second", Urls({"/fail", "/empty", "/fail"}), true},
      {"200 only from the text endpoint", Urls({"/text", "/text", "/fail"}), false},
      {"200 text from the third", Urls({"/fail", "/fail", "/text"}), true},
      {"errors and a refused connection", {server.Url("/fail"), closed.Url(), server.Url("/fail")}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartChecker(c.urls);
    // Starting the checker gives no verdict yet while the device reports a network; frames have to
    // pass first.
    EXPECT_FALSE(checker->IsFirstCheckCompleted());
    EXPECT_FALSE(checker->HasInternet());
    Run(2.0F);
    EXPECT_TRUE(checker->IsFirstCheckCompleted());
    EXPECT_EQ(checker->HasInternet(), c.online);
    EXPECT_EQ(restored, 0) << "a first result is never a restoration";
  }
  // The log spans all five cases, so this also covers those whose first result was online.
  EXPECT_EQ(log().Count(kCheckerTag + "Connection restored"), 0U);
}

TEST_F(ConnectivityTest, AnOfflineToOnlineChangeRaisesOneConnectionRestored) {
  StartChecker(Urls({"/switch", "/fail", "/fail"}));
  // The first probe fails near the start and the 5 s wait begins. These 2 s plus the next 3 s
  // still fall inside it, while 3 s more pass its end.
  Run(2.0F);
  ASSERT_TRUE(checker->IsFirstCheckCompleted());
  EXPECT_FALSE(checker->HasInternet());

  server.switchStatus = 204;
  Run(3.0F);
  EXPECT_FALSE(checker->HasInternet()) << "offline, the next probe is 5 s after the last";
  Run(3.0F);
  EXPECT_TRUE(checker->HasInternet());
  EXPECT_EQ(restored, 1);
  // Long enough for more than one 20 s online wait, so repeated success is seen to raise no
  // further event.
  Run(45.0F);  // further successful probes change nothing
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(log().Count(kCheckerTag + "Connection restored"), 1U);

  server.switchStatus = 500;
  // The online wait is 20 s, so 21 s are sure to include the probe that notices the failure.
  Run(21.0F);
  EXPECT_FALSE(checker->HasInternet());
  // The switch may land in the middle of an offline probe, which then still fails:
  // allow that probe's 5 s wait as well as the next one.
  server.switchStatus = 204;
  // Two waits of 5 s make 10 s, and the remaining 2 s leave room for the probes themselves.
  Run(12.0F);
  EXPECT_TRUE(checker->HasInternet());
  EXPECT_EQ(restored, 2);
}

TEST_F(ConnectivityTest, ADeviceWithoutNetworkIsOfflineAtOnceWithoutRequests) {
  // Set before the checker starts, so Initialize can decide from the reachability alone and the
  // first check is complete without a frame.
  engine::Network::SetInternetReachability(NetworkReachability::NotReachable);
  StartChecker(Urls({"/empty", "/empty", "/text"}));
  EXPECT_TRUE(checker->IsFirstCheckCompleted()) << "no frame needed";
  EXPECT_FALSE(checker->HasInternet());
  // Spans several 5 s waits, so later turns are shown to send no request either.
  Run(30.0F);
  EXPECT_EQ(server.hits(), 0);
  EXPECT_FALSE(checker->HasInternet());
}

TEST_F(ConnectivityTest, LosingTheNetworkGoesOfflineSilentlyAndItsReturnIsARestoration) {
  StartChecker(Urls({"/empty", "/fail", "/fail"}));
  Run(2.0F);
  ASSERT_TRUE(checker->HasInternet());
  // The first probe has already reached the server, so the later comparison is against this count
  // and not against zero.
  const int hits = server.hits();

  engine::Network::SetInternetReachability(NetworkReachability::NotReachable);
  Run(20.0F);  // seen at the turn after the 20 s wait
  EXPECT_FALSE(checker->HasInternet());
  EXPECT_EQ(server.hits(), hits) << "no request while the device reports no network";
  // Going offline raises no event. It does set the state from which the network's return counts as
  // a restoration.
  EXPECT_EQ(restored, 0);

  engine::Network::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
  Run(3.0F);
  EXPECT_FALSE(checker->HasInternet()) << "the 5 s wait after losing the network";
  Run(3.0F);
  EXPECT_TRUE(checker->HasInternet());
  EXPECT_EQ(restored, 1);
}

TEST_F(ConnectivityTest, AChangeOfNetworkKindRunsABurstProbeOnTheNextTurn) {
  StartChecker(Urls({"/fail", "/fail", "/fail"}));
  Run(2.0F);
  // With all endpoints failing, one full probe costs three hits, which makes the counts below a
  // measure of probes.
  EXPECT_EQ(server.hits(), 3);

  engine::Network::SetInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
  Run(1.0F);
  EXPECT_EQ(server.hits(), 3) << "not immediate: the loop is in its 5 s wait";
  // The wait ends within these 8 s and the burst sends two probes: 3 + 2 * 3 = 9 hits. The next
  // wait then leads to one probe, giving 12.
  Run(8.0F);
  EXPECT_EQ(server.hits(), 9) << "a short probe, 300 ms, then a full one";
  Run(6.0F);
  EXPECT_EQ(server.hits(), 12) << "then single probes again";
  EXPECT_FALSE(checker->HasInternet());
}

TEST_F(ConnectivityTest, SilentEndpointsTimeOutOnTheApplicationsClock) {
  StartChecker(Urls({"/silent", "/silent", "/silent"}));
  // Waiting for an idle worker would block here, since these endpoints do not answer. Three
  // time-outs of 2 s add up to 6 s: at 5.5 s the third is still pending, at 7.5 s the check is
  // complete.
  RunWithoutWaiting(5.5F);
  EXPECT_FALSE(checker->IsFirstCheckCompleted()) << "2 s per endpoint";
  RunWithoutWaiting(2.0F);
  EXPECT_TRUE(checker->IsFirstCheckCompleted());
  EXPECT_FALSE(checker->HasInternet());
}

TEST_F(ConnectivityTest, DisposeEndsTheLoopSafelyDuringAWaitOrAProbe) {
  const std::string canceled = kCheckerTag + "Internet check task was canceled safely.";
  StartChecker(Urls({"/empty", "/fail", "/fail"}));
  Run(2.0F);
  const int hits = server.hits();
  // The probe succeeded, so the loop is now in its 20 s wait. The cancellation has to be logged
  // within the next second and not when that wait would have ended.
  checker->Dispose();
  Run(1.0F);
  EXPECT_EQ(log().Count(canceled), 1U);
  // Longer than the online wait, so a loop that had survived would have added hits.
  Run(30.0F);
  EXPECT_EQ(server.hits(), hits);

  // StartChecker disposes the first checker once more after this clear. The final count of 1 shows
  // that the repeated call logs nothing.
  log().Clear();
  StartChecker(Urls({"/silent", "/silent", "/silent"}));
  // Half a second lies inside the first endpoint's 2 s time-out, so Dispose meets a request in
  // flight.
  RunWithoutWaiting(0.5F);
  checker->Dispose();
  RunWithoutWaiting(0.5F);
  EXPECT_TRUE(checker->IsFirstCheckCompleted()) << "the failed probe is applied";
  EXPECT_FALSE(checker->HasInternet());
  EXPECT_EQ(log().Count(canceled), 1U);
  EXPECT_TRUE(log().Errors().empty());
}

// ---- the trigger list and the connection-failed panel ----

class ConnectionFailTest : public ConnectivityTest {
 protected:
  ConnectioFailService failService;

  void SetUp() override {
    ConnectionFailPanel::RegisterTemplate();
    // The locator is handed the address of a fixture member, so the fixture keeps ownership.
    ServiceLocator::Register<ConnectioFailService>(&failService);
  }
  void TearDown() override {
    // Cleared first, because the base TearDown destroys the checker whose address the locator
    // still holds.
    ServiceLocator::Clear();
    ConnectivityTest::TearDown();
  }
  // StartChecker destroys the previous checker, which leaves the locator with a stale address. The
  // new one is registered before any frame runs. On the first call there is nothing to unregister.
  // The 2 s let the first check finish, so callers get a settled state.
  void Online(bool online) {
    StartChecker(online ? Urls({"/empty", "/fail", "/fail"}) : Urls({"/fail", "/fail", "/fail"}));
    ServiceLocator::Unregister<InternetConnectionCheckerService>();
    ServiceLocator::Register<InternetConnectionCheckerService>(checker.get());
    Run(2.0F);
  }
};

TEST_F(ConnectionFailTest, ATriggerNeedingInternetShowsThePanelOnlyWhenOffline) {
  Online(false);
  // Both triggers are in the list before any call to SetTriggers. CheckTrigger gives the bare
  // answer; the variant with a warning also opens the panel.
  ASSERT_TRUE(InternetTriggerConnectionHandler::CheckTrigger(TriggersEnum::StartGame));
  EXPECT_TRUE(InternetTriggerConnectionHandler::CheckTriggerWithWarning(TriggersEnum::ChoiceMode));
  ConnectionFailPanel* panel = failService.ConnectionFailPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsShown());
  EXPECT_EQ(failService.ConnectionFailPanel(), panel) << "one live panel";

  int hidden = 0;
  engine::Subscription onHide = panel->OnHide.Subscribe([&] { ++hidden; });
  panel->Hide();
  panel->Hide();
  EXPECT_FALSE(panel->IsShown());
  EXPECT_EQ(hidden, 1) << "hiding a hidden panel does nothing";
  EXPECT_TRUE(panel->ShowChekReward()) << "offline and no rewarded ad ready";

  // A remote list without ChoiceMode lets the menus start modes offline.
  InternetTriggerConnectionHandler::SetTriggers({TriggersEnum::StartGame, TriggersEnum::ChangeLevels});
  // Start from a hidden panel, so that the check below proves ChoiceMode did not open it.
  // StartGame is still listed and does open it.
  panel->Hide();
  EXPECT_FALSE(InternetTriggerConnectionHandler::CheckTriggerWithWarning(TriggersEnum::ChoiceMode));
  EXPECT_FALSE(panel->IsShown());
  EXPECT_TRUE(InternetTriggerConnectionHandler::CheckTriggerWithWarning(TriggersEnum::StartGame));

  // StartGame stays in the list, so the changed answer comes from the connection alone. The panel
  // is the same object as before and is hidden again first, since the last check had opened it.
  Online(true);
  panel->Hide();
  EXPECT_FALSE(InternetTriggerConnectionHandler::CheckTriggerWithWarning(TriggersEnum::StartGame));
  EXPECT_FALSE(panel->ShowChekReward());
  EXPECT_FALSE(panel->IsShown());
}

TEST_F(ConnectionFailTest, TheServiceDestroysItsPanelAndAMissingTemplateIsAnError) {
  Online(false);
  ConnectionFailPanel* panel = failService.ConnectionFailPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->IsShown()) << "created hidden";
  failService.Dispose();
  // Gives the destruction a frame to take effect before the search.
  Tick();
  EXPECT_EQ(engine::FindObjectOfType<ConnectionFailPanel>(true), nullptr);

  ConnectioFailService orphan;  // as if the template had not been authored
  // Removes the template that SetUp registered. This service never had a panel, so it has to
  // create one and cannot: the result is null, with a single error for Prepare and the request
  // together.
  engine::Statics<engine::ResourcesState>().templates.erase(ConnectionFailPanel::TemplatePath);
  orphan.Prepare();
  EXPECT_EQ(orphan.ConnectionFailPanel(), nullptr);
  EXPECT_EQ(log().Errors().size(), 1U);
}

#endif  // TARN_LOOPBACK_SERVERS

}  // namespace
}  // namespace tarn
