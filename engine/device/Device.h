#pragma once

// What the device and the operating system would report, as plain records that the
// runner and tests fill in, each kept in the current application's state behind the
// static facade the game reads. Defaults describe a headless desktop.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/math/Math.h"

namespace tarn::engine {

struct RenderPipelineAsset;

// ---- system -------------------------------------------------------------------

enum class DeviceType { Unknown = 0, Handheld = 1, Console = 2, Desktop = 3 };

// The language the operating system is set to.
enum class SystemLanguage {
  Unknown = 0,
  Afrikaans,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  Chinese,
  ChineseSimplified,
  ChineseTraditional,
  Czech,
  Danish,
  Dutch,
  English,
  Estonian,
  Faroese,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hungarian,
  Icelandic,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  SerboCroatian,
  Slovak,
  Slovenian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
};

struct SystemInfoData {
  int systemMemorySize = 8192;  // MB
  std::string processorType = "x86_64";
  int processorCount = 8;
  int processorFrequency = 3000;  // MHz
  int graphicsMemorySize = 2048;  // MB
  std::string graphicsDeviceName = "Headless";
  std::string graphicsDeviceVendor = "Tarn";
  std::string deviceModel = "Tarn Headless";
  std::string deviceName = "tarn-headless";
  // Empty: 32 hexadecimal digits derived from the application seed.
  std::string deviceUniqueIdentifier;
  std::string operatingSystem = "Linux (headless)";
  DeviceType deviceType = DeviceType::Desktop;
  SystemLanguage systemLanguage = SystemLanguage::English;
};

class SystemInfo {
 public:
  static constexpr const char* unsupportedIdentifier = "n/a";

  // The record itself, for tests and the runner to change in place.
  static SystemInfoData& Data();
  static void Set(SystemInfoData data);

  static int systemMemorySize() { return Data().systemMemorySize; }
  static const std::string& processorType() { return Data().processorType; }
  static int processorCount() { return Data().processorCount; }
  static int processorFrequency() { return Data().processorFrequency; }
  static int graphicsMemorySize() { return Data().graphicsMemorySize; }
  static const std::string& graphicsDeviceName() { return Data().graphicsDeviceName; }
  static const std::string& graphicsDeviceVendor() { return Data().graphicsDeviceVendor; }
  static const std::string& deviceModel() { return Data().deviceModel; }
  static const std::string& deviceName() { return Data().deviceName; }
  static const std::string& deviceUniqueIdentifier() { return Data().deviceUniqueIdentifier; }
  static const std::string& operatingSystem() { return Data().operatingSystem; }
  static DeviceType deviceType() { return Data().deviceType; }
  static SystemLanguage systemLanguage() { return Data().systemLanguage; }
};

// ---- screen -------------------------------------------------------------------

struct Resolution {
  int width = 0;
  int height = 0;
  int refreshRate = 60;  // Hz
  bool operator==(const Resolution&) const = default;
};

enum class ScreenOrientation {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  AutoRotation = 5,
};

struct ScreenData {
  int width = 1920;  // pixels of the game's view
  int height = 1080;
  float dpi = 96.0F;
  int sleepTimeout = -2;  // Screen::SystemSetting
  bool fullScreen = true;
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
  Rect safeArea{0.0F, 0.0F, 1920.0F, 1080.0F};   // pixels, origin bottom left
  Resolution currentResolution{1920, 1080, 60};  // the display's own mode
  std::vector<Resolution> resolutions{{1280, 720, 60}, {1600, 900, 60}, {1920, 1080, 60}};
};

class Screen {
 public:
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;

  static ScreenData& Data();
  static void Set(ScreenData data);

