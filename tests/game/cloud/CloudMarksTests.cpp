/*
 * Checks how the static calls of the cloud sync service behave with and without a live instance,
 * and how a car id becomes a chunk name. Without an instance, registrations and change marks wait
 * in two separate maps by key. Prepare makes a service the live one and replays both maps into its
 * overridable internal calls, which a recording subclass turns into lines of text to compare. From
 * then until Dispose the static calls go straight to that service, and after Dispose they queue
 * again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using ValueType = PreferenceCloudSyncValueType;
using Service = ProgressCloudSyncService;

class CloudMarksTest : public test::AppFixture {};

// A chunk is "car_" plus the id cut to 48 units, with an underscore for each unit that is not a
// plain letter or digit in these rows. An empty id gives an empty chunk, not a bare "car_".
TEST_F(CloudMarksTest, CarChunksFollowTheKeyRule) {
  struct Case {
    std::string carId;
    std::string chunk;
  };
  const std::string longId(60, 'a');
  // The last row puts the cut inside a character: 47 letters leave room for one of the two units
  // that follow, so one underscore remains instead of two.
  const Case cases[] = {
      {"Rio", "car_Rio"},
      {"Rio 2.0", "car_Rio_2_0"},
      {"", ""},
      {longId, "car_" + std::string(48, 'a')},
      {std::string(49, 'c'), "car_" + std::string(48, 'c')},
      // Each UTF-16 unit counts: "é" is one unit, a character beyond the basic plane two.
      {"Caf\xC3\xA9", "car_Caf_"},
      {"X\xF0\x9F\x9A\x97Y", "car_X__Y"},
      {std::string(47, 'b') + "\xF0\x9F\x9A\x97", "car_" + std::string(47, 'b') + "_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.carId);
    EXPECT_EQ(Service::CarChunk(c.carId), c.chunk);
    // The bound is the 4 characters of the prefix plus 48.
    EXPECT_LE(Service::CarChunk(c.carId).size(), 52U);
  }
}

TEST_F(CloudMarksTest, WithoutALiveServiceCallsQueueByKeyAndALaterCallWithoutAChunkKeepsIt) {
  Service::RegisterKey("RiowheelTuningSelected", ValueType::Int, "car_Rio");
  // The type given last wins, while the left-out chunk does not erase the queued "car_Rio".
  Service::RegisterKey("RiowheelTuningSelected", ValueType::Float);
  Service::MarkChanged("RiocolorBody", ValueType::String, "car_Rio");
  // A chunk that is given does replace the queued one.
  Service::MarkChanged("RiocolorBody", ValueType::String, "car_Other");
  Service::MarkIntChanged("CollectedStars");
  // Blank keys, whether spaces or empty, are dropped before they reach either map.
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

// Writes down what reaches the live service.
class RecordingCloudSync : public Service {
 public:
  std::vector<std::string> calls;

 protected:
  void RegisterKeyInternal(std::string_view key, ValueType valueType, ConflictResolution resolution,
                           std::string_view strategy, std::string_view chunk) override {
    calls.push_back("register " + Describe(key, valueType, chunk) +
                    (resolution == ConflictResolution::LatestWins ? " LatestWins" : " Merge") +
                    (strategy.empty() ? "" : " " + std::string(strategy)));
  }
  void MarkChangedInternal(std::string_view key, ValueType valueType, std::string_view chunk) override {
    calls.push_back("mark " + Describe(key, valueType, chunk));
  }

 private:
  // The value type is written as its number, here 0 for String, 1 for Int and 2 for Float. The
  // brackets keep an empty chunk visible as [].
  static std::string Describe(std::string_view key, ValueType valueType, std::string_view chunk) {
    return std::string(key) + " " + std::to_string(static_cast<int>(valueType)) + " [" + std::string(chunk) +
           "]";
  }
};

TEST_F(CloudMarksTest, PrepareReplaysTheQueuedCallsRegistrationsFirstThenALiveServiceTakesTheCalls) {
  Service::MarkChanged("RiocolorBody", ValueType::String, "car_Rio");
  Service::MarkStringChanged("RiocolorBody");  // keeps the queued chunk
  Service::MarkFloatChanged("Volume");
  Service::RegisterKey("RiowheelTuningSelected", ValueType::Int, "car_Rio");
  Service::RegisterKey("ChasePolice", ValueType::String);

  RecordingCloudSync service;
  service.Prepare();
  EXPECT_EQ(Service::Instance(), &service);
  // ChasePolice was queued after RiowheelTuningSelected but is replayed first: within each group
  // the order is that of the keys, not of the calls.
  EXPECT_EQ(service.calls, (std::vector<std::string>{
                               "register ChasePolice 0 [] LatestWins",
                               "register RiowheelTuningSelected 1 [car_Rio] LatestWins",
                               "mark RiocolorBody 0 [car_Rio]",
                               "mark Volume 2 []",
                           }));
  EXPECT_TRUE(Service::PendingKeys().empty());
  EXPECT_TRUE(Service::PendingChangedKeys().empty());

  // Drops the replayed lines, so the next list holds only direct calls.
  service.calls.clear();
  Service::RegisterKey("during", ValueType::Int, "car_Rio");
  // The live service gets the empty chunk as it was passed; the static call does not fill in the
  // registered one.
  Service::MarkIntChanged("during");
  Service::MarkChanged(" ", ValueType::Int);
  EXPECT_EQ(service.calls,
            (std::vector<std::string>{"register during 1 [car_Rio] LatestWins", "mark during 1 []"}));
  EXPECT_TRUE(Service::PendingKeys().empty());
  EXPECT_TRUE(Service::PendingChangedKeys().empty());

  // Disposed: calls queue again, and a second service replays them.
  service.Dispose();
  EXPECT_EQ(Service::Instance(), nullptr);
  Service::RegisterKey("after", ValueType::String);
  EXPECT_TRUE(Service::PendingKeys().contains("after"));
  RecordingCloudSync next;
  next.Prepare();
  EXPECT_EQ(next.calls, std::vector<std::string>{"register after 0 [] LatestWins"});
  // Ends its time as the live instance before the local object goes out of scope.
  next.Dispose();
}

// With no service there is nothing to wait for, so both flags read true and code that waits on
// them can go on.
TEST_F(CloudMarksTest, WithoutALiveServiceSyncRequestsDoNothingAndNothingWaitsOnTheFlags) {
  Service::SyncNow();
  Service::FlushNow();
  Service::FlushOnBackground();
  EXPECT_TRUE(Service::PendingKeys().empty());
  EXPECT_TRUE(Service::PendingChangedKeys().empty());
  EXPECT_TRUE(Service::IsUserChecked());
  EXPECT_TRUE(Service::IsInitialReconcileDone());

  EXPECT_FALSE(Service::HasLocalProgress());
  // Only the value 1 counts as progress; any other stored number, such as 2, does not.
  engine::PlayerPrefs::SetInt(Service::HasLocalProgressKey, 2);
  EXPECT_FALSE(Service::HasLocalProgress());
  engine::PlayerPrefs::SetInt(Service::HasLocalProgressKey, 1);
  EXPECT_TRUE(Service::HasLocalProgress());
}

}  // namespace
}  // namespace tarn
