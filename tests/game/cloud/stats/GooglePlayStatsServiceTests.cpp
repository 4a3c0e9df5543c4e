// The statistics client over the scripted games services: the buffer's limit, batches
// of at most 30 with one upload, what a signed-out player, a refused event and a
// platform that throws part-way leave in the buffer, and the library's catalogue.

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "game/cloud/stats/GooglePlayStatsService.h"
#include "game/cloud/stats/StatsConfig.h"
#include "platform/testing/ScriptedGamesClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn::authcloudsave {
namespace {

using platform::PlayerGameEvent;

// Each test starts with a signed-in scripted client installed as the platform and a service that
// is not yet initialized. Failures are collected through the event, apart from the results that
// Flush hands to its callback, because the two can differ: a refused event raises a failure while
// the flush succeeds.
class StatsClientTest : public test::AppFixture {
 protected:
  StatsClientTest() : client(std::make_shared<platform::ScriptedGamesClient>(app().mainThread())) {
    client->SetAuthenticated(true);
    platform::PlayGamesPlatform::Install(client);
    failures = stats.FlushFailed().Subscribe([this](const StatsError& e) { failed.push_back(e); });
  }

  // The amount is a running number, so Sent shows the order and any loss or repeat.
  void RecordNumbered(int count, int from = 0) {
    for (int i = from; i < from + count; ++i)
      stats.Record(std::move(StatEvent("moneyEarned").Add("amount", i)));
  }
  StatFlushResult Flush() {
    std::optional<StatFlushResult> got;
    // got lives on this stack and is captured by reference, so the callback has to run before
    // Flush returns.
    stats.Flush([&](const StatFlushResult& r) { got = r; });
    EXPECT_TRUE(got.has_value()) << "the callback runs inside Flush";
    return *got;
  }
  std::vector<std::size_t> BatchSizes() const {
    std::vector<std::size_t> sizes;
    for (const auto& batch : client->RecordedBatches()) sizes.push_back(batch.size());
    return sizes;
  }
  // The "amount" of every event the platform took, in order.
  std::vector<std::int64_t> Sent() const {
    // std::get throws if the first property is not an integer, so this fits only batches made of
    // numbered events.
    std::vector<std::int64_t> amounts;
    for (const auto& batch : client->RecordedBatches())
      for (const PlayerGameEvent& e : batch)
        amounts.push_back(std::get<std::int64_t>(e.Properties().at(0).second));
    return amounts;
  }

