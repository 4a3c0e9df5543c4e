// The saved-game service of two devices on one folder standing for the cloud: a commit
// from an outdated version comes back as a conflict at the device's next run and is
// merged into the revision after both.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "../support/CloudBytes.h"
#include "engine/core/Application.h"
#include "game/cloud/savedgame/PlayGamesSavedGameCloudSaveService.h"
#include "game/cloud/snapshot/SavedGameSnapshot.h"
#include "platform/gameservices/FolderGamesClient.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn::authcloudsave {
namespace {

namespace fs = std::filesystem;
using test::Rec;
using VT = PreferenceCloudSyncValueType;

// Turns a file's text into the byte vector that SavedGameSnapshot::Decode takes.
std::vector<std::uint8_t> ReadBytes(const fs::path& file) { return test::BytesOf(test::ReadFile(file)); }

// One device: its application, the folder client installed there and the service.
class FolderDevice {
 public:
  // Both devices get the same cloud folder and account, so they meet in one file under cloud/X,
  // while unsyncedFolder lies in each device's own data folder. That split lets a test tell what
  // reached the cloud from what a device still holds back.
  FolderDevice(const fs::path& cloud, const fs::path& data, std::string writer) : writer_(std::move(writer)) {
    engine::ApplicationOptions options;
    options.dataPath = data;
    app_ = std::make_unique<engine::Application>(options);
    log_ = std::make_unique<test::LogCapture>(*app_);
    engine::Application::Scope scope(*app_);
    platform::FolderGamesOptions folder;
    folder.cloudFolder = cloud;
    folder.account = "X";
    folder.unsyncedFolder = data / "saved-games" / "x";
    client_ = std::make_shared<platform::FolderGamesClient>(folder, app_->mainThread());
    platform::PlayGamesPlatform::Install(client_);
    client_->Authenticate([](platform::SignInStatus) {});
    app_->Tick(1.0f / 60.0f);
    CloudSaveServiceOptions o;
    o.IsSignedInProvider = [] { return true; };
    o.UserId = "X";
    service = std::make_unique<PlayGamesSavedGameCloudSaveService>();
    service->Initialize(&o);
  }

  // Starts a run that writes `key` = `value` into main, on top of what the cloud has.
  void Start(const std::string& key, const std::string& value) {
    // Two applications live in one process, so the device's own is made current for the length of
    // this call.
    engine::Application::Scope scope(*app_);
    auto request = std::make_shared<CloudSyncRequest>();
    request->WriterId = writer_;
    // Key and value are captured by copy because the planner may run in a later frame, after Start
    // has returned.
    request->Planner = [key, value](const CloudSyncView& view) -> std::optional<CloudSyncPlan> {
      CloudSyncPlan plan;
      PreferenceCloudSyncRecords main = view.Exists ? view.Chunks.at("main") : PreferenceCloudSyncRecords{};
      // An empty key yields a plan without chunks: the run still syncs but adds no change of its
      // own.
      if (key.empty()) return plan;
      main[key] = Rec(key, value, VT::String, 1000);
      plan.ChunksToWrite["main"] = main;
      return plan;
    };
    // Frames stops as soon as a response is present, so one left from the previous run would end
    // the next wait before its first tick.
    response.reset();
    service->RunSync(request, [this](CloudSyncResponse r) { response = std::move(r); });
  }
  void Frames(int n) {
    // n is an upper bound, not a fixed count: ticking ends with the frame that brings the
    // response.
    for (int i = 0; i < n && !response; ++i) app_->Tick(1.0f / 60.0f);
  }
  bool Logged(const std::string& text) const {
    // Matches only at the start of a line, so a test can leave out a tail that it does not pin
    // down.
    for (const auto& line : log_->lines())
      if (line.text.rfind(text, 0) == 0) return true;
    return false;
  }

  std::optional<CloudSyncResponse> response;

 private:
  std::string writer_;
  // Members are destroyed in reverse order, so the service and the client go before the
  // application they were set up on.
  std::unique_ptr<engine::Application> app_;
  std::unique_ptr<test::LogCapture> log_;
  std::shared_ptr<platform::FolderGamesClient> client_;
  std::unique_ptr<PlayGamesSavedGameCloudSaveService> service;
};

TEST(SavedGameFolderTest, ACommitOverAnotherDevicesWriteIsMergedAtTheNextRun) {
  test::TempDir dir;
  const fs::path cloud = dir.path() / "cloud";
  FolderDevice a(cloud, dir.path() / "A", "WA");
  FolderDevice b(cloud, dir.path() / "B", "WB");
  a.Start("Base", "1");
  a.Frames(20);
  ASSERT_TRUE(a.response && a.response->Committed);

  b.Start("Nickname", "from B");
  b.Frames(1);  // B has opened revision 1 and waits for its read
  ASSERT_FALSE(b.response);
  // A commits revision 2 while B's run is still based on revision 1, which makes B's coming commit
  // outdated.
  a.Start("Money", "5050");
  a.Frames(20);
  ASSERT_TRUE(a.response && a.response->Committed);
  EXPECT_EQ(a.response->Revision, 2);
  b.Frames(20);
  // B's run reports success although its write did not reach the cloud: the cloud file still names
  // WA as writer, and B's version waits in its unsynced folder.
  ASSERT_TRUE(b.response && b.response->Success());
  EXPECT_EQ(SavedGameSnapshot::Decode(ReadBytes(cloud / "X" / "rovenhale_progress.bin"))->Writer, "WA");
  EXPECT_TRUE(fs::exists(dir.path() / "B" / "saved-games" / "x" / "rovenhale_progress.bin"));

  // The empty key keeps this run from writing records itself, so revision 3 can only come from the
  // merge.
  b.Start("", "");
  b.Frames(30);
  ASSERT_TRUE(b.response && b.response->Success()) << b.response->Error->Message();
  // Both sides say revision 2 because each counted one up from the shared revision 1.
  EXPECT_TRUE(
      b.Logged("[CloudSave] Saved Games conflict #1: server rev 2 writer WA, local rev 2 writer WB."));
  EXPECT_TRUE(b.Logged("[CloudSave] Saved Games conflict merged into rev 3, "));
  EXPECT_EQ(b.response->Revision, 3);
  const auto merged = SavedGameSnapshot::Decode(ReadBytes(cloud / "X" / "rovenhale_progress.bin"));
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->Revision, 3);
  // Money exists only in A's version and Nickname only in B's, so finding both shows that neither
  // side simply replaced the other.
  const auto records = merged->GetRecords("main");
  EXPECT_EQ(records.at("Money").value, "5050");
  EXPECT_EQ(records.at("Nickname").value, "from B");
  EXPECT_EQ(records.at("Base").value, "1");
  // Once merged, the held-back file must be gone, or B would still have an unsynced version.
  EXPECT_FALSE(fs::exists(dir.path() / "B" / "saved-games" / "x" / "rovenhale_progress.bin"));
}

}  // namespace
}  // namespace tarn::authcloudsave
