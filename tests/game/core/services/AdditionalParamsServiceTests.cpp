/*
 * Runs the start-up of the player parameter service over different stored preferences and checks
 * its values, what it writes back and which analytics events it sends. A launch has a fixed order:
 * a fake analytics client is installed, the service is created and prepared, and then the
 * analytics gate gives its answer. A relaunch keeps the stored preferences but brings a new fake,
 * so event counts cover one launch only. Values in memory and on disk are told apart by opening a
 * second store on the same folder.
 */
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::PlayerPrefs;
using platform::AnalyticsParameters;
using platform::FakeAnalyticsClient;

class AdditionalParamsServiceTest : public test::AppFixture {
 protected:
  AdditionalParamsServiceTest() { Install(); }

  void Install() {
    fake = std::make_shared<FakeAnalyticsClient>();
    FakeAnalyticsClient::Install(fake);
    FirebaseAnalytic::Start();
  }
  // A launch: the service's start-up, then the analytics gate's answer.
  void Launch(bool analyticsAvailable = true) {
    service = std::make_unique<AdditionalParamsService>();
    // The gate answers only after Prepare(), so start-up runs without knowing whether analytics
    // will be available.
    service->Prepare();
    FirebaseGate::OnResult(analyticsAvailable, analyticsAvailable ? "Available" : "unavailable");
  }
  void Relaunch(bool analyticsAvailable = true) {
    Restart();
    Install();
    Launch(analyticsAvailable);
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& e : fake->eventNames())
      if (e == name) ++n;
    return n;
  }
  // A freshly opened store sees only what has been written to disk, not changes still held by the
  // running application.
  bool SavedHasKey(std::string_view key) const { return engine::PreferenceStore(dataPath()).HasKey(key); }

  std::shared_ptr<FakeAnalyticsClient> fake;
  std::unique_ptr<AdditionalParamsService> service;
};

TEST_F(AdditionalParamsServiceTest, TheFirstRunGivesANicknameAndTheStartingMoney) {
  Launch();
  EXPECT_TRUE(std::regex_match(AdditionalParamsService::Nickname(), std::regex("Player_[0-9]{1,5}")))
      << AdditionalParamsService::Nickname();
  // substr(7) skips "Player_". The pattern alone would accept 99999, and this line excludes it, so
  // the highest number is 99998.
  EXPECT_LT(std::stoi(AdditionalParamsService::Nickname().substr(7)), 99999);
  EXPECT_EQ(PlayerPrefs::GetString("Nickname"), AdditionalParamsService::Nickname());
  EXPECT_EQ(PlayerPrefs::GetInt("FirstChangeName"), 1);
  EXPECT_EQ(AdditionalParamsService::Money(), 5000);
  EXPECT_EQ(PlayerPrefs::GetInt("Money"), 5000);
  EXPECT_EQ(AdditionalParamsService::Puzzle(), 0);
  // A puzzle count of 0 is not written, unlike the two flags below. Their fallback of -1 tells a
  // stored 0 from a missing key.
  EXPECT_FALSE(PlayerPrefs::HasKey("Puzzle"));
  EXPECT_EQ(PlayerPrefs::GetInt("TelegaLink", -1), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("Donate", -1), 0);
  // Start-up ends with the store on disk.
  EXPECT_TRUE(SavedHasKey("Money"));

  ASSERT_EQ(Count("MoreMoney"), 1);
  // The starting money is reported as a gain from 0, so difference and total are both 5000. Index
  // 0 also requires it to be the first event of the launch.
  EXPECT_EQ(*fake->events()[0].parameters,
            (AnalyticsParameters{{"Source", "InGame"}, {"BalanceDifference", 5000}, {"TotalBalance", 5000}}));
}

