/*
 * Checks the layers that carry remote values into the game: a queue that runs actions on the next
 * frame, a dependency check made once per session, and the static facade that answers value reads.
 * The tests advance frames by hand, so they can assert the state between an event and the frame
 * that delivers it. Slow work is replaced by task sources and a fake client whose ends the test
 * triggers itself. Order is the main subject: the end of a check reaches the main thread on a
 * tick, its callbacks run, and actions put on the frame queue follow. A late subscriber finds the
 * outcome already settled and is called before its subscribing call returns.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/input/DeviceProfile.h"
#include "game/remote/NextFrameCall.h"
#include "game/remote/RemoteConfig.h"
#include "game/remote/RemoteConfigFetch.h"
#include "game/remote/analytics/FirebaseInitializer.h"
#include "platform/remoteconfig/HostedApp.h"
#include "platform/testing/FakeRemoteConfigClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using platform::ClientTaskSource;
using platform::DependencyStatus;

class NextFrameCallTest : public test::AppFixture {};

TEST_F(NextFrameCallTest, RunsOnceAFrameInOrderAndDefersWhatIsAddedMeanwhile) {
  std::vector<std::string> ran;
  // The inner action is added while the queue is being drained, so it has to wait for the second
  // Tick. If the same drain picked it up, an action that adds itself again would keep the frame
  // from ending.
  NextFrameCall::Add([&] {
    ran.emplace_back("a");
    NextFrameCall::Add([&] { ran.emplace_back("added while draining"); });
  });
  // It stands between the two good actions on purpose: "b" in the result shows that the exception
  // was caught around this one action and logged, and did not end the drain.
  NextFrameCall::Add([&] { throw std::runtime_error("broken action"); });
  NextFrameCall::Add([&] { ran.emplace_back("b"); });
  EXPECT_TRUE(ran.empty());
  Tick();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(log().Contains("broken action"));
  Tick();
  EXPECT_EQ(ran.back(), "added while draining");
}

TEST_F(NextFrameCallTest, AnEmptyActionIsRefused) {
  // The refusal happens inside Add: the error is logged with no Tick in between and the pending
  // count stays 0, so the drain does not meet an empty function.
  NextFrameCall::Add({});
  EXPECT_EQ(log().Errors(), std::vector<std::string>{"NextFrameCall Please remove call to empty Action"});
  EXPECT_EQ(NextFrameCall::Handle()->PendingCount(), 0U);
}

TEST_F(NextFrameCallTest, OtherThreadsPostThroughTheHandle) {
  int ran = 0;
  // The init-capture is evaluated on the test's thread, so the new thread touches just the queue
  // object. The increment itself runs in Tick on the main thread, which is why the plain int needs
  // no lock.
  std::thread([queue = NextFrameCall::Handle(), &ran] { queue->Add([&ran] { ++ran; }); }).join();
  // The action was posted before this call and must still be there for the Tick that follows.
  NextFrameCall::Install();
  Tick();
  EXPECT_EQ(ran, 1);
}

// ---- the dependency check ----

class FirebaseInitializerTest : public test::AppFixture {
 protected:
  // A check the test ends by hand.
  ClientTaskSource<DependencyStatus> check;
  // Counts how often the hook was called, which is how a test tells a shared check from a repeated
  // one.
  int checksStarted = 0;

  void SetUp() override {
    // The hook hands out the task of the member source, so the check stays pending until a test
    // sets a result on `check`. It has to be in place before the first call that starts a check.
    platform::HostedApp::SetDependencyCheck([this] {
      ++checksStarted;
      return check.Task();
    });
  }
};

TEST_F(FirebaseInitializerTest, CallbacksBeforeTheEndRunOnTheMainThreadAfterIt) {
  std::vector<bool> results;
  // Asking for a callback already starts the check; the two callbacks and the explicit call below
  // share that one start.
  FirebaseInitializer::WhenChecked([&](bool available) { results.push_back(available); });
  // This callback stores the negated value, so the expected {true, false} proves the order of the
  // calls as well as the argument.
  FirebaseInitializer::WhenChecked([&](bool available) { results.push_back(!available); });
  EXPECT_EQ(FirebaseInitializer::CheckDependencies().valid(), true);
  EXPECT_EQ(checksStarted, 1) << "one check per session";

  // The result is set on another thread and joined, so the task has ended by the next line; the
  // callbacks still wait for the main thread's Tick.
  std::thread([this] { check.TrySetResult(DependencyStatus::Available); }).join();
  EXPECT_TRUE(results.empty()) << "the end reaches the main thread first";
  Tick();
  EXPECT_EQ(results, (std::vector<bool>{true, false}));
  EXPECT_TRUE(FirebaseInitializer::IsChecked());
  EXPECT_TRUE(FirebaseInitializer::IsAvailable());
  EXPECT_EQ(FirebaseInitializer::CheckDependencies().Result(), DependencyStatus::Available);

  bool late = false;
  // No Tick follows: the outcome is known, so the callback has run by the time WhenChecked
  // returns.
  FirebaseInitializer::WhenChecked([&](bool available) { late = available; });
  EXPECT_TRUE(late) << "after the end a callback runs at once";
}

TEST_F(FirebaseInitializerTest, TheStatusWrapperIsSetThroughTheFrameQueueAfterASuccessfulCheck) {
  std::vector<int> calls;
  FirebaseStatusWrapper::Subscribe([&] { calls.push_back(1); });
  FirebaseStatusWrapper::Subscribe([&] { calls.push_back(2); });
  // Starts as true so that the later false can come from nowhere but the callback reading the
  // flag.
  bool setDuringTheCheck = true;
  FirebaseInitializer::WhenChecked([&](bool) { setDuringTheCheck = FirebaseStatusWrapper::IsFullyInited(); });
  // Even an end set on the main thread is not acted on inside this call; the flag is still down on
  // the next line.
  check.TrySetResult(DependencyStatus::Available);
  EXPECT_FALSE(FirebaseStatusWrapper::IsFullyInited());
  // One Tick covers the whole chain: the check's callback sees the flag down, then the frame queue
  // raises it and calls the subscribers in the order they were added.
  Tick();
  EXPECT_FALSE(setDuringTheCheck) << "the flag changes on the frame queue, after the check's callbacks";
  EXPECT_TRUE(FirebaseStatusWrapper::Instance().IsFirebaseFullyInited());
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  FirebaseStatusWrapper::Subscribe([&] { calls.push_back(3); });
  EXPECT_EQ(calls.back(), 3) << "after the flag, at once";
  EXPECT_TRUE(log().Contains("Firebase services are fully initialized"));
}

TEST_F(FirebaseInitializerTest, UnavailableOutcomes) {
  struct Case {
    const char* name;
    std::function<void(ClientTaskSource<DependencyStatus>&)> end;
    // Left empty where the check itself already ends the matter; the last two cases pass the check
    // and fail at the default app.
    std::function<std::shared_ptr<platform::HostedAppInstance>()> instance;
    // The status the task reports, which may differ from the one the source was given: with no
    // default app, an Available check still ends as UnavailableOther.
    DependencyStatus result;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {"unavailable status", [](auto& s) { s.TrySetResult(DependencyStatus::UnavailableUpdateRequired); },
       nullptr, DependencyStatus::UnavailableUpdateRequired,
       "Firebase dependencies are unavailable, Firebase is not used in this session: "
       "UnavailableUpdateRequired"},
      {"failed check",
       [](auto& s) { s.TrySetException(std::make_exception_ptr(std::runtime_error("no play services"))); },
       nullptr, DependencyStatus::UnavailableOther,
       "Firebase dependencies are unavailable, Firebase is not used in this session: no play services"},
      {"canceled check", [](auto& s) { s.TrySetCanceled(); }, nullptr, DependencyStatus::UnavailableOther,
       "Firebase dependencies are unavailable, Firebase is not used in this session: canceled"},
      {"no default app", [](auto& s) { s.TrySetResult(DependencyStatus::Available); },
       [] { return std::shared_ptr<platform::HostedAppInstance>(); }, DependencyStatus::UnavailableOther,
       "Firebase is not used in this session: the default app instance is missing"},
      {"default app throws", [](auto& s) { s.TrySetResult(DependencyStatus::Available); },
       []() -> std::shared_ptr<platform::HostedAppInstance> { throw std::runtime_error("bad config"); },
       DependencyStatus::UnavailableOther,
       "Firebase is not used in this session: getting the default app instance failed: bad config"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A session runs one check, so without a restart the later cases would see the outcome of the
    // first.
    Restart();
    ClientTaskSource<DependencyStatus> source;
    platform::HostedApp::SetDependencyCheck([&] { return source.Task(); });
    platform::HostedApp::SetInstanceQuery(c.instance);
    const auto task = FirebaseInitializer::CheckDependencies();
    c.end(source);
    // The second frame is spare: a flag change wrongly put on the frame queue would show by then.
    Frames(2);
    EXPECT_TRUE(FirebaseInitializer::IsChecked());
    EXPECT_FALSE(FirebaseInitializer::IsAvailable());
    EXPECT_EQ(task.Result(), c.result);
    EXPECT_FALSE(FirebaseStatusWrapper::IsFullyInited());
    EXPECT_TRUE(log().Contains(c.warning)) << c.warning;
  }
}

TEST_F(FirebaseInitializerTest, ACheckThatCannotStartEndsAtOnce) {
  platform::HostedApp::SetDependencyCheck(
      []() -> platform::ClientTask<DependencyStatus> { throw std::runtime_error("library missing"); });
  bool called = false;
  // The hook throws while the check is being started, so there is no task to wait for. The
  // callback runs with false before WhenChecked returns, with no Tick.
  FirebaseInitializer::WhenChecked([&](bool available) { called = !available; });
  EXPECT_TRUE(called);
  EXPECT_TRUE(log().Contains("Firebase dependency check failed to start: library missing"));
}

TEST_F(FirebaseInitializerTest, AFinishOfAReplacedCheckIsIgnored) {
  FirebaseInitializer::CheckDependencies();
  // Forgets the first check while it is still pending, so the next call starts a second one. The
  // two then end with different statuses, which shows whose end was used.
  FirebaseInitializer::ResetState();
  ClientTaskSource<DependencyStatus> second;
  platform::HostedApp::SetDependencyCheck([&] { return second.Task(); });
  FirebaseInitializer::CheckDependencies();
  check.TrySetResult(DependencyStatus::Available);  // the first, replaced check
  Tick();
  EXPECT_FALSE(FirebaseInitializer::IsChecked());
  second.TrySetResult(DependencyStatus::UnavailableMissing);
  Tick();
  EXPECT_TRUE(FirebaseInitializer::IsChecked());
  EXPECT_FALSE(FirebaseInitializer::IsAvailable());
}

// ---- the value facade ----

class RemoteConfigFacadeTest : public test::AppFixture {
 protected:
  std::shared_ptr<platform::FakeRemoteConfigClient> client =
      std::make_shared<platform::FakeRemoteConfigClient>();
  // The phone profile selects the real service; RemoteConfigDesktopTest leaves the profile alone
  // and gets the stand-by one. Both lines must run before anything asks for the service.
  void SetUp() override {
    engine::DeviceProfile::Set(engine::DeviceProfileData::Phone());
    platform::RemoteConfigClient::SetDefaultInstance(client);
  }
};

TEST_F(RemoteConfigFacadeTest, UpdateBeforeTheFirstResultRunsAfterItOnTheFrameQueue) {
  client->SetDefaultReply(platform::FakeRemoteConfigClient::Operation::Fetch,
                          {platform::FakeRemoteConfigClient::Answer::Hang});
  int updates = 0;
  RemoteConfig::Update([&] { ++updates; });
  EXPECT_FALSE(RemoteConfig::IsUpdated());
  // The stand-by service spells its identifier differently ("RemoteConfig update"), so this also
  // shows which of the two is in use.
  EXPECT_EQ(RemoteConfig::GetService().identifier(), "Remote Config update");
  EXPECT_EQ(RemoteConfig::GetService().progress(), 0.0F);

  // The check, the two set-up steps, then the fetch hangs until it fails: a first result.
  Frames(3);
  // Starts at -1, so the 0 expected below also proves that the handler ran. It copies the counter
  // at the moment the result is published.
  int updatesWhenPublished = -1;
  auto sub = RemoteConfigFetch::Fetched().Subscribe(
      [&](const RemoteConfigFetchResult&) { updatesWhenPublished = updates; });
  // A failure counts as a first result too. The one Tick publishes it and afterwards runs the
  // queued update.
  client->Fail(platform::FakeRemoteConfigClient::Operation::Fetch, 0, "offline");
  Tick();
  EXPECT_EQ(updatesWhenPublished, 0) << "queued, not called from inside the result";
  EXPECT_TRUE(RemoteConfig::IsUpdated());
  EXPECT_EQ(RemoteConfig::GetService().progress(), 1.0F);
  EXPECT_EQ(updates, 1);
  RemoteConfig::Update([&] { ++updates; });
  EXPECT_EQ(updates, 2) << "after the first result, at once";
}

TEST_F(RemoteConfigFacadeTest, ValuesComeFromTheClientOnceHandedOver) {
  // Values are held as text and converted by the getter that reads them. 3000000000 is above the
  // int maximum of 2147483647, and "[1]" is valid JSON but not an object.
  client->SetActiveValues({{"Small", "12"},
                           {"Big", "3000000000"},
                           {"On", "true"},
                           {"Dict", R"({"a":1,"b":[true,null],"c":{"d":"e"}})"},
                           {"Text", "[1]"}});
  client->SetDefaultValues({{"Fallback", "5"}});
  EXPECT_THROW(RemoteConfig::GetService().GetString("Small"), KeyNotFoundException) << "not handed over yet";
  Tick();  // the check ends, the runner takes the client
  EXPECT_EQ(RemoteConfig::GetInt("Small", -1), 12);
  EXPECT_EQ(RemoteConfig::GetInt("Fallback", -1), 5) << "a client default is a value";
  // Without the third argument a value that does not fit gives the caller's fallback, just as a
  // missing key does; with true the reason is thrown instead.
  EXPECT_EQ(RemoteConfig::GetInt("Big", -1), -1);
  EXPECT_THROW(RemoteConfig::GetInt("Big", -1, true), std::overflow_error);
  EXPECT_EQ(RemoteConfig::GetInt("Missing", 7), 7);
  EXPECT_THROW(RemoteConfig::GetInt("Missing", 7, true), KeyNotFoundException);
  EXPECT_TRUE(RemoteConfig::GetService().GetBool("On"));
  const auto dictionary = RemoteConfig::GetService().GetDictionary("Dict");
  EXPECT_EQ(dictionary.at("a"), 1);
  EXPECT_EQ(dictionary.at("c").at("d"), "e");
  EXPECT_THROW(RemoteConfig::GetService().GetDictionary("Text"), std::invalid_argument);
}

class RemoteConfigDesktopTest : public test::AppFixture {};

TEST_F(RemoteConfigDesktopTest, TheStandByServiceOffAMobilePlatform) {
  EXPECT_EQ(RemoteConfigFetch::Status(), RemoteConfigFetchStatus::Unavailable);
  RemoteConfig::IService& service = RemoteConfig::GetService();
  EXPECT_NE(dynamic_cast<RemoteConfig::InvalidService*>(&service), nullptr);
  // The stand-by service counts as updated from the start, so code that waits for an update off
  // mobile runs at once and does not hang.
  EXPECT_TRUE(RemoteConfig::IsUpdated());
  EXPECT_EQ(service.identifier(), "RemoteConfig update");
  EXPECT_EQ(service.GetEnumerator(), nullptr);
  EXPECT_THROW(service.GetString("x"), KeyNotFoundException);
  bool ran = false;
  RemoteConfig::Update([&] { ran = true; });
  EXPECT_TRUE(ran);

  std::vector<std::string> outcomes;
  auto sub = RemoteConfigFetch::Fetched().Subscribe(
      [&](const RemoteConfigFetchResult& r) { outcomes.emplace_back(ToString(r.Outcome)); });
  // Both calls return false, yet the outcome is published on the first one alone, so the
  // subscription has to be made before it.
  EXPECT_FALSE(RemoteConfigFetch::EnsureStarted());
  EXPECT_FALSE(RemoteConfigFetch::EnsureStarted());
  EXPECT_EQ(outcomes, std::vector<std::string>{"Unavailable"}) << "reported once";
  EXPECT_EQ(RemoteConfigFetch::LastResult()->Error, "not a mobile platform");
  EXPECT_TRUE(log().Contains("Ormi RC: unavailable on this platform"));
}

}  // namespace
}  // namespace tarn
