// The folder stand-in's achievements: the platform's list, the account's states shared
// by two devices, what completes, what is refused, and the toast of a new unlock.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "platform/gameservices/FolderGamesAchievements.h"
#include "platform/gameservices/FolderGamesClient.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn::platform {
namespace {

namespace fs = std::filesystem;

// One device: an application and its signed-in client on the shared cloud folder.
class Device {
 public:
  // Makes its application, then a client bound to that application's main thread, and signs in.
  // Each device gets its own data folder, so two of them can meet only through the cloud folder.
  Device(const fs::path& cloud, const fs::path& data, std::optional<std::string> account)
      : app_(std::make_unique<engine::Application>(Options(data))), log_(*app_) {
    // Two devices can live in one process, so each call that touches the engine first makes its
    // own application the current one.
    engine::Application::Scope scope(*app_);
    FolderGamesOptions options;
    options.cloudFolder = cloud;
    options.account = std::move(account);
    options.unsyncedFolder = data / "saved-games";
    // The tests depend on both totals: one step makes "plain" an achievement that takes only a
    // percentage, and five steps make 3 steps read as 60 percent.
    options.achievements = {{"plain", 1}, {"steps", 5}};
    client = std::make_unique<FolderGamesClient>(options, app_->mainThread());
    client->Authenticate([](SignInStatus) {});
    // The sign-in answer is delivered by frames, so they have to run before a test makes its first
    // call.
    Frames(2);
  }

  bool Percent(const std::string& id, double percent) {
    return Answer([&](auto done) { client->Achievements()->ReportProgress(id, percent, done); });
  }
  bool Steps(const std::string& id, int steps) {
    return Answer([&](auto done) { client->Achievements()->SetStepsAtLeast(id, steps, done); });
  }
  // Returns nothing both when the load is refused and when no answer comes.
  std::optional<std::vector<AchievementState>> Load() {
    engine::Application::Scope scope(*app_);
    // The outer optional tells whether the callback ran, the inner one whether it brought any
    // states.
    std::optional<std::optional<std::vector<AchievementState>>> got;
    client->Achievements()->LoadAchievements(
        [&](const std::optional<std::vector<AchievementState>>& s) { got = s; });
    // The callback must run in a later frame, never inside the call. It writes to a local here, so
    // the answer also has to come before this method returns.
    EXPECT_FALSE(got) << "answered within the call";
    Frames(2);
    return got.value_or(std::nullopt);
  }
  // False also stands for a failed load and for an id that is not in the list, so a test of a
  // refusal checks Load() itself.
  bool Completed(const std::string& id) {
    const auto states = Load();
    if (!states) return false;
    for (const AchievementState& state : *states)
      if (state.id == id) return state.completed;
    return false;
  }
  // The toast's text, or empty when none shows.
  std::string Toast() {
    engine::Application::Scope scope(*app_);
    engine::GameObject* toast = engine::GameObject::Find("AchievementToast");
    if (toast == nullptr) return {};
    const auto* label = toast->GetComponentInChildren<engine::ui::TextLabel>();
    return label != nullptr ? label->text() : std::string();
  }
  void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) app_->Tick(dt);
  }
  test::LogCapture& log() { return log_; }

  std::unique_ptr<FolderGamesClient> client;

 private:
  // Runs one report and waits two frames for its answer; Percent and Steps both go through here.
  template <class Call>
  bool Answer(Call call) {
    engine::Application::Scope scope(*app_);
    std::optional<bool> got;
    call([&](bool taken) { got = taken; });
    EXPECT_FALSE(got) << "answered within the call";
    Frames(2);
    // This checks that an answer came at all, not that it was yes: a refusal is an optional
    // holding false and passes.
    EXPECT_TRUE(got);
    return got.value_or(false);
  }
  static engine::ApplicationOptions Options(const fs::path& data) {
    engine::ApplicationOptions options;
    options.dataPath = data;
    return options;
  }
  std::unique_ptr<engine::Application> app_;
  // Declared after app_ because it is built from it; it is also destroyed before it.
  test::LogCapture log_;
};

class FolderGamesAchievementsTest : public ::testing::Test {
 protected:
  // Devices made with the default account share the states of "X". Passing no account gives a
  // device that stays signed out.
  std::unique_ptr<Device> Make(const std::string& name, std::optional<std::string> account = "X") {
    return std::make_unique<Device>(cloud_.path(), data_.path() / name, std::move(account));
  }
  fs::path States() const { return cloud_.path() / "X" / "achievements.json"; }

  // Members of the fixture, so the folders outlive the devices, which are locals of each test.
  test::TempDir cloud_, data_;
};

