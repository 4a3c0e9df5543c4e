// The folder that stands for the cloud: two devices (applications with their own data
// folders) on one account folder, with versions, the unsynced copy of a commit made
// from an outdated version, the conflicts it raises, and the commit hold.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "platform/gameservices/FolderGamesClient.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn::platform {
namespace {

namespace fs = std::filesystem;
using Bytes = SavedGameBytes;
// Every test that opens a valid slot uses this name, which also gives the cloud's file names:
// rovenhale_progress.bin for the data and rovenhale_progress.json for the version.
constexpr const char* kSlot = "rovenhale_progress";

Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }
// A document without the version key makes at() throw, so the test fails instead of going on with
// a default number.
std::int64_t VersionOf(const fs::path& json) {
  return nlohmann::json::parse(test::ReadFile(json)).at("version");
}

// What an open ended with, and the conflicts it raised on the way.
struct Opened {
  // Empty until the completion callback has run; Device::Open steps frames until it holds a value.
  std::optional<SavedGameRequestStatus> status;
  SavedGameMetadataPtr metadata;
  int conflicts = 0;
};

// Copies of what the conflict callback received, so a test can look at them after the open has
// ended.
struct Conflict {
  std::shared_ptr<IConflictResolver> resolver;
  SavedGameMetadataPtr server, device;
  Bytes serverData, deviceData;
};

// One device: an application, its data folder and its client on the shared cloud.
class Device {
 public:
  // Two devices given the same cloud and account but different data folders behave like two phones
  // of one player.
  Device(const fs::path& cloud, const fs::path& data, std::optional<std::string> account,
         FolderGamesOptions::Hold hold = FolderGamesOptions::Hold::None)
      : app_(std::make_unique<engine::Application>(Options(data))) {
    FolderGamesOptions options;
    options.cloudFolder = cloud;
    options.account = std::move(account);
    // Lies under the device's own data path, so a commit kept here is seen by this device alone
    // and not by the other one on the same cloud.
    options.unsyncedFolder = data / "saved-games" / "digest";
    options.hold = hold;
    unsynced = options.unsyncedFolder;
    client = std::make_unique<FolderGamesClient>(options, app_->mainThread());
  }

  // Like the other calls below, it enters this device's application scope first, because two
  // devices share one test process. The scopes can nest: a conflict handler running inside one
  // device's Open may drive the other device.
  SignInStatus SignIn() {
    engine::Application::Scope scope(*app_);
    std::optional<SignInStatus> got;
    client->Authenticate([&](SignInStatus s) { got = s; });
    Pump([&] { return got.has_value(); });
    return *got;
  }

  // Opens `slot`; each conflict goes to `onConflict`, which must answer it.
  Opened Open(const std::string& slot, std::function<void(const Conflict&)> onConflict = {}) {
    engine::Application::Scope scope(*app_);
    Opened opened;
    client->OpenWithManualConflictResolution(
        slot, DataSource::ReadNetworkOnly, true,
        [&](const std::shared_ptr<IConflictResolver>& r, const SavedGameMetadataPtr& s, const Bytes& sd,
            const SavedGameMetadataPtr& d, const Bytes& dd) {
          // One open can come through here more than once, since a resolution that is outdated
          // when it arrives raises the conflict again. Only the completion callback below ends the
          // wait.
          ++opened.conflicts;
          if (onConflict) onConflict(Conflict{r, s, d, sd, dd});
        },
        [&](SavedGameRequestStatus status, const SavedGameMetadataPtr& m) {
          opened.status = status;
          opened.metadata = m;
        });
    Pump([&] { return opened.status.has_value(); });
    return opened;
  }

  std::pair<SavedGameRequestStatus, Bytes> Read(const SavedGameMetadataPtr& metadata) {
    engine::Application::Scope scope(*app_);
    std::optional<std::pair<SavedGameRequestStatus, Bytes>> got;
    client->ReadBinaryData(metadata, [&](SavedGameRequestStatus s, const Bytes& d) { got.emplace(s, d); });
    Pump([&] { return got.has_value(); });
    return *got;
  }

