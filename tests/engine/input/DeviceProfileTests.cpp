/*
 * Tests how the simulated device describes its kind and how the Android bridge answers from that
 * same description. A test installs a preset or an edited profile, then asks the DeviceProfile
 * flags or walks the bridge from player class to activity to package manager or resources. Bridge
 * objects are counted while they live, and a profile can make a chosen step of the walk throw.
 */
#include <gtest/gtest.h>

#include "engine/input/DeviceProfile.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

class DeviceProfileTest : public test::AppFixture {};

TEST_F(DeviceProfileTest, PresetsAnswerTheKindsOfDevice) {
  struct Case {
    const char* name;
    DeviceProfileData data;
    bool mobile, tv, pc, chromebook, keyboard, editor;
  };
  // The flags are not exclusive: television, Chromebook and Play Games PC also count as mobile.
  // Code that treats these apart has to test the narrower flag and not rely on the mobile one.
  const Case cases[] = {
      {"desktop", DeviceProfileData::Desktop(), false, false, false, false, true, false},
      {"phone", DeviceProfileData::Phone(), true, false, false, false, false, false},
      {"phone + keyboard", DeviceProfileData::PhoneWithKeyboard(), true, false, false, false, true, false},
      {"tv", DeviceProfileData::AndroidTv(), true, true, false, false, false, false},
      {"chromebook", DeviceProfileData::Chromebook(), true, false, false, true, true, false},
      {"play games pc", DeviceProfileData::PlayGamesPc(), true, false, true, false, true, false},
      {"editor", DeviceProfileData::Editor(), false, false, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceProfile::Set(c.data);
    EXPECT_EQ(DeviceProfile::isMobilePlatform(), c.mobile);
    EXPECT_EQ(DeviceProfile::IsTelevision(), c.tv);
    EXPECT_EQ(DeviceProfile::IsPlayGamesPc(), c.pc);
    EXPECT_EQ(DeviceProfile::IsChromebook(), c.chromebook);
    EXPECT_EQ(DeviceProfile::HasHardwareKeyboard(), c.keyboard);
    EXPECT_EQ(DeviceProfile::isEditor(), c.editor);
  }
}

TEST_F(DeviceProfileTest, PlatformFlagsFollowTheApplicationUnlessSet) {
  EXPECT_FALSE(DeviceProfile::isMobilePlatform());
  EXPECT_FALSE(AndroidBridge::IsAvailable());
  EXPECT_THROW(AndroidBridge::PlayerClass(), PlatformBridgeError);
  auto options = DefaultOptions();
  options.platform = RuntimePlatform::Android;
  Recreate(options);
  EXPECT_TRUE(DeviceProfile::isMobilePlatform());
  EXPECT_TRUE(AndroidBridge::IsAvailable());
  // An explicit value wins over the platform, which would answer true here.
  DeviceProfile::Data().isMobilePlatform = false;
  EXPECT_FALSE(DeviceProfile::isMobilePlatform());
}

TEST_F(DeviceProfileTest, BridgeAnswersFromTheProfileAndReleasesItsObjects) {
  DeviceProfile::Set(DeviceProfileData::AndroidTv());
  {
    auto player = AndroidBridge::PlayerClass();
    auto activity = AndroidBridge::CurrentActivity(player);
    auto pm = AndroidBridge::GetPackageManager(activity);
    EXPECT_TRUE(AndroidBridge::HasSystemFeature(pm, AndroidFeature::Leanback));
    EXPECT_FALSE(AndroidBridge::HasSystemFeature(pm, AndroidFeature::ChromeArc));
    auto config = AndroidBridge::GetConfiguration(AndroidBridge::GetResources(activity));
    // Agrees with the preset table, where the television has no hardware keyboard.
    EXPECT_EQ(AndroidBridge::GetIntField(config, "keyboard"), AndroidConfiguration::KeyboardNoKeys);
    // A field name the configuration does not know throws; no default value is returned.
    EXPECT_THROW(AndroidBridge::GetIntField(config, "touchscreen"), PlatformBridgeError);
    // The four are player, activity, pm and config. The resources object was a temporary and was
    // released at the end of its statement, so it no longer counts.
    EXPECT_EQ(AndroidBridge::liveObjects(), 4);
  }
  EXPECT_EQ(AndroidBridge::liveObjects(), 0);
}

TEST_F(DeviceProfileTest, TheBridgeFailsAtTheChosenStep) {
  DeviceProfileData d = DeviceProfileData::Phone();
  d.failAt = BridgeStep::SystemFeature;
  // Two feature queries succeed and the third throws, so "a" and "b" pass and "c" fails. The names
  // do not matter: an unknown feature is answered without an exception.
  d.featureQueriesBeforeFailure = 2;
  d.failureMessage = "dead object";
  DeviceProfile::Set(d);
  auto player = AndroidBridge::PlayerClass();
  // The activity is a temporary that is gone after this line; the package manager stays usable
  // without it.
  auto pm = AndroidBridge::GetPackageManager(AndroidBridge::CurrentActivity(player));
  EXPECT_NO_THROW(AndroidBridge::HasSystemFeature(pm, "a"));
  EXPECT_NO_THROW(AndroidBridge::HasSystemFeature(pm, "b"));
  try {
    AndroidBridge::HasSystemFeature(pm, "c");
    FAIL();
  } catch (const PlatformBridgeError& e) {
    EXPECT_STREQ(e.what(), "dead object");
  }

  // Moves the failure to the first step of the walk. An Object not obtained from the bridge is
  // refused as well.
  d.failAt = BridgeStep::PlayerClass;
  DeviceProfile::Set(d);
  EXPECT_THROW(AndroidBridge::PlayerClass(), PlatformBridgeError);
  EXPECT_THROW(AndroidBridge::CurrentActivity(AndroidBridge::Object{}), PlatformBridgeError);
}

}  // namespace
}  // namespace tarn::engine
