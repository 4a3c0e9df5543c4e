#pragma once

// The achievements client over the games-services platform. The platform is reached
// through `PlayGamesPlatform::Instance()` and its achievements; a device without a
// client fails every operation with GooglePlayUnavailable ("not installed"), and a
// client without achievements with the "method … was not found" message, as a build
// without the platform's plugin would. Answers come on the main thread in a later
// frame; the service holds no player state between calls.

#include <memory>
#include <stdexcept>
#include <string>

#include "game/cloud/achievements/IAchievementsService.h"

namespace tarn::platform {
class IPlayGamesClient;
class IPlayGamesAchievements;
}  // namespace tarn::platform

namespace tarn::authcloudsave {

// The platform's client is missing, or lacks what is called.
class GooglePlayGamesUnavailableException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class GooglePlayAchievementsService : public IAchievementsService {
 public:
  static constexpr const char* PlatformTypeName = "GooglePlayGames.PlayGamesPlatform";

  engine::Event<const AchievementsInitializeResult&>& InitializeSucceeded() override {
    return initializeSucceeded_;
  }
  engine::Event<const AchievementsError&>& InitializeFailed() override { return initializeFailed_; }
  engine::Event<const AchievementCheckResult&>& CheckSucceeded() override { return checkSucceeded_; }
  engine::Event<const AchievementsError&>& CheckFailed() override { return checkFailed_; }
  engine::Event<const AchievementOperationResult&>& UnlockSucceeded() override { return unlockSucceeded_; }
  engine::Event<const AchievementsError&>& UnlockFailed() override { return unlockFailed_; }
  engine::Event<const AchievementOperationResult&>& ProgressSucceeded() override {
    return progressSucceeded_;
  }
  engine::Event<const AchievementsError&>& ProgressFailed() override { return progressFailed_; }

  bool IsInitialized() const override { return initialized_; }
  const AchievementsConfig* Config() const override { return options_.Config.get(); }
  bool IsSignedIn() const override;

  void Initialize(const AchievementsServiceOptions* options) override;
  void CheckCompleted(std::string_view key, CheckCallback callback) override;
  void Unlock(std::string_view key, OperationCallback callback) override;
  void ReportProgress(std::string_view key, std::int32_t steps, OperationCallback callback) override;
  void LoadCompletedKeys(KeysCallback callback) override;

 private:
  // The definition of `key` ready for an operation, or the error that stops it.
  std::optional<AchievementsError> Prepare(std::string_view key, const AchievementDefinition** definition);
  std::optional<AchievementsError> EnsureActivated(const AchievementDefinition* definition);
  // The platform's achievements; throws GooglePlayGamesUnavailableException.
  static platform::IPlayGamesAchievements& PlatformAchievements(const char* method, int parameters);

  void FailCheck(const AchievementsError& error, const CheckCallback& callback);
  void FailUnlock(const AchievementsError& error, const OperationCallback& callback);
  void FailProgress(const AchievementsError& error, const OperationCallback& callback);

  engine::Event<const AchievementsInitializeResult&> initializeSucceeded_;
  engine::Event<const AchievementsError&> initializeFailed_;
  engine::Event<const AchievementCheckResult&> checkSucceeded_;
  engine::Event<const AchievementsError&> checkFailed_;
  engine::Event<const AchievementOperationResult&> unlockSucceeded_;
  engine::Event<const AchievementsError&> unlockFailed_;
  engine::Event<const AchievementOperationResult&> progressSucceeded_;
  engine::Event<const AchievementsError&> progressFailed_;
  bool initialized_ = false;
  AchievementsServiceOptions options_;
  bool platformActivated_ = false;
  // Platform answers that come after this client is gone are dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarn::authcloudsave
