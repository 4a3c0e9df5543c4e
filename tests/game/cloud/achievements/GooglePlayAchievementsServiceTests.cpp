/*
 * Checks how the achievements service turns unlock, progress and completed-list requests into
 * calls on a scripted Play Games client, and how it reports what comes back. A request is checked
 * in the service first, for initialisation, a known key, a client and a signed-in user, before
 * anything goes to the platform. Answers may come frames later, so the helpers run two frames
 * before they return a result. The client is installed in a process-wide slot, which the fixture
 * fills on construction and empties on destruction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "game/cloud/achievements/GooglePlayAchievementsService.h"
#include "platform/gameservices/PlayGamesPlatform.h"
#include "platform/testing/ScriptedGamesClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn::authcloudsave {
namespace {

using Code = AchievementsErrorCode;
using Status = AchievementsStatus;

class GooglePlayAchievementsServiceTest : public test::AppFixture {
 protected:
  GooglePlayAchievementsServiceTest() {
    client = std::make_shared<platform::ScriptedGamesClient>(app().mainThread());
    client->SetAuthenticated(true);
    platform::PlayGamesPlatform::Install(client);
    auto config = std::make_shared<AchievementsConfig>("test");
    // Fields are key, Google Play id, display name, incremental flag and total steps. The odd
    // entries are deliberate: one has the incremental flag but a single step, and one has an id
    // but no key.
    config->SetRuntimeAchievements({
        {"plain", "", "", false, 1},
        {"steps", "CgkI_steps", "", true, 500},
        {"flagged_one", "", "", true, 1},
        {"", "CgkI_nokey", "", false, 1},
    });
    options.Config = config;
  }
  ~GooglePlayAchievementsServiceTest() override { platform::PlayGamesPlatform::Install(nullptr); }

  void Start() { service.Initialize(&options); }
  AchievementOperationResult Unlock(const std::string& key) {
    std::optional<AchievementOperationResult> result;
    service.Unlock(key, [&](const AchievementOperationResult& r) { result = r; });
    Frames(2);
    // If no callback came, a default result is returned, so a lost answer shows up as a failed
    // comparison in the test.
    return result.value_or(AchievementOperationResult{});
  }
  AchievementOperationResult Steps(const std::string& key, int steps) {
    std::optional<AchievementOperationResult> result;
    service.ReportProgress(key, steps, [&](const AchievementOperationResult& r) { result = r; });
    Frames(2);
    return result.value_or(AchievementOperationResult{});
  }
  std::optional<std::vector<std::string>> Completed() {
    // The placeholder separates a callback that never came from one that delivered nullopt, which
    // is how a failed load is reported.
    std::optional<std::vector<std::string>> keys{std::vector<std::string>{"(no answer)"}};
    service.LoadCompletedKeys([&](const std::optional<std::vector<std::string>>& k) { keys = k; });
    Frames(2);
    return keys;
  }
  platform::ScriptedAchievements& platform() { return client->achievements(); }

  std::shared_ptr<platform::ScriptedGamesClient> client;
  // Declared before the service and so destroyed after it, which keeps the pointer passed to
  // Initialize valid for the service's whole life.
  AchievementsServiceOptions options;
  GooglePlayAchievementsService service;
};

TEST_F(GooglePlayAchievementsServiceTest, DefinitionsFallBackToTheirKeyAndAreFoundByEither) {
  const AchievementsConfig& config = *options.Config;
  ASSERT_NE(config.TryGetByKey("plain"), nullptr);
  EXPECT_EQ(config.TryGetByKey("plain")->GooglePlayId(), "plain");
  EXPECT_EQ(config.TryGetByKey("plain")->DisplayName(), "plain");
  EXPECT_TRUE(config.TryGetByKey("plain")->IsValid());
  // Both lookups must return the same definition object, not just equal ones.
  EXPECT_EQ(config.TryGetByKey("CgkI_steps"), config.TryGetByKey("steps"));
  // The flag alone is not enough: with a total of one step the achievement is unlocked, not
  // counted.
  EXPECT_FALSE(config.TryGetByKey("flagged_one")->IsIncremental());
  Start();
  EXPECT_EQ(Unlock("plain").Status, Status::Success);
  // An unlock is sent as a progress report of 100 percent, using the key as the id because this
  // entry has none.
  EXPECT_EQ(platform().calls.back(), "report plain 100");
  // The lookup by id does find this entry, but its empty key makes it invalid. That is a different
  // error from an unknown key, which finds no entry.
  const AchievementOperationResult invalid = Unlock("CgkI_nokey");
  EXPECT_EQ(invalid.Error.Code, Code::InvalidKey);
  EXPECT_EQ(invalid.Status, Status::ValidationError);
  EXPECT_EQ(Unlock("unknown").Error.Code, Code::AchievementNotFound);
  EXPECT_EQ(Unlock("").Error.Code, Code::InvalidKey);
}

TEST_F(GooglePlayAchievementsServiceTest, StepsAreClampedToTheirRangeAndOnlyForIncrementalOnes) {
  Start();
  const AchievementOperationResult above = Steps("steps", 900);
  EXPECT_TRUE(above.Success());
  EXPECT_EQ(above.Message, "Achievement progress reported: 500/500.");
  EXPECT_EQ(platform().calls.back(), "steps CgkI_steps 500");
  // A negative count is raised to 0 and still sent to the platform; it is not rejected.
  EXPECT_TRUE(Steps("steps", -4).Success());
  EXPECT_EQ(platform().calls.back(), "steps CgkI_steps 0");
  for (const char* key : {"flagged_one", "plain"}) {
    const AchievementOperationResult result = Steps(key, 1);
    EXPECT_EQ(result.Error.Code, Code::NotIncremental) << key;
    EXPECT_EQ(result.Message, "Achievement is not incremental, use Unlock instead: " + std::string(key));
  }
}

TEST_F(GooglePlayAchievementsServiceTest, FailuresReachTheEventThenTheCallback) {
  // Collects only what UnlockFailed raises. The failed Steps and Completed calls below add
  // nothing, so four failed unlocks leave exactly four codes.
  std::vector<Code> failed;
  auto sub = service.UnlockFailed().Subscribe([&](const AchievementsError& e) { failed.push_back(e.Code); });
  const AchievementOperationResult early = Unlock("plain");
  EXPECT_EQ(early.Status, Status::NotInitialized);
  Start();
  client->SetAuthenticated(false);
  const AchievementOperationResult signedOut = Unlock("plain");
  EXPECT_EQ(signedOut.Error.Code, Code::UserNotSignedIn);
  EXPECT_EQ(signedOut.Status, Status::Unauthorized);
  EXPECT_EQ(Steps("steps", 3).Status, Status::Unauthorized);
  EXPECT_EQ(Completed(), std::nullopt);
  client->SetAuthenticated(true);
  platform().refused.insert("plain");
  const AchievementOperationResult refused = Unlock("plain");
  EXPECT_EQ(refused.Error.Code, Code::UnlockFailed);
  EXPECT_EQ(refused.Message, "Google Play Games failed to unlock achievement.");
  // "plain" is still in the refused set, but the exception takes precedence: the message changes
  // and the exception's text arrives as RawMessage.
  platform().throwMessage = "binder died";
  const AchievementOperationResult thrown = Unlock("plain");
  EXPECT_EQ(thrown.Message, "Failed to unlock Google Play Games achievement.");
  EXPECT_EQ(thrown.Error.RawMessage, "binder died");
  EXPECT_EQ(Completed(), std::nullopt);
  EXPECT_EQ(failed, (std::vector<Code>{Code::NotInitialized, Code::UserNotSignedIn, Code::UnlockFailed,
                                       Code::UnlockFailed}));
}

TEST_F(GooglePlayAchievementsServiceTest, WithoutAClientOrItsAchievementsNothingReachesThePlatform) {
  Start();
  // The client is still there and signed in but has no achievements to offer, so the error names
  // the missing method and does not report Play Games as unavailable.
  client->SetOffersAchievements(false);
  const AchievementOperationResult noMethod = Unlock("plain");
  EXPECT_EQ(noMethod.Error.Code, Code::UnlockFailed);
  EXPECT_EQ(noMethod.Error.RawMessage,
            "Google Play Games method GooglePlayGames.PlayGamesPlatform.ReportProgress "
            "with 3 parameters was not found.");
  EXPECT_EQ(Completed(), std::nullopt);

  platform::PlayGamesPlatform::Install(nullptr);
  GooglePlayAchievementsService fresh;
  fresh.Initialize(&options);
  EXPECT_FALSE(fresh.IsSignedIn());
  std::optional<AchievementOperationResult> result;
  fresh.Unlock("plain", [&](const AchievementOperationResult& r) { result = r; });
  // No frames are run here: without a client there is nothing to wait for, and the callback
  // arrives inside Unlock.
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Error.Code, Code::GooglePlayUnavailable);
  EXPECT_NE(result->Message->find("not installed"), std::string::npos) << *result->Message;
}

TEST_F(GooglePlayAchievementsServiceTest, TheCompletedListCountsAHundredPercentAsCompleted) {
  // Either sign of completion is enough: "plain" counts through its 100 percent and CgkI_steps
  // through its flag despite 40 percent. 99.9 without the flag does not count, and an id outside
  // the config is left out.
  platform().states = {{"plain", false, 100.0, {}},
                       {"CgkI_steps", true, 40.0, {}},
                       {"flagged_one", false, 99.9, {}},
                       {"not_ours", true, 100.0, {}}};
  Start();
  // The platform answers with ids, and the service translates them back to keys, so CgkI_steps
  // becomes "steps".
  EXPECT_EQ(Completed(), (std::vector<std::string>{"plain", "steps"}));
  std::optional<AchievementCheckResult> check;
  service.CheckCompleted("plain", [&](const AchievementCheckResult& r) { check = r; });
  Frames(2);
  ASSERT_TRUE(check);
  EXPECT_TRUE(check->IsCompleted);
  EXPECT_EQ(check->Message, "Achievement is completed.");
  platform().FailLoads(1);
  // A failed load gives nullopt, not an empty list, so a caller can tell it from a player who has
  // completed nothing.
  EXPECT_EQ(Completed(), std::nullopt);
}

TEST_F(GooglePlayAchievementsServiceTest, AnAnswerAfterTheClientIsGoneIsDropped) {
  auto gone = std::make_unique<GooglePlayAchievementsService>();
  gone->Initialize(&options);
  bool called = false;
  // The platform keeps its answer until ReleaseWithheld, which makes it arrive after the service
  // has been destroyed. The callback must then stay silent.
  platform().withhold = true;
  gone->Unlock("plain", [&](const AchievementOperationResult&) { called = true; });
  gone.reset();
  platform().ReleaseWithheld();
  Frames(2);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tarn::authcloudsave