TEST_F(FolderGamesAchievementsTest, TheListIsReadAndABadOneRefused) {
  const auto list =
      ParseAchievementList(R"({"achievements":[{"id":"a","totalSteps":1},{"id":"b","totalSteps":20}]})");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2U);
  EXPECT_EQ((*list)[1].totalSteps, 20);
  // In turn: text that is not JSON, an empty id, a total of zero steps, and an object without the
  // list.
  for (const char* bad : {"nope", R"({"achievements":[{"id":""}]})",
                          R"({"achievements":[{"id":"a","totalSteps":0}]})", R"({})"}) {
    // Made anew for each case, so a message left by the case before cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(ParseAchievementList(bad, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  std::ifstream shipped(fs::path(TARN_SOURCE_DIR) / "assets/PlayGames/Achievements.json");
  const std::string text((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
  const auto platform = ParseAchievementList(text);
  ASSERT_TRUE(platform);
  // Adding or removing an entry in the shipped list means changing this number too.
  EXPECT_EQ(platform->size(), 42U);
}

TEST_F(FolderGamesAchievementsTest, AHundredPercentOrTheLastStepCompletesAndTheOtherDeviceSeesIt) {
  auto one = Make("one");
  auto two = Make("two");
  EXPECT_TRUE(one->Percent("plain", 50));
  EXPECT_FALSE(two->Completed("plain"));
  EXPECT_TRUE(one->Percent("plain", 100));
  EXPECT_TRUE(two->Completed("plain"));

  EXPECT_TRUE(one->Steps("steps", 3));
  EXPECT_TRUE(two->Steps("steps", 2));  // at least: stays at 3
  EXPECT_FALSE(one->Completed("steps"));
  const auto states = two->Load();
  ASSERT_TRUE(states);
  // The states come in the order of the options' list, so index 1 is "steps": 3 of 5 steps is 60
  // percent. Had the lower report of 2 replaced the 3, this would be 40.
  EXPECT_DOUBLE_EQ((*states)[1].percentCompleted, 60.0);
  // A count beyond the total of 5 is accepted and completes the achievement.
  EXPECT_TRUE(two->Steps("steps", 99));
  EXPECT_TRUE(one->Completed("steps"));
  // The unlock is looked for in the log of the device whose report completed it: "plain" on the
  // first, "steps" on the second.
  EXPECT_EQ(one->log().Count("[PlayGames] Achievement unlocked: plain"), 1U);
  EXPECT_EQ(two->log().Count("[PlayGames] Achievement unlocked: steps"), 1U);
  EXPECT_TRUE(one->Percent("plain", 100));  // again: taken, no second unlock
  EXPECT_EQ(one->log().Count("[PlayGames] Achievement unlocked: plain"), 1U);
}

TEST_F(FolderGamesAchievementsTest, UnknownIdsStepsOnAPlainOneAndNoAccountAreRefused) {
  auto device = Make("one");
  EXPECT_FALSE(device->Percent("unknown", 100));
  EXPECT_FALSE(device->Steps("plain", 1));
  // Every ordered comparison with NaN is false, so a check for values outside the range does not
  // catch it by itself.
  EXPECT_FALSE(device->Percent("plain", std::numeric_limits<double>::quiet_NaN()));
  auto nobody = Make("two", std::nullopt);
  EXPECT_FALSE(nobody->Percent("plain", 100));
  EXPECT_FALSE(nobody->Steps("steps", 1));
  EXPECT_FALSE(nobody->Load());
  // No report for "X" was accepted before this point, so a states file here would mean that a
  // refused call had written one.
  EXPECT_FALSE(fs::exists(States()));
}

TEST_F(FolderGamesAchievementsTest, AnUnreadableStatesFileIsLeftAsItIs) {
  auto device = Make("one");
  // Made by hand, as no accepted report has created the account's folder yet.
  fs::create_directories(States().parent_path());
  std::ofstream(States()) << "{ torn";
  EXPECT_FALSE(device->Percent("plain", 100));
  EXPECT_FALSE(device->Load());
  // Writing fresh states over a file that cannot be read would lose whatever the account had
  // unlocked, so the report is refused instead.
  EXPECT_EQ(test::ReadFile(States()), "{ torn");
  std::size_t warned = 0;
  for (const std::string& line : device->log().Warnings())
    warned += line.find("Unreadable") != std::string::npos;
  EXPECT_EQ(warned, 1U) << "one line for the file, however often it is read";
}

TEST_F(FolderGamesAchievementsTest, EachNewUnlockShowsItsToastForThreeSecondsInTurn) {
  auto device = Make("one");
  EXPECT_TRUE(device->Percent("plain", 100));
  EXPECT_TRUE(device->Steps("steps", 5));
  EXPECT_EQ(device->Toast(), "Achievement unlocked: plain");
  // The reports above ran four frames of 1/60 s, so the first toast is at most about 2.57 s old
  // after these 2.5 s. The next half second takes it past 3 s, and the second toast, which waited
  // meanwhile, gets a full 3 s of its own.
  device->Frames(5, 0.5f);
  EXPECT_EQ(device->Toast(), "Achievement unlocked: plain");
  device->Frames(1, 0.5f);
  EXPECT_EQ(device->Toast(), "Achievement unlocked: steps");
  device->Frames(6, 0.5f);
  EXPECT_EQ(device->Toast(), "");
}

}  // namespace
}  // namespace tarn::platform
