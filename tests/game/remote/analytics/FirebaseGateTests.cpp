/*
 * Drives FirebaseGate through its static calls while a FakeAnalyticsClient plays the dependency
 * check, so the test decides when and how the check ends. The fixture installs the fake before a
 * test starts the gate, Start registers one waiter of each kind, and Answer ends the hanging check
 * and runs a frame. The waiters write what they were told into record, and the tests compare its
 * order and length. The last tests also hand results straight to OnResult, without the client.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/remote/analytics/FirebaseGate.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using platform::FakeAnalyticsClient;
using Op = FakeAnalyticsClient::Operation;

// The gate on the real dependency check, answered by the fake client. The check hangs
// until the test ends it; its answer reaches the gate on the next frame.
class FirebaseGateTest : public test::AppFixture {
 protected:
  FirebaseGateTest() {
    fake->SetDefaultReply(Op::DependencyCheck, {FakeAnalyticsClient::Answer::Hang});
    FakeAnalyticsClient::Install(fake);
  }

  // The waiters join after the check has begun but before it can end, because it hangs.
  // std::to_string turns the bool into a digit, so a waiter called with true writes "checked:1".
  void Start() {
    FirebaseGate::StartCheck();
    FirebaseGate::StartWatchdog();
    FirebaseGate::WhenChecked(
        [this](bool available) { record.push_back("checked:" + std::to_string(available)); });
    FirebaseGate::WhenResultReceived(
        [this](bool available) { record.push_back("result:" + std::to_string(available)); });
    FirebaseGate::WhenAvailable([this] { record.emplace_back("available"); });
  }
  void Answer(bool available) {
    // Succeed below only means that the check itself completed; whether Firebase can be used
    // travels in this status, so it is set first, for a negative answer too.
    fake->dependencyStatus =
        available ? platform::DependencyStatus::Available : platform::DependencyStatus::UnavailableMissing;
    fake->Succeed(Op::DependencyCheck, 0);
    Tick();
  }

  std::shared_ptr<FakeAnalyticsClient> fake = std::make_shared<FakeAnalyticsClient>();
  std::vector<std::string> record;
};

TEST_F(FirebaseGateTest, APositiveAnswerOpensEveryFlagAndRunsEachWaiterOnce) {
  Start();
  Frames(30);
  EXPECT_FALSE(FirebaseGate::IsChecked());
  EXPECT_TRUE(record.empty());

  Answer(true);
  EXPECT_TRUE(FirebaseGate::IsChecked());
  EXPECT_TRUE(FirebaseGate::IsAvailable());
  EXPECT_TRUE(FirebaseGate::IsResultReceived());
  EXPECT_EQ(record, (std::vector<std::string>{"checked:1", "result:1", "available"}));
  EXPECT_TRUE(log().Contains("[FirebaseGate]: Firebase is available: Available"));

  // Waiters that come later run at once; nothing old runs again.
  Seconds(20.0f);
  FirebaseGate::WhenAvailable([this] { record.emplace_back("late available"); });
  FirebaseGate::WhenChecked(
      [this](bool available) { record.push_back("late checked:" + std::to_string(available)); });
  // Twenty seconds have gone by, more than the watchdog's 15, so a watchdog still running after
  // the answer would show here as one more entry, or as an error below.
  EXPECT_EQ(record, (std::vector<std::string>{"checked:1", "result:1", "available", "late available",
                                              "late checked:1"}));
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(FirebaseGateTest, ANegativeAnswerChecksTheGateUnavailableAndNeverRunsAvailableWaiters) {
  Start();
  Answer(false);
  EXPECT_TRUE(FirebaseGate::IsChecked());
  EXPECT_FALSE(FirebaseGate::IsAvailable());
  EXPECT_EQ(record, (std::vector<std::string>{"checked:0", "result:0"}));
  EXPECT_TRUE(log().Contains("[FirebaseGate]: Firebase is unavailable: unavailable"));
  Seconds(30.0f);
  // Thirty seconds outlast the watchdog as well: the early answer settled it, and the available
  // waiter stays unrun.
  EXPECT_EQ(record.size(), 2u);
}

TEST_F(FirebaseGateTest, TheWatchdogCountsActiveSecondsOnly) {
  Start();
  // Long stalls count one second each, so 14 of them leave a second to go.
  Frames(14, 30.0f);
  EXPECT_FALSE(FirebaseGate::IsChecked());
  // 14 counted seconds and 0.98 make 14.98, just under the limit of 15; the 0.05 that follows
  // carries the count to 15.03.
  Seconds(0.98f);
  EXPECT_FALSE(FirebaseGate::IsChecked());
  Seconds(0.05f);
  EXPECT_TRUE(FirebaseGate::IsChecked());
  EXPECT_FALSE(FirebaseGate::IsAvailable());
  // The timeout settles only the checked flag. No answer has come, so the result waiters are left
  // waiting for a real one.
  EXPECT_FALSE(FirebaseGate::IsResultReceived());
  EXPECT_EQ(record, std::vector<std::string>{"checked:0"});
  EXPECT_EQ(log().Errors(),
            std::vector<std::string>{
                "[FirebaseGate]: No dependency check result in 15s, continuing without Firebase "
                "until it arrives"});
}

TEST_F(FirebaseGateTest, APositiveAnswerAfterTheWatchdogStillMakesTheClientAvailable) {
  Start();
  Seconds(16.0f);
  ASSERT_TRUE(FirebaseGate::IsChecked());
  Answer(true);
  EXPECT_TRUE(FirebaseGate::IsAvailable());
  // The checked waiter had its one call at the timeout, with 0, and is not called again with 1.
  // The late answer still reaches the two other kinds.
  EXPECT_EQ(record, (std::vector<std::string>{"checked:0", "result:1", "available"}));
  EXPECT_TRUE(log().Contains("[FirebaseGate]: Firebase is available: Available (after the timeout)"));
}

TEST_F(FirebaseGateTest, ANegativeAnswerAfterTheWatchdogOnlyReachesResultWaiters) {
  Start();
  Seconds(16.0f);
  Answer(false);
  EXPECT_FALSE(FirebaseGate::IsAvailable());
  EXPECT_EQ(record, (std::vector<std::string>{"checked:0", "result:0"}));
}

TEST_F(FirebaseGateTest, AFailedOrThrowingCheckCountsAsUnavailable) {
  for (const bool throws : {false, true}) {
    SCOPED_TRACE(throws ? "throws" : "fails");
    // The fixture's own fake hangs, so each pass rebuilds the app and installs a fake whose check
    // fails or throws by itself, before StartCheck asks it.
    Recreate(DefaultOptions());
    fake = std::make_shared<FakeAnalyticsClient>();
    fake->SetDefaultReply(Op::DependencyCheck,
                          {throws ? FakeAnalyticsClient::Answer::Throw : FakeAnalyticsClient::Answer::Fail});
    FakeAnalyticsClient::Install(fake);
    FirebaseGate::StartCheck();
    Tick();
    EXPECT_TRUE(FirebaseGate::IsResultReceived());
    EXPECT_FALSE(FirebaseGate::IsAvailable());
  }
}

TEST_F(FirebaseGateTest, AnAnswerFromAnotherThreadReachesTheGateOnTheMainThread) {
  Start();
  fake->SucceedOnThread(Op::DependencyCheck, 0);
  // The answer was given off the main thread, and the gate must not change until the main thread
  // runs its next frame.
  EXPECT_FALSE(FirebaseGate::IsResultReceived());
  Tick();
  EXPECT_TRUE(FirebaseGate::IsAvailable());
}

TEST_F(FirebaseGateTest, ASecondStartAndASecondResultChangeNothing) {
  Start();
  FirebaseGate::StartCheck();
  FirebaseGate::StartWatchdog();
  EXPECT_EQ(fake->Calls(Op::DependencyCheck), 1);
  Answer(false);
  // The gate is already settled as unavailable, so a contrary result is dropped: no flag flips, no
  // waiter runs and nothing more is logged.
  FirebaseGate::OnResult(true, "Available");
  EXPECT_FALSE(FirebaseGate::IsAvailable());
  EXPECT_EQ(record.size(), 2u);
  EXPECT_EQ(log().Count("[FirebaseGate]: Firebase is unavailable: unavailable"), 1u);
}

TEST_F(FirebaseGateTest, AThrowingWaiterIsLoggedAndTheOthersStillRun) {
  FirebaseGate::WhenAvailable([] { throw std::runtime_error("waiter broke"); });
  FirebaseGate::WhenAvailable([this] { record.emplace_back("second"); });
  // A waiter that registers again while the list runs is run by the open gate at once.
  FirebaseGate::WhenAvailable(
      [this] { FirebaseGate::WhenAvailable([this] { record.emplace_back("again"); }); });
  FirebaseGate::WhenChecked({});
  // Calling OnResult directly runs the waiters inside the call, so the record can be read without
  // a Tick. The empty checked waiter must leave no trace, since the single error allowed below
  // belongs to the throwing one.
  FirebaseGate::OnResult(true, "Available");
  EXPECT_EQ(record, (std::vector<std::string>{"second", "again"}));
  ASSERT_EQ(log().Errors().size(), 1u);
  EXPECT_NE(log().Errors()[0].find("waiter broke"), std::string::npos);
}

}  // namespace
}  // namespace tarn
