/*
 * Follows the start-up service that turns fetched remote values into typed config sections, keeps
 * a text copy of them in the preferences, and announces once per session that start-up may go on.
 * Sections are filled from cache or defaults in Prepare; a fetch that succeeds inside a budget of
 * 8 s replaces them, and a later one just refreshes the cache for the next launch. A result that
 * brings no values, the end of the budget or a forced call completes with what is there.
 * Completion first waits for an optional restore gate. The tests run on simulated time with fake
 * clients and read the outcome from sections, preferences, log and analytics.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/input/DeviceProfile.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/base/GameSections.h"
#include "game/core/services/ServiceResources.h"
#include "game/remote/RemoteConfigFetch.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/RemoteItem.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "platform/testing/FakeRemoteConfigClient.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

using Op = platform::FakeRemoteConfigClient::Operation;
using Answer = platform::FakeRemoteConfigClient::Answer;

const std::string kRio = R"({"carPrices_cfg":[{"CarId":"Rio","Price":0}]})";
// The same car at a price of 10 and not 0, so that the price alone tells a cached value from a
// server value.
const std::string kCheapRio = R"({"carPrices_cfg":[{"CarId":"Rio","Price":10}]})";
const std::string kMaps = R"({"mapConfig_cfg":[{"ID":3,"Enable":true,"Price":0}]})";
const std::string kTag = "[Service: RemoteConfigService]: ";

class RemoteConfigServiceTest : public test::AppFixture {
 protected:
  std::shared_ptr<platform::FakeRemoteConfigClient> client =
      std::make_shared<platform::FakeRemoteConfigClient>();
  std::shared_ptr<platform::FakeAnalyticsClient> analytics =
      std::make_shared<platform::FakeAnalyticsClient>();
  std::unique_ptr<RemoteConfigService> service;
  engine::Subscription completion;
  int completions = 0;
  // Simulated time of the completion, or -1 while there has been none.
  double completedAt = -1;

  void SetUp() override { Arrange(); }

  // A device as the game starts on: a phone, the fakes as its hosted services, the
  // boot scene's data and the analytics gate listening for the dependency check.
  void Arrange() {
    // Reset here and not just at construction, because tests that restart call Arrange again on
    // the same fixture object.
    completions = 0;
    completedAt = -1;
    engine::DeviceProfile::Set(engine::DeviceProfileData::Phone());
    platform::RemoteConfigClient::SetDefaultInstance(client);
    platform::FakeAnalyticsClient::Install(analytics);
    // The config data has to be in place before a service is made, as Prepare fills the sections
    // that have no cached text from defaults.
    auto* resources = engine::GameObject::Create("ServiceResources")->AddComponent<ServiceResources>();
    resources->ConfigData = RemoteConfigData::Load();
    FirebaseGate::StartCheck();
    FirebaseAnalytic::Start();
    FirebaseGate::StartWatchdog();
    // The event is static, so the fixture can listen before a service exists. A handler added
    // after completion would not be called.
    completion = RemoteConfigService::OnComplete().Subscribe([this] {
      ++completions;
      completedAt = Now();
    });
  }
  // The order matters: Prepare makes the sections readable, and Initialize starts the fetch and
  // the budget.
  void StartService() {
    service = std::make_unique<RemoteConfigService>();
    service->Prepare();
    service->Initialize();
  }
  void TearDown() override {
    // The service goes before the application it runs on. A test may have disposed it already, so
    // Dispose has to bear a second call.
    if (service) service->Dispose();
    service.reset();
    AppFixture::TearDown();
  }

  double Now() const { return engine::Time::realtimeSinceStartupAsDouble(); }
  // Takes a point in simulated time, not a duration: RunTo(5.0) followed by RunTo(6.0) runs one
  // second more. The small margin keeps rounding in the summed steps from adding a frame.
  void RunTo(double seconds, float dt = 0.1F) {
    while (Now() < seconds - 1e-6) Tick(dt);
  }
  template <class T>
  std::shared_ptr<T> Section() {
    std::shared_ptr<T> section;
    EXPECT_TRUE(service->TryGetConfig(section));
    return section;
  }
  // "none" means that the section has no entry for the car, as with the defaults, while "0" is a
  // real price from kRio.
  std::string PriceOfRio() {
    auto prices = Section<CarPrices>();
    for (const CarPrice& price : *prices->carPrices_cfg)
      if (price.CarId == "Rio") return std::to_string(price.Price);
    return "none";
  }
  // Reads the file on disk, so it shows that the store was saved and not merely changed in memory.
  std::string SavedPrefs() const { return test::ReadFile(dataPath() / "prefs.json"); }
  int Events(const std::string& name) const {
    const auto names = analytics->eventNames();
    return static_cast<int>(std::count(names.begin(), names.end(), name));
  }
  // Finds a part of a line, for messages whose ending the test does not spell out.
  bool LogHas(const std::string& text) const {
    for (const auto& line : const_cast<RemoteConfigServiceTest*>(this)->log().lines())
      if (line.text.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(RemoteConfigServiceTest, SectionsExistFromPrepareOn) {
  // Written before the service exists, because Prepare is where the cache is read. No frame runs
  // in this test.
  engine::PlayerPrefs::SetString("CarPricesSettings", kRio);
  StartService();
  EXPECT_EQ(PriceOfRio(), "0") << "the cached text";
  EXPECT_TRUE(Section<MapsConfig>()->mapConfig_cfg.has_value()) << "the default";
  EXPECT_TRUE(log().Contains(kTag + "<color=Green>FBRemote</color> ConfigsFrom: FromLocalFiles"));
  EXPECT_TRUE(log().Contains(kTag + "<color=Green>FBRemote</color> ConfigsFrom: DefaultConfigs"));
  EXPECT_FALSE(RemoteConfigService::IsDone());
  EXPECT_EQ(RemoteConfigService::StartupSource(), RemoteValuesSource::None);
  struct NotASection {};
  NotASection* other = nullptr;
  // A type that is not a config section is refused with false.
  EXPECT_FALSE(service->TryGetConfig(other));
}

TEST_F(RemoteConfigServiceTest, ASuccessAt5SecondsFillsTheSectionsAndTheCache) {
  engine::PlayerPrefs::SetString("MapsSettings", kMaps);  // the server no longer sends it
  // The cached text equals what the server sends, so this key must come through the refresh
  // unchanged.
  engine::PlayerPrefs::SetString("EnergyServiceConfig", R"({"energyConfig_cfg":{"MaxEnergy":5}})");
  client->SetDefaultReply(Op::Fetch, {Answer::Hang});
  client->SetServerValues({{"CarPricesSettings", kRio},
                           {"EnergyServiceConfig", R"({"energyConfig_cfg":{"MaxEnergy":5}})"},
                           {"Unknown", "{}"}});
  StartService();
  RunTo(5.0);
  ASSERT_EQ(client->Calls(Op::Fetch), 1);
  EXPECT_EQ(completions, 0);
  // 5 s is inside the budget of 8 s, so this success itself completes start-up, and its values
  // become the sections of this session.
  client->Succeed(Op::Fetch, 0);
  RunTo(6.0);

  EXPECT_EQ(completions, 1);
  EXPECT_LT(completedAt, 5.5);
  EXPECT_TRUE(RemoteConfigService::IsDone());
  EXPECT_EQ(RemoteConfigService::StartupSource(), RemoteValuesSource::Server);
  EXPECT_EQ(PriceOfRio(), "0");
  EXPECT_EQ(Section<EnergyConfig>()->energyConfig_cfg.MaxEnergy, 5);
  EXPECT_EQ(engine::PlayerPrefs::GetString("CarPricesSettings"), kRio);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("MapsSettings"));
  EXPECT_TRUE(log().Contains(
      kTag + "<color=Green>FBRemote</color> MapsSettings is gone from the server, cached value removed"));
  // Three values were sent, but "Unknown" belongs to no section and is not counted.
  EXPECT_TRUE(log().Contains(kTag + "GetRemoteConfigValues end, server values: 2"));
  EXPECT_NE(SavedPrefs().find("CarPricesSettings"), std::string::npos) << "the store was saved";
  EXPECT_EQ(analytics->userProperties()["rc_source"], "server");
  EXPECT_TRUE(log().Contains(kTag + "User property rc_source = server"));
  EXPECT_TRUE(log().Contains(kTag + "<color=Green>FBRemote</color> succeeded, source: Server"));
  EXPECT_EQ(Events("FetchRemoteError"), 0);

  RunTo(60.0, 0.5F);
  EXPECT_EQ(completions, 1) << "once per session";
}

TEST_F(RemoteConfigServiceTest, ASuccessAt12SecondsOnlyRefreshesTheCache) {
  client->SetDefaultReply(Op::Fetch, {Answer::Hang});
  client->SetServerValues({{"CarPricesSettings", kRio}});
  StartService();
  // At 12 s the budget of 8 s has long run out and start-up has completed with defaults, as the
  // cache was empty.
  RunTo(12.0);
  EXPECT_EQ(completions, 1);
  EXPECT_NEAR(completedAt, 8.0, 0.15);
  EXPECT_TRUE(log().Contains(kTag + "No remote config in 8s, continuing with cached or default values"));
  EXPECT_EQ(RemoteConfigService::StartupSource(), RemoteValuesSource::Defaults);
  EXPECT_EQ(analytics->userProperties()["rc_source"], "defaults");

  client->Succeed(Op::Fetch, 0);
  RunTo(13.0);
  EXPECT_EQ(completions, 1);
  // Replacing sections in the middle of a session would change values the game has already read,
  // so the late success goes no further than the cache.
  EXPECT_EQ(PriceOfRio(), "none") << "the session keeps its sections";
  EXPECT_EQ(engine::PlayerPrefs::GetString("CarPricesSettings"), kRio);
  EXPECT_TRUE(log().Contains(
      kTag + "<color=Green>FBRemote</color> late fetch succeeded, 1 values stored for the next launch"));
  EXPECT_NE(SavedPrefs().find("CarPricesSettings"), std::string::npos);
}

TEST_F(RemoteConfigServiceTest, WithoutNetworkTheDefaultsComeAtOnceAndTheFetchWaits) {
  engine::Network::SetInternetReachability(engine::NetworkReachability::NotReachable);
  StartService();
  RunTo(2.0);
  EXPECT_EQ(completions, 1);
  // The missing network is reported as a first result, and that result ends the wait; the other 7
  // s or so of the budget are not used.
  EXPECT_LT(completedAt, 1.0) << "the first result completes, not the budget";
  EXPECT_EQ(RemoteConfigService::StartupSource(), RemoteValuesSource::Defaults);
  EXPECT_EQ(client->Calls(Op::Fetch), 0);
  EXPECT_EQ(RemoteConfigFetch::Status(), RemoteConfigFetchStatus::WaitingNetwork);
  EXPECT_TRUE(log().Contains(kTag + "<color=Green>FBRemote</color> failed, source: Defaults"));
  EXPECT_EQ(Events("FetchRemoteError"), 1);

  // The network comes back: that attempt is the first automatic one and goes to the cache.
  client->SetServerValues({{"CarPricesSettings", kRio}});
  engine::Network::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  // Four more seconds leave room for the runner to notice the network, which it does within about
  // 3 s, and to fetch.
  RunTo(6.0);
  EXPECT_EQ(client->Calls(Op::Fetch), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetString("CarPricesSettings"), kRio);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Events("FetchRemoteError"), 1) << "reported once per service";
}

TEST_F(RemoteConfigServiceTest, ACacheWithoutNetworkIsTheSource) {
  engine::PlayerPrefs::SetString("CarPricesSettings", kCheapRio);
  engine::Network::SetInternetReachability(engine::NetworkReachability::NotReachable);
  StartService();
  RunTo(2.0);
  // One cached section is enough to make the source Cache and not Defaults.
  EXPECT_EQ(RemoteConfigService::StartupSource(), RemoteValuesSource::Cache);
  EXPECT_EQ(PriceOfRio(), "10");
  EXPECT_TRUE(log().Contains(kTag + "<color=Green>FBRemote</color> failed, source: Cache"));
  EXPECT_EQ(analytics->userProperties()["rc_source"], "cache");
}

TEST_F(RemoteConfigServiceTest, FailingFetchesCompleteAtOnceRetryAndGiveUp) {
  client->SetDefaultReply(Op::Fetch, {Answer::Fail, "server error"});
  StartService();
  RunTo(2.0);
  EXPECT_EQ(completions, 1) << "the first failure completes with defaults";
  EXPECT_EQ(RemoteConfigService::StartupSource(), RemoteValuesSource::Defaults);

  // The four attempts start at about 0, 30, 90 and 210 s (delays of 30, 60 and 120 s), so the last
  // one is over before 240 s.
  RunTo(240.0, 0.5F);
  EXPECT_EQ(client->Calls(Op::Fetch), 4);
  EXPECT_TRUE(LogHas("Remote config fetch stopped: GaveUp"));
  EXPECT_EQ(log().Count(kTag + "Remote config fetch stopped: GaveUp"), 1U);
  // After giving up no further result is expected in this session, so the service lets go of the
  // event.
  EXPECT_FALSE(RemoteConfigFetch::Fetched().HasSubscribers()) << "the service stopped listening";
  EXPECT_EQ(completions, 1);
}

TEST_F(RemoteConfigServiceTest, ARetryThatSucceedsLaterGoesToTheCacheOnly) {
  // One scripted failure; the second fetch, about 30 s later, gets the client's default answer and
  // succeeds.
  client->Script(Op::Fetch, {{Answer::Fail, "server error"}});
  client->SetServerValues({{"CarPricesSettings", kRio}});
  StartService();
  RunTo(40.0, 0.5F);
  EXPECT_EQ(client->Calls(Op::Fetch), 2);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(RemoteConfigService::StartupSource(), RemoteValuesSource::Defaults);
  EXPECT_EQ(PriceOfRio(), "none");
  EXPECT_EQ(engine::PlayerPrefs::GetString("CarPricesSettings"), kRio);
}

TEST_F(RemoteConfigServiceTest, UnusableServerValuesLeaveTheCacheAsItWas) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> server;
    // True when at least one value could be used. That one value decides whether the fetch counts
    // as a server result and whether cached keys the server did not send are deleted.
    bool completesFromServer;
  };
  const std::vector<Case> cases = {
      {"an array beside a usable value", {{"CarPricesSettings", "[1,2]"}, {"MapsSettings", kMaps}}, true},
      {"no field of the section", {{"CarPricesSettings", R"({"prices":[]})"}, {"MapsSettings", kMaps}}, true},
      {"an empty top-level field",
       {{"CarPricesSettings", R"({"carPrices_cfg":null})"}, {"MapsSettings", kMaps}},
       true},
      {"nothing usable at all", {{"CarPricesSettings", "[1,2]"}}, false},
      {"a text nested 10,000 deep beside a usable value",
       {{"CarPricesSettings",
         R"({"carPrices_cfg":[)" + std::string(10000, '[') + std::string(10000, ']') + "]}"},
        {"MapsSettings", kMaps}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    client = std::make_shared<platform::FakeRemoteConfigClient>();
    analytics = std::make_shared<platform::FakeAnalyticsClient>();
    // Has to follow the two new fakes, since it installs whatever the members hold. The cached
    // texts below come after it but before StartService, which reads them.
    Arrange();
    engine::PlayerPrefs::SetString("CarPricesSettings", kCheapRio);
    // No case sends this key, so its fate shows whether the clean-up of the cache ran.
    engine::PlayerPrefs::SetString("EnergyServiceConfig", R"({"energyConfig_cfg":{"MaxEnergy":7}})");
    client->SetServerValues(c.server);
    StartService();
    RunTo(2.0);
    EXPECT_EQ(completions, 1);
    // A value that cannot be parsed must not replace a cached text that can, in either kind of
    // case.
    EXPECT_EQ(engine::PlayerPrefs::GetString("CarPricesSettings"), kCheapRio);
    EXPECT_TRUE(LogHas("Failed to Parse.Type: CarPricesSettings use default Params: "));
    // The nested text is itself longer than 20,000 characters, so a line that quoted it whole
    // would break this limit.
    for (const auto& line : log().lines()) EXPECT_LT(line.text.size(), 20000u) << "no hostile text is logged";
    if (c.completesFromServer) {
      EXPECT_EQ(RemoteConfigService::StartupSource(), RemoteValuesSource::Server);
      // The cached price of 10 stays stored but is not used: once the server is the source, a
      // section with a bad value falls back to its default.
      EXPECT_EQ(PriceOfRio(), "none") << "the default for this session";
      EXPECT_FALSE(engine::PlayerPrefs::HasKey("EnergyServiceConfig")) << "an empty server value deletes";
    } else {
      EXPECT_EQ(RemoteConfigService::StartupSource(), RemoteValuesSource::Cache);
      EXPECT_EQ(PriceOfRio(), "10");
      EXPECT_TRUE(engine::PlayerPrefs::HasKey("EnergyServiceConfig")) << "nothing is deleted";
      EXPECT_TRUE(log().Contains(kTag + "Fetch returned no usable values, using cached or default values"));
    }
    // The service must be gone before the next Restart replaces the application under it.
    service->Dispose();
    service.reset();
  }
}

TEST_F(RemoteConfigServiceTest, CompletionWaitsForTheRestoreGate) {
  bool released = false;
  // Just its address matters: it names the publisher of the gate, and withdrawing the gate asks
  // for the same address.
  int cloud = 0;
  RemoteConfigService::PublishInitialRestoreGate(&cloud, [&released]() -> engine::Task<> {
    co_await engine::WaitUntil([&released] { return released; });
  });
  client->SetServerValues({{"CarPricesSettings", kRio}});
  StartService();
  // The fetch has succeeded by now, so nothing but the gate holds completion back.
  RunTo(3.0);
  EXPECT_TRUE(service->IsWaitingForInitialRestore());
  EXPECT_FALSE(RemoteConfigService::IsDone());
  EXPECT_EQ(completions, 0);
  RunTo(10.0);
  EXPECT_EQ(completions, 0) << "the budget does not pass the gate";
  EXPECT_EQ(PriceOfRio(), "0") << "the reload took the server value back from the cache";

  released = true;
  RunTo(10.5);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(RemoteConfigService::StartupSource(), RemoteValuesSource::Server);
  EXPECT_FALSE(service->IsWaitingForInitialRestore());

  int other = 0;
  // A different address leaves the gate in place, so an owner that goes away late cannot remove
  // the gate of another.
  RemoteConfigService::WithdrawInitialRestoreGate(&other);
  EXPECT_TRUE(RemoteConfigService::InitialRestoreGate()) << "only its publisher takes a gate back";
  RemoteConfigService::WithdrawInitialRestoreGate(&cloud);
  EXPECT_FALSE(RemoteConfigService::InitialRestoreGate());
}

TEST_F(RemoteConfigServiceTest, ASuccessWhileTheGateHoldsMakesTheSourceServer) {
  bool released = false;
  // The gate is assigned directly, without a publisher, which is enough for a test that does not
  // withdraw it.
  RemoteConfigService::InitialRestoreGate() = [&released]() -> engine::Task<> {
    co_await engine::WaitUntil([&released] { return released; });
  };
  client->SetDefaultReply(Op::Fetch, {Answer::Hang});
  client->SetServerValues({{"CarPricesSettings", kRio}});
  StartService();
  RunTo(9.0);  // the budget started completion with defaults; it waits at the gate
  EXPECT_TRUE(service->IsWaitingForInitialRestore());
  // Comes at 9 s, after the budget but before completion was announced. The sections have not been
  // given out yet, so the server values still count, unlike in the 12 s test.
  client->Succeed(Op::Fetch, 0);
  RunTo(10.0);
  released = true;
  RunTo(10.5);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(RemoteConfigService::StartupSource(), RemoteValuesSource::Server);
  // The two halves speak of different moments: "failed" is how the wait for the fetch ended at 8
  // s, while the source is the one in force when the gate opened.
  EXPECT_TRUE(log().Contains(kTag + "<color=Green>FBRemote</color> failed, source: Server"));
}

TEST_F(RemoteConfigServiceTest, AFailingGateOrHandlerDoesNotStopCompletion) {
  RemoteConfigService::InitialRestoreGate() = []() -> engine::Task<> {
    throw std::runtime_error("cloud offline");
    // Not reached, but it makes the lambda a coroutine, so the exception travels through the task
    // and not out of the call itself.
    co_return;
  };
  int after = 0;
  // Handlers run in the order they were added, so the throwing one stands between the fixture's
  // own handler and `next`; both of those must still be called.
  auto failing =
      RemoteConfigService::OnComplete().Subscribe([] { throw std::runtime_error("listener broke"); });
  auto next = RemoteConfigService::OnComplete().Subscribe([&] { ++after; });
  engine::Network::SetInternetReachability(engine::NetworkReachability::NotReachable);
  StartService();
  RunTo(2.0);
  EXPECT_TRUE(log().Contains(kTag + "Initial restore gate failed: cloud offline"));
  EXPECT_TRUE(log().Contains("listener broke"));
  EXPECT_EQ(after, 1);
  EXPECT_EQ(completions, 1);

  int late = 0;
  auto lateSub = RemoteConfigService::OnComplete().Subscribe([&] { ++late; });
  // Start-up has already completed, so this changes nothing: no second event, and no line about a
  // forced completion.
  service->CompleteStartup();
  RunTo(20.0);
  EXPECT_EQ(late, 0) << "a handler added after completion never runs";
  EXPECT_FALSE(log().Contains(kTag + "Startup forced to complete with cached or default values"));
}

// A gate whose wait is cancelled (its owner went away) fails as a throwing one does.
TEST_F(RemoteConfigServiceTest, ACancelledGateIsLoggedAndCompletionGoesOn) {
  std::stop_source cloud;
  RemoteConfigService::InitialRestoreGate() = [&cloud]() -> engine::Task<> {
    // The condition never holds, so the stop token is the one way out of this wait.
    co_await engine::WaitUntil([] { return false; }, cloud.get_token());
  };
  client->SetServerValues({{"CarPricesSettings", kRio}});
  StartService();
  RunTo(3.0);
  EXPECT_TRUE(service->IsWaitingForInitialRestore());
  cloud.request_stop();
  RunTo(3.5);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(log().Contains(kTag + "Initial restore gate failed: The operation was canceled."));
  EXPECT_EQ(RemoteConfigService::StartupSource(), RemoteValuesSource::Server);
  EXPECT_FALSE(service->IsWaitingForInitialRestore());
}

TEST_F(RemoteConfigServiceTest, AForcedCompletionUsesCachedOrDefaultValues) {
  client->SetDefaultReply(Op::Fetch, {Answer::Hang});
  StartService();
  RunTo(3.0);
  // Comes at 3 s, before the budget ends. With no gate set, completion is finished when the call
  // returns, so the checks need no Tick.
  service->CompleteStartup();
  EXPECT_TRUE(log().Contains(kTag + "Startup forced to complete with cached or default values"));
  EXPECT_TRUE(RemoteConfigService::IsDone()) << "no gate: no wait";
  EXPECT_EQ(completions, 1);
}

TEST_F(RemoteConfigServiceTest, WithoutAnalyticsTheSessionRunsOnCachedOrDefaultValues) {
  Restart();
  analytics = std::make_shared<platform::FakeAnalyticsClient>();
  // The status must be set before Arrange installs the fake and starts the dependency check.
  analytics->dependencyStatus = platform::DependencyStatus::UnavailableMissing;
  Arrange();
  client->SetServerValues({{"CarPricesSettings", kRio}});
  StartService();
  RunTo(3.0);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(RemoteConfigService::StartupSource(), RemoteValuesSource::Defaults);
  EXPECT_TRUE(log().Contains(kTag + "Firebase is unavailable, using cached or default remote config values"));
  // The client has values ready, yet it is not asked: a failed dependency check stops the fetch
  // before its first attempt.
  EXPECT_EQ(client->Calls(Op::Fetch), 0);
  EXPECT_TRUE(analytics->userProperties().empty()) << "rc_source needs the analytics service";
}

TEST_F(RemoteConfigServiceTest, DisposeStopsTheStartUpRoutines) {
  client->SetDefaultReply(Op::Fetch, {Answer::Hang});
  StartService();
  RunTo(2.0);
  service->Dispose();
  // Well past the budget of 8 s, so a routine that outlived Dispose would have announced
  // completion by now.
  RunTo(20.0);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(RemoteConfigFetch::Fetched().HasSubscribers());
}

}  // namespace
}  // namespace tarn
