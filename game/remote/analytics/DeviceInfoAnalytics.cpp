/*
 * Collects a few hardware facts and logs them as one event once the gate reports analytics as
 * available. A preference flag keeps later launches from sending it again.
 */
#include "game/remote/analytics/DeviceInfoAnalytics.h"

#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"

namespace tarn {

void DeviceInfoAnalytics::Initialize() { FirebaseGate::WhenAvailable(&DeviceInfoAnalytics::SendDeviceInfo); }

void DeviceInfoAnalytics::SendDeviceInfo() {
  if (engine::PlayerPrefs::GetInt(DEVICE_INFO_SENDED_PREFS_KEY) == 1 || !FirebaseGate::IsAvailable()) return;
  using engine::SystemInfo;
  const engine::Resolution display = engine::Screen::currentResolution();
  const FirebaseAnalytic::Parameters parameters{
      {"RAM", SystemInfo::systemMemorySize()},
      {"DeviceModel", SystemInfo::deviceModel()},
      {"Processor", SystemInfo::processorType()},
      {"GraphicProcessor", SystemInfo::graphicsDeviceName()},
      {"ScreenResolution", engine::FormatString("{0}x{1}", display.width, display.height)},
  };
  // TryLogEvent is used because it returns the outcome, which SendEvent does not. The flag is
  // stored only after a success, so a failed attempt can be repeated.
  if (!FirebaseAnalytic::TryLogEvent(EVENT_NAME, parameters)) return;
  engine::PlayerPrefs::SetInt(DEVICE_INFO_SENDED_PREFS_KEY, 1);
  engine::PlayerPrefs::Save();
}

}  // namespace tarn