  std::shared_ptr<platform::ScriptedGamesClient> client;
  GooglePlayStatsService stats;
  std::vector<StatsError> failed;
  engine::Subscription failures;
};

TEST_F(StatsClientTest, BufferKeepsTheNewest200AndIgnoresBlankNames) {
  // Recording works before Initialize; 201 events overfill the buffer by one, and the oldest,
  // amount 0, is lost.
  RecordNumbered(201);  // before Initialize too
  stats.Record(StatEvent(" "));
  stats.Record(StatEvent(""));
  EXPECT_EQ(stats.PendingEventsCount(), 200U);

  // A flush before Initialize fails but takes nothing out of the buffer.
  const StatFlushResult early = Flush();
  EXPECT_EQ(early.Status(), StatsStatus::NotInitialized);
  EXPECT_EQ(early.Error().Code(), StatsErrorCode::NotInitialized);
  EXPECT_EQ(early.Message(), "Stats service is not initialized.");
  EXPECT_EQ(stats.PendingEventsCount(), 200U);

  std::optional<StatsInitializeResult> initialized;
  auto sub = stats.InitializeSucceeded().Subscribe([&](const StatsInitializeResult& r) { initialized = r; });
  stats.Initialize(std::nullopt);
  ASSERT_TRUE(initialized && initialized->Success());
  EXPECT_EQ(initialized->Message(), "Stats service initialized.");
  EXPECT_EQ(Flush().RecordedEventsCount(), 200);
  EXPECT_EQ(Sent().front(), 1) << "the first event gave way";
  EXPECT_EQ(Sent().back(), 200);
}

TEST_F(StatsClientTest, BatchesOfAtMost30ThenOneUpload) {
  // The limit asked for is held between 1 and 30: 100 becomes 30, so 31 events go as 30 + 1; 0 and
  // -5 become 1, which gives a batch per event.
  struct Case {
    int events, maxPerBatch;
    std::vector<std::size_t> batches;
  } cases[] = {
      {65, 30, {30, 30, 5}},
      {31, 100, {30, 1}},
      {3, 0, {1, 1, 1}},
      {4, -5, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    auto scripted = std::make_shared<platform::ScriptedGamesClient>(app().mainThread());
    scripted->SetAuthenticated(true);
    platform::PlayGamesPlatform::Install(scripted);
    // BatchSizes reads the member, so it must point to this case's client; a new client and
    // service keep the counts of one case out of the next.
    client = scripted;
    GooglePlayStatsService fresh;
    StatsServiceOptions options;
    options.MaxEventsPerBatch = c.maxPerBatch;
    fresh.Initialize(options);
    int succeeded = 0;
    auto sub = fresh.FlushSucceeded().Subscribe([&](const StatFlushResult&) { ++succeeded; });
    for (int i = 0; i < c.events; ++i) fresh.Record(std::move(StatEvent("moneyEarned").Add("amount", i)));
    std::optional<StatFlushResult> got;
    fresh.Flush([&](const StatFlushResult& r) { got = r; });
    ASSERT_TRUE(got && got->Success()) << c.events;
    EXPECT_EQ(got->RecordedEventsCount(), c.events);
    EXPECT_EQ(got->Message(), "Game Stats events recorded, upload requested.");
    EXPECT_EQ(BatchSizes(), c.batches) << c.events << " events, " << c.maxPerBatch << " a batch";
    EXPECT_EQ(scripted->EventsUploadRequests(), 1);
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(fresh.PendingEventsCount(), 0U);
  }
}

TEST_F(StatsClientTest, NothingToFlushSucceedsQuietly) {
  stats.Initialize(std::nullopt);
  int succeeded = 0;
  auto sub = stats.FlushSucceeded().Subscribe([&](const StatFlushResult&) { ++succeeded; });
  const StatFlushResult result = Flush();
  EXPECT_TRUE(result.Success());
  EXPECT_EQ(result.RecordedEventsCount(), 0);
  EXPECT_EQ(result.Message(), "Nothing to flush.");
  // An empty flush reports success to its callback only: no event, no upload request.
  EXPECT_EQ(succeeded, 0);
  EXPECT_EQ(client->EventsUploadRequests(), 0);
  stats.Flush(nullptr);  // no callback is fine
}

TEST_F(StatsClientTest, SignedOutOrNoPlatformKeepsEveryEvent) {
  stats.Initialize(std::nullopt);
  RecordNumbered(5);
  client->SetAuthenticated(false);
  // Round one has a signed-out client, round two no platform at all; both must end the same and
  // keep the five events.
  for (int round = 0; round < 2; ++round) {
    const StatFlushResult result = Flush();
    EXPECT_EQ(result.Status(), StatsStatus::Unauthorized);
    EXPECT_EQ(result.Error().Code(), StatsErrorCode::UserNotSignedIn);
    EXPECT_EQ(result.Message(), "Player is not signed in to Play Games, events are kept.");
    EXPECT_EQ(stats.PendingEventsCount(), 5U);
    platform::PlayGamesPlatform::Install(nullptr);
  }
  EXPECT_EQ(failed.size(), 2U);
  platform::PlayGamesPlatform::Install(client);
  client->SetAuthenticated(true);
  EXPECT_EQ(Flush().RecordedEventsCount(), 5);
  // One upload in total shows that the two failed rounds asked for none.
  EXPECT_TRUE(client->RecordedBatches().size() == 1 && client->EventsUploadRequests() == 1);
}

TEST_F(StatsClientTest, RefusedEventIsReportedAndTheOthersGo) {
  stats.Initialize(std::nullopt);
  client->RefuseEvent("bad");
  RecordNumbered(1);
  stats.Record(std::move(StatEvent("bad").Add("amount", 5).Add("mode", "Career").Add("isWinner", true)));
  // Nothing tells the script to refuse this event; its 65-character property name is enough to
  // make it invalid.
  stats.Record(std::move(StatEvent("long").Add(std::string(65, 'k'), 1.5)));
  RecordNumbered(1, 7);

  const StatFlushResult result = Flush();
  // Refused events are gone from the buffer and do not fail the flush; the two valid ones around
  // them, 0 and 7, go in their order.
  EXPECT_TRUE(result.Success());
  EXPECT_EQ(result.RecordedEventsCount(), 2);
  EXPECT_EQ(Sent(), (std::vector<std::int64_t>{0, 7}));
  ASSERT_EQ(failed.size(), 2U);
  EXPECT_EQ(failed[0].Code(), StatsErrorCode::InvalidEvent);
  EXPECT_EQ(failed[0].EventName(), "bad");
  EXPECT_EQ(failed[0].Message(), "Invalid event dropped: bad amount=5 mode=Career isWinner=True");
  EXPECT_EQ(failed[0].RawMessage(), "the script refuses 'bad'");
  EXPECT_TRUE(failed[0].Exception() != nullptr);
  EXPECT_EQ(failed[1].Message(), "Invalid event dropped: long " + std::string(65, 'k') + "=1.5");
  EXPECT_EQ(stats.PendingEventsCount(), 0U);
}

TEST_F(StatsClientTest, PlatformThrowingPartWayKeepsOnlyWhatItDidNotTake) {
  stats.Initialize(std::nullopt);
  RecordNumbered(65);
  // The 1 lets one batch through before the throw: 30 of the 65 are taken, 35 stay.
  client->ThrowOnRecordEvents("record broke", 1);
  const StatFlushResult result = Flush();
  EXPECT_EQ(result.Status(), StatsStatus::Failed);
  EXPECT_EQ(result.Error().Code(), StatsErrorCode::ReportFailed);
  EXPECT_EQ(result.Message(), "Recording Game Stats events failed.");
  EXPECT_EQ(result.Error().RawMessage(), "record broke");
  ASSERT_EQ(failed.size(), 1U);
  EXPECT_EQ(stats.PendingEventsCount(), 35U) << "the first batch was taken";
  EXPECT_EQ(client->EventsUploadRequests(), 0);

  client->ThrowOnRecordEvents(std::nullopt);
  // Now the remaining 35 are recorded and only the upload request throws. The flush fails, yet the
  // buffer is empty, since keeping events the platform has taken would send them twice.
  client->ThrowOnEventsUpload("upload broke");
  EXPECT_EQ(Flush().Error().Code(), StatsErrorCode::ReportFailed);
  EXPECT_EQ(stats.PendingEventsCount(), 0U) << "the platform holds them all for its next upload";

  std::vector<std::int64_t> expected(65);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(Sent(), expected) << "nothing sent twice, nothing lost";
}

TEST_F(StatsClientTest, TheBufferKeepsItsOrderWhenItWrapsAndGrowsAfterAPartialFlush) {
  stats.Initialize(std::nullopt);
  RecordNumbered(65);
  client->ThrowOnRecordEvents("record broke", 1);
  Flush();  // the first 30 taken: 30..64 wait, from the middle of the ring
  client->ThrowOnRecordEvents(std::nullopt);
  RecordNumbered(20, 65);   // into the freed front
  RecordNumbered(160, 85);  // past its size: it grows, then the oldest give way at 200
  // 35 + 20 + 160 = 215 events, so the 15 oldest of those waiting, 30 to 44, are lost; 0 to 29 had
  // gone out before.
  EXPECT_EQ(stats.PendingEventsCount(), 200U);
  EXPECT_EQ(Flush().RecordedEventsCount(), 200);
  std::vector<std::int64_t> expected(245);
  std::iota(expected.begin(), expected.end(), 0);
  expected.erase(expected.begin() + 30, expected.begin() + 45);  // 30..44 gave way
  EXPECT_EQ(Sent(), expected);
}

TEST_F(StatsClientTest, DisposeFlushesOnceThenDropsTheRest) {
  stats.Initialize(std::nullopt);
  RecordNumbered(3);
  // Dispose flushes what is left, and the service can be initialized again afterwards.
  stats.Dispose();
  EXPECT_EQ(Sent().size(), 3U);
  EXPECT_FALSE(stats.IsInitialized());

  stats.Initialize(std::nullopt);
  client->SetAuthenticated(false);
  RecordNumbered(2);
  // Signed out, the last flush cannot send; unlike after an ordinary flush the events are then
  // dropped, so the count sent stays 3.
  stats.Dispose();
  EXPECT_EQ(stats.PendingEventsCount(), 0U);
  EXPECT_EQ(Sent().size(), 3U);
}

TEST(StatEventTest, PropertiesKeepTheirTypesAndOrder) {
  // Typed as const char* to reach the text overload with a null, which is stored as an empty
  // string.
  const char* none = nullptr;
  StatEvent event("raceCompleted");
  // A name may occur twice: both mode entries stay, each in its place, so the list is no map.
  event.Add("nearMisses", 3).Add("distance", 12.5).Add("mode", none).Add("mode", std::string("Career"));
  ASSERT_EQ(event.Properties().size(), 4U);
  EXPECT_EQ(std::get<std::int64_t>(event.Properties()[0].second), 3);
  EXPECT_EQ(std::get<double>(event.Properties()[1].second), 12.5);
  EXPECT_EQ(std::get<std::string>(event.Properties()[2].second), "");
  EXPECT_EQ(event.Description(), "raceCompleted nearMisses=3 distance=12.5 mode= mode=Career");
  // Past the properties an event holds in itself: all of them, in order.
  event.Add("laps", 2).Add("won", true);
  ASSERT_EQ(event.Properties().size(), 6U);
  EXPECT_EQ(std::get<std::int64_t>(event.Properties()[0].second), 3);
  EXPECT_EQ(std::get<bool>(event.Properties()[5].second), true);
  EXPECT_EQ(event.Description(),
            "raceCompleted nearMisses=3 distance=12.5 mode= mode=Career laps=2 won=True");
  // Taken after the growth, so the copy has to carry over all six properties.
  const StatEvent copy = event;
  EXPECT_EQ(copy.Description(), event.Description());
  // An empty message falls back to the name of the code, and a failed initialization without an
  // error to a fixed text.
  EXPECT_EQ(StatsError(StatsErrorCode::ReportFailed, std::nullopt, "").Message(), "ReportFailed");
  EXPECT_EQ(StatsInitializeResult::Failed(StatsStatus::Failed, std::nullopt).Message(),
            "Unknown stats initialization error.");
}

TEST(StatsConfigTest, IdsAndNamesFallBackToTheKey) {
  StatsConfig config;
  // A blank key makes a definition invalid, though it stays in the list; a blank event id is
  // replaced by the key, so distance_traveled serves as both.
  config.SetRuntimeStats(
      {StatDefinition(" ", StatType::Repetitive),
       StatDefinition(std::string(StatsKeys::GamesPlayed), StatType::Repetitive, "CgkI_games"),
       StatDefinition(std::string(StatsKeys::DistanceTraveled), StatType::Progression, " ", "Road")});
  EXPECT_FALSE(config.Stats()[0].IsValid());
  StatDefinition found;
  // Lookup by key also accepts the event id; lookup by event id below does not accept a key that
  // has an id of its own.
  ASSERT_TRUE(config.TryGetByKey("CgkI_games", found));
  EXPECT_EQ(found.Key(), "games_played");
  ASSERT_TRUE(config.TryGetByGooglePlayEventId("distance_traveled", found));
  EXPECT_EQ(found.DisplayName(), "Road");
  EXPECT_FALSE(config.TryGetByGooglePlayEventId("games_played", found));
  // found still holds the distance entry: the failed lookup before this left it unchanged.
  const StatValueResult value = StatValueResult::Create(found, 1234, 2, "ok");
  EXPECT_EQ(value.GooglePlayEventId, "distance_traveled");
  EXPECT_EQ(value.Status, StatsStatus::Success);
  // The key of a failed result is taken from the event name in its error.
  EXPECT_EQ(
      StatValueResult::Failed(StatsStatus::NotFound, StatsError(StatsErrorCode::Unknown, "x", "gone")).Key,
      "x");
}

}  // namespace
}  // namespace tarn::authcloudsave
