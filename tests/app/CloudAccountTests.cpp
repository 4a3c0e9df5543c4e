// The runner's cloud folder, commit hold, unsynced-copy folder and install record.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CloudAccount.h"
#include "engine/device/Device.h"
#include "game/cloud/sync/CloudUserId.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn::app {
namespace {

namespace fs = std::filesystem;
using Hold = platform::FolderGamesOptions::Hold;

// A relative data folder is resolved against the current directory, and a trailing slash does not
// count as a further level: runs/A/ gives runs/cloud, not runs/A/cloud. A named cloud folder comes
// back as given, even when relative.
TEST(CloudAccount, TheCloudFolderSitsBesideTheDataFolderUnlessNamed) {
  const fs::path here = fs::current_path();
  EXPECT_EQ(CloudFolder("runs/A", ""), here / "runs" / "cloud");
  EXPECT_EQ(CloudFolder("runs/A/", ""), here / "runs" / "cloud");
  EXPECT_EQ(CloudFolder("/tmp/x/data", ""), fs::path("/tmp/x/cloud"));
  EXPECT_EQ(CloudFolder("runs/A", "elsewhere/C"), fs::path("elsewhere/C"));
}

TEST(CloudAccount, HoldsParseAndTheUnsyncedCopyLivesUnderTheAccountsDigest) {
  EXPECT_EQ(ParseCloudHold(""), Hold::None);
  EXPECT_EQ(ParseCloudHold("before-commit"), Hold::BeforeCommit);
  EXPECT_EQ(ParseCloudHold("after-commit"), Hold::AfterCommit);
  // An unknown word gives no value, which keeps it apart from the empty text that means no hold.
  EXPECT_EQ(ParseCloudHold("during"), std::nullopt);

  const auto options = CloudOptions("/d", "/c", std::string("X"), Hold::AfterCommit);
  EXPECT_EQ(options.unsyncedFolder, fs::path("/d/saved-games") / authcloudsave::CloudUserDigest("X"));
  EXPECT_EQ(options.unsyncedFolder.filename().string().size(), 64u);
  // The account's id must not be readable in the path; the folder carries its 64-character digest
  // instead.
  EXPECT_EQ(options.unsyncedFolder.string().find('X'), std::string::npos);
  EXPECT_EQ(options.account, "X");
  EXPECT_FALSE(CloudOptions("/d", "/c", std::nullopt, Hold::None).account);
}

class InstallRecordTest : public test::AppFixture {};

TEST_F(InstallRecordTest, TheFirstRunWritesEqualTimesAndLaterRunsKeepThem) {
  LoadInstallRecord(dataPath(), 1'767'225'600'000);
  EXPECT_EQ(engine::PackageInfo::Query().firstInstallTime, 1'767'225'600'000);
  EXPECT_EQ(engine::PackageInfo::Query().lastUpdateTime, 1'767'225'600'000);
  // The second load passes a later time, which must lose to the stored one.
  LoadInstallRecord(dataPath(), 1'800'000'000'000);
  EXPECT_EQ(engine::PackageInfo::Query().firstInstallTime, 1'767'225'600'000);
  EXPECT_EQ(test::ReadFile(dataPath() / "install.json"),
            R"({"firstInstallTime":1767225600000,"lastUpdateTime":1767225600000})");
}

TEST_F(InstallRecordTest, AnUnreadableRecordWarnsAndReadsZero) {
  // Three ways to be unreadable: no JSON at all, a time of the wrong type, and a record without
  // its first-install time.
  for (const std::string text : {"not json", R"({"firstInstallTime":"soon"})", R"({"lastUpdateTime":1})"}) {
    std::ofstream(dataPath() / "install.json") << text;
    // Cleared in each round so that the count of one warning belongs to this text alone.
    log().Clear();
    LoadInstallRecord(dataPath(), 1'767'225'600'000);
    EXPECT_EQ(engine::PackageInfo::Query().firstInstallTime, 0) << text;
    EXPECT_EQ(engine::PackageInfo::Query().lastUpdateTime, 0) << text;
    ASSERT_EQ(log().Warnings().size(), 1u) << text;
    // Only the start of the warning is compared; the reason after the colon varies with the text.
    EXPECT_EQ(log().Warnings()[0].rfind("[Runner] install.json is unreadable, install time unknown: ", 0),
              0u);
    EXPECT_EQ(test::ReadFile(dataPath() / "install.json"), text) << "left for the player to see";
  }
}

}  // namespace
}  // namespace tarn::app
