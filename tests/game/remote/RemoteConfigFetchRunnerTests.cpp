/*
 * Drives the runner that fetches remote values, from its first attempt to success or to giving up,
 * on simulated time and a scripted client. A boot runs the dependency check and two set-up steps,
 * then starts the first attempt; what happens to an attempt is published as a result, which the
 * fixture collects in order. The tests compare whole sequences of outcomes, so an extra result
 * fails as surely as a missing one. Between them they cover retry delays, hung tasks that end
 * late, a missing network, time in the background, and ends that arrive from another thread or
 * after the runner is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/input/DeviceProfile.h"
#include "game/remote/RemoteConfig.h"
#include "game/remote/RemoteConfigFetch.h"
#include "game/remote/RemoteConfigFetchRunner.h"
#include "platform/remoteconfig/HostedApp.h"
#include "platform/testing/FakeRemoteConfigClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using Op = platform::FakeRemoteConfigClient::Operation;
using Answer = platform::FakeRemoteConfigClient::Answer;
using Outcome = RemoteConfigFetchOutcome;
using Status = RemoteConfigFetchStatus;

class RemoteConfigFetchRunnerTest : public test::AppFixture {
 protected:
  // Tests that restart the application in a loop put a new client here and call SetUp again, so
  // that recorded calls and scripted answers start afresh.
  std::shared_ptr<platform::FakeRemoteConfigClient> client =
      std::make_shared<platform::FakeRemoteConfigClient>();
  std::vector<RemoteConfigFetchResult> results;
  // Assigned again by each SetUp, since the subscription made before a restart belongs to the old
  // application.
  engine::Subscription subscription;
  // Counts runs of the callback that Boot hands to RemoteConfig::Update, which should go no higher
  // than one however many results follow.
  int firstResults = 0;

  void SetUp() override {
    engine::DeviceProfile::Set(engine::DeviceProfileData::Phone());
    platform::RemoteConfigClient::SetDefaultInstance(client);
    subscription = RemoteConfigFetch::Fetched().Subscribe(
        [this](const RemoteConfigFetchResult& result) { results.push_back(result); });
  }

  // Makes the service and its runner, and runs the frames of the dependency check and
  // the two set-up steps: the first attempt has started.
  void Boot() {
    // A failed ASSERT leaves Boot but not the test that called it. The update callback is
    // registered before the first frame so that no result can come ahead of it.
    ASSERT_TRUE(RemoteConfigFetch::EnsureStarted());
    RemoteConfig::Update([this] { ++firstResults; });
    Frames(2);
  }
  double Now() const { return engine::Time::realtimeSinceStartupAsDouble(); }
  // Ticks until `done` holds or `limit` seconds pass; the time it took.
  double RunUntil(const std::function<bool()>& done, double limit, float dt = 0.25F) {
    // The condition is tested before the first tick, so one that already holds takes no time. The
    // last tick may pass the limit by up to dt. A condition that is always false turns the call
    // into a plain wait.
    const double start = Now();
    while (!done() && Now() - start < limit) Tick(dt);
    return Now() - start;
  }
  std::vector<Outcome> Outcomes() const {
    std::vector<Outcome> out;
    for (const auto& r : results) out.push_back(r.Outcome);
    return out;
  }
};

TEST_F(RemoteConfigFetchRunnerTest, FailuresRetryAfter30_60And120SecondsAndThenGiveUp) {
  client->SetDefaultReply(Op::Fetch, {Answer::Fail, "server error"});
  Boot();
  EXPECT_EQ(client->Calls(Op::Fetch), 1);
  // Zero expiration here and a zero minimum interval below make the client ask the server and not
  // answer from values it fetched earlier.
  EXPECT_EQ(client->fetchExpirations().front(), engine::TimeSpan::Zero());
  ASSERT_EQ(client->settingsSeen().size(), 1U);
  // The client's own limit of 20 s lies below the 25 s after which the runner abandons a task, so
  // a client that keeps its limit ends the attempt as an ordinary failure first.
  EXPECT_EQ(client->settingsSeen()[0].FetchTimeoutInMilliseconds, 20000U);
  EXPECT_EQ(client->settingsSeen()[0].MinimumFetchIntervalInMilliseconds, 0U);

  const float dt = 0.25F;
  for (float delay : {30.0F, 60.0F, 120.0F}) {
    // The count of fetches is also the count of results to wait for: fetch 1 gives result 1, whose
    // retry is fetch 2, and so on. Three rounds therefore end with the fourth fetch under way.
    const int calls = client->Calls(Op::Fetch);
    RunUntil([&] { return results.size() == static_cast<std::size_t>(calls); }, 5, dt);
    ASSERT_EQ(results.size(), static_cast<std::size_t>(calls));
    EXPECT_EQ(results.back().Outcome, Outcome::Failed);
    EXPECT_TRUE(results.back().WillRetry);
    EXPECT_EQ(results.back().RetryDelaySeconds, delay);
    EXPECT_EQ(RemoteConfigFetch::Status(), Status::WaitingRetry);
    const double waited = RunUntil([&] { return client->Calls(Op::Fetch) > calls; }, 200, dt);
    // The frame that handles the failure already counts.
    EXPECT_GE(waited, delay - dt);
    EXPECT_LE(waited, delay + dt);
  }
  // The fourth failure publishes two results, its own with no retry and then GaveUp, so four
  // fetches give five results.
  RunUntil([&] { return results.size() >= 5; }, 5, dt);
  ASSERT_EQ(Outcomes(), (std::vector<Outcome>{Outcome::Failed, Outcome::Failed, Outcome::Failed,
                                              Outcome::Failed, Outcome::GaveUp}));
  EXPECT_FALSE(results[3].WillRetry);
  EXPECT_EQ(results[3].Attempt, 4);
  EXPECT_EQ(results[3].Error, "server error (Error)");
  EXPECT_EQ(results[4].Error, "4 automatic attempts failed");
  EXPECT_EQ(RemoteConfigFetch::Status(), Status::GaveUp);
  EXPECT_TRUE(log().Contains("Ormi RC: gave up for this session: 4 automatic attempts failed"));
  // 300 s is far beyond the longest delay of 120 s, so a retry still scheduled would show up as a
  // fifth call.
  RunUntil([] { return false; }, 300, 1.0F);
  EXPECT_EQ(client->Calls(Op::Fetch), 4) << "nothing starts after giving up";
  EXPECT_EQ(firstResults, 1) << "the first result completes the service once";
}

TEST_F(RemoteConfigFetchRunnerTest, AHungFetchIsAbandonedAt25SecondsAndItsLateSuccessIsUsed) {
  client->SetDefaultReply(Op::Fetch, {Answer::Hang});
  client->SetServerValues({{"A", "1"}});
  Boot();
  const double started = Now();
  const double hungAfter = RunUntil([&] { return !results.empty(); }, 60);
  // Half a second of slack covers the 0.25 s steps and the frame in which the attempt began.
  EXPECT_NEAR(hungAfter, 25.0, 0.5);
  ASSERT_EQ(Outcomes(), std::vector<Outcome>{Outcome::Hung});
  EXPECT_EQ(results[0].Error, "fetch task not completed in 25 s");
  EXPECT_TRUE(results[0].WillRetry);
  EXPECT_EQ(results[0].RetryDelaySeconds, 30.0F);
  EXPECT_TRUE(
      log().Contains("Ormi RC: attempt 1 hung: fetch task not completed in 25 s, abandoned (hangs: 1)"));

  // At 26 s the attempt has been abandoned for about a second, while its retry is not due until
  // about 55 s (25 + 30). The late success must win over that waiting retry.
  RunUntil([&] { return Now() - started >= 26.0; }, 5);
  client->Succeed(Op::Fetch, 0);
  RunUntil([&] { return results.size() >= 2; }, 2);
  ASSERT_EQ(Outcomes(), (std::vector<Outcome>{Outcome::Hung, Outcome::HungLateSuccess}));
  EXPECT_TRUE(results[1].Activated);
  EXPECT_TRUE(results[1].IsSuccess());
  EXPECT_TRUE(log().Contains("Ormi RC: abandoned attempt 1 completed late after 26 s: success"));
  EXPECT_EQ(RemoteConfigFetch::Status(), Status::Fetched);
  EXPECT_TRUE(RemoteConfigFetch::IsActivated());
  // The value is read from the client itself: a source of RemoteValue shows that the late fetch
  // was activated there and not merely reported.
  EXPECT_EQ(client->GetValue("A").Source, platform::ValueSource::RemoteValue);

  // Runs to about 86 s, well past the 55 s at which the cancelled retry would have started.
  RunUntil([] { return false; }, 60);
  EXPECT_EQ(client->Calls(Op::Fetch), 1) << "the scheduled retry was cancelled";
}

TEST_F(RemoteConfigFetchRunnerTest, TwoHangsGiveUp) {
  client->SetDefaultReply(Op::Fetch, {Answer::Hang});
  Boot();
  // The first hang ends at 25 s, the retry starts at about 55 s and hangs until about 80 s, which
  // fits in the 120 s allowed. Hangs have their own limit of two, below the four attempts granted
  // to plain failures.
  RunUntil([&] { return results.size() >= 3; }, 120);
  ASSERT_EQ(Outcomes(), (std::vector<Outcome>{Outcome::Hung, Outcome::Hung, Outcome::GaveUp}));
  EXPECT_EQ(results[2].Error, "fetch tasks hung 2 times");
  EXPECT_EQ(results[2].Attempt, 2);
  EXPECT_FALSE(results[1].WillRetry);
}

TEST_F(RemoteConfigFetchRunnerTest, OfflineAtStartWaitsForTheNetworkWithoutUsingAnAttempt) {
  // Set before Boot, because the network is looked at when the first attempt is about to start.
  engine::Network::SetInternetReachability(engine::NetworkReachability::NotReachable);
  Boot();
  ASSERT_EQ(Outcomes(), std::vector<Outcome>{Outcome::NoNetwork});
  EXPECT_EQ(results[0].Attempt, 1);
  EXPECT_EQ(results[0].Error, "network is not reachable");
  EXPECT_FALSE(results[0].NetworkReachable);
  // False because no timed retry is planned: the runner waits for the network, not for a delay.
  // The attempt number stays 1 and is used again by the fetch that succeeds below.
  EXPECT_FALSE(results[0].WillRetry);
  EXPECT_EQ(client->Calls(Op::Fetch), 0);
  EXPECT_EQ(RemoteConfigFetch::Status(), Status::WaitingNetwork);
  EXPECT_TRUE(log().Contains("Ormi RC: attempt 1 not started: no network, waiting for the network"));
  // The update callback goes through the frame queue, so it is given one more frame after the
  // result.
  Tick();
  EXPECT_TRUE(RemoteConfig::IsUpdated()) << "a first result of any kind";
  EXPECT_EQ(firstResults, 1);

  RunUntil([] { return false; }, 20);
  EXPECT_EQ(client->Calls(Op::Fetch), 0);
  engine::Network::SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  const double waited = RunUntil([&] { return client->Calls(Op::Fetch) > 0; }, 10);
  // The return of the network must be noticed within 3 s, plus one tick of 0.25 s.
  EXPECT_LE(waited, 3.25);
  EXPECT_TRUE(log().Contains("Ormi RC: network is reachable, retry now"));
  EXPECT_TRUE(log().Contains("Ormi RC: attempt 1 start"));
  RunUntil([&] { return results.size() >= 2; }, 2);
  EXPECT_EQ(results.back().Outcome, Outcome::Success);
  EXPECT_EQ(results.back().Attempt, 1);
  EXPECT_EQ(firstResults, 1) << "the first-result callback runs once";
}

TEST_F(RemoteConfigFetchRunnerTest, AFetchSeenInTheClientInformationIsActivatedWhileTheTaskHangs) {
  client->SetDefaultReply(Op::Fetch, {Answer::Hang});
  Boot();
  RunUntil([] { return false; }, 2);
  // The client's information now shows a successful fetch while the task stays pending. The runner
  // must go by that information, activate, and report plain success without waiting for the task.
  client->LandFetchWithoutCompleting(0);
  RunUntil([&] { return !results.empty(); }, 2);
  ASSERT_EQ(Outcomes(), std::vector<Outcome>{Outcome::Success});
  EXPECT_TRUE(results[0].Activated);
  EXPECT_EQ(results[0].LastFetchStatus, platform::LastFetchStatus::Success);
  EXPECT_TRUE(results[0].FetchTimeUtc.has_value());
  EXPECT_TRUE(
      log().Contains("Ormi RC: attempt 1: fetch detected by Info.FetchTime, the task is still pending"));

  client->Succeed(Op::Fetch, 0);
  // 30 s more also passes the 25 s limit of the attempt, so neither the late completion nor a hang
  // may add a second result.
  RunUntil([] { return false; }, 30);
  EXPECT_EQ(results.size(), 1U) << "the late task completion changes nothing";
  EXPECT_EQ(RemoteConfigFetch::Status(), Status::Fetched);
}

TEST_F(RemoteConfigFetchRunnerTest, ALongStayInTheBackgroundRestartsAPendingAttempt) {
  client->SetDefaultReply(Op::Fetch, {Answer::Hang});
  Boot();
  RunUntil([] { return false; }, 5);

  app().RaisePause(true);
  // Moves the wall clock without a tick, so engine time stands still. The stay is measured by this
  // clock between the two pause calls.
  engine::Clock::SetNowUtc(engine::Clock::UtcNow().AddSeconds(45));
  app().RaisePause(false);
  Tick();
  EXPECT_EQ(client->Calls(Op::Fetch), 1) << "45 s away keeps the attempt";

  app().RaisePause(true);
  // Each stay is judged by itself: the log below names 90 s, not the 135 s of both stays together.
  engine::Clock::SetNowUtc(engine::Clock::UtcNow().AddSeconds(90));
  app().RaisePause(false);
  // No Tick is needed: the restart happens inside the resume call. It keeps attempt number 1, so
  // time away does not use up an attempt.
  EXPECT_EQ(client->Calls(Op::Fetch), 2);
  EXPECT_TRUE(log().Contains("Ormi RC: attempt 1 restarted after 90 s in background"));
  EXPECT_TRUE(log().Contains("Ormi RC: attempt 1 start (restart)"));

  // The first task still ends: late, and its success is used once.
  client->Succeed(Op::Fetch, 0);
  RunUntil([&] { return !results.empty(); }, 2);
  ASSERT_EQ(Outcomes(), std::vector<Outcome>{Outcome::HungLateSuccess});
  EXPECT_TRUE(results[0].WasInBackground);
}

TEST_F(RemoteConfigFetchRunnerTest, ALongFrameCountsFiveSeconds) {
  client->SetDefaultReply(Op::Fetch, {Answer::Hang});
  Boot();
  // A frame adds at most 5 s to the attempt's age, so four frames make 20 s and the fifth reaches
  // the limit of 25 s. Counted in full, three frames would make 36 s, and a few stalls could end a
  // healthy fetch.
  for (int i = 0; i < 4; ++i) Tick(12.0F);
  EXPECT_TRUE(results.empty()) << "4 frames of 12 s count 20 s";
  Tick(12.0F);
  ASSERT_EQ(Outcomes(), std::vector<Outcome>{Outcome::Hung});
  EXPECT_NEAR(results[0].DurationMs, 25000, 20) << "plus the start frame";
}

TEST_F(RemoteConfigFetchRunnerTest, HangingSetUpStepsAreGivenUpAfter10Seconds) {
  // The scripted answer goes to the first activation, the one for the stored config, and the
  // settings step hangs as well. Each is left after 10 s, one after the other, so the fetch starts
  // at about 20 s, inside the 30 s allowed below.
  client->Script(Op::Activate, {{Answer::Hang}});
  client->Script(Op::Settings, {{Answer::Hang}});
  Boot();
  EXPECT_EQ(client->Calls(Op::Fetch), 0);
  RunUntil([&] { return client->Calls(Op::Fetch) > 0; }, 30);
  EXPECT_TRUE(log().Contains("Ormi RC: activate stored config not completed in 10 s, continue without it"));
  EXPECT_TRUE(log().Contains("Ormi RC: set config settings not completed in 10 s, continue without it"));
  // The abandoned step may still end while the fetch is running; that is logged as late.
  client->Succeed(Op::Activate, 0);
  Tick();
  EXPECT_TRUE(log().Contains("Ormi RC: activate stored config completed late"));
}

TEST_F(RemoteConfigFetchRunnerTest, ClientCallsThatThrowFailOrEndElsewhere) {
  struct Case {
    const char* name;
    Answer answer;
    std::string message;
    // A failure whose message speaks of a timeout is classed as Timeout, though the client reports
    // it as an ordinary error.
    Outcome outcome;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"throws", Answer::Throw, "client crashed", Outcome::Failed, "client crashed"},
      {"no task", Answer::NoTask, "", Outcome::Failed, "the remote config client returned no task"},
      {"time-out", Answer::Fail, "Request timeout", Outcome::Timeout, "Request timeout (Error)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    client = std::make_shared<platform::FakeRemoteConfigClient>();
    SetUp();
    // The member survives Restart, so results of the previous case have to be cleared before this
    // one boots.
    results.clear();
    client->Script(Op::Fetch, {{c.answer, c.message}});
    Boot();
    RunUntil([&] { return !results.empty(); }, 2);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results[0].Outcome, c.outcome);
    // rfind with position 0 looks at the start of the text alone, so this is a "starts with" test
    // that allows a suffix after the expected message.
    EXPECT_EQ(results[0].Error.rfind(c.error, 0), 0U) << results[0].Error;
  }
}

TEST_F(RemoteConfigFetchRunnerTest, AFetchEndingOnAnotherThreadReachesTheMainThread) {
  client->SetDefaultReply(Op::Fetch, {Answer::Hang});
  Boot();
  client->SucceedOnThread(Op::Fetch, 0);
  // The task may have ended on the other thread by now, but subscribers are not called from there.
  EXPECT_TRUE(results.empty());
  Frames(2);  // the fetch's end, then the activation's
  ASSERT_EQ(Outcomes(), std::vector<Outcome>{Outcome::Success});
  EXPECT_EQ(RemoteConfigFetch::Status(), Status::Fetched);
}

// Completions travel through the engine's main-thread queue, which outlives the runner:
// one that ends after the runner is gone must be dropped, not run on a freed runner.
TEST_F(RemoteConfigFetchRunnerTest, AFetchEndingAfterTheRunnerIsGoneIsDropped) {
  client->SetDefaultReply(Op::Fetch, {Answer::Hang});
  Boot();
  engine::GameObject* runner = engine::GameObject::Find(std::string(RemoteConfigFetchRunner::ObjectName));
  ASSERT_NE(runner, nullptr);
  client->SucceedOnThread(Op::Fetch, 0);  // posted while the runner still lives
  // Destroys the object at once and not at the end of the frame, so the posted completion is still
  // in the queue when the runner disappears. The frames after it drain that queue.
  engine::DestroyImmediate(runner);
  Frames(3);
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(RemoteConfigFetchRunnerTest, AnUnavailableStartIsOneFirstResult) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"dependencies",
       [] {
         platform::HostedApp::SetDependencyCheck(
             [] { return platform::CompletedTask(platform::DependencyStatus::UnavailableMissing); });
       },
       "Firebase dependencies are unavailable"},
      {"client instance",
       [] {
         // With no instance set, the client has to come from the factory, and the factory throws.
         platform::RemoteConfigClient::SetDefaultInstance(nullptr);
         platform::RemoteConfigClient::SetFactory([]() -> std::shared_ptr<platform::IRemoteConfigClient> {
           throw std::runtime_error("no client");
         });
       },
       "RemoteConfigClient.DefaultInstance failed: no client"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    client = std::make_shared<platform::FakeRemoteConfigClient>();
    SetUp();
    results.clear();
    // Must follow SetUp, which installs a working client that would otherwise undo the second
    // case.
    c.arrange();
    // Still true: the runner is made and finds out on later frames that it cannot work. Once it
    // has, the same call at the end of the loop returns false.
    ASSERT_TRUE(RemoteConfigFetch::EnsureStarted());
    Frames(3);
    ASSERT_EQ(Outcomes(), std::vector<Outcome>{Outcome::Unavailable});
    EXPECT_EQ(results[0].Error, c.error);
    EXPECT_EQ(RemoteConfigFetch::Status(), Status::Unavailable);
    EXPECT_TRUE(RemoteConfig::IsUpdated());
    EXPECT_TRUE(log().Contains("Ormi RC: unavailable: " + c.error));
    EXPECT_FALSE(RemoteConfigFetch::EnsureStarted());
  }
}

TEST(RemoteConfigFetchResultTest, TextForm) {
  engine::Application app;
  engine::Application::Scope scope(app);
  // The four flags are, in order, in background, manual, network reachable and activated. The
  // third prints "offline" when it is false, which is why the text shows that word here and not
  // for `plain`.
  const RemoteConfigFetchResult full(
      Outcome::Failed, 2, 1500, true, true, false, false, platform::LastFetchStatus::Failure,
      engine::DateTime(2025, 1, 1, 0, 0, 5, engine::DateTimeKind::Utc), "boom", true, 60.0F);
  EXPECT_EQ(full.ToString(),
            "Failed attempt=2 ms=1500 bg manual offline status=Failure fetchTime=2025-01-01 00:00:05Z "
            "retry=60s error=boom");
  const RemoteConfigFetchResult plain(Outcome::HungLateSuccess, 1, 26000, false, false, true, true,
                                      std::nullopt, std::nullopt, "", false, 0.0F);
  EXPECT_EQ(plain.ToString(), "HungLateSuccess attempt=1 ms=26000 activated");
  EXPECT_TRUE(plain.IsSuccess());
  // The index is clamped to the delays 30, 60 and 120 s: a negative one gives the first and one
  // past the end gives the last.
  EXPECT_EQ(RemoteConfigFetch::GetRetryDelay(-1), 30.0F);
  EXPECT_EQ(RemoteConfigFetch::GetRetryDelay(7), 120.0F);
}

}  // namespace
}  // namespace tarn