  static int width() { return Data().width; }
  static int height() { return Data().height; }
  static float dpi() { return Data().dpi; }
  static int sleepTimeout() { return Data().sleepTimeout; }
  static void SetSleepTimeout(int value) { Data().sleepTimeout = value; }
  static bool fullScreen() { return Data().fullScreen; }
  static void SetFullScreen(bool value) { Data().fullScreen = value; }
  static ScreenOrientation orientation() { return Data().orientation; }
  static void SetOrientation(ScreenOrientation value) { Data().orientation = value; }
  static Rect safeArea() { return Data().safeArea; }
  static Resolution currentResolution() { return Data().currentResolution; }
  static const std::vector<Resolution>& resolutions() { return Data().resolutions; }
  // Resizes the view. A safe area that covered the whole view keeps covering it.
  static void SetResolution(int width, int height, bool fullScreen);
};

// ---- quality ------------------------------------------------------------------

struct QualityData {
  std::vector<std::string> names{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
  int level = 3;
  int globalTextureMipmapLimit = 0;  // mip levels skipped on every texture
  float shadowDistance = 150.0F;     // m
  int antiAliasing = 0;              // samples: 0, 2, 4 or 8
  int vSyncCount = 1;
  // What the last SetQualityLevel asked for, so tests can see it.
  bool lastApplyExpensiveChanges = true;
  // The render pipeline of each level, by index; a level without one (or an empty
  // entry) draws with the default pipeline.
  std::vector<std::shared_ptr<RenderPipelineAsset>> renderPipelines;
};

class QualitySettings {
 public:
  static QualityData& Data();

  static int GetQualityLevel() { return Data().level; }
  // An index outside the table changes nothing.
  static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
  static const std::vector<std::string>& names() { return Data().names; }
  static int count() { return static_cast<int>(Data().names.size()); }
  // The current level's own pipeline; null when it has none.
  static std::shared_ptr<RenderPipelineAsset> renderPipeline();
  static int globalTextureMipmapLimit() { return Data().globalTextureMipmapLimit; }
  static void SetGlobalTextureMipmapLimit(int value) { Data().globalTextureMipmapLimit = value; }
  static float shadowDistance() { return Data().shadowDistance; }
  static void SetShadowDistance(float value) { Data().shadowDistance = value; }
  static int antiAliasing() { return Data().antiAliasing; }
  static void SetAntiAliasing(int value) { Data().antiAliasing = value; }
  static int vSyncCount() { return Data().vSyncCount; }
  static void SetVSyncCount(int value) { Data().vSyncCount = value; }
  // Raised with (previous, current) when the level changes.
  static Event<int, int>& activeQualityLevelChanged();
};

// ---- network ------------------------------------------------------------------

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};

class Network {
 public:
  static NetworkReachability internetReachability();
  static void SetInternetReachability(NetworkReachability value);
};

// ---- package (install) information ---------------------------------------------

struct PackageInfoData {
  std::int64_t firstInstallTime = 0;  // Unix ms; 0: unavailable
  std::int64_t lastUpdateTime = 0;    // Unix ms; 0: unavailable
  // Makes Query throw, as the platform bridge does when it is missing or fails.
  bool failQuery = false;
  std::string failureMessage = "package information is unavailable";
};

class PackageQueryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PackageInfo {
 public:
  static PackageInfoData& Data();
  // The installed package's information; throws PackageQueryError when failing.
  static PackageInfoData Query();
};

// ---- application identity -----------------------------------------------------

struct ApplicationInfoData {
  std::string identifier = "com.tarn.racing";
  std::string version = "0.1.0";
  std::string productName = "Tarn Racing";
  std::string companyName = "Tarn";
  std::string engineName = "Tarn Engine";
  std::string engineVersion = "0.1.0";
  bool isDebugBuild = false;  // the development-build flag
};

class ApplicationInfo {
 public:
  static ApplicationInfoData& Data();

  static const std::string& identifier() { return Data().identifier; }
  static const std::string& version() { return Data().version; }
  static const std::string& productName() { return Data().productName; }
  static const std::string& companyName() { return Data().companyName; }
  static const std::string& engineName() { return Data().engineName; }
  static const std::string& engineVersion() { return Data().engineVersion; }
  static bool isDebugBuild() { return Data().isDebugBuild; }
};

}  // namespace tarn::engine