  // The default update sets a description, so it changes the metadata even when the bytes are the
  // same. Passing an empty SavedGameMetadataUpdate with unchanged bytes is the way to close a game
  // without writing.
  SavedGameRequestStatus Commit(
      const SavedGameMetadataPtr& metadata, const Bytes& data,
      const SavedGameMetadataUpdate& update =
          SavedGameMetadataUpdate::Builder().WithUpdatedDescription("progress").Build()) {
    engine::Application::Scope scope(*app_);
    std::optional<SavedGameRequestStatus> got;
    client->CommitUpdate(metadata, update, data,
                         [&](SavedGameRequestStatus s, const SavedGameMetadataPtr&) { got = s; });
    Pump([&] { return got.has_value(); });
    return *got;
  }

  // Frames until `done` (the answers are never in the frame of the call).
  void Pump(const std::function<bool()>& done) {
    // Checked before the first tick: a callback that ran inside the client call would already have
    // made this true.
    EXPECT_FALSE(done()) << "answered within the call";
    // Twenty ticks bound the wait, a third of a second of game time, so a lost answer fails the
    // test instead of hanging it.
    for (int i = 0; i < 20 && !done(); ++i) app_->Tick(1.0f / 60.0f);
    ASSERT_TRUE(done());
  }

  fs::path unsynced;
  std::unique_ptr<FolderGamesClient> client;

 private:
  // Static because the constructor calls it from its initializer list, before the members exist.
  static engine::ApplicationOptions Options(const fs::path& data) {
    engine::ApplicationOptions options;
    options.dataPath = data;
    return options;
  }
  std::unique_ptr<engine::Application> app_;
};

class FolderGamesClientTest : public ::testing::Test {
 protected:
  // The cloud folder holds one subfolder for each account, and the slot files and the lock lie
  // directly in it.
  fs::path Account(const std::string& name = "X") { return cloud_.path() / name; }
  std::unique_ptr<Device> Make(const std::string& name, std::optional<std::string> account = "X",
                               FolderGamesOptions::Hold hold = FolderGamesOptions::Hold::None) {
    auto device = std::make_unique<Device>(cloud_.path(), data_.path() / name, std::move(account), hold);
    return device;
  }
  std::unique_ptr<Device> SignedIn(const std::string& name) {
    auto device = Make(name);
    EXPECT_EQ(device->SignIn(), SignInStatus::Success);
    return device;
  }

  // GoogleTest builds a new fixture for each test, so no versions or kept copies carry over. All
  // devices of a test share cloud_, while data_ gets a subfolder for each device name.
  test::TempDir cloud_;
  test::TempDir data_;
};

TEST(FolderGamesNames, AccountAndSlotNamesKeepToTheirPattern) {
  // The 64 characters here and the 65 in the refused list pin the length limit from both sides.
  for (const std::string& ok :
       std::vector<std::string>{"a", "X", "rovenhale_progress", "A-z_0-9", std::string(64, 'n')})
    EXPECT_TRUE(FolderGamesClient::IsValidName(ok)) << ok;
  // Names become parts of paths, so separators and dots have to be refused or a slot could leave
  // its account folder. The last entry covers a newline at the end, which a pattern anchored with
  // a dollar sign can let through.
  for (const std::string& bad :
       std::vector<std::string>{"", std::string(65, 'n'), "a b", "../x", "a/b", ".", "na\xC3\xAFve", "x\n"})
    EXPECT_FALSE(FolderGamesClient::IsValidName(bad)) << bad;
}

