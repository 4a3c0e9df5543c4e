/*
 * Checks a device report that goes to analytics once per install. Initialize arranges for it, and
 * the gate's answer triggers the sending; a preference then marks it as sent. The mark is written
 * only after the client has taken the event, so a failed launch leaves the report for the next
 * one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/remote/analytics/DeviceInfoAnalytics.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using platform::AnalyticsParameters;
using platform::FakeAnalyticsClient;

class DeviceInfoAnalyticsTest : public test::AppFixture {
 protected:
  // One launch: the report waits for the gate, which answers as told.
  void Launch(bool available, bool clientThrows = false) {
    // A new fake for each launch, so the events seen belong to the latest launch only. Its failure
    // is set before the gate answers, because the report goes out during that answer.
    fake = std::make_shared<FakeAnalyticsClient>();
    if (clientThrows) fake->logThrows = "client down";
    FakeAnalyticsClient::Install(fake);
    DeviceInfoAnalytics::Initialize();
    FirebaseGate::OnResult(available, available ? "Available" : "unavailable");
  }

  std::shared_ptr<FakeAnalyticsClient> fake;
};

TEST_F(DeviceInfoAnalyticsTest, TheReportDescribesTheDevice) {
  engine::SystemInfo::Data().systemMemorySize = 3800;
  engine::SystemInfo::Data().deviceModel = "Pixel 7";
  engine::SystemInfo::Data().processorType = "ARM64 FP ASIMD AES";
  engine::SystemInfo::Data().graphicsDeviceName = "Mali-G710";
  // The resolution is reported as width x height; the third value, 90, is left out.
  engine::Screen::Data().currentResolution = {2400, 1080, 90};
  Launch(true);
  ASSERT_EQ(fake->events().size(), 1u);
  EXPECT_EQ(fake->events()[0].name, "DeviceInfo");
  EXPECT_EQ(*fake->events()[0].parameters, (AnalyticsParameters{{"RAM", 3800},
                                                                {"DeviceModel", "Pixel 7"},
                                                                {"Processor", "ARM64 FP ASIMD AES"},
                                                                {"GraphicProcessor", "Mali-G710"},
                                                                {"ScreenResolution", "2400x1080"}}));
  EXPECT_EQ(engine::PlayerPrefs::GetInt("DeviceInfoAnalytics.Sended"), 1);
}

TEST_F(DeviceInfoAnalyticsTest, TheReportIsSentOncePerInstallAndRetriedAfterAFailedLaunch) {
  Launch(false);
  EXPECT_TRUE(fake->events().empty());
  Restart();
  Launch(true, /*clientThrows=*/true);
  // The gate was open but the client threw, so no mark was written and the next launch tries
  // again.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("DeviceInfoAnalytics.Sended"));
  Restart();
  Launch(true);
  EXPECT_EQ(fake->eventNames(), std::vector<std::string>{"DeviceInfo"});

  Restart();
  Launch(true);
  // A direct call respects the mark too, so neither start-up nor this line sends a second report.
  DeviceInfoAnalytics::SendDeviceInfo();
  EXPECT_TRUE(fake->events().empty());
}

}  // namespace
}  // namespace tarn
