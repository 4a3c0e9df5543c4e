/*
 * Takes the attribution request through whole launches of the game, with scripted clients for
 * attribution and analytics. Launch brings analytics up and then starts TenjinProvider; Answer
 * ends the request in flight and a frame lets the provider judge the data as full, partial or
 * advertising id only. Its conclusions are read back from analytics events, preferences and the
 * log. What it saves decides whether the next launch asks again, reports the last one's failure or
 * gives up, so tests use Restart and Relaunch to cross from one launch to the next.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/device/Clock.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/remote/analytics/FirebaseInitializer.h"
#include "game/remote/analytics/TenjinEventGate.h"
#include "game/remote/analytics/TenjinProvider.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "platform/testing/ScriptedAdsClients.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using platform::AttributionData;
using platform::FakeAnalyticsClient;
using platform::ScriptedAttributionClient;

// Data that names no network and no campaign; the provider treats it as not final and asks again.
const AttributionData kAdIdOnly{{"advertising_id", "0c1d2e3f-0000-4000-8000-000000000001"}};
// The ad_network entry is what settles the player as paid; a campaign id without it brings no
// verdict.
const AttributionData kPaid{{"ad_network", "simulated_network"},
                            {"campaign_id", "c-0001"},
                            {"campaign_name", "Launch"},
                            {"advertising_id", "0c1d2e3f-0000-4000-8000-000000000001"}};

class TenjinProviderTest : public test::AppFixture {
 protected:
  TenjinProviderTest() { Launch(); }
  // One launch of the game: analytics ready, the attribution started.
  void Launch() {
    analytics = std::make_shared<FakeAnalyticsClient>();
    FakeAnalyticsClient::Install(analytics);
    FirebaseInitializer::CheckDependencies();
    Tick();
    Tick();
    client = std::make_shared<ScriptedAttributionClient>();
    platform::AttributionClient::SetDefaultInstance(client);
    TenjinProvider::InitTenjin();
  }
  void Relaunch() {
    Restart();
    Launch();
  }
  // The parameters of the events of that name, as name=value texts.
  std::vector<std::map<std::string, std::string>> Events(const std::string& name) const {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& e : analytics->events()) {
      if (e.name != name) continue;
      // An event without parameters still adds an empty map, so the size of the result counts
      // events.
      std::map<std::string, std::string>& params = out.emplace_back();
      if (!e.parameters) continue;
      for (const auto& p : *e.parameters)
        params[p.Name] = p.IsText() ? p.Text() : p.IsInteger() ? std::to_string(p.Integer()) : "float";
    }
    return out;
  }
  // Answers the request in flight once 0.6 s of ticks have handed it to the wrapper.
  void Answer(const AttributionData& data) {
    client->Answer(data, -1, true);
    Tick();
  }

  std::shared_ptr<FakeAnalyticsClient> analytics;
  std::shared_ptr<ScriptedAttributionClient> client;
};

TEST_F(TenjinProviderTest, ACompletePaidAnswerIsReportedOnceWithoutTheAdvertisingId) {
  ASSERT_EQ(client->requests.size(), 1U);
  EXPECT_EQ(client->optIns, 1);
  EXPECT_EQ(client->connects, 1);
  Seconds(2.0F);
  Answer(kPaid);
  const auto info = Events("TenjinAttributionInfo");
  ASSERT_EQ(info.size(), 1U);
  EXPECT_EQ(info[0].at("ad_network"), "simulated_network");
  // The first request was answered in full, so there is no failed attempt to count.
  EXPECT_EQ(info[0].at("attr_attempts"), "0");
  EXPECT_EQ(info[0].at("attr_kind"), "full");
  EXPECT_EQ(info[0].at("attr_session"), "1");
  EXPECT_EQ(info[0].count("advertising_id"), 0U);
  EXPECT_EQ(Events("NotOrganicUser").size(), 1U);
  // The default of -1 keeps a missing key from passing for the stored 0.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(TenjinProvider::OrganicKey, -1), 0);
  EXPECT_FALSE(TenjinProvider::IsOrganicUser());
  // Values of ids never reach the log.
  EXPECT_TRUE(log().Contains("[Tenjin] :: Attribution data: key [advertising_id], value [<redacted>]"));
  EXPECT_TRUE(log().Contains("[Tenjin] :: Attribution data: key [campaign_name], value [Launch]"));
  // Searches the whole log for the start of the id, since one redacted line does not show that no
  // other line prints it.
  for (const auto& line : log().lines())
    EXPECT_EQ(line.text.find("0c1d2e3f"), std::string::npos) << line.text;

  Relaunch();
  EXPECT_TRUE(client->requests.empty()) << "done: never asked again";
  EXPECT_FALSE(TenjinProvider::IsOrganicUser());
}

TEST_F(TenjinProviderTest, PartialDataIsSentAsPartialAfterTwentyActiveSeconds) {
  Answer({{"campaign_id", "c-0001"}, {"advertising_id", "x"}});
  EXPECT_TRUE(log().Contains("[Tenjin] :: Attribution is not final yet, next request in 15 s."));
  Seconds(19.0F);
  EXPECT_TRUE(Events("TenjinAttributionInfo").empty());
  // 19 and 1.5 make 20.5 s, past the twenty. The retry announced for 15 s has gone out unanswered
  // by then and does not hold the partial report back.
  Seconds(1.5F);
  const auto info = Events("TenjinAttributionInfo");
  ASSERT_EQ(info.size(), 1U);
  EXPECT_EQ(info[0].at("attr_kind"), "partial");
  EXPECT_EQ(info[0].at("campaign_id"), "c-0001");
  EXPECT_TRUE(TenjinProvider::IsOrganicUser()) << "no network, no verdict";
}

TEST_F(TenjinProviderTest, AdvertisingIdAloneRetriesThreeTimesThenReportsAndTheNextLaunchAsksAgain) {
  for (const float delay : {15.0F, 30.0F, 60.0F}) {
    Answer(kAdIdOnly);
    // Counted after the answer, so only the retry can raise it: none half a second before the
    // delay ends, exactly one half a second after.
    const std::size_t before = client->requests.size();
    Seconds(delay - 0.5F);
    EXPECT_EQ(client->requests.size(), before) << delay;
    Seconds(1.0F);
    EXPECT_EQ(client->requests.size(), before + 1) << delay;
  }
  // The first request and its three retries make four answers. No further delay is planned after
  // the fourth, which leads to the final report.
  Answer(kAdIdOnly);
  const auto errors = Events("Tenjin_error");
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_EQ(errors[0].at("stage_status"), "final_fail");
  EXPECT_EQ(errors[0].at("message"), "ad_id_only");
  EXPECT_EQ(errors[0].at("attr_attempts"), "4");
  Relaunch();
  EXPECT_EQ(client->requests.size(), 1U);
  EXPECT_TRUE(Events("Tenjin_error").empty()) << "the report went out last launch";
}

TEST_F(TenjinProviderTest, ALaunchKilledMidRequestReportsSessionEndedAndRequestsAgain) {
  Relaunch();  // the first launch ended with its request unanswered
  const auto errors = Events("Tenjin_error");
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_EQ(errors[0].at("message"), "session_ended");
  // The report goes out in the second launch but names the session whose request was lost.
  EXPECT_EQ(errors[0].at("attr_session"), "1");
  EXPECT_EQ(client->requests.size(), 1U);
}

TEST_F(TenjinProviderTest, TheSixthLaunchWithRequestsGivesUpOnceAndAsksNoMore) {
  // The constructor was launch 1, so this loop brings the sessions with a request to five, the
  // most the provider allows.
  for (int launch = 2; launch <= 5; ++launch) Relaunch();
  EXPECT_EQ(TenjinProvider::LoadPending().requestSessions, 5);
  Relaunch();
  EXPECT_TRUE(client->requests.empty());
  std::vector<std::string> messages;
  for (const auto& e : Events("Tenjin_error")) messages.push_back(e.at("message"));
  EXPECT_EQ(messages, std::vector<std::string>{"gave_up"}) << "it replaces the last launch's report";
  EXPECT_TRUE(log().Contains(
      "[Tenjin] :: Attribution is not requested anymore: no result in 5 sessions with requests."));
  Relaunch();
  EXPECT_TRUE(client->requests.empty());
  for (const auto& e : Events("Tenjin_error")) EXPECT_NE(e.at("message"), "gave_up");
}

TEST_F(TenjinProviderTest, TheEighthDayAfterTheFirstRequestGivesUp) {
  // Relaunch split in two, because the clock has to move after the old launch ends and before
  // InitTenjin weighs the age of the first request.
  Restart();
  engine::Clock::SetNowUtc(engine::Clock::UtcNow().AddDays(8));
  Launch();
  EXPECT_TRUE(client->requests.empty());
  ASSERT_FALSE(Events("Tenjin_error").empty());
  EXPECT_EQ(Events("Tenjin_error").back().at("message"), "gave_up");
}

TEST_F(TenjinProviderTest, ALongPauseDuringARetryRequestsOnResume) {
  Answer(kAdIdOnly);
  Seconds(16.0F);
  Answer(kAdIdOnly);
  Seconds(31.0F);
  Answer(kAdIdOnly);
  EXPECT_TRUE(log().Contains("[Tenjin] :: Attribution is not final yet, next request in 60 s."));
  app().RaisePause(true);
  Seconds(20.0F);
  EXPECT_EQ(client->requests.size(), 3U) << "no ticks while paused";
  // Resuming sends the request inside this very call, before any frame, though only 20 of the 60
  // seconds have passed.
  app().RaisePause(false);
  EXPECT_EQ(client->requests.size(), 4U);
  EXPECT_TRUE(log().Contains("[Tenjin] :: Start sending request to attribution info (resume, request 4)..."));
}

TEST_F(TenjinProviderTest, TheEventGateKeepsTheLatestFiftyUntilAnalyticsAreReady) {
  // Launch would let the dependency check succeed, so the steps are done by hand with a check that
  // hangs and keeps the events queued.
  Restart();
  analytics = std::make_shared<FakeAnalyticsClient>();
  FakeAnalyticsClient::Install(analytics);
  analytics->SetDefaultReply(FakeAnalyticsClient::Operation::DependencyCheck,
                             {FakeAnalyticsClient::Answer::Hang, ""});
  FirebaseInitializer::CheckDependencies();
  // The loop runs from 0 to 50 inclusive, which is 51 events for 50 places, so e0 has to go.
  for (int i = 0; i <= 50; ++i) FirebaseEventGate::SendEvent("e" + std::to_string(i), {});
  EXPECT_EQ(FirebaseEventGate::QueuedCount(), 50U);
  EXPECT_TRUE(analytics->eventNames().empty());
  analytics->Succeed(FakeAnalyticsClient::Operation::DependencyCheck, 0);
  Tick();
  Tick();
  const std::vector<std::string> names = analytics->eventNames();
  ASSERT_EQ(names.size(), 50U);
  EXPECT_EQ(names.front(), "e1") << "the oldest was dropped";
  EXPECT_EQ(names.back(), "e50");
}

}  // namespace
}  // namespace tarn
