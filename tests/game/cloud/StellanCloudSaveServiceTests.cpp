/*
 * Drives the cloud save service through start-up, sign-in, lost connectivity and disposal, with a
 * scripted sign-in and an in-memory saved game in place of the real ones. Start builds the
 * services in start-up order, OpenGate runs the gate that Prepare published to
 * RemoteConfigService, and SignIn supplies the answers the script is waiting for. Tests then tick
 * frames and measure how long the gate stays shut. The gate, the sync status, the preferences and
 * the service locator are shared static state, so Reset has to clean up between tests and between
 * the cases of a table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/cloud/StellanCloudSaveService.h"
#include "game/core/connectivity/InternetConnectionCheckerService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/remote/RemoteConfigService.h"
#include "support/ProgressSyncDevice.h"
#include "support/ScriptedAuthorization.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::PlayerPrefs;
using Sync = ProgressCloudSyncService;

class StellanCloudSaveTest : public test::AppFixture {
 protected:
  void TearDown() override {
    Reset();
    AppFixture::TearDown();
  }
  // Tears down in dependency order and copes with a fixture that was only partly started, since
  // some tests never call Start or have already dropped the service. A test may also have called
  // Dispose itself, so Dispose has to tolerate a second call.
  void Reset() {
    gate = {};
    if (service) service->Dispose();
    service.reset();
    if (checker) checker->Dispose();
    sync.reset();
    ServiceLocator::Clear();
    // The locator was given a raw pointer to the checker, so the checker is freed only after Clear
    // has dropped that entry.
    checker.reset();
  }
  // A fresh start of the game on an empty data folder.
  void Fresh() {
    // Reset comes first so that no service from the previous case is still alive when the app
    // restarts and its preferences are wiped.
    Reset();
    Restart();
    PlayerPrefs::DeleteAll();
    cloud = {};
  }

  // The start-up order: connectivity (offline when asked), the progress sync, then
  // the cloud save service over a scripted sign-in and an in-memory saved game.
  void Start(bool offline = false) {
    if (offline) {
      engine::Network::SetInternetReachability(engine::NetworkReachability::NotReachable);
      checker = std::make_unique<InternetConnectionCheckerService>();
      ServiceLocator::Register<InternetConnectionCheckerService>(checker.get());
      checker->Prepare();
      checker->Initialize();
      ASSERT_TRUE(checker->IsFirstCheckCompleted());
    }
    sync = std::make_unique<test::ProgressSyncDevice>(cloud, app());
    sync->Start();
    auto scriptedAuth = std::make_unique<test::ScriptedAuthorization>();
    auto memory = std::make_unique<test::InMemoryCloudSave>(cloud, app(), "");
    // The raw pointers are taken before ownership moves into the service. They let a test script
    // the answers, and they dangle once the service has been destroyed.
    auth = scriptedAuth.get();
    store = memory.get();
    service = std::make_unique<StellanCloudSaveService>(std::move(scriptedAuth), std::move(memory),
                                                        [this] { ++storeDisposed; });
    service->Prepare();
  }
  // Signs in as `userId` through the whole chain.
  void SignIn(const std::string& userId = "player-1") {
    // The script answers nothing by itself: the sign-in call is made only in response to a
    // successful initialisation, which is why the call count is checked between the two answers.
    auth->AnswerInitialize(true);
    ASSERT_EQ(auth->signInCalls, 1);
    auth->AnswerSignIn(userId);
  }
  void OpenGate() {
    ASSERT_TRUE(RemoteConfigService::InitialRestoreGate());
    gate = RemoteConfigService::InitialRestoreGate()();
  }
  // Seconds of frames of `dt` until the gate completes; -1 after `limit` seconds.
  double SecondsUntilOpen(float limit, float dt = 0.1f, const std::function<void(double)>& each = {}) {
    // Measures on the engine clock, which the loop relies on Tick to advance. The limit is checked
    // between frames, so the wait can overrun it by up to one dt, and a gate that is already open
    // returns 0.
    const double from = engine::Time::realtimeSinceStartupAsDouble();
    while (!gate.IsCompleted()) {
      const double elapsed = engine::Time::realtimeSinceStartupAsDouble() - from;
      if (elapsed > limit) return -1;
      // Runs before the tick, so an action due at 3 s happens in the first frame whose elapsed
      // time has reached 3.
      if (each) each(elapsed);
      Tick(dt);
    }
    return engine::Time::realtimeSinceStartupAsDouble() - from;
  }

  test::InMemoryCloud cloud;
  std::unique_ptr<InternetConnectionCheckerService> checker;
  std::unique_ptr<test::ProgressSyncDevice> sync;
  std::unique_ptr<StellanCloudSaveService> service;
  test::ScriptedAuthorization* auth = nullptr;
  test::InMemoryCloudSave* store = nullptr;
  int storeDisposed = 0;
  engine::Task<> gate;
};

TEST_F(StellanCloudSaveTest, SignInAttachesTheStoreWithTheGameOptionsAndStartsTheFirstSync) {
  Start();
  OpenGate();
  EXPECT_EQ(auth->initializeCalls, 1);
  ASSERT_TRUE(auth->lastOptions);
  EXPECT_TRUE(auth->lastOptions->AllowEditorMockAuth);
  EXPECT_FALSE(auth->lastOptions->UseManualGooglePlaySignIn);
  EXPECT_FALSE(auth->lastOptions->ForceRefreshServerAuthCode);
  service->StartAfterFirebaseReady();
  EXPECT_EQ(auth->initializeCalls, 1) << "sign-in starts once";

  SignIn("player-1");
  EXPECT_TRUE(service->CloudAttached());
  EXPECT_TRUE(store->IsInitialized());
  EXPECT_EQ(store->UserId(), "player-1");
  EXPECT_EQ(Sync::StatusBackend(), "SavedGames");
  EXPECT_EQ(store->Runs(), 1);
  EXPECT_TRUE(Sync::IsUserChecked());
  EXPECT_EQ(PlayerPrefs::GetString(Sync::LastCloudUserBackendKey), "pgs");
  // The reconcile has to finish before the gate is timed; after that the gate must open within a
  // second.
  ASSERT_TRUE(sync->Settle());
  EXPECT_GE(SecondsUntilOpen(1), 0);
}

TEST_F(StellanCloudSaveTest, TheGateWaitsForTheAccountAndOnANewDeviceForTheFirstReconcile) {
  struct Case {
    std::string name;
    bool offline;
    bool localProgress;
    float signInAt;   // -1: never
    float releaseAt;  // the first sync's answer; -1: never
    double openFrom, openTo;
  };
  // The last two numbers are the window in which the gate may open. In the 30 s case sign-in comes
  // at 2 s and the store is held until 50 s, so the restore wait runs from 2 to 32 and the gate
  // opens without the reconcile.
  const Case cases[] = {
      {"offline first start opens at once", true, false, -1, -1, 0, 0},
      {"a device with progress waits only for the account", false, true, 3, -1, 3, 3.2},
      {"a new device waits for the reconcile", false, false, 3, 12, 12, 12.3},
      {"a failed reconcile opens it too", false, false, 3, -1, 3, 3.3},
      {"the restore wait ends after 30 s", false, false, 2, 50, 32, 32.3},
      // No answer at all: the account wait ends at 10 s, and the sync's own 30 s
      // limit without a cloud ends the restore wait.
      {"no sign-in answer", false, false, -1, -1, 30, 30.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    if (c.localProgress) PlayerPrefs::SetInt(Sync::HasLocalProgressKey, 1);
    // Three bytes that are no valid save make the reconcile fail as soon as sign-in lets it start,
    // so the gate opens at about 3 s.
    if (c.name == "a failed reconcile opens it too") cloud.bytes = {1, 2, 3};
    Start(c.offline);
    // Only a case with a release time holds the store back; with -1 the store is free to answer
    // straight away.
    store->Hold(c.releaseAt >= 0);
    OpenGate();
    bool signedIn = false, released = false;
    const double opened = SecondsUntilOpen(60, 0.1f, [&](double t) {
      if (!signedIn && c.signInAt >= 0 && t >= c.signInAt) {
        signedIn = true;
        SignIn();
      }
      if (!released && c.releaseAt >= 0 && t >= c.releaseAt) {
        released = true;
        store->Hold(false);
      }
    });
    // The extra 0.05 s is half a frame and absorbs rounding in the summed 0.1 s steps.
    EXPECT_GE(opened, c.openFrom - 0.05);
    EXPECT_LE(opened, c.openTo + 0.05);
    if (c.name == "the restore wait ends after 30 s") {
      // The late reconcile still brings its progress in.
      EXPECT_EQ(sync->results.size(), 0U);
      // The gate opened at about 32 s, before the release at 50 s, so the store is still held and
      // has to be let go here. The loop allows up to 25 s of frames for the single result.
      store->Hold(false);
      for (int i = 0; i < 250 && sync->results.empty(); ++i) Tick(0.1f);
      EXPECT_EQ(sync->results.size(), 1U);
    }
  }
}

TEST_F(StellanCloudSaveTest, AFiveSecondFrameCountsOneSecondOfTheAccountWait) {
  // With local progress the gate waits only for the account, so the restore wait cannot blur the
  // measurement.
  PlayerPrefs::SetInt(Sync::HasLocalProgressKey, 1);
  Start();
  OpenGate();
  Tick(5.0f);
  EXPECT_FALSE(gate.IsCompleted());
  // 1 s counted so far; 9 s more of ordinary frames end the 10 s wait.
  const double opened = SecondsUntilOpen(20, 0.1f);
  EXPECT_NEAR(opened, 9.0, 0.15);
}

TEST_F(StellanCloudSaveTest, ACancelledSignInReportsTheCloudUnavailableAndSuppressesReconnects) {
  // This checker lives on the test's stack and is gone before TearDown runs, so the test itself
  // disposes the service and clears the locator at the end.
  InternetConnectionCheckerService online;
  ServiceLocator::Register<InternetConnectionCheckerService>(&online);
  Start();
  OpenGate();
  auth->AnswerInitialize(true);
  auth->CancelSignIn();
  EXPECT_TRUE(service->SignInCanceled());
  // A cancelled sign-in counts as a final answer: the user is checked and the reconcile is done
  // even though no cloud was attached.
  EXPECT_TRUE(Sync::IsUserChecked());
  EXPECT_TRUE(Sync::IsInitialReconcileDone());
  EXPECT_GE(SecondsUntilOpen(1), 0);

  online.OnConnectionRestored().Invoke();
  EXPECT_EQ(auth->initializeCalls, 1);
  EXPECT_EQ(auth->signInCalls, 1);
  EXPECT_FALSE(service->ReconnectAttemptRunning());
  service->Dispose();
  service.reset();
  ServiceLocator::Clear();
}

TEST_F(StellanCloudSaveTest, ConnectivityReturningRetriesFromWhereSignInStopped) {
  struct Case {
    std::string name;
    std::function<void(test::ScriptedAuthorization&)> failAs;
    int initializeCalls, signInCalls;
    bool attached;
  };
  // The counts are totals after one reconnect. A failed store repeats neither call, a failed
  // sign-in repeats only the sign-in (1, 2), and a failed initialisation starts over and has not
  // reached sign-in yet (2, 0).
  const Case cases[] = {
      // Signed in, but the store found no user: it is initialised again.
      {"store failed",
       [](test::ScriptedAuthorization& a) {
         a.AnswerInitialize(true);
         a.AnswerSignIn("");
         a.userId = "player-1";
       },
       1, 1, true},
      {"sign-in failed",
       [](test::ScriptedAuthorization& a) {
         a.AnswerInitialize(true);
         a.FailSignIn();
       },
       1, 2, false},
      {"initialisation failed", [](test::ScriptedAuthorization& a) { a.AnswerInitialize(false); }, 2, 0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    InternetConnectionCheckerService online;
    ServiceLocator::Register<InternetConnectionCheckerService>(&online);
    Start();
    service->StartAfterFirebaseReady();
    c.failAs(*auth);
    EXPECT_FALSE(service->CloudAttached());
    EXPECT_TRUE(Sync::IsInitialReconcileDone()) << "nothing waits for a cloud that failed";

    online.OnConnectionRestored().Invoke();
    EXPECT_EQ(auth->initializeCalls, c.initializeCalls);
    EXPECT_EQ(auth->signInCalls, c.signInCalls);
    EXPECT_EQ(service->CloudAttached(), c.attached);
    // Retrying the store finishes inside Invoke, while the other two retries are still waiting for
    // a scripted answer.
    EXPECT_EQ(service->ReconnectAttemptRunning(), !c.attached);
    // An attempt in flight is not doubled.
    online.OnConnectionRestored().Invoke();
    EXPECT_EQ(auth->initializeCalls, c.initializeCalls);
    EXPECT_EQ(auth->signInCalls, c.signInCalls);
    service->Dispose();
    service.reset();
    sync.reset();
    ServiceLocator::Clear();
  }
}

TEST_F(StellanCloudSaveTest, DisposeWithdrawsItsGateOnlyAndReleasesTheStore) {
  Start();
  EXPECT_TRUE(RemoteConfigService::InitialRestoreGate());
  service->Dispose();
  EXPECT_FALSE(RemoteConfigService::InitialRestoreGate());
  EXPECT_EQ(storeDisposed, 1);

  // A later publisher's gate survives an earlier service's Dispose.
  StellanCloudSaveService first(nullptr, nullptr);
  first.Prepare();
  StellanCloudSaveService second(nullptr, nullptr);
  second.Prepare();
  first.Dispose();
  EXPECT_TRUE(RemoteConfigService::InitialRestoreGate());
  second.Dispose();

  // Without a sign-in service the cloud is unavailable and the gate opens.
  StellanCloudSaveService none;
  none.Prepare();
  OpenGate();
  EXPECT_TRUE(Sync::IsUserChecked());
  EXPECT_GE(SecondsUntilOpen(1), 0);
  none.Dispose();
}

}  // namespace
}  // namespace tarn