TEST_F(FolderGamesClientTest, SignInFollowsTheDevicesAccount) {
  // No account at all stands for a player who isn't signed in, which is told apart from an account
  // whose name is malformed: Canceled here, InternalError below.
  auto none = Make("A", std::nullopt);
  EXPECT_EQ(none->SignIn(), SignInStatus::Canceled);
  EXPECT_FALSE(none->client->IsAuthenticated());
  EXPECT_EQ(none->Open(kSlot).status, SavedGameRequestStatus::AuthenticationError);
  // Neither the canceled sign-in nor the refused open may leave an account folder behind.
  EXPECT_TRUE(fs::is_empty(cloud_.path()));

  auto bad = Make("B", "no spaces");
  EXPECT_EQ(bad->SignIn(), SignInStatus::InternalError);

  auto good = SignedIn("C");
  EXPECT_EQ(good->client->GetUserId(), "X");
  EXPECT_EQ(good->client->GetUserDisplayName(), "X");
  // The slot name is checked at the open, after sign-in, and ends in a status of its own instead
  // of a file error.
  EXPECT_EQ(good->Open("bad/slot").status, SavedGameRequestStatus::BadInputError);
}

TEST_F(FolderGamesClientTest, CommitsFromTheCurrentVersionRaiseItAndTheOtherDeviceReadsThem) {
  auto a = SignedIn("A");
  auto b = SignedIn("B");
  Opened opened = a->Open(kSlot);
  ASSERT_EQ(opened.status, SavedGameRequestStatus::Success);
  EXPECT_TRUE(opened.metadata->IsOpen());
  // A slot nobody has written opens successfully with no bytes. Its version counts as zero, which
  // is why the first commit below writes version 1.
  EXPECT_EQ(a->Read(opened.metadata).second, Bytes{});
  EXPECT_EQ(a->Commit(opened.metadata, B("one")), SavedGameRequestStatus::Success);
  EXPECT_EQ(test::ReadFile(Account() / "rovenhale_progress.bin"), "one");
  EXPECT_EQ(VersionOf(Account() / "rovenhale_progress.json"), 1);
  // The lock file stays in the folder after the commit; the hold test relies on that when it opens
  // the file to probe the lock.
  EXPECT_TRUE(fs::exists(Account() / ".lock"));

  opened = b->Open(kSlot);
  EXPECT_EQ(b->Read(opened.metadata).second, B("one"));
  EXPECT_EQ(opened.metadata->Description(), "progress");
  EXPECT_EQ(b->Commit(opened.metadata, B("two")), SavedGameRequestStatus::Success);
  EXPECT_EQ(VersionOf(Account() / "rovenhale_progress.json"), 2);
  // A committed game is closed: neither read nor committed again.
  EXPECT_EQ(b->Read(opened.metadata).first, SavedGameRequestStatus::BadInputError);
  // The metadata was used up by the commit of "two". Were it accepted again, the cloud would hold
  // "three" at version 3.
  EXPECT_EQ(b->Commit(opened.metadata, B("three")), SavedGameRequestStatus::BadInputError);
  EXPECT_EQ(test::ReadFile(Account() / "rovenhale_progress.bin"), "two");
}

TEST_F(FolderGamesClientTest, APlantedBinWithoutMetadataIsVersionOneAndACloseWritesNothing) {
  fs::create_directories(Account());
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // client looks for them.
  std::ofstream(Account() / "rovenhale_progress.bin", std::ios::binary) << "planted";
  auto a = SignedIn("A");
  Opened opened = a->Open(kSlot);
  EXPECT_EQ(a->Read(opened.metadata).second, B("planted"));
  // Same bytes and an empty update: the commit only closes the game, so no .json appears and the
  // version stays the implied 1. The real commit that follows therefore writes 2, not 1.
  EXPECT_EQ(a->Commit(opened.metadata, B("planted"), SavedGameMetadataUpdate()),
            SavedGameRequestStatus::Success);
  EXPECT_FALSE(fs::exists(Account() / "rovenhale_progress.json"));
  opened = a->Open(kSlot);
  EXPECT_EQ(a->Commit(opened.metadata, B("next")), SavedGameRequestStatus::Success);
  EXPECT_EQ(VersionOf(Account() / "rovenhale_progress.json"), 2);
}

