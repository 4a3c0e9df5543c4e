/*
 * Gives the achievements client value types for its requests and answers. A caller puts
 * definitions into an AchievementsConfig and hands it over inside AchievementsServiceOptions; an
 * answer comes back as a result with a status, a message and an AchievementsError. The results
 * start out as Failed and are filled by their static factories, so one left unfilled reads as a
 * failure. AchievementDefinition keeps the raw values and corrects them in its accessors.
 */
#pragma once

// The records of the achievements client: statuses and error codes, the error, one
// achievement's definition and the configuration of all, the options and the results.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DateTime.h"

namespace tarn::authcloudsave {

// A forward declaration is enough, as the options hold just a pointer.
class IAuthorizationService;

// Initialized is the good outcome of initialisation and Success that of the other operations; each
// result's Success() tests for its own.
enum class AchievementsStatus : std::int32_t {
  NotInitialized = 0,
  Initialized = 1,
  Success = 2,
  NotFound = 3,
  ValidationError = 4,
  Unauthorized = 5,
  Unavailable = 6,
  Failed = 7,
};

enum class AchievementsErrorCode : std::int32_t {
  None = 0,
  NotInitialized = 1,
  ConfigMissing = 2,
  InvalidKey = 3,
  AchievementNotFound = 4,
  UserNotSignedIn = 5,
  GooglePlayUnavailable = 6,
  LoadFailed = 7,
  UnlockFailed = 8,
  ProgressFailed = 9,
  NotIncremental = 10,
  Unknown = 11,
};

std::string_view ToString(AchievementsStatus status);
std::string_view ToString(AchievementsErrorCode code);
// The status a failure with `code` reports.
AchievementsStatus StatusOf(AchievementsErrorCode code);

struct AchievementsError {
  AchievementsErrorCode Code = AchievementsErrorCode::None;
  std::optional<std::string> Key;
  std::optional<std::string> GooglePlayId;
  std::string Message;  // the code's name when none is given
  // For an error made from an exception, that exception's own text; Message holds the wording for
  // the caller.
  std::optional<std::string> RawMessage;
  // Copies of the error share this exception; it is null when none was passed in.
  std::exception_ptr Exception;

  // Spells out the text the other constructor would derive from the code.
  AchievementsError() : Message("None") {}
  explicit AchievementsError(AchievementsErrorCode code, std::string message = {},
                             std::optional<std::string> key = std::nullopt,
                             std::optional<std::string> googlePlayId = std::nullopt,
                             std::optional<std::string> rawMessage = std::nullopt,
                             std::exception_ptr exception = nullptr);
  static AchievementsError None() { return {}; }
};

class AchievementDefinition {
 public:
  AchievementDefinition() = default;
  AchievementDefinition(std::string key, std::string googlePlayId, std::string displayName, bool incremental,
                        std::int32_t totalSteps)
      : key_(std::move(key)),
        googlePlayId_(std::move(googlePlayId)),
        displayName_(std::move(displayName)),
        incremental_(incremental),
        totalSteps_(totalSteps) {}

  const std::string& Key() const { return key_; }
  // The stored id, or the key when it is blank.
  const std::string& GooglePlayId() const;
  const std::string& DisplayName() const;
  // The flag alone is not enough: with a total of 1 or less the achievement counts as a plain one,
  // and the service's ReportProgress refuses it.
  bool IsIncremental() const { return incremental_ && totalSteps_ > 1; }
  // At least 1, which gives a clamp from 0 to this total a valid range: a stored -4 reads as 1.
  std::int32_t TotalSteps() const { return totalSteps_ < 1 ? 1 : totalSteps_; }
  bool IsValid() const;

 private:
  std::string key_;
  std::string googlePlayId_;
  std::string displayName_;
  bool incremental_ = false;
  std::int32_t totalSteps_ = 1;
};

// The definitions; look-ups are ordinal and the first match wins.
class AchievementsConfig {
 public:
  explicit AchievementsConfig(std::string name = {}) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  const std::vector<AchievementDefinition>& Achievements() const { return achievements_; }
  // Replaces the whole list; pointers from earlier look-ups are invalid afterwards.
  void SetRuntimeAchievements(std::vector<AchievementDefinition> achievements) {
    achievements_ = std::move(achievements);
  }
  // By key, or by platform id.
  const AchievementDefinition* TryGetByKey(std::string_view key) const;
  const AchievementDefinition* TryGetByGooglePlayId(std::string_view id) const;

 private:
  std::string name_;
  std::vector<AchievementDefinition> achievements_;
};

struct AchievementsServiceOptions {
  // Shared, so a request under way can keep its config alive after new options are set.
  std::shared_ptr<const AchievementsConfig> Config;
  // Not owned, so the object must outlive its use here. When set, it decides on sign-in ahead of
  // the provider.
  IAuthorizationService* AuthorizationService = nullptr;
  // Asked when there is no AuthorizationService; an empty function leaves the question to the
  // platform client.
  std::function<bool()> IsSignedInProvider;
  bool RequireSignedInUser = true;
  // When false, the service's EnsureActivated does nothing, so the debug log flag below goes
  // unread too.
  bool ActivateGooglePlayGames = true;
  bool EnableGooglePlayGamesDebugLog = false;
  // Read by nothing on the device.
  bool AllowEditorMockAchievements = true;

  // Nothing calls it.
  bool IsSignedIn() const;
};

struct AchievementCheckResult {
  AchievementsStatus Status = AchievementsStatus::Failed;
  std::optional<std::string> Key, GooglePlayId, DisplayName;
  bool IsCompleted = false;
  // Tells an achievement the platform returned no state for from one reported at 0 percent.
  bool HasReportedProgress = false;
  double PercentCompleted = 0;
  engine::DateTime LastReportedDate;
  std::optional<std::string> Message;
  AchievementsError Error;

  bool Success() const { return Status == AchievementsStatus::Success; }
  static AchievementCheckResult Checked(const AchievementDefinition& definition, bool isCompleted,
                                        bool hasReportedProgress, double percentCompleted,
                                        engine::DateTime lastReportedDate, std::string message);
  static AchievementCheckResult Failed(AchievementsStatus status, const AchievementsError& error);
};

struct AchievementOperationResult {
  AchievementsStatus Status = AchievementsStatus::Failed;
  std::optional<std::string> Key, GooglePlayId, DisplayName;
  std::optional<std::string> Message;
  AchievementsError Error;

  bool Success() const { return Status == AchievementsStatus::Success; }
  static AchievementOperationResult Succeeded(const AchievementDefinition& definition, std::string message);
  static AchievementOperationResult Failed(AchievementsStatus status, const AchievementsError* error);
};

struct AchievementsInitializeResult {
  AchievementsStatus Status = AchievementsStatus::Failed;
  std::optional<std::string> Message;
  AchievementsError Error;

  bool Success() const { return Status == AchievementsStatus::Initialized; }
  static AchievementsInitializeResult Initialized(std::string message);
  static AchievementsInitializeResult Failed(AchievementsStatus status, const AchievementsError* error);
};

}  // namespace tarn::authcloudsave
