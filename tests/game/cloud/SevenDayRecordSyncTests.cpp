// The seven-day reward's record on two devices of one account: the login days join,
// the granted count is the larger, never a sum (a sum would grant days twice).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/CloudDevice.h"
#include "tarn_test/AppFixture.h"

namespace tarn::authcloudsave {
namespace {

using VT = PreferenceCloudSyncValueType;

std::unique_ptr<test::CloudDevice> Device(test::InMemoryCloud& cloud, engine::Application& app) {
  auto device = std::make_unique<test::CloudDevice>(cloud, app);
  device->GameKeys().Key("1_Car", VT::String, ConflictResolution::Merge, "DailyRewardMerge").Start();
  return device;
}

TEST(SevenDayRecordSyncTest, TwoDevicesJoinTheirDaysAndKeepTheLargerProgress) {
  test::InMemoryCloud cloud;
  test::OtherApplication first(3), second(4);
  auto here = Device(cloud, first.app);
  auto there = Device(cloud, second.app);

  here->SetString("1_Car", R"({"loginDates":["02.06.2025"],"rewardProgress":1})");
  ASSERT_TRUE(here->Sync());
  ASSERT_TRUE(there->Sync());
  ASSERT_EQ(there->String("1_Car"), R"({"loginDates":["02.06.2025"],"rewardProgress":1})");

  // Each claims the next day on a day of its own.
  here->SetString("1_Car", R"({"loginDates":["02.06.2025","03.06.2025"],"rewardProgress":2})");
  there->SetString("1_Car", R"({"loginDates":["02.06.2025","04.06.2025"],"rewardProgress":2})");
  ASSERT_TRUE(here->Sync());
  ASSERT_TRUE(there->Sync());
  ASSERT_TRUE(here->Sync());
  const std::string joined = R"({"loginDates":["02.06.2025","03.06.2025","04.06.2025"],"rewardProgress":2})";
  EXPECT_EQ(here->String("1_Car"), joined);
  EXPECT_EQ(there->String("1_Car"), joined);
}

}  // namespace
}  // namespace tarn::authcloudsave
