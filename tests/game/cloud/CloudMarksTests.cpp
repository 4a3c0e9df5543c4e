#include <gtest/gtest.h>

#include <string>

#include "game/cloud/ProgressCloudSyncService.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using ValueType = PreferenceCloudSyncValueType;
using Service = ProgressCloudSyncService;

class CloudMarksTest : public test::AppFixture {};

TEST_F(CloudMarksTest, CarChunksFollowTheKeyRule) {
  struct Case {
    std::string carId;
    std::string chunk;
  };
  const std::string longId(60, 'a');
  const Case cases[] = {
      {"Rio", "car_Rio"},
      {"Rio 2.0", "car_Rio_2_0"},
      {"", ""},
      {longId, "car_" + std::string(48, 'a')},
      // Each UTF-16 unit counts: "é" is one unit, a character beyond the basic plane two.
      {"Caf\xC3\xA9", "car_Caf_"},
      {"X\xF0\x9F\x9A\x97Y", "car_X__Y"},
      {std::string(47, 'b') + "\xF0\x9F\x9A\x97", "car_" + std::string(47, 'b') + "_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.carId);
    EXPECT_EQ(Service::CarChunk(c.carId), c.chunk);
    EXPECT_LE(Service::CarChunk(c.carId).size(), 52U);
  }
}

TEST_F(CloudMarksTest, WithoutALiveServiceCallsQueueByKeyAndALaterCallWithoutAChunkKeepsIt) {
  Service::RegisterKey("RiowheelTuningSelected", ValueType::Int, "car_Rio");
  Service::RegisterKey("RiowheelTuningSelected", ValueType::Float);
  Service::MarkChanged("RiocolorBody", ValueType::String, "car_Rio");
  Service::MarkChanged("RiocolorBody", ValueType::String, "car_Other");
  Service::MarkIntChanged("CollectedStars");
  Service::MarkStringChanged("  ");
  Service::RegisterKey("", ValueType::Int, "car_Rio");

  const Service::PendingKeyMap registered = Service::PendingKeys();
  ASSERT_EQ(registered.size(), 1U);
  EXPECT_EQ(registered.at("RiowheelTuningSelected"), (PendingKey{ValueType::Float, "car_Rio"}));

  const Service::PendingKeyMap changed = Service::PendingChangedKeys();
  ASSERT_EQ(changed.size(), 2U);
  EXPECT_EQ(changed.at("RiocolorBody"), (PendingKey{ValueType::String, "car_Other"}));
  EXPECT_EQ(changed.at("CollectedStars"), (PendingKey{ValueType::Int, ""}));
}

TEST_F(CloudMarksTest, ALiveServiceTakesTheCallsAndTheQueuesStayAsTheyWere) {
  Service::MarkChanged("before", ValueType::Int, "car_Rio");
  Service service;
  service.Prepare();
  Service::RegisterKey("during", ValueType::Int, "car_Rio");
  Service::MarkChanged("during", ValueType::Int, "car_Rio");
  service.Dispose();
  EXPECT_TRUE(Service::PendingKeys().empty());
  EXPECT_EQ(Service::PendingChangedKeys().size(), 1U);
  EXPECT_TRUE(Service::PendingChangedKeys().contains("before"));

  // Disposed: calls queue again.
  Service::RegisterKey("after", ValueType::String);
  EXPECT_TRUE(Service::PendingKeys().contains("after"));
}

}  // namespace
}  // namespace tarn
