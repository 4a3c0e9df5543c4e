/*
 * Checks the simulated attribution service and the advertising id that its answers carry. A client
 * is created with a fixed kind of answer, a request is made, and simulated time is advanced until
 * the callback has or has not come. The id is then followed through its file, a restart and a
 * second data folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/AttributionClient.h"
#include "platform/ads/SimulatedAttribution.h"
#include "tarn_test/AppFixture.h"

namespace tarn::platform {
namespace {

using Answer = SimulatedAttributionAnswer;

class SimulatedAttributionTest : public test::AppFixture {
 protected:
  test::TempDir other;  // a second device's data folder
};

TEST_F(SimulatedAttributionTest, EachAnswerComesTwoSecondsAfterTheRequestFromAWorkerThread) {
  // The id is read first because the expected data of every case contains it.
  const std::string id = AdvertisingIdClient::DeviceAdvertisingId();
  const struct {
    Answer answer;
    AttributionData data;
  } cases[] = {
      {Answer::Organic, {{"ad_network", "organic"}, {"advertising_id", id}}},
      {Answer::Paid,
       {{"ad_network", "simulated_network"},
        {"campaign_name", "Launch"},
        {"campaign_id", "c-0001"},
        {"site_id", "s-01"},
        {"advertising_id", id}}},
      {Answer::Partial,
       {{"campaign_name", "Launch"}, {"campaign_id", "c-0001"}, {"site_id", "s-01"}, {"advertising_id", id}}},
      {Answer::AdIdOnly, {{"advertising_id", id}}},
  };
  for (const auto& c : cases) {
    SimulatedAttributionClient client(c.answer);
    std::vector<AttributionData> answers;
    // Starting from the test's own thread means the later comparison fails unless the callback
    // really ran on another one.
    std::thread::id answeredOn = std::this_thread::get_id();
    client.GetAttributionInfo([&](const AttributionData& data) {
      answers.push_back(data);
      answeredOn = std::this_thread::get_id();
    });
    // The two waits sit on either side of the delay: nothing at 1.9 s, exactly one answer by 2.1
    // s.
    Seconds(1.9F);
    EXPECT_TRUE(answers.empty());
    Seconds(0.2F);
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0], c.data);
    EXPECT_NE(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(client.requests(), 1);
  }
  SimulatedAttributionClient silent(Answer::NoAnswer);
  int answers = 0;
  silent.GetAttributionInfo([&answers](const AttributionData&) { ++answers; });
  // Ten seconds is five times the usual delay, so a count of zero means no answer rather than a
  // late one.
  Seconds(10.0F);
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(ParseSimulatedAttribution("ad-id-only"), Answer::AdIdOnly);
  EXPECT_FALSE(ParseSimulatedAttribution("sometimes").has_value());
}

TEST_F(SimulatedAttributionTest, TheAdvertisingIdIsAVersionFourUuidKeptInTheDataFolder) {
  const std::string id = AdvertisingIdClient::DeviceAdvertisingId();
  // In a UUID the 4 opening the third group is the version, and 8, 9, a or b opening the fourth
  // marks the standard variant. The whole string must match, so upper-case digits or extra
  // characters fail.
  EXPECT_TRUE(
      std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << id;
  std::ifstream file(dataPath() / "advertising_id");
  std::string stored;
  std::getline(file, stored);
  EXPECT_EQ(stored, id);
  Restart();
  EXPECT_EQ(AdvertisingIdClient::DeviceAdvertisingId(), id) << "the same device after a restart";
  // Not the seeded generator: a second device with the same seed has its own id.
  engine::ApplicationOptions options = DefaultOptions();
  // Only the data folder differs from the default options.
  options.dataPath = other.path();
  Recreate(options);
  EXPECT_NE(AdvertisingIdClient::DeviceAdvertisingId(), id);
  // A provider stands in for the system's answer (a reset id, a failure).
  AdvertisingIdClient::SetProvider([] { return std::string(); });
  EXPECT_EQ(AdvertisingIdClient::GetAdvertisingId(), "");
}

}  // namespace
}  // namespace tarn::platform