// A opened before B wrote: A's commit is kept on A, and A's next open raises the
// conflict; a resolution on the still-current version writes the next one.
TEST_F(FolderGamesClientTest, ACommitFromAnOutdatedVersionIsKeptAndRaisedAtTheNextOpen) {
  auto a = SignedIn("A");
  auto b = SignedIn("B");
  // Both opens must come before either commit. Each device then starts from version 0, and B's
  // commit moves the cloud to 1 while A still holds 0.
  const Opened fromA = a->Open(kSlot);
  const Opened fromB = b->Open(kSlot);
  ASSERT_EQ(b->Commit(fromB.metadata, B("from B")), SavedGameRequestStatus::Success);
  // The outdated commit still reports Success, so the game learns of the clash only at its next
  // open.
  ASSERT_EQ(a->Commit(fromA.metadata, B("from A")), SavedGameRequestStatus::Success);
  EXPECT_EQ(test::ReadFile(Account() / "rovenhale_progress.bin"), "from B");
  EXPECT_EQ(test::ReadFile(a->unsynced / "rovenhale_progress.bin"), "from A");

  Conflict seen;
  const Opened resolved = a->Open(kSlot, [&](const Conflict& c) {
    seen = c;
    // Built on the server side, which is version 1 and still current, so the merged bytes go
    // straight to the cloud as version 2 without a further Commit.
    c.resolver->ResolveConflict(
        c.server, SavedGameMetadataUpdate::Builder().WithUpdatedDescription("m").Build(), B("merged"));
  });
  EXPECT_EQ(resolved.conflicts, 1);
  EXPECT_EQ(seen.serverData, B("from B"));
  EXPECT_EQ(seen.deviceData, B("from A"));
  ASSERT_EQ(resolved.status, SavedGameRequestStatus::Success);
  EXPECT_EQ(a->Read(resolved.metadata).second, B("merged"));
  EXPECT_EQ(test::ReadFile(Account() / "rovenhale_progress.bin"), "merged");
  EXPECT_EQ(VersionOf(Account() / "rovenhale_progress.json"), 2);
  // Had the kept copy survived the resolution, the next open would raise the same conflict again.
  EXPECT_FALSE(fs::exists(a->unsynced / "rovenhale_progress.bin"));
  EXPECT_EQ(a->Open(kSlot).conflicts, 0);
}

TEST_F(FolderGamesClientTest, AResolutionOnAnOutdatedServerVersionRaisesTheConflictAgain) {
  auto a = SignedIn("A");
  auto b = SignedIn("B");
  // Opened before B writes, so that the commit of "a1" two lines on is outdated and kept on A.
  const Opened fromA = a->Open(kSlot);
  b->Commit(b->Open(kSlot).metadata, B("b1"));
  a->Commit(fromA.metadata, B("a1"));
  std::vector<Conflict> conflicts;
  const Opened opened = a->Open(kSlot, [&](const Conflict& c) {
    conflicts.push_back(c);
    // Only the first conflict lets B write. Doing so each time would make every resolution
    // outdated, and the open would never finish. The versions run b1 = 1, b2 = 2, then merge2 = 3;
    // merge1 was built on 1 and so never reaches the cloud.
    if (conflicts.size() == 1) b->Commit(b->Open(kSlot).metadata, B("b2"));  // B writes meanwhile
    c.resolver->ResolveConflict(c.server, SavedGameMetadataUpdate(),
                                B("merge" + std::to_string(conflicts.size())));
  });
  ASSERT_EQ(conflicts.size(), 2u);
  EXPECT_EQ(conflicts[1].serverData, B("b2"));
  EXPECT_EQ(conflicts[1].deviceData, B("merge1"));  // the first resolution became the device's copy
  EXPECT_EQ(opened.status, SavedGameRequestStatus::Success);
  EXPECT_EQ(test::ReadFile(Account() / "rovenhale_progress.bin"), "merge2");
  EXPECT_EQ(VersionOf(Account() / "rovenhale_progress.json"), 3);
}

