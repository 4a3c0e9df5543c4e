/*
 * Runs achievement checks, unlocks and progress reports against the Google Play Games client and
 * delivers each outcome as an event and then through the caller's callback. Initialize must come
 * first, with a config. CheckCompleted, Unlock and ReportProgress share one path: Prepare
 * validates and finds the definition, a platform call starts with a lambda, and the lambda ends in
 * a success event or in the matching Fail method. Exceptions on the way to the platform become
 * errors. LoadCompletedKeys raises no events and answers through its callback alone.
 */
#include "game/cloud/achievements/GooglePlayAchievementsService.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "game/cloud/auth/IAuthorizationService.h"
#include "platform/gameservices/PlayGamesPlatform.h"

namespace tarn::authcloudsave {

using Code = AchievementsErrorCode;

namespace {

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Turns a missing client into an exception, so callers can use the reference without a null check
// and handle its absence in the same catch as other platform failures.
platform::IPlayGamesClient& PlatformClient() {
  platform::IPlayGamesClient* client = platform::PlayGamesPlatform::Instance();
  if (client == nullptr)
    throw GooglePlayGamesUnavailableException(
        "Google Play Games plugin is not installed. Install it before using achievements.");
  return *client;
}

std::optional<std::string> KeyOf(std::string_view key) { return std::string(key); }
std::optional<std::string> IdOf(const AchievementDefinition* definition) {
  return definition != nullptr ? std::optional<std::string>(definition->GooglePlayId()) : std::nullopt;
}

// The error of an exception on the way to the platform.
AchievementsError ErrorOf(Code code, const std::string& message, const AchievementDefinition& definition,
                          const std::exception& e) {
  // current_exception yields something only while a handler runs, so ErrorOf has to be called from
  // inside a catch block.
  return AchievementsError(code, message, definition.Key(), definition.GooglePlayId(), e.what(),
                           std::current_exception());
}

}  // namespace

// method and parameters go into the exception text and nothing else; they do not select what is
// called.
platform::IPlayGamesAchievements& GooglePlayAchievementsService::PlatformAchievements(const char* method,
                                                                                      int parameters) {
  platform::IPlayGamesAchievements* achievements = PlatformClient().Achievements();
  if (achievements == nullptr)
    throw GooglePlayGamesUnavailableException(std::string("Google Play Games method ") + PlatformTypeName +
                                              "." + method + " with " + std::to_string(parameters) +
                                              " parameters was not found.");
  return *achievements;
}

std::optional<AchievementsError> GooglePlayAchievementsService::EnsureActivated(
    const AchievementDefinition* definition) {
  // No error means the caller may go on, also when activation is switched off.
  if (!options_.ActivateGooglePlayGames || platformActivated_) return std::nullopt;
  const std::optional<std::string> key =
      definition != nullptr ? std::optional<std::string>(definition->Key()) : std::nullopt;
  try {
    PlatformClient();
    platform::PlayGamesPlatform::SetDebugLogEnabled(options_.EnableGooglePlayGamesDebugLog);
    platform::PlayGamesPlatform::Activate();
    // Set last, so a throw from a step above leaves it false and the next operation tries again.
    // Initialize does not reset it: after one success the platform is not activated again.
    platformActivated_ = true;
    return std::nullopt;
  } catch (const GooglePlayGamesUnavailableException& e) {
    // This handler has to stand before the general one, or the specific text would give way to the
    // generic message.
    return AchievementsError(Code::GooglePlayUnavailable, e.what(), key, IdOf(definition), e.what(),
                             std::current_exception());
  } catch (const std::exception& e) {
    return AchievementsError(Code::GooglePlayUnavailable, "Google Play Games plugin is unavailable.", key,
                             IdOf(definition), e.what(), std::current_exception());
  }
}

// Asks the first source that is there: the authorization service, then the provider, then the
// platform client. A platform that cannot be asked counts as signed out.
bool GooglePlayAchievementsService::IsSignedIn() const {
  if (!initialized_) return false;
  if (options_.AuthorizationService != nullptr) return options_.AuthorizationService->IsSignedIn();
  if (options_.IsSignedInProvider) return options_.IsSignedInProvider();
  try {
    return PlatformClient().IsAuthenticated();
  } catch (const std::exception&) {
    return false;
  }
}

void GooglePlayAchievementsService::Initialize(const AchievementsServiceOptions* options) {
  // The options are copied, so the caller's object may go. A null pointer becomes the defaults,
  // which have no config and so fail below.
  options_ = options != nullptr ? *options : AchievementsServiceOptions{};
  if (!options_.Config) {
    // A call without a config also switches off a service that worked before.
    initialized_ = false;
    const AchievementsError error(Code::ConfigMissing, "Achievements config is missing.");
    initializeFailed_.Invoke(error);
    return;
  }
  // Set before the event, so a handler can start an operation right away. The success says the
  // config is present; a failed activation does not stop it.
  initialized_ = true;
  (void)EnsureActivated(nullptr);  // an operation tries again
  initializeSucceeded_.Invoke(AchievementsInitializeResult::Initialized("Achievements service initialized."));
}

// The order matters: local checks come first, then activation, then sign-in, which may have to ask
// the activated client. The first failure is returned, and the definition handed back stays null
// until all checks pass.
std::optional<AchievementsError> GooglePlayAchievementsService::Prepare(
    std::string_view key, const AchievementDefinition** definition) {
  *definition = nullptr;
  if (!initialized_)
    return AchievementsError(Code::NotInitialized, "Achievements service is not initialized.", KeyOf(key));
  if (IsBlank(key)) return AchievementsError(Code::InvalidKey, "Achievement key is empty.", KeyOf(key));
  if (!options_.Config)
    return AchievementsError(Code::ConfigMissing, "Achievements config is missing.", KeyOf(key));
  const AchievementDefinition* found = options_.Config->TryGetByKey(key);
  if (found == nullptr)
    return AchievementsError(Code::AchievementNotFound, "Achievement is not configured: " + std::string(key),
                             KeyOf(key));
  if (!found->IsValid())
    return AchievementsError(Code::InvalidKey, "Achievement config entry is invalid: " + std::string(key),
                             KeyOf(key), found->GooglePlayId());
  if (auto error = EnsureActivated(found)) {
    // The look-up also accepts a platform id, so the caller's own text goes into the error in
    // place of the definition's key.
    error->Key = std::string(key);
    error->GooglePlayId = found->GooglePlayId();
    return error;
  }
  if (options_.RequireSignedInUser && !IsSignedIn())
    return AchievementsError(Code::UserNotSignedIn, "User must be signed in before using achievements.",
                             KeyOf(key), found->GooglePlayId());
  *definition = found;
  return std::nullopt;
}

// The event goes out before the callback, which may be empty.
void GooglePlayAchievementsService::FailCheck(const AchievementsError& error, const CheckCallback& callback) {
  checkFailed_.Invoke(error);
  if (callback) callback(AchievementCheckResult::Failed(StatusOf(error.Code), error));
}
void GooglePlayAchievementsService::FailUnlock(const AchievementsError& error,
                                               const OperationCallback& callback) {
  unlockFailed_.Invoke(error);
  if (callback) callback(AchievementOperationResult::Failed(StatusOf(error.Code), &error));
}
void GooglePlayAchievementsService::FailProgress(const AchievementsError& error,
                                                 const OperationCallback& callback) {
  progressFailed_.Invoke(error);
  if (callback) callback(AchievementOperationResult::Failed(StatusOf(error.Code), &error));
}

void GooglePlayAchievementsService::CheckCompleted(std::string_view key, CheckCallback callback) {
  const AchievementDefinition* definition = nullptr;
  if (auto error = Prepare(key, &definition)) {
    FailCheck(*error, callback);
    return;
  }
  // The definition lies inside the config, which a new Initialize may release before the platform
  // answers, so the lambda takes a copy.
  const AchievementDefinition copy = *definition;
  try {
    PlatformAchievements("LoadAchievements", 1)
        .LoadAchievements([this, weak = std::weak_ptr<bool>(alive_), copy,
                           callback](const std::optional<std::vector<platform::AchievementState>>& states) {
          // An expired pointer means the service can no longer be used, so nothing of it is
          // touched and the callback is not called.
          if (weak.expired()) return;
          if (!states) {
            FailCheck(AchievementsError(Code::LoadFailed, "Google Play Games returned no achievements.",
                                        copy.Key(), copy.GooglePlayId()),
                      callback);
            return;
          }
          // The answer if no state matches: still a success, with HasReportedProgress false.
          AchievementCheckResult result = AchievementCheckResult::Checked(
              copy, false, false, 0, {}, "Achievement has not been reported for current player.");
          for (const platform::AchievementState& state : *states) {
            if (state.id != copy.GooglePlayId()) continue;
            // Either sign is enough: 100 percent without the flag counts as completed, 99.5
            // without it does not.
            const bool completed = state.completed || state.percentCompleted >= 100.0;
            result = AchievementCheckResult::Checked(
                copy, completed, true, state.percentCompleted, state.lastReportedDate,
                completed ? "Achievement is completed." : "Achievement is not completed.");
            break;
          }
          checkSucceeded_.Invoke(result);
          if (callback) callback(result);
        });
  } catch (const std::exception& e) {
    // Handles what the call itself throws, including a missing client; an answer without states
    // arrives in the lambda instead.
    FailCheck(ErrorOf(Code::LoadFailed, "Failed to load Google Play Games achievements.", copy, e), callback);
  }
}

void GooglePlayAchievementsService::Unlock(std::string_view key, OperationCallback callback) {
  const AchievementDefinition* definition = nullptr;
  if (auto error = Prepare(key, &definition)) {
    FailUnlock(*error, callback);
    return;
  }
  const AchievementDefinition copy = *definition;
  try {
    // Unlocking is a report of 100 percent. There is no test for incremental achievements here, so
    // they go the same way.
    PlatformAchievements("ReportProgress", 3)
        .ReportProgress(copy.GooglePlayId(), 100.0,
                        [this, weak = std::weak_ptr<bool>(alive_), copy, callback](bool taken) {
                          if (weak.expired()) return;
                          if (!taken) {
                            FailUnlock(AchievementsError(Code::UnlockFailed,
                                                         "Google Play Games failed to unlock achievement.",
                                                         copy.Key(), copy.GooglePlayId()),
                                       callback);
                            return;
                          }
                          const auto result =
                              AchievementOperationResult::Succeeded(copy, "Achievement unlocked.");
                          unlockSucceeded_.Invoke(result);
                          if (callback) callback(result);
                        });
  } catch (const std::exception& e) {
    FailUnlock(ErrorOf(Code::UnlockFailed, "Failed to unlock Google Play Games achievement.", copy, e),
               callback);
  }
}

void GooglePlayAchievementsService::ReportProgress(std::string_view key, std::int32_t steps,
                                                   OperationCallback callback) {
  const AchievementDefinition* definition = nullptr;
  if (auto error = Prepare(key, &definition)) {
    FailProgress(*error, callback);
    return;
  }
  const AchievementDefinition copy = *definition;
  // A definition that is not incremental is refused before the platform is asked, and the error
  // repeats the caller's own text as its key.
  if (!copy.IsIncremental()) {
    FailProgress(AchievementsError(Code::NotIncremental,
                                   "Achievement is not incremental, use Unlock instead: " + std::string(key),
                                   std::string(key), copy.GooglePlayId()),
                 callback);
    return;
  }
  // With a total of 500, 620 steps become 500 and -3 becomes 0. TotalSteps is at least 1, so the
  // bounds are in order.
  const std::int32_t clamped = std::clamp(steps, 0, copy.TotalSteps());
  try {
    // Sends the total reached so far, not an increase, so repeating a report does not count twice.
    PlatformAchievements("SetStepsAtLeast", 3)
        .SetStepsAtLeast(copy.GooglePlayId(), clamped,
                         [this, weak = std::weak_ptr<bool>(alive_), copy, clamped, callback](bool taken) {
                           if (weak.expired()) return;
                           if (!taken) {
                             FailProgress(
                                 AchievementsError(Code::ProgressFailed,
                                                   "Google Play Games failed to report achievement progress.",
                                                   copy.Key(), copy.GooglePlayId()),
                                 callback);
                             return;
                           }
                           const auto result = AchievementOperationResult::Succeeded(
                               copy, "Achievement progress reported: " + std::to_string(clamped) + "/" +
                                         std::to_string(copy.TotalSteps()) + ".");
                           progressSucceeded_.Invoke(result);
                           if (callback) callback(result);
                         });
  } catch (const std::exception& e) {
    FailProgress(
        ErrorOf(Code::ProgressFailed, "Failed to report Google Play Games achievement progress.", copy, e),
        callback);
  }
}

// nullopt means the list could not be read; an empty list means it was read and held no completed
// achievement known to the config. A caller has to keep the two apart. Without a callback nothing
// is started.
void GooglePlayAchievementsService::LoadCompletedKeys(KeysCallback callback) {
  if (!callback) return;
  // EnsureActivated returns an error or nothing, so the negation means activated or not needed. It
  // stands before the sign-in test, as in Prepare.
  const bool ready =
      initialized_ && !EnsureActivated(nullptr) && (!options_.RequireSignedInUser || IsSignedIn());
  if (!ready) {
    callback(std::nullopt);
    return;
  }
  try {
    // Holding the config by shared pointer keeps the one this request started with, even if
    // Initialize sets another meanwhile.
    PlatformAchievements("LoadAchievements", 1)
        .LoadAchievements([weak = std::weak_ptr<bool>(alive_), config = options_.Config,
                           callback](const std::optional<std::vector<platform::AchievementState>>& states) {
          if (weak.expired()) return;
          if (!states) {
            callback(std::nullopt);
            return;
          }
          std::vector<std::string> keys;
          for (const platform::AchievementState& state : *states) {
            // The reverse of the test in CheckCompleted, so both agree on what is completed.
            if (!state.completed && state.percentCompleted < 100.0) continue;
            // Platform achievements unknown to the config are left out; for the others the key
            // replaces the platform id.
            if (const AchievementDefinition* definition = config->TryGetByGooglePlayId(state.id))
              keys.push_back(definition->Key());
          }
          callback(keys);
        });
  } catch (const std::exception&) {
    callback(std::nullopt);
  }
}

}  // namespace tarn::authcloudsave
