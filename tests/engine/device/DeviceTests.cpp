/*
 * Tests the simulated device facts that game code can ask for: system, screen, quality levels,
 * render pipeline, network and package data. Behind these static getters lie records of the
 * current application; a test edits one through Data() or replaces it with a setter, then reads
 * the getters again. Some setters do more than store a value: they check ranges, raise an event or
 * adjust related fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/device/Device.h"
#include "engine/render/RenderPipeline.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

using test::AppFixture;

class DeviceTest : public AppFixture {};

TEST_F(DeviceTest, DefaultsDescribeAHeadlessDesktop) {
  EXPECT_EQ(SystemInfo::systemMemorySize(), 8192);
  EXPECT_EQ(SystemInfo::processorType(), "x86_64");
  EXPECT_EQ(SystemInfo::graphicsDeviceName(), "Headless");
  EXPECT_EQ(SystemInfo::deviceModel(), "Tarn Headless");
  EXPECT_EQ(SystemInfo::deviceType(), DeviceType::Desktop);
  EXPECT_EQ(SystemInfo::systemLanguage(), SystemLanguage::English);
  EXPECT_EQ(Screen::width(), 1920);
  EXPECT_EQ(Screen::height(), 1080);
  EXPECT_EQ(Screen::sleepTimeout(), Screen::SystemSetting);
  EXPECT_EQ(Screen::currentResolution(), (Resolution{1920, 1080, 60}));
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(QualitySettings::count(), 6);
  EXPECT_EQ(QualitySettings::names().front(), "Very Low");
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
  EXPECT_EQ(QualitySettings::globalTextureMipmapLimit(), 0);
  EXPECT_EQ(Network::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_EQ(PackageInfo::Query().firstInstallTime, 0);
  EXPECT_EQ(ApplicationInfo::identifier(), "com.tarn.racing");
  EXPECT_EQ(ApplicationInfo::version(), "0.1.0");
  EXPECT_FALSE(ApplicationInfo::isDebugBuild());
}

TEST_F(DeviceTest, RecordsAreSetByTestsAndStayWithTheirApplication) {
  SystemInfo::Data().systemMemorySize = 4096;
  SystemInfoData phone;
  phone.deviceModel = "Pixel";
  phone.systemMemorySize = 3072;
  // Replaces the whole record, so the 4096 written through Data() gives way to 3072, and fields
  // the test did not fill take the new record's values.
  SystemInfo::Set(phone);
  EXPECT_EQ(SystemInfo::deviceModel(), "Pixel");
  EXPECT_EQ(SystemInfo::systemMemorySize(), 3072);
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier().size(), 32U);  // filled in when left empty
  Network::SetInternetReachability(NetworkReachability::NotReachable);
  ApplicationInfo::Data().isDebugBuild = true;

  Application other;
  // Makes the second application current; it must show the defaults although the first one still
  // holds the changed records.
  Application::Scope scope(other);
  EXPECT_EQ(SystemInfo::systemMemorySize(), 8192);
  EXPECT_EQ(Network::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_FALSE(ApplicationInfo::isDebugBuild());
}

TEST(DeviceIdentifierTest, StablePerSeedAndDistinctAcrossSeeds) {
  // Builds a separate application for each call and returns a copy of the string, so the result
  // outlives that application. Equal results therefore come from the seed and not from a shared
  // instance.
  auto idFor = [](std::uint32_t seed) {
    ApplicationOptions o;
    o.seed = seed;
    Application app(o);
    Application::Scope s(app);
    return SystemInfo::deviceUniqueIdentifier();
  };
  const std::string one = idFor(1);
  EXPECT_EQ(one.size(), 32U);
  // Only lowercase hexadecimal digits may occur.
  EXPECT_EQ(one.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(idFor(1), one);
  EXPECT_NE(idFor(2), one);
}

TEST_F(DeviceTest, QualityLevelChangesAreCheckedAndReported) {
  // Collects each event as a pair of previous and current level, so extra events show up as well
  // as wrong ones.
  std::vector<std::pair<int, int>> changes;
  Subscription sub = QualitySettings::activeQualityLevelChanged().Subscribe(
      [&](int previous, int current) { changes.emplace_back(previous, current); });
  QualitySettings::SetQualityLevel(1, false);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
  EXPECT_FALSE(QualitySettings::Data().lastApplyExpensiveChanges);
  QualitySettings::SetQualityLevel(1);  // unchanged: no event
  QualitySettings::SetQualityLevel(6);  // beyond the table: ignored
  QualitySettings::SetQualityLevel(-1);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
  // The flag was false after the first call, so a later call without the second argument has set
  // it even though none of them changed the level.
  EXPECT_TRUE(QualitySettings::Data().lastApplyExpensiveChanges);
  // Of the four calls only the move from the default level 3 to 1 raised the event.
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{3, 1}}));

  // Valid levels follow the length of this list: with four names they are 0 to 3, so the 5 below
  // is ignored, though six names would have allowed it.
  QualitySettings::Data().names = {"Low", "Medium", "High", "Ultra"};
  QualitySettings::SetQualityLevel(5);
  EXPECT_EQ(QualitySettings::count(), 4);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
  QualitySettings::SetGlobalTextureMipmapLimit(2);
  EXPECT_EQ(QualitySettings::globalTextureMipmapLimit(), 2);
}

TEST_F(DeviceTest, TheCurrentPipelineFollowsTheQualityLevelsOwnAssets) {
  const RenderPipelineAssetPtr fallback = GraphicsSettings::defaultRenderPipeline();
  EXPECT_EQ(GraphicsSettings::currentRenderPipeline(), fallback);  // no level has its own

  QualitySettings::Data().names = {"Low", "Medium", "High", "Ultra"};
  // Assets are compared by pointer, so these two count as different although both are
  // default-made.
  auto low = std::make_shared<RenderPipelineAsset>();
  auto high = std::make_shared<RenderPipelineAsset>();
  // Level 1 has an empty entry and level 3 none at all: both draw with the default.
  QualitySettings::Data().renderPipelines = {low, nullptr, high};
  const std::vector<std::pair<int, RenderPipelineAssetPtr>> cases{
      {0, low}, {1, fallback}, {2, high}, {3, fallback}};
  for (const auto& [level, expected] : cases) {
    // Starts from the default level 3, so even the step to level 0 is a real change.
    QualitySettings::SetQualityLevel(level);
    EXPECT_EQ(GraphicsSettings::currentRenderPipeline(), expected) << "level " << level;
  }
}

TEST_F(DeviceTest, ScreenSettings) {
  Screen::SetSleepTimeout(Screen::NeverSleep);
  EXPECT_EQ(Screen::sleepTimeout(), -1);
  Screen::SetResolution(1280, 720, false);
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_EQ(Screen::height(), 720);
  EXPECT_FALSE(Screen::fullScreen());
  // The old safe area covered the whole 1920x1080 view, so it grows or shrinks with the
  // resolution.
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 1280, 720}));  // a full safe area follows the view
  Screen::Data().safeArea = Rect{0, 40, 1280, 640};        // a notch
  // The area set by hand no longer covers the view, so a change of resolution must leave it alone.
  Screen::SetResolution(1920, 1080, true);
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 40, 1280, 640}));
  EXPECT_EQ(Screen::currentResolution().width, 1920);
}

TEST_F(DeviceTest, PackageQueryCanBeMadeToFail) {
  PackageInfo::Data().firstInstallTime = 1744034589000;
  PackageInfo::Data().lastUpdateTime = 1744034589000;
  EXPECT_EQ(PackageInfo::Query().firstInstallTime, PackageInfo::Query().lastUpdateTime);
  // From here a query throws instead of returning the record, with failureMessage as the text of
  // the exception.
  PackageInfo::Data().failQuery = true;
  PackageInfo::Data().failureMessage = "bridge missing";
  try {
    PackageInfo::Query();
    // Reached only if nothing was thrown; without it a query that succeeds would let the test
    // pass.
    FAIL() << "the query should have failed";
  } catch (const PackageQueryError& e) {
    EXPECT_STREQ(e.what(), "bridge missing");
  }
}

}  // namespace
}  // namespace tarn::engine
