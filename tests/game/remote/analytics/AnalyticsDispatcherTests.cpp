/*
 * Checks how the dispatcher treats events before and after the gate answers. Until then they wait
 * in a queue of at most 100; a positive answer sends them in order and lets later ones pass
 * straight through, a negative one drops them. The Try calls report success as a bool and turn
 * exceptions from the client into a logged error. Scene loads feed the same path as screen_view
 * events and also drive two flags about the main menu.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using platform::FakeAnalyticsClient;

// The dispatcher with its start-up hook run; the gate's answer is given by the test.
class AnalyticsDispatcherTest : public test::AppFixture {
 protected:
  AnalyticsDispatcherTest() {
    FakeAnalyticsClient::Install(fake);
    FirebaseAnalytic::Start();
  }

  // Both ends are included here and in Numbered, so the two helpers can be compared with the same
  // arguments.
  static void SendNumbered(int from, int to) {
    for (int i = from; i <= to; ++i) FirebaseAnalytic::SendEvent("e" + std::to_string(i));
  }
  static std::vector<std::string> Numbered(int from, int to) {
    std::vector<std::string> names;
    for (int i = from; i <= to; ++i) names.push_back("e" + std::to_string(i));
    return names;
  }

  std::shared_ptr<FakeAnalyticsClient> fake = std::make_shared<FakeAnalyticsClient>();
};

TEST_F(AnalyticsDispatcherTest, EventsBeforeTheAnswerWaitAndTheOldestBeyondAHundredIsDropped) {
  // One event more than the queue holds, so exactly one, e1, has to go.
  SendNumbered(1, 101);
  EXPECT_TRUE(fake->events().empty());
  EXPECT_EQ(log().Warnings(),
            std::vector<std::string>{
                "[FirebaseAnalytic] Firebase is not ready, queue is full (100), oldest event e1 "
                "dropped"});

  FirebaseGate::OnResult(true, "Available");
  // The queue gives up its oldest entry and keeps the order of the rest: e2 to e101, a hundred
  // events.
  EXPECT_EQ(fake->eventNames(), Numbered(2, 101));
  EXPECT_EQ(log().Warnings().size(), 1u);

  // From then on events go straight to the client.
  FirebaseAnalytic::SendEvent("after");
  EXPECT_EQ(fake->eventNames().back(), "after");
}

TEST_F(AnalyticsDispatcherTest, TheOverflowWarningIsWrittenOncePerLaunch) {
  SendNumbered(1, 250);
  EXPECT_EQ(log().Warnings().size(), 1u);
  FirebaseGate::OnResult(true, "Available");
  // 250 events less the 100 that fit means 150 dropped, so e151 is the oldest left. Only the first
  // of those drops was logged.
  EXPECT_EQ(fake->eventNames(), Numbered(151, 250));
}

TEST_F(AnalyticsDispatcherTest, ParametersTravelWithTheirEvent) {
  FirebaseAnalytic::SendEvent("with",
                              FirebaseAnalytic::Parameters{{"text", "a"}, {"int", 7}, {"double", 2.5}});
  FirebaseAnalytic::SendEvent("without");
  FirebaseGate::OnResult(true, "Available");
  const auto events = fake->events();
  ASSERT_EQ(events.size(), 2u);
  ASSERT_TRUE(events[0].parameters.has_value());
  EXPECT_EQ(*events[0].parameters,
            (platform::AnalyticsParameters{{"text", "a"}, {"int", 7}, {"double", 2.5}}));
  // An event queued without parameters comes out without them, not with an empty list.
  EXPECT_FALSE(events[1].parameters.has_value());
}

TEST_F(AnalyticsDispatcherTest, AnUnavailableClientDropsTheQueueWithOneWarningAndLaterEventsSilently) {
  SendNumbered(1, 3);
  FirebaseGate::OnResult(false, "unavailable");
  EXPECT_TRUE(fake->events().empty());
  EXPECT_TRUE(log().Contains("[FirebaseAnalytic] Firebase is unavailable, 3 queued events dropped"));
  // Clearing the log here makes the check below cover only what the later events write, which is
  // nothing.
  log().Clear();
  SendNumbered(4, 5);
  EXPECT_TRUE(fake->events().empty());
  EXPECT_TRUE(log().lines().empty());
  // With the client unavailable the property is refused, not kept for later.
  EXPECT_FALSE(FirebaseAnalytic::TrySetUserProperty("rc_source", "server"));
  EXPECT_TRUE(fake->userProperties().empty());
}

TEST_F(AnalyticsDispatcherTest, EventsKeepWaitingAfterTheWatchdogForALateAnswer) {
  FirebaseGate::StartWatchdog();
  // Long enough for the watchdog to give up waiting. The gate then counts as checked but not
  // available, without an answer having come.
  Seconds(16.0f);
  ASSERT_TRUE(FirebaseGate::IsChecked());
  ASSERT_FALSE(FirebaseGate::IsAvailable());
  // The watchdog's verdict is provisional, so these events still queue and the late positive
  // answer sends them. Only an actual negative answer drops the queue.
  SendNumbered(1, 2);
  FirebaseGate::OnResult(true, "Available");
  EXPECT_EQ(fake->eventNames(), Numbered(1, 2));
}

TEST_F(AnalyticsDispatcherTest, AnAnswerBeforeAnyEventSendsEachOneStraightAway) {
  FirebaseGate::OnResult(true, "Available");
  FirebaseAnalytic::SendEvent("first");
  EXPECT_EQ(fake->eventNames(), std::vector<std::string>{"first"});
  EXPECT_TRUE(FirebaseAnalytic::TrySetUserProperty("rc_source", "cache"));
  EXPECT_EQ(fake->userProperties().at("rc_source"), "cache");
}

TEST_F(AnalyticsDispatcherTest, AClientThatThrowsIsLoggedAndReportsFalse) {
  FirebaseGate::OnResult(true, "Available");
  fake->logThrows = "log broke";
  fake->propertyThrows = "property broke";
  // The exception is caught and logged, and the caller sees false. Each of the two calls writes
  // one error.
  EXPECT_FALSE(FirebaseAnalytic::TryLogEvent("x", std::nullopt));
  EXPECT_FALSE(FirebaseAnalytic::TrySetUserProperty("p", "v"));
  EXPECT_EQ(log().Errors().size(), 2u);

  fake->logThrows.reset();
  EXPECT_TRUE(FirebaseAnalytic::TryLogEvent("x", std::nullopt));
  // Queuing is refused once the gate has answered, since nothing would flush the queue again; such
  // an event has to be logged directly.
  EXPECT_FALSE(FirebaseAnalytic::TryEnqueue("y", std::nullopt));
}

TEST_F(AnalyticsDispatcherTest, SceneChangesAreScreenViewsAndTrackTheMainMenu) {
  engine::SceneManager::RegisterScene(0, "Boot", [] {});
  engine::SceneManager::RegisterScene(1, "TarnMainMenu", [] {});
  engine::SceneManager::RegisterScene(2, "Race", [] {});
  FirebaseGate::OnResult(true, "Available");

  engine::SceneManager::LoadScene(0);
  engine::SceneManager::LoadScene(2);
  // Neither Boot nor Race is the main menu, so loading them leaves both flags down.
  EXPECT_FALSE(FirebaseAnalytic::IsLoadedMainScene());
  EXPECT_FALSE(FirebaseAnalytic::IsMainMenuHasBeenOpened());
  engine::SceneManager::LoadScene(1);
  EXPECT_TRUE(FirebaseAnalytic::IsLoadedMainScene());
  // While the menu is the current scene it does not yet count as having been opened. The flag
  // rises with the next scene load, so the first stay in the menu can be told from later ones.
  EXPECT_FALSE(FirebaseAnalytic::IsMainMenuHasBeenOpened());
  engine::SceneManager::LoadScene(2);
  EXPECT_TRUE(FirebaseAnalytic::IsMainMenuHasBeenOpened());

  std::vector<std::string> screens;
  for (const auto& event : fake->events()) {
    // Scene loads are the only source of events in this test, so anything other than a screen_view
    // is an error.
    ASSERT_EQ(event.name, "screen_view");
    ASSERT_TRUE(event.parameters.has_value());
    ASSERT_EQ(event.parameters->size(), 2u);
    EXPECT_EQ((*event.parameters)[0], platform::AnalyticsParameter("screen_class", "game.scene"));
    EXPECT_EQ((*event.parameters)[1].Name, "screen_name");
    screens.push_back((*event.parameters)[1].Text());
  }
  // Each load sends one view, and returning to a scene is reported again, as Race is here.
  EXPECT_EQ(screens, (std::vector<std::string>{"Boot", "Race", "TarnMainMenu", "Race"}));
}

}  // namespace
}  // namespace tarn
