#pragma once

#include <string_view>

namespace tarn {

// A one-time report of the device, sent once per install as soon as analytics is
// available; a launch without analytics tries again next time.
class DeviceInfoAnalytics {
 public:
  DeviceInfoAnalytics() = delete;

  static constexpr std::string_view EVENT_NAME = "DeviceInfo";
  static constexpr std::string_view DEVICE_INFO_SENDED_PREFS_KEY = "DeviceInfoAnalytics.Sended";

  // Start-up hook before the first scene loads.
  static void Initialize();
  static void SendDeviceInfo();
};

}  // namespace tarn
