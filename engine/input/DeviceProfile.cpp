/*
 * Answers device questions from one record per application, either directly or through a simulated
 * Android bridge. Bridge calls that have a step first check the object they were given, then pass
 * through Step, which counts the call and throws if the bridge is absent or the record asks for a
 * failure there; only then do they answer. Objects are obtained in a chain: player class,
 * activity, then package manager, or resources and configuration. Each one counts itself in the
 * application's state while it lives.
 */
#include "engine/input/DeviceProfile.h"

#include <algorithm>
#include <utility>

#include "engine/core/Application.h"

namespace tarn::engine {

namespace {

// A desktop whose platform flags follow the application's platform.
DeviceProfileData DefaultProfile() {
  DeviceProfileData d = DeviceProfileData::Desktop();
  // Unset flags make isMobilePlatform and IsAvailable ask the application's platform; Desktop pins
  // both to false.
  d.isMobilePlatform.reset();
  d.androidBridge.reset();
  return d;
}

struct DeviceProfileStatics {
  DeviceProfileData data = DefaultProfile();
  // Bridge objects keep a pointer to this counter, so it must outlive them.
  int liveObjects = 0;
  int calls = 0;
  int featureQueries = 0;
};

DeviceProfileStatics& Profile() { return Statics<DeviceProfileStatics>(); }

// Counts the call and throws when the profile fails at this step.
void Step(BridgeStep step) {
  DeviceProfileStatics& s = Profile();
  // Counted before the checks, so a step that throws counts too.
  ++s.calls;
  if (!AndroidBridge::IsAvailable())
    throw PlatformBridgeError("the Android platform bridge is not available");
  if (s.data.failAt != step) return;
  // With featureQueriesBeforeFailure at 2, the first two feature queries answer and the third and
  // later ones throw. The counter moves only while failAt names this step, because the line above
  // returns otherwise.
  if (step == BridgeStep::SystemFeature && s.featureQueries++ < s.data.featureQueriesBeforeFailure) return;
  throw PlatformBridgeError(s.data.failureMessage);
}

DeviceProfileData Android(std::vector<std::string> features, bool keyboard) {
  DeviceProfileData d;
  d.isMobilePlatform = true;
  d.androidBridge = true;
  d.systemFeatures = std::move(features);
  // Without a keyboard the record's defaults stay: no keys, and the hard keyboard hidden.
  if (keyboard) {
    d.keyboard = AndroidConfiguration::KeyboardQwerty;
    d.hardKeyboardHidden = AndroidConfiguration::HardKeyboardHiddenNo;
  }
  return d;
}

}  // namespace

DeviceProfileData DeviceProfileData::Desktop() {
  DeviceProfileData d;
  d.isMobilePlatform = false;
  d.androidBridge = false;
  d.keyboard = AndroidConfiguration::KeyboardQwerty;
  d.hardKeyboardHidden = AndroidConfiguration::HardKeyboardHiddenNo;
  return d;
}
DeviceProfileData DeviceProfileData::Phone() { return Android({}, false); }
DeviceProfileData DeviceProfileData::PhoneWithKeyboard() { return Android({}, true); }
DeviceProfileData DeviceProfileData::AndroidTv() {
  return Android({AndroidFeature::Leanback, AndroidFeature::Television}, false);
}
DeviceProfileData DeviceProfileData::Chromebook() { return Android({AndroidFeature::ChromeArc}, true); }
DeviceProfileData DeviceProfileData::PlayGamesPc() { return Android({AndroidFeature::PlayGamesPc}, true); }
DeviceProfileData DeviceProfileData::Editor() {
  DeviceProfileData d = Desktop();
  d.isMobilePlatform = false;
  d.isEditor = true;
  return d;
}

DeviceProfileData& DeviceProfile::Data() { return Profile().data; }

void DeviceProfile::Set(DeviceProfileData data) {
  DeviceProfileStatics& s = Profile();
  s.data = std::move(data);
  // Restarts the failure countdown for the new profile; editing the record through Data() does
  // not. liveObjects is left alone because objects handed out earlier will still lower it when
  // they die.
  s.featureQueries = 0;
}

bool DeviceProfile::isMobilePlatform() {
  const DeviceProfileData& d = Data();
  // A set flag wins over the platform, even when it is false.
  if (d.isMobilePlatform.has_value()) return *d.isMobilePlatform;
  const RuntimePlatform platform = Application::Require().platform();
  return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer;
}

bool DeviceProfile::HasFeature(std::string_view feature) {
  const auto& f = Data().systemFeatures;
  return std::find(f.begin(), f.end(), feature) != f.end();
}

bool DeviceProfile::IsTelevision() {
  return HasFeature(AndroidFeature::Leanback) || HasFeature(AndroidFeature::Television);
}
bool DeviceProfile::IsPlayGamesPc() { return HasFeature(AndroidFeature::PlayGamesPc); }
bool DeviceProfile::IsChromebook() {
  return HasFeature(AndroidFeature::ChromeArc) || HasFeature(AndroidFeature::ChromeArcManaged);
}
bool DeviceProfile::HasHardwareKeyboard() {
  const DeviceProfileData& d = Data();
  // Both must hold: a QWERTY keyboard that is folded away does not count.
  return d.keyboard == AndroidConfiguration::KeyboardQwerty &&
         d.hardKeyboardHidden == AndroidConfiguration::HardKeyboardHiddenNo;
}

// ---- bridge -------------------------------------------------------------------

AndroidBridge::Object::Object(int* counter) : counter_(counter) { ++*counter_; }
// The source is emptied, so the total stays the same and only the new owner lowers it.
AndroidBridge::Object::Object(Object&& other) noexcept : counter_(std::exchange(other.counter_, nullptr)) {}
AndroidBridge::Object& AndroidBridge::Object::operator=(Object&& other) noexcept {
  // Without this test, self-assignment would lower the count for an object that is still held.
  if (this != &other) {
    if (counter_ != nullptr) --*counter_;
    counter_ = std::exchange(other.counter_, nullptr);
  }
  return *this;
}
AndroidBridge::Object::~Object() {
  if (counter_ != nullptr) --*counter_;
}

namespace {
void RequireLive(const AndroidBridge::Object& o) {
  // Rejects default-constructed and moved-from objects, which have no counter.
  if (!o) throw PlatformBridgeError("bridge object is not valid");
}
}  // namespace

AndroidBridge::Object AndroidBridge::PlayerClass() {
  Step(BridgeStep::PlayerClass);
  // Created only once the step has succeeded, so a throwing step leaves the live count unchanged.
  return Object(&Profile().liveObjects);
}

AndroidBridge::Object AndroidBridge::CurrentActivity(const Object& playerClass) {
  // Checked ahead of Step, so an empty object is reported as such, is not counted as a call, and
  // hides any failure the profile asks for.
  RequireLive(playerClass);
  Step(BridgeStep::CurrentActivity);
  return Object(&Profile().liveObjects);
}

AndroidBridge::Object AndroidBridge::GetPackageManager(const Object& activity) {
  RequireLive(activity);
  Step(BridgeStep::PackageManager);
  return Object(&Profile().liveObjects);
}

bool AndroidBridge::HasSystemFeature(const Object& packageManager, std::string_view feature) {
  RequireLive(packageManager);
  Step(BridgeStep::SystemFeature);
  return DeviceProfile::HasFeature(feature);
}

AndroidBridge::Object AndroidBridge::GetResources(const Object& activity) {
  RequireLive(activity);
  Step(BridgeStep::Resources);
  return Object(&Profile().liveObjects);
}

AndroidBridge::Object AndroidBridge::GetConfiguration(const Object& resources) {
  RequireLive(resources);
  Step(BridgeStep::Configuration);
  return Object(&Profile().liveObjects);
}

int AndroidBridge::GetIntField(const Object& configuration, std::string_view field) {
  RequireLive(configuration);
  // Field reads have no BridgeStep, so the call is counted here and failAt does not affect it. An
  // unknown field name is counted before it throws.
  ++Profile().calls;
  const DeviceProfileData& d = DeviceProfile::Data();
  if (field == "keyboard") return d.keyboard;
  if (field == "hardKeyboardHidden") return d.hardKeyboardHidden;
  throw PlatformBridgeError("no field " + std::string(field) + " on the configuration");
}

bool AndroidBridge::IsAvailable() {
  const DeviceProfileData& d = DeviceProfile::Data();
  return d.androidBridge.has_value() ? *d.androidBridge
                                     : Application::Require().platform() == RuntimePlatform::Android;
}

int AndroidBridge::liveObjects() { return Profile().liveObjects; }
// Set leaves this total running, so a test of one operation compares the values before and after
// it.
int AndroidBridge::callCount() { return Profile().calls; }

}  // namespace tarn::engine
