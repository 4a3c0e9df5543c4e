/*
 * Pins down how the fake analytics client answers, so that tests built on it can rely on its
 * replies. An operation uses up its scripted replies in order and then falls back to its default;
 * a hanging reply leaves a task pending until the test ends it by operation and index, or a stop
 * token cancels it. The fake can also be installed as the default instance, and it records logged
 * events and user properties.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>

#include "platform/remoteconfig/HostedApp.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn::platform {
namespace {

using Op = FakeAnalyticsClient::Operation;
using Answer = FakeAnalyticsClient::Answer;

class FakeAnalyticsClientTest : public test::AppFixture {
 protected:
  std::shared_ptr<FakeAnalyticsClient> fake = std::make_shared<FakeAnalyticsClient>();
};

TEST_F(FakeAnalyticsClientTest, ScriptedRepliesAnswerInOrderThenTheDefault) {
  // The first four calls use up the script and the fifth gets the default, a success. Calls that
  // throw or return no task are counted too, hence 5 at the end.
  fake->Script(Op::InstanceId,
               {{Answer::Succeed}, {Answer::Fail, "no id"}, {Answer::NoTask}, {Answer::Throw, "boom"}});
  fake->instanceId = "abc";
  EXPECT_EQ(fake->GetAnalyticsInstanceIdAsync().Result(), "abc");
  auto failed = fake->GetAnalyticsInstanceIdAsync();
  ASSERT_TRUE(failed.IsFaulted());
  EXPECT_EQ(InnermostMessage(failed.Exception()), "no id");
  // NoTask returns an empty task, while Throw makes the call itself throw, so the caller gets no
  // task at all.
  EXPECT_FALSE(fake->GetAnalyticsInstanceIdAsync().valid());
  EXPECT_THROW(fake->GetAnalyticsInstanceIdAsync(), std::runtime_error);
  EXPECT_TRUE(fake->GetAnalyticsInstanceIdAsync().IsCompletedSuccessfully());
  EXPECT_EQ(fake->Calls(Op::InstanceId), 5);
}

TEST_F(FakeAnalyticsClientTest, AHangingTaskEndsWhenTheTestSaysAndOnTheThreadItChooses) {
  fake->SetDefaultReply(Op::SessionId, {Answer::Hang});
  auto late = fake->GetSessionIdAsync();
  auto onThread = fake->GetSessionIdAsync();
  auto failing = fake->GetSessionIdAsync();
  // The index counts the calls of one operation from zero: late is 0, onThread 1, failing 2. It
  // does not shift when an earlier call ends.
  EXPECT_EQ(fake->PendingCount(Op::SessionId), 3u);
  EXPECT_FALSE(late.IsCompleted());

  // Set after the call was made, yet late yields 42: a pending call takes the value when it ends.
  fake->sessionId = 42;
  fake->Succeed(Op::SessionId, 0);
  EXPECT_EQ(late.Result(), 42);

  std::atomic<bool> continuedElsewhere{false};
  const auto testThread = std::this_thread::get_id();
  onThread.ContinueWith([&](const ClientTask<std::int64_t>&) {
    continuedElsewhere = std::this_thread::get_id() != testThread;
  });
  // The flag is read straight afterwards with no wait, so this must return only once the
  // continuation has run on the other thread.
  fake->SucceedOnThread(Op::SessionId, 1);
  EXPECT_TRUE(continuedElsewhere);

  fake->FailOnThread(Op::SessionId, 2, "late failure");
  EXPECT_TRUE(failing.IsFaulted());
  EXPECT_FALSE(fake->IsPending(Op::SessionId, 2));
  EXPECT_THROW(fake->Succeed(Op::SessionId, 2), std::logic_error);
}

TEST_F(FakeAnalyticsClientTest, StoppingTheTokenCancelsTheInstanceIdRequest) {
  fake->SetDefaultReply(Op::InstanceId, {Answer::Hang});
  std::stop_source stop;
  auto task = fake->GetAnalyticsInstanceIdAsync(stop.get_token());
  EXPECT_FALSE(task.IsCompleted());
  // request_stop runs the stop callbacks on the calling thread before it returns, so the task is
  // cancelled without a tick.
  stop.request_stop();
  EXPECT_TRUE(task.IsCanceled());
  EXPECT_EQ(fake->PendingCount(Op::InstanceId), 0u);

  // An already stopped token gives a cancelled task at once.
  EXPECT_TRUE(fake->GetAnalyticsInstanceIdAsync(stop.get_token()).IsCanceled());
}

TEST_F(FakeAnalyticsClientTest, InstalledItAnswersTheDependencyCheckAndTheAppInstance) {
  FakeAnalyticsClient::Install(fake);
  EXPECT_EQ(AnalyticsClient::DefaultInstance(), fake);
  fake->dependencyStatus = DependencyStatus::UnavailableUpdateRequired;
  EXPECT_EQ(AnalyticsClient::CheckAndFixDependenciesAsync().Result(),
            DependencyStatus::UnavailableUpdateRequired);
  EXPECT_NE(AnalyticsClient::DefaultApp(), nullptr);
  fake->appInstance = FakeAnalyticsClient::AppInstance::Missing;
  EXPECT_EQ(HostedApp::DefaultInstance(), nullptr);
  fake->appInstance = FakeAnalyticsClient::AppInstance::Throws;
  EXPECT_THROW(HostedApp::DefaultInstance(), std::runtime_error);
}

TEST_F(FakeAnalyticsClientTest, ItRecordsWhatIsLoggedAndThrowsWhenTold) {
  fake->LogEvent("plain");
  fake->LogEvent("with", {{"n", 1}});
  fake->SetUserProperty("rc_source", "server");
  fake->SetUserProperty("rc_source", "cache");
  ASSERT_EQ(fake->events().size(), 2u);
  EXPECT_FALSE(fake->events()[0].parameters.has_value());
  EXPECT_EQ(fake->events()[1].parameters->at(0), AnalyticsParameter("n", 1));
  // The map keeps the last value for a name, while propertyCalls keeps both calls.
  EXPECT_EQ(fake->userProperties().at("rc_source"), "cache");
  EXPECT_EQ(fake->propertyCalls().size(), 2u);

  fake->logThrows = "down";
  EXPECT_THROW(fake->LogEvent("x"), std::runtime_error);
  // The throwing call leaves no event behind, so the count stays at 2.
  EXPECT_EQ(fake->events().size(), 2u);
}

}  // namespace
}  // namespace tarn::platform