TEST_F(AdditionalParamsServiceTest, ALaterRunLoadsWhatIsStored) {
  Launch();
  const std::string nickname = AdditionalParamsService::Nickname();
  AdditionalParamsService::SetMoney(1234);
  AdditionalParamsService::SetPuzzle(3);
  AdditionalParamsService::SetDonate(true);
  AdditionalParamsService::SetTelegramLink(true);
  // No save is requested after the setters, so the restart itself has to carry the preferences
  // over.
  Relaunch();
  EXPECT_EQ(AdditionalParamsService::Nickname(), nickname);
  EXPECT_EQ(AdditionalParamsService::Money(), 1234);
  EXPECT_EQ(AdditionalParamsService::Puzzle(), 3);
  EXPECT_TRUE(AdditionalParamsService::Donate());
  EXPECT_TRUE(AdditionalParamsService::TelegramLink());
  // Loading 1234 from the store is not a gain and must not be reported as one.
  EXPECT_EQ(Count("MoreMoney"), 0);
}

TEST_F(AdditionalParamsServiceTest, OnlyAStoredOneSetsAFlag) {
  // Neither the number 2 nor the text "1" counts as set. Both flags read as false, and start-up
  // rewrites the stored values as 0.
  PlayerPrefs::SetInt("Donate", 2);
  PlayerPrefs::SetString("TelegaLink", "1");
  Launch();
  EXPECT_FALSE(AdditionalParamsService::Donate());
  EXPECT_FALSE(AdditionalParamsService::TelegramLink());
  EXPECT_EQ(PlayerPrefs::GetInt("Donate"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("TelegaLink"), 0);
}

TEST_F(AdditionalParamsServiceTest, AReportedWriteOfAnUnchangedValueIsSkipped) {
  Launch();
  // Clears the dirty flag, so each check below reflects just the one SetMoney call before it. The
  // first call changes 5000 to 1000 and writes; the second finds 1000 already there and does not.
  PlayerPrefs::Save();
  AdditionalParamsService::SetMoney(1000);
  EXPECT_TRUE(app().prefs().dirty());
  PlayerPrefs::Save();
  AdditionalParamsService::SetMoney(1000);
  EXPECT_FALSE(app().prefs().dirty());
  // Unreported writes always write.
  PlayerPrefs::DeleteKey("Money");
  PlayerPrefs::Save();
  // The service still holds 1000 although the key was deleted, so a check for changes would skip
  // this write. Passing false forces it and the key returns, but only in memory, since the last
  // save came before it.
  AdditionalParamsService::SetMoney(1000, false);
  EXPECT_EQ(PlayerPrefs::GetInt("Money"), 1000);
  // Nothing here saves the store.
  EXPECT_FALSE(SavedHasKey("Money"));
}

TEST_F(AdditionalParamsServiceTest, TheMemoryClassIsDecidedOncePerInstall) {
  struct Case {
    int storedClass;  // -1: none stored
    int memoryMb;
    bool low;
  };
  // Without a stored class 2048 MB counts as low and 3072 MB does not. A stored class wins over
  // the memory size: 0 stays not low at 2048 MB and 1 stays low at 8192 MB. A stored 5 is not 1,
  // so it reads as not low, and it is left as it is.
  for (const Case c : {Case{-1, 2048, true}, Case{-1, 3072, false}, Case{0, 2048, false}, Case{1, 8192, true},
                       Case{5, 2048, false}}) {
    SCOPED_TRACE(std::to_string(c.storedClass) + " / " + std::to_string(c.memoryMb));
    // Each row needs a new application with an empty store, or the class decided by the previous
    // row would be taken as the stored one.
    Recreate(DefaultOptions());
    PlayerPrefs::DeleteAll();
    Install();
    // The key has to be in place before Launch(), because start-up is where the class is read or
    // decided.
    if (c.storedClass >= 0) PlayerPrefs::SetInt("DeviceMemory", c.storedClass);
    engine::SystemInfo::Data().systemMemorySize = c.memoryMb;
    Launch();
    EXPECT_EQ(AdditionalParamsService::LowDevice(), c.low);
    EXPECT_EQ(PlayerPrefs::GetInt("DeviceMemory"), c.storedClass >= 0 ? c.storedClass : (c.low ? 1 : 0));
  }
}

TEST_F(AdditionalParamsServiceTest, RunValuesAreResetAndTheOldKeysDeleted) {
  for (const char* key : {"ItsOnline", "ItsTrafficMode", "DamageFactor", "NoDamage"})
    PlayerPrefs::SetInt(key, 1);
  // The values are set in memory as well as under the old keys, so start-up must clear both;
  // deleting the keys alone would leave these behind.
  AdditionalParamsService::SetItsOnline(true);
  AdditionalParamsService::SetNoDamage(true);
  AdditionalParamsService::SetDamageFactor(0.5f);
  AdditionalParamsService::SetMode(ModeType::Career);
  Launch();
  for (const char* key : {"ItsOnline", "ItsTrafficMode", "DamageFactor", "NoDamage"}) {
    EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    // The deletion must reach the disk too, or the old keys would be back after the next start.
    EXPECT_FALSE(SavedHasKey(key)) << key;
  }
  EXPECT_FALSE(AdditionalParamsService::ItsOnline());
  EXPECT_FALSE(AdditionalParamsService::NoDamage());
  EXPECT_EQ(AdditionalParamsService::DamageFactor(), 1.0f);
  // The mode is not a start-up value.
  EXPECT_TRUE(AdditionalParamsService::IsCurrentMode(ModeType::Career));
  EXPECT_EQ(AdditionalParamsService::NeedStarsToComplete(), 25);
}

TEST_F(AdditionalParamsServiceTest, TheDeviceReportIsSentOncePerInstallAndRetriedNextStart) {
  // With analytics unavailable nothing is sent, and the report must not be marked as sent, or the
  // next start would not try again.
  Launch(false);
  EXPECT_EQ(Count("device_parameters"), 0);
  Relaunch();
  ASSERT_EQ(Count("device_parameters"), 1);
  for (const auto& e : fake->events()) {
    // Other events may share the launch, so the report is found by name and not by position.
    if (e.name != "device_parameters") continue;
    EXPECT_EQ(*e.parameters, (AnalyticsParameters{{"ram_mb", 8192},
                                                  {"cpu", "x86_64"},
                                                  {"cpu_cores", 8},
                                                  {"gpu_mem_mb", 2048},
                                                  {"resolution", "1920x1080"}}));
  }
  EXPECT_EQ(PlayerPrefs::GetInt("DeviceParametersSent"), 1);
  // The stored mark of 1 survives the restart and keeps the report from being sent a second time.
  Relaunch();
  EXPECT_EQ(Count("device_parameters"), 0);
}

TEST_F(AdditionalParamsServiceTest, TheReportedResolutionIsTheWidestSupportedOne) {
  // On equal widths the later one counts.
  engine::Screen::Data().resolutions = {
      {1280, 720, 60}, {2400, 1080, 60}, {2400, 1200, 60}, {1920, 1080, 60}};
  // Two entries share the width 2400, and the later one, 2400x1200, replaces 2400x1080. The
  // narrower entry after them changes nothing.
  EXPECT_EQ(AdditionalParamsService::WidestResolutionText(), "2400x1200");
  // An empty list must give "0x0" and not fail on a missing first element.
  engine::Screen::Data().resolutions.clear();
  EXPECT_EQ(AdditionalParamsService::WidestResolutionText(), "0x0");
}

TEST_F(AdditionalParamsServiceTest, ReloadReadsTheStoreAgainAndSavesIt) {
  Launch();
  // These writes go straight to the store, past the service, which takes them over only when
  // ReloadFromPrefs() is called.
  PlayerPrefs::SetString("Nickname", "Restored");
  PlayerPrefs::SetInt("Money", 777);
  PlayerPrefs::SetInt("Puzzle", 9);
  PlayerPrefs::SetInt("Donate", 1);
  AdditionalParamsService::ReloadFromPrefs();
  EXPECT_EQ(AdditionalParamsService::Nickname(), "Restored");
  EXPECT_EQ(AdditionalParamsService::Money(), 777);
  EXPECT_EQ(AdditionalParamsService::Puzzle(), 9);
  EXPECT_TRUE(AdditionalParamsService::Donate());
  // Read through a second store on the same folder, so 777 can only be there if the reload also
  // saved.
  EXPECT_EQ(engine::PreferenceStore(dataPath()).GetInt("Money"), 777);
}

}  // namespace
}  // namespace tarn