TEST_F(FolderGamesClientTest, ChoosingAVersionKeepsItAsItIs) {
  // Each pass makes its own folders, because the second choice has to start from an unwritten slot
  // as the first did.
  for (const bool chooseServer : {true, false}) {
    test::TempDir cloud;
    test::TempDir data;
    Device a(cloud.path(), data.path() / "A", "X");
    Device b(cloud.path(), data.path() / "B", "X");
    a.SignIn();
    b.SignIn();
    const Opened fromA = a.Open(kSlot);
    b.Commit(b.Open(kSlot).metadata, B("server"));
    a.Commit(fromA.metadata, B("device"));
    const Opened opened = a.Open(
        kSlot, [&](const Conflict& c) { c.resolver->ChooseMetadata(chooseServer ? c.server : c.device); });
    ASSERT_EQ(opened.status, SavedGameRequestStatus::Success) << chooseServer;
    const std::string kept = chooseServer ? "server" : "device";
    EXPECT_EQ(a.Read(opened.metadata).second, B(kept));
    EXPECT_EQ(test::ReadFile(cloud.path() / "X" / "rovenhale_progress.bin"), kept);
    // Choosing the server's side writes nothing, so version 1 stands. Choosing the device's side
    // uploads its bytes as the next version, 2.
    EXPECT_EQ(VersionOf(cloud.path() / "X" / "rovenhale_progress.json"), chooseServer ? 1 : 2);
    EXPECT_FALSE(fs::exists(a.unsynced / "rovenhale_progress.bin"));
  }
}

// The hold stops the process with no lock held, before the files change or once both
// are in the folder; the game goes on after SIGCONT.
TEST_F(FolderGamesClientTest, TheCommitHoldStopsTheProcessWithoutTheLock) {
  using Hold = FolderGamesOptions::Hold;
  for (const Hold hold : {Hold::BeforeCommit, Hold::AfterCommit}) {
    test::TempDir cloud;
    test::TempDir data;
    const fs::path bin = cloud.path() / "X" / "rovenhale_progress.bin";
    // The hold stops a whole process, so the device has to live in a child; stopping the test's
    // own process would leave nobody to continue it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Device device(cloud.path(), data.path() / "A", "X", hold);
      // The child leaves through _exit so that it runs neither the destructors of the folders it
      // shares with the parent nor GoogleTest's own ending. The codes 2 and 3 tell a failed
      // sign-in from a failed commit.
      if (device.SignIn() != SignInStatus::Success) ::_exit(2);
      const Opened opened = device.Open(kSlot);
      const bool ok = device.Commit(opened.metadata, B("held")) == SavedGameRequestStatus::Success;
      ::_exit(ok ? 0 : 3);
    }
    int status = 0;
    // WUNTRACED makes waitpid return for a child that has stopped; without it the parent would
    // wait for an exit that needs its own SIGCONT.
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(fs::exists(bin), hold == Hold::AfterCommit);
    // Opened without O_CREAT, so this also shows that the held process had already made the lock
    // file.
    const int fd = ::open((cloud.path() / "X" / ".lock").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // LOCK_NB matters: if the stopped child did hold the lock, a blocking call would hang the
    // test. Closing the descriptor gives the lock back before the child continues.
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the held process keeps the lock";
    ::close(fd);
    ::kill(child, SIGCONT);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::ReadFile(bin), "held");
  }
}

