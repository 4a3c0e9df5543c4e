#pragma once

// What kind of device the game runs on, as the input layer and the device tracker
// ask it: the engine's mobile-platform and editor flags, and the Android platform's
// answers (system features, keyboard configuration) through a bridge that can fail
// the way the real one does. One record per application; tests and the runner pick a
// preset or fill it in.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::engine {

// Android's Configuration values the keyboard query reads.
struct AndroidConfiguration {
  static constexpr int KeyboardNoKeys = 1;
  static constexpr int KeyboardQwerty = 2;
  static constexpr int KeyboardTwelveKey = 3;
  static constexpr int HardKeyboardHiddenNo = 1;
  static constexpr int HardKeyboardHiddenYes = 2;
};

// The step of the platform bridge that throws when the profile asks for a failure.
enum class BridgeStep {
  None,
  PlayerClass,      // finding the engine's player class
  CurrentActivity,  // its current activity
  PackageManager,   // activity.getPackageManager()
  SystemFeature,    // packageManager.hasSystemFeature(name)
  Resources,        // activity.getResources()
  Configuration,    // resources.getConfiguration()
};

struct DeviceProfileData {
  // Unset: what the application's platform says.
  std::optional<bool> isMobilePlatform;
  bool isEditor = false;
  // Whether the Android bridge exists at all. Unset: on the Android platform only.
  std::optional<bool> androidBridge;
  // The features hasSystemFeature answers true for.
  std::vector<std::string> systemFeatures;
  int keyboard = AndroidConfiguration::KeyboardNoKeys;
  int hardKeyboardHidden = AndroidConfiguration::HardKeyboardHiddenYes;

  BridgeStep failAt = BridgeStep::None;
  // With failAt SystemFeature: how many feature queries answer before one throws.
  int featureQueriesBeforeFailure = 0;
  std::string failureMessage = "platform bridge call failed";

  // Presets of the devices the game is made for.
  static DeviceProfileData Desktop();  // a plain desktop build: keyboard and mouse
  static DeviceProfileData Phone();    // Android phone or tablet, touch only
  static DeviceProfileData PhoneWithKeyboard();
  static DeviceProfileData AndroidTv();
  static DeviceProfileData Chromebook();
  static DeviceProfileData PlayGamesPc();  // the Play Games app on a PC
  static DeviceProfileData Editor();       // inside the engine's editor
};

// The Android features the presets and the tracker name.
struct AndroidFeature {
  static constexpr const char* Leanback = "android.software.leanback";
  static constexpr const char* Television = "android.hardware.type.television";
  static constexpr const char* PlayGamesPc = "com.google.android.play.feature.HPE_EXPERIENCE";
  static constexpr const char* ChromeArc = "org.chromium.arc";
  static constexpr const char* ChromeArcManaged = "org.chromium.arc.device_management";
};

class PlatformBridgeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DeviceProfile {
 public:
  static DeviceProfileData& Data();
  static void Set(DeviceProfileData data);

  static bool isMobilePlatform();
  static bool isEditor() { return Data().isEditor; }

  // Conveniences over the record; they never throw.
  static bool HasFeature(std::string_view feature);
  static bool IsTelevision();
  static bool IsPlayGamesPc();
  static bool IsChromebook();
  static bool HasHardwareKeyboard();
};

// The engine's bridge to the Android platform's objects. Every object it hands out
// must be released; BridgeObject does that when it dies, and liveObjects() counts
// what is still held, so a leak on an error path shows.
class AndroidBridge {
 public:
  class Object {
   public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    Object(Object&& other) noexcept;
    Object& operator=(Object&& other) noexcept;
    ~Object();
    explicit operator bool() const { return counter_ != nullptr; }

   private:
    friend class AndroidBridge;
    explicit Object(int* counter);
    int* counter_ = nullptr;
  };

  // Each throws PlatformBridgeError when the profile fails at that step.
  static Object PlayerClass();
  static Object CurrentActivity(const Object& playerClass);
  static Object GetPackageManager(const Object& activity);
  static bool HasSystemFeature(const Object& packageManager, std::string_view feature);
  static Object GetResources(const Object& activity);
  static Object GetConfiguration(const Object& resources);
  // "keyboard" or "hardKeyboardHidden" of a configuration.
  static int GetIntField(const Object& configuration, std::string_view field);

  // False off Android: every call then throws.
  static bool IsAvailable();

  static int liveObjects();
  // Bridge calls made so far (every step counts one).
  static int callCount();
};

}  // namespace tarn::engine
