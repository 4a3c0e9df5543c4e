/*
 * Follows events from AnalyticsManager::Log through its OnLogEvent subscribers to
 * AnalyticsFirebase and on to a fake client. The manager checks names and hands each event to its
 * handlers; the sender queues it until the dependency check is answered, converts the fields and
 * passes it on. Subscribe starts the check, which the fixture leaves hanging so that a test can
 * log events first and then call Answer. The device profile and the sampling draw for screen views
 * can each stop an event on the way.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/DeviceProfile.h"
#include "game/remote/analytics/AnalyticsFirebase.h"
#include "game/remote/analytics/AnalyticsManager.h"
#include "game/remote/analytics/FirebaseInitializer.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using platform::AnalyticsParameters;
using platform::FakeAnalyticsClient;
using Op = FakeAnalyticsClient::Operation;

// The library-level path on a phone, with the sender subscribed and the dependency
// check held until the test answers it.
class AnalyticsFirebaseTest : public test::AppFixture {
 protected:
  // The profile and the hanging reply are set before Subscribe, because Subscribe starts the check
  // at once; with the default reply set later, the check would not be held.
  AnalyticsFirebaseTest() {
    engine::DeviceProfile::Set(engine::DeviceProfileData::Phone());
    fake->SetDefaultReply(Op::DependencyCheck, {FakeAnalyticsClient::Answer::Hang});
    FakeAnalyticsClient::Install(fake);
    AnalyticsFirebase::Subscribe();
  }
  // The check itself succeeds in both cases; unavailability comes from a missing app instance. The
  // tick gives the code waiting on the check a frame to act on the result, so events are expected
  // at the client only after it.
  void Answer(bool available) {
    if (!available) fake->appInstance = FakeAnalyticsClient::AppInstance::Missing;
    fake->Succeed(Op::DependencyCheck, 0);
    Tick();
  }

  std::shared_ptr<FakeAnalyticsClient> fake = std::make_shared<FakeAnalyticsClient>();
};

TEST_F(AnalyticsFirebaseTest, EventsWaitForTheCheckThenGoOutInOrder) {
  // The constructor has already subscribed, so this line is in the log before the test does
  // anything.
  EXPECT_TRUE(log().Contains("Initialize Ormi Firebase Services"));
  AnalyticsManager::Log("first", "n", 1);
  AnalyticsManager::Log("second", std::nullopt);
  EXPECT_TRUE(fake->events().empty());
  EXPECT_EQ(AnalyticsFirebase::PendingCount(), 2u);

  Answer(true);
  AnalyticsManager::Log("third", AnalyticsFields{});
  const auto events = fake->events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].name, "first");
  EXPECT_EQ(*events[0].parameters, (AnalyticsParameters{{"n", 1}}));
  EXPECT_EQ(events[1].name, "second");
  EXPECT_FALSE(events[1].parameters.has_value());
  // An empty field list is sent like an absent one: the client gets no parameters in either case.
  EXPECT_FALSE(events[2].parameters.has_value());
}

TEST_F(AnalyticsFirebaseTest, TheQueueKeepsTheNewestHundred) {
  for (int i = 0; i < 120; ++i) AnalyticsManager::Log("e" + std::to_string(i), std::nullopt);
  EXPECT_EQ(AnalyticsFirebase::PendingCount(), 100u);
  Answer(true);
  const auto names = fake->eventNames();
  ASSERT_EQ(names.size(), 100u);
  // 120 events less the 100 kept leaves 20 dropped from the front, e0 to e19.
  EXPECT_EQ(names.front(), "e20");
  EXPECT_EQ(names.back(), "e119");
}

TEST_F(AnalyticsFirebaseTest, AnUnavailableClientDropsWhatWaitedAndIgnoresWhatFollows) {
  AnalyticsManager::Log("a", std::nullopt);
  AnalyticsManager::Log("b", std::nullopt);
  Answer(false);
  // The message counts what was waiting, here a and b. The later c is neither queued nor sent.
  EXPECT_TRUE(
      log().Contains("Firebase is unavailable, analytics events are not sent in this session. Dropped: 2"));
  AnalyticsManager::Log("c", std::nullopt);
  EXPECT_EQ(AnalyticsFirebase::PendingCount(), 0u);
  EXPECT_TRUE(fake->events().empty());
}

TEST_F(AnalyticsFirebaseTest, NamesAreCheckedAtTheDispatcherAndCutAtTheSender) {
  // One character over the limit of 40.
  const std::string name41(41, 'n');
  AnalyticsManager::Log(name41, std::nullopt);
  AnalyticsManager::Log("", std::nullopt);
  // The long name and the empty one are both refused, each with its own line in the log.
  EXPECT_EQ(log().Count("[Analytics] Invalid parameter name: Param names can be 1..40 characters long!"), 2u);
  Answer(true);
  // Refused names were never queued, so a positive answer has nothing to send.
  EXPECT_TRUE(fake->events().empty());

  // Handed to the sender directly, the name is cut instead.
  AnalyticsFirebase::Log(name41, std::nullopt);
  EXPECT_EQ(fake->eventNames(), std::vector<std::string>{std::string(40, 'n')});
}

TEST_F(AnalyticsFirebaseTest, FieldsConvertByKind) {
  Answer(true);
  // 150 letters with two spaces on each side. The text is trimmed first and then cut to 100; the
  // other way round, only 98 letters would be left after the two leading spaces.
  const std::string longText = "  " + std::string(150, 'x') + "  ";
  AnalyticsManager::Log("kinds", AnalyticsFields{{"missing", std::monostate{}},
                                                 {"int", 5},
                                                 {"long", std::int64_t{1} << 40},
                                                 {"float", 0.5F},
                                                 {"double", 2.25},
                                                 {"bool", true},
                                                 {"text", longText}});
  // A field without a value is sent as 0 so that its key is not lost, and a bool becomes the text
  // "True", with a capital. The float is widened to a double; 0.5 is exact in both, so the
  // comparison holds.
  EXPECT_EQ(*fake->events().at(0).parameters, (AnalyticsParameters{{"missing", 0},
                                                                   {"int", 5},
                                                                   {"long", std::int64_t{1} << 40},
                                                                   {"float", 0.5},
                                                                   {"double", 2.25},
                                                                   {"bool", "True"},
                                                                   {"text", std::string(100, 'x')}}));
}

TEST_F(AnalyticsFirebaseTest, ScreensBecomeScreenViews) {
  Answer(true);
  // The name LogScreen is special: the event goes out as screen_view, and message becomes
  // screen_name with its spaces trimmed. Other fields, such as car, follow after the two fixed
  // ones.
  AnalyticsManager::Log("LogScreen", AnalyticsFields{{"message", "  Garage  "}, {"car", "Rio"}});
  AnalyticsManager::Log("LogScreen", AnalyticsFields{{"message", "   "}});
  const auto events = fake->events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "screen_view");
  EXPECT_EQ(*events[0].parameters,
            (AnalyticsParameters{{"screen_class", "game.scene"}, {"screen_name", "Garage"}, {"car", "Rio"}}));
  // A message of nothing but spaces is treated as a missing one: the view is still sent, under the
  // name unknown, and the log notes it.
  EXPECT_EQ(*events[1].parameters,
            (AnalyticsParameters{{"screen_class", "game.scene"}, {"screen_name", "unknown"}}));
  EXPECT_EQ(log().Count("LogScreen without the \"message\" field, screen_view is sent as \"unknown\""), 1u);
}

TEST_F(AnalyticsFirebaseTest, ScreenViewSamplingFollowsTheFactor) {
  Answer(true);
  // Factors of 0 and 1 both mean no sampling, so the draw comes out positive for certain.
  for (const int factor : {0, 1}) {
    AnalyticsFirebase::ReduceScreenViewEventsByFactor(factor);
    EXPECT_TRUE(AnalyticsFirebase::collectScreenView()) << factor;
  }
  // A launch draws once; over many draws about one in four collects.
  int collected = 0;
  constexpr int kDraws = 4000;
  for (int i = 0; i < kDraws; ++i) {
    AnalyticsFirebase::ReduceScreenViewEventsByFactor(4);
    if (AnalyticsFirebase::collectScreenView()) ++collected;
  }
  // The expected count is 1000 and the margin 200 either way. The standard deviation is about 27,
  // so chance alone practically never fails this check.
  EXPECT_NEAR(collected, kDraws / 4.0, kDraws / 20.0);

  while (AnalyticsFirebase::collectScreenView()) AnalyticsFirebase::ReduceScreenViewEventsByFactor(4);
  // The loop above has redrawn until this launch does not collect, so the screen view is dropped.
  // Events of other names are not sampled, even with the same field.
  AnalyticsManager::Log("LogScreen", AnalyticsFields{{"message", "Garage"}});
  AnalyticsManager::Log("Other", AnalyticsFields{{"message", "Garage"}});
  EXPECT_EQ(fake->eventNames(), std::vector<std::string>{"Other"});
}

TEST_F(AnalyticsFirebaseTest, OffAPhoneNothingIsDispatched) {
  // The fixture subscribed as a phone, so this shows that the profile is looked at after
  // subscription, not fixed by it.
  engine::DeviceProfile::Set(engine::DeviceProfileData::Desktop());
  Answer(true);
  AnalyticsManager::Log("desk", std::nullopt);
  EXPECT_TRUE(fake->events().empty());
}

TEST_F(AnalyticsFirebaseTest, SubscribingTwiceSendsEachEventOnceAndAThrowingHandlerIsContained) {
  // The fixture has subscribed already; a second handler would send each event twice.
  AnalyticsFirebase::Subscribe();
  Answer(true);
  AnalyticsManager::Log("once", std::nullopt);
  EXPECT_EQ(fake->eventNames(), std::vector<std::string>{"once"});

  fake->logThrows = "client broke";
  AnalyticsManager::Log("lost", std::nullopt);
  // The client's exception stays inside Log as one error. The event is gone: it is not queued
  // again and does not appear in the list below.
  EXPECT_EQ(log().Errors().size(), 1u);

  fake->logThrows.reset();
  auto extra =
      AnalyticsManager::OnLogEvent().Subscribe([](const std::string&, const std::optional<AnalyticsFields>&) {
        throw std::runtime_error("handler broke");
      });
  AnalyticsManager::Log("again", std::nullopt);
  // The throwing handler adds one error to the earlier one, and the sender still gets the event.
  EXPECT_EQ(log().Errors().size(), 2u);
  EXPECT_EQ(fake->eventNames(), (std::vector<std::string>{"once", "again"}));

  AnalyticsManager::ResetState();
  // The reset removes the sender as well as the extra handler.
  EXPECT_FALSE(AnalyticsManager::OnLogEvent().HasSubscribers());
}

}  // namespace
}  // namespace tarn