TEST_F(FolderGamesClientTest, AKillAtTheHoldBeforeTheCommitLeavesTheCloudAsItWas) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Device device(cloud_.path(), data_.path() / "A", "X", FolderGamesOptions::Hold::BeforeCommit);
    device.SignIn();
    // The child stops inside this Commit and is killed there, so its _exit line isn't reached.
    device.Commit(device.Open(kSlot).metadata, B("lost"));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  EXPECT_FALSE(fs::exists(Account() / "rovenhale_progress.bin"));
  // A second device with an empty data folder shows what the cloud alone remembers: its commit
  // becomes version 1, as if "lost" had never been tried.
  auto a = SignedIn("B");
  const Opened opened = a->Open(kSlot);
  EXPECT_EQ(a->Commit(opened.metadata, B("after")), SavedGameRequestStatus::Success);
  EXPECT_EQ(VersionOf(Account() / "rovenhale_progress.json"), 1);
}

}  // namespace
}  // namespace tarn::platform

namespace tarn::platform {
namespace {

// Planted files at the edges: a version at the top of the range saturates instead of
// wrapping, and a .bin over the commit limit is refused unread, on the cloud's side
// until it is replaced and on the device's side (its own copy) by dropping it.
TEST_F(FolderGamesClientTest, PlantedExtremesAreHeldAtTheirLimits) {
  auto a = SignedIn("A");
  fs::create_directories(Account());
  std::ofstream(Account() / "rovenhale_progress.bin", std::ios::binary) << "x";
  // The largest 64-bit signed value. One more would overflow, so the commit writes its data but
  // leaves the number where it is.
  std::ofstream(Account() / "rovenhale_progress.json") << R"({"version":9223372036854775807})";
  Opened opened = a->Open(kSlot);
  ASSERT_EQ(opened.status, SavedGameRequestStatus::Success);
  EXPECT_EQ(a->Commit(opened.metadata, B("y")), SavedGameRequestStatus::Success);
  EXPECT_EQ(VersionOf(Account() / "rovenhale_progress.json"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(test::ReadFile(Account() / "rovenhale_progress.bin"), "y");

  // Without its .json the slot counts as version 1 again, which takes the extreme version out of
  // the size checks that follow.
  fs::remove(Account() / "rovenhale_progress.json");
  const std::string limit(FolderGamesClient::MaxDataBytes, 'z');
  std::ofstream(Account() / "rovenhale_progress.bin", std::ios::binary) << limit;
  opened = a->Open(kSlot);
  ASSERT_EQ(opened.status, SavedGameRequestStatus::Success) << "exactly the limit reads";
  EXPECT_EQ(a->Read(opened.metadata).second.size(), FolderGamesClient::MaxDataBytes);

  // One byte over the limit. The stream truncates the file first, so the size is exactly
  // MaxDataBytes + 1.
  std::ofstream(Account() / "rovenhale_progress.bin", std::ios::binary) << limit << 'z';
  EXPECT_EQ(a->Open(kSlot).status, SavedGameRequestStatus::InternalError);
  // The second open shows that a refusal leaves the cloud's file in place: it is neither deleted
  // nor treated as empty.
  EXPECT_EQ(a->Open(kSlot).status, SavedGameRequestStatus::InternalError) << "until it is replaced";
  std::ofstream(Account() / "rovenhale_progress.bin", std::ios::binary | std::ios::trunc) << "small";
  opened = a->Open(kSlot);
  ASSERT_EQ(opened.status, SavedGameRequestStatus::Success);
  EXPECT_EQ(a->Commit(opened.metadata, B("after")), SavedGameRequestStatus::Success);
  EXPECT_EQ(test::ReadFile(Account() / "rovenhale_progress.bin"), "after");

  // No commit of this device has been kept so far, so its folder may not exist yet.
  fs::create_directories(a->unsynced);
  std::ofstream(a->unsynced / "rovenhale_progress.bin", std::ios::binary) << limit << 'z';
  opened = a->Open(kSlot);
  EXPECT_EQ(opened.status, SavedGameRequestStatus::Success);
  // The oversized copy is removed instead of being offered as a conflict, so one bad local file
  // can't block the slot for good.
  EXPECT_EQ(opened.conflicts, 0);
  EXPECT_FALSE(fs::exists(a->unsynced / "rovenhale_progress.bin"));
}

}  // namespace
}  // namespace tarn::platform
