/*
 * Checks what becomes of stored progress and its sync metadata when the signed-in account, the
 * installation or the current scene changes. Simulated devices share one in-memory cloud, and a
 * device that must stand for another phone gets an OtherApplication of its own. Tests plant
 * preferences before they start the device under test, because its service meets that state at
 * start or at sign-in. Where a sync is needed, Attach and then Settle carry it out. Results are
 * read back through PlayerPrefs, the static queries of the service and the log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/cloud/sync/CloudUserId.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceLocator.h"
#include "support/CloudDevice.h"
#include "support/ProgressSyncDevice.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using authcloudsave::CloudUserDigest;
using engine::PlayerPrefs;
using Service = ProgressCloudSyncService;

const std::string kPrefix(Service::LocalMetadataPrefix);

// Gives a key both kinds of metadata, a stamp under the prefix and a base under the prefix plus
// __base__. The base is 1 whatever value the key itself holds.
void Stamp(const std::string& key) {
  PlayerPrefs::SetString(kPrefix + key, "1767225600000");
  PlayerPrefs::SetString(kPrefix + "__base__" + key, "1");
}
bool HasStamp(const std::string& key) { return PlayerPrefs::HasKey(kPrefix + key); }
bool HasBase(const std::string& key) { return PlayerPrefs::HasKey(kPrefix + "__base__" + key); }

class CloudAccountTest : public test::AppFixture {
 protected:
  // The devices go while the application they run in still exists. Clearing the locator drops the
  // pointers to services that a test registered from its own stack, so none carries over into the
  // next test.
  void TearDown() override {
    device.reset();
    other.reset();
    otherApp.reset();
    ServiceLocator::Clear();
    AppFixture::TearDown();
  }
  // Starts a device on the current application. The returned reference lasts until device is reset
  // or replaced. The new device is built before the assignment destroys the old one, so a caller
  // that needs the old one gone first must reset it.
  test::ProgressSyncDevice& Device(const std::string& userId = "player-1") {
    device = std::make_unique<test::ProgressSyncDevice>(cloud, app(), userId);
    device->Start();
    return *device;
  }
  // Progress of a previous account: values, stamps and bases, the flag, a key an
  // earlier run registered, and a key nothing ever registered.
  static void PlantProgress() {
    PlayerPrefs::SetInt("Money", 7000);
    PlayerPrefs::SetInt("Donate", 1);
    PlayerPrefs::SetInt("Lexus", 1);
    PlayerPrefs::SetString("RiocolorBody", "red");
    PlayerPrefs::SetString("Untouched", "mine");
    for (const char* key : {"Money", "Donate", "Lexus", "RiocolorBody", "Untouched"}) Stamp(key);
    // Names are separated by newlines. Untouched is missing here although it has a value and a
    // stamp, which lets the wipe cases show that an unregistered key survives.
    PlayerPrefs::SetString(Service::KnownKeysKey, "RiocolorBody\nMoney");
    PlayerPrefs::SetInt(Service::HasLocalProgressKey, 1);
  }

  test::InMemoryCloud cloud;
  std::unique_ptr<test::ProgressSyncDevice> device;
  std::unique_ptr<test::OtherApplication> otherApp;
  std::unique_ptr<test::ProgressSyncDevice> other;
};

TEST_F(CloudAccountTest, TheAccountCheckKeepsContinuesMovesOrWipes) {
  // Unchanged and Kept both leave the writer id alone, but Kept also stores the new account. Moved
  // keeps the progress and changes the writer id. Wiped changes the writer id and removes the
  // progress, apart from the kept values.
  enum class Outcome { Unchanged, Kept, Moved, Wiped };
  struct Case {
    std::string name;
    std::optional<std::string> storedId;  // planted as its digest
    std::optional<std::string> storedBackend;
    std::string newId;
    std::string newBackend;
    Outcome outcome;
  };
  const Case cases[] = {
      {"same account", "player-1", "pgs", "player-1", "pgs", Outcome::Unchanged},
      {"an id of 0 is an account", "0", "pgs", "0", "pgs", Outcome::Unchanged},
      {"first account here", std::nullopt, std::nullopt, "player-1", "pgs", Outcome::Kept},
      {"another account", "player-1", "pgs", "player-2", "pgs", Outcome::Wiped},
      {"another account, id 0", "player-1", "pgs", "0", "pgs", Outcome::Wiped},
      {"same account on another back end", "player-1", "firebase", "player-1", "pgs", Outcome::Moved},
      {"no stored back end reads as firebase", "player-1", std::nullopt, "player-1", "pgs", Outcome::Moved},
      // Another account never inherits the previous one's progress, whatever the back ends.
      {"another account on another back end", "player-1", std::nullopt, "player-2", "pgs", Outcome::Wiped},
      {"empty back end reads as firebase", "player-1", std::nullopt, "player-1", "", Outcome::Unchanged},
      {"no user", "player-1", "pgs", "", "pgs", Outcome::Unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old device goes before the application restarts, and DeleteAll then clears what the
    // previous case stored, so each case sees just its own planted preferences.
    device.reset();
    Restart();
    PlayerPrefs::DeleteAll();
    PlantProgress();
    if (c.storedId) PlayerPrefs::SetString(Service::LastCloudUserIdKey, CloudUserDigest(*c.storedId));
    if (c.storedBackend) PlayerPrefs::SetString(Service::LastCloudUserBackendKey, *c.storedBackend);
    auto& d = Device();
    const std::string writer = d.service->PreferenceSync().State()->writer;
    ASSERT_FALSE(Service::IsInitialReconcileDone());
    // From here on, a line found in the log comes from the sign-in and not from starting the
    // device.
    log().Clear();

    // The id decides before the back end matters. With player-1 stored and no back end, player-1
    // on pgs has the same digest, and the missing back end reads as firebase, so the account
    // counts as moved. In the same state player-2 has another digest, so its sign-in wipes.
    Service::NotifyUserSignedIn(c.newId, c.newBackend);

    const bool wiped = c.outcome == Outcome::Wiped;
    EXPECT_EQ(PlayerPrefs::HasKey("Money"), !wiped);
    EXPECT_EQ(PlayerPrefs::HasKey("RiocolorBody"), !wiped) << "a key of an earlier run is known";
    EXPECT_EQ(HasStamp("Money"), !wiped);
    // Kept values survive a wipe; their stamps and bases do not.
    EXPECT_EQ(PlayerPrefs::GetInt("Donate"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Lexus"), 1);
    // For a wipe this demands that both entries are gone; otherwise it is enough that one of them
    // remains.
    EXPECT_EQ(HasStamp("Donate") || HasBase("Donate"), !wiped);
    EXPECT_EQ(PlayerPrefs::GetString("Untouched"), "mine") << "never registered here: never wiped";
    EXPECT_TRUE(HasStamp("Untouched"));
    EXPECT_EQ(Service::HasLocalProgress(), !wiped);
    EXPECT_EQ(d.service->PreferenceSync().State()->writer == writer,
              c.outcome == Outcome::Unchanged || c.outcome == Outcome::Kept);
    EXPECT_EQ(log().Contains("[CloudSync] Cloud user id moved from firebase to pgs, progress kept."),
              c.outcome == Outcome::Moved);
    if (!c.newId.empty() && c.outcome != Outcome::Unchanged) {
      // The account is stored as its salted digest, never as itself.
      EXPECT_EQ(PlayerPrefs::GetString(Service::LastCloudUserIdKey), CloudUserDigest(c.newId));
      EXPECT_NE(PlayerPrefs::GetString(Service::LastCloudUserIdKey), c.newId);
      EXPECT_EQ(PlayerPrefs::GetString(Service::LastCloudUserBackendKey), c.newBackend);
    }
    if (c.outcome == Outcome::Unchanged && c.storedBackend) {
      EXPECT_EQ(PlayerPrefs::GetString(Service::LastCloudUserBackendKey), *c.storedBackend);
    }
    // A missing stored back end and an empty new one both read as firebase, so they match without
    // the default being written down.
    if (c.outcome == Outcome::Unchanged && !c.storedBackend) {
      EXPECT_FALSE(PlayerPrefs::HasKey(Service::LastCloudUserBackendKey)) << "nothing written";
    }
  }
}

TEST_F(CloudAccountTest, AnotherAccountStartsOverAndGetsItsOwnCloudProgress) {
  // The second account's progress is in the cloud already.
  {
    // The block ends this application before the tested device starts, so what player-2 earned
    // reaches that device through the cloud alone.
    test::OtherApplication elsewhere;
    test::ProgressSyncDevice first(cloud, elsewhere.app, "player-2");
    first.Start();
    first.SetInt("Money", 9000);
    first.SetString("Nickname", "Second");
    first.Attach();
    ASSERT_TRUE(first.Settle());
  }
  PlantProgress();
  // The store claims to be player-1's while the device below signs in as player-2; this mismatch
  // is what sets off the wipe.
  PlayerPrefs::SetString(Service::LastCloudUserIdKey, CloudUserDigest("player-1"));
  PlayerPrefs::SetString(Service::LastCloudUserBackendKey, "pgs");
  auto& d = Device("player-2");
  d.Attach();
  EXPECT_FALSE(Service::IsInitialReconcileDone()) << "the wipe returns the run to before its reconcile";
  ASSERT_TRUE(d.Settle());
  // Exactly the cloud's value. Had the planted 7000 with its base of 1 been merged as a gain, the
  // sum would have come out higher.
  EXPECT_EQ(PlayerPrefs::GetInt("Money"), 9000);
  EXPECT_EQ(PlayerPrefs::GetString("Nickname"), "Second");
  EXPECT_EQ(PlayerPrefs::GetInt("Donate"), 1);
  EXPECT_TRUE(Service::IsInitialReconcileDone());
  EXPECT_TRUE(
      log().Contains("[CloudSync] In-memory game state rehydrated from the restored preference store."));
  // The previous account's money never reached this account's cloud.
  EXPECT_EQ(cloud.Snapshot()->GetRecords("main").at("Money").value, "9000");
}

TEST_F(CloudAccountTest, AStoreRestoredOntoAnotherInstallationLosesItsSyncMetadataOnly) {
  struct Case {
    std::string name;
    std::int64_t installTime;
    bool failQuery;
    std::optional<std::string> stored;
    bool reset;
    std::optional<std::string> storedAfter;
  };
  // The metadata is reset only when both install times are known and differ, as with 1700000000000
  // stored against 1767225600000 now. A time of 0 or a failed query proves nothing, so the stored
  // time stays for a later start to compare.
  const Case cases[] = {
      {"first start", 1767225600000, false, std::nullopt, false, "1767225600000"},
      {"same installation", 1767225600000, false, "1767225600000", false, "1767225600000"},
      {"another installation", 1767225600000, false, "1700000000000", true, "1767225600000"},
      {"no install time", 0, false, "1700000000000", false, "1700000000000"},
      {"unreadable install time", 1767225600000, true, "1700000000000", false, "1700000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.reset();
    Restart();
    PlayerPrefs::DeleteAll();
    // Set before the device is created, because the service compares install times as it starts.
    engine::PackageInfo::Data().firstInstallTime = c.installTime;
    engine::PackageInfo::Data().failQuery = c.failQuery;
    PlantProgress();
    PlayerPrefs::SetString("Nickname", "Stale");
    // Far later than the stamps PlantProgress writes. Left in place on another installation, it
    // would make the stale nickname look like the newest one.
    PlayerPrefs::SetString(kPrefix + "Nickname", "4102444800000");
    if (c.stored) PlayerPrefs::SetString(Service::InstallTimeKey, *c.stored);
    // Queued before the service: configured only after the check.
    Service::RegisterKey("RiocolorBody", PreferenceCloudSyncValueType::String, "car_Rio");
    log().Clear();
    Device();

    // A failed query reads as 0, the same as having no install time.
    EXPECT_EQ(Service::GetFirstInstallTime(), c.failQuery ? 0 : c.installTime);
    EXPECT_EQ(PlayerPrefs::GetString("Nickname"), "Stale") << "values stay";
    EXPECT_EQ(PlayerPrefs::GetInt("Money"), 7000);
    EXPECT_EQ(HasStamp("Nickname"), !c.reset);
    EXPECT_EQ(HasStamp("Money") || HasBase("Money"), !c.reset);
    // Holds after a reset too: the queued registration is configured after the check, so the key
    // has a stamp again.
    EXPECT_TRUE(HasStamp("RiocolorBody"));
    EXPECT_EQ(Service::HasLocalProgress(), !c.reset);
    EXPECT_EQ(log().Contains(
                  "[CloudSync] Preference store restored from another installation, sync metadata reset."),
              c.reset);
    EXPECT_EQ(PlayerPrefs::GetString(Service::InstallTimeKey), c.storedAfter.value_or(""));
  }
}

TEST_F(CloudAccountTest, CloudValuesDuringARaceReloadTheMoneyAtOnceAndTheRestInTheMenu) {
  MainSceneService scenes;  // the main menu is build index 0 until it is told otherwise
  ServiceLocator::Register<MainSceneService>(&scenes);
  AdditionalParamsService params;
  ServiceLocator::Register<AdditionalParamsService>(&params);
  engine::SceneManager::RegisterScene(0, "Menu", [] {});
  engine::SceneManager::RegisterScene(3, "Race", [] {});
  // Build index 3 is not the menu's 0, so this counts as being away from the menu and the full
  // reload has to wait.
  engine::SceneManager::LoadScene(3);
  Tick();

  PlayerPrefs::SetInt("Money", 5000);
  // Brings 5000 into memory before the sync, which gives the later log line its starting amount.
  AdditionalParamsService::ReloadFromPrefs();
  auto& d = Device();
  d.Attach();
  ASSERT_TRUE(d.Settle());
  // Forgets what the first sync applied, so the counts below belong to the pull during the race.
  d.applied = 0;

  // Another device earns; this one pulls during the race.
  {
    test::OtherApplication elsewhere;
    test::ProgressSyncDevice second(cloud, elsewhere.app);
    second.Start();
    second.Attach();
    ASSERT_TRUE(second.Settle());
    second.Seconds(5);  // its stamps later than this device's upload of its nickname
    second.SetInt("Money", 5100);
    second.SetString("Nickname", "Renamed");
    second.With([] { Service::FlushNow(); });
    ASSERT_TRUE(second.Settle());
  }
  log().Clear();
  d.Seconds(31, 0.5f);
  app().RaiseFocus(true);
  ASSERT_TRUE(d.Settle());
  // One result comes from the sync after Attach and one from regaining focus; without the second,
  // the checks below would test nothing.
  ASSERT_EQ(d.results.size(), 2U);
  EXPECT_EQ(AdditionalParamsService::Money(), 5100);
  EXPECT_TRUE(log().Contains("[CloudSync] Reloaded currency after sync. money 5000 -> 5100"));
  EXPECT_FALSE(
      log().Contains("[CloudSync] In-memory game state rehydrated from the restored preference store."));
  // The new nickname is already in the preferences, yet applied stays at 0 because the rest of the
  // game state is not reloaded during the race.
  EXPECT_EQ(PlayerPrefs::GetString("Nickname"), "Renamed");
  EXPECT_EQ(d.applied, 0);

  // Entering the menu carries out the postponed reload, which raises applied to 1 and brings the
  // nickname into memory.
  engine::SceneManager::LoadScene(0);
  Tick();
  EXPECT_TRUE(
      log().Contains("[CloudSync] In-memory game state rehydrated from the restored preference store."));
  EXPECT_EQ(d.applied, 1);
  EXPECT_EQ(AdditionalParamsService::Nickname(), "Renamed");

  // Once owed, once paid.
  engine::SceneManager::LoadScene(0);
  Tick();
  EXPECT_EQ(d.applied, 1);

  // A reload that finds the money and puzzle pieces unchanged says nothing.
  log().Clear();
  // Memory and preferences both hold 5100 by now, so there is no change to report.
  d.service->RehydrateCurrency();
  EXPECT_FALSE(log().Contains("Reloaded currency"));
}

}  // namespace
}  // namespace tarn
