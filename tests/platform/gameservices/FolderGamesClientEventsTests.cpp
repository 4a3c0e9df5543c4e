// The folder stand-in's player events: the builder's checks, events waiting in the
// client until an upload appends them to the account's player-events.jsonl, and what a
// signed-out device or a failed upload keeps.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gameservices/FolderGamesClient.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn::platform {
namespace {

namespace fs = std::filesystem;

class FolderGamesClientEventsTest : public test::AppFixture {
 protected:
  // Without an account the sign-in is still attempted, but the client stays signed out.
  std::unique_ptr<FolderGamesClient> Client(std::optional<std::string> account = "X", bool signIn = true) {
    FolderGamesOptions options;
    options.cloudFolder = cloud_.path();
    options.account = std::move(account);
    options.unsyncedFolder = dataPath() / "saved-games";
    auto client = std::make_unique<FolderGamesClient>(options, app().mainThread());
    if (signIn) {
      client->Authenticate({});
      // The sign-in needs a frame to finish before events can be recorded.
      Tick();
    }
    return client;
  }
  std::vector<nlohmann::json> Lines(const std::string& account = "X") {
    std::vector<nlohmann::json> lines;
    std::istringstream in(test::ReadFile(cloud_.path() / account / "player-events.jsonl"));
    // parse() throws on a malformed line, so a torn or half-written line fails the test that reads
    // it.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  // Apart from the data folder, so that a test can require the whole cloud folder to be empty.
  test::TempDir cloud_;
};

TEST_F(FolderGamesClientEventsTest, BuilderRefusesEmptyAndLongNamesAndKeys) {
  auto client = Client();
  // 64 characters is the longest name or key accepted; the cases below add one more to reach 65.
  const std::string longest(64, 'n');
  struct Case {
    std::string name, key;
    // Each refused case breaks one rule only, so its refusal can come from nothing else.
    bool refused;
  } cases[] = {
      {"raceCompleted", "distance", false},
      {longest, longest, false},
      {"", "distance", true},
      {longest + "n", "distance", true},
      {"raceCompleted", "", true},
      {"raceCompleted", longest + "k", true},
  };
  for (const Case& c : cases) {
    PlayerGameEvent::Builder builder(c.name);
    // The builder itself takes bad names and keys without complaint; they are refused when the
    // client builds the event. A throw here would end the test, as nothing catches it.
    builder.AddProperty(c.key, std::int64_t{1});
    if (c.refused)
      EXPECT_THROW((void)client->BuildPlayerEvent(builder), PlayerEventRejected) << c.name << " / " << c.key;
    else
      EXPECT_EQ(client->BuildPlayerEvent(builder).Name(), c.name);
  }
}

TEST_F(FolderGamesClientEventsTest, UploadAppendsOneLineAnEventWithTypedProperties) {
  auto client = Client();
  PlayerGameEvent::Builder race("raceCompleted");
  // The type of each argument has to survive into the file: 1234.2 and 3 stay numbers, true stays
  // a boolean and "Career" a string.
  race.AddProperty("distance", 1234.2).AddProperty("nearMisses", std::int64_t{3});
  race.AddProperty("isWinner", true).AddProperty("mode", std::string("Career"));
  PlayerGameEvent::Builder money("moneyEarned");
  money.AddProperty("amount", std::int64_t{500});
  client->RecordEvents({client->BuildPlayerEvent(race)});
  // A second call adds to the waiting events rather than replacing them, hence the 2 in the
  // upload's log line.
  client->RecordEvents({client->BuildPlayerEvent(money)});
  EXPECT_FALSE(fs::exists(cloud_.path() / "X" / "player-events.jsonl"))
      << "recorded events wait in the client";

  client->RequestEventsUpload();
  EXPECT_TRUE(log().Contains("[PlayGames] 2 events uploaded"));
  client->RequestEventsUpload();  // nothing waits: nothing written
  client->RecordEvents({client->BuildPlayerEvent(money)});
  client->RequestEventsUpload();

  // The first line is compared as raw text because parsed JSON objects are equal whatever the
  // order of their keys; this also holds the properties to the order they were added in.
  const std::string text = test::ReadFile(cloud_.path() / "X" / "player-events.jsonl");
  EXPECT_EQ(
      text.substr(0, text.find('\n')),
      R"({"name":"raceCompleted","properties":{"distance":1234.2,"nearMisses":3,"isWinner":true,"mode":"Career"}})");
  const auto lines = Lines();
  // Two lines from the first upload, none from the empty one and one from the last. Five would
  // mean that uploaded events were still waiting, and one that the file was overwritten.
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[1], nlohmann::json::parse(R"({"name":"moneyEarned","properties":{"amount":500}})"));
  EXPECT_EQ(lines[2], lines[1]);
  EXPECT_EQ(client->UploadedEventsCount(), 3);
  EXPECT_EQ(log().Count("[PlayGames] 1 events uploaded"), 1U);
}

TEST_F(FolderGamesClientEventsTest, SignedOutRecordsAndUploadsNothing) {
  auto client = Client(std::nullopt);
  PlayerGameEvent::Builder money("moneyEarned");
  EXPECT_THROW(client->RecordEvents({client->BuildPlayerEvent(money)}), GamesServicesError);
  EXPECT_THROW(client->RequestEventsUpload(), GamesServicesError);
  EXPECT_FALSE(fs::exists(cloud_.path() / "X"));
  // Wider than the check before it: no folder under any other name may appear either.
  EXPECT_TRUE(fs::is_empty(cloud_.path()));
}

TEST_F(FolderGamesClientEventsTest, FailedUploadKeepsTheEventsForTheNextOne) {
  auto client = Client();
  client->RecordEvents({client->BuildPlayerEvent(PlayerGameEvent::Builder("moneyEarned"))});
  // The account folder cannot be written: the upload fails and nothing is lost.
  fs::create_directories(cloud_.path() / "X" / "player-events.jsonl");
  // A folder stands where the events file belongs, so the file cannot be opened for appending.
  EXPECT_THROW(client->RequestEventsUpload(), GamesServicesError);
  // Events count as uploaded only once they are written.
  EXPECT_EQ(client->UploadedEventsCount(), 0);
  // Removes only the empty folder in the file's place; the account's folder stays.
  fs::remove(cloud_.path() / "X" / "player-events.jsonl");
  client->RequestEventsUpload();
  // Nothing was recorded again, so this one line is the event kept from the failed upload, written
  // once.
  EXPECT_EQ(Lines().size(), 1U);
  EXPECT_EQ(client->UploadedEventsCount(), 1);
}

}  // namespace
}  // namespace tarn::platform
