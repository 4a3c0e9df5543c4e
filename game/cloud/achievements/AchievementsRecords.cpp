/*
 * Turns error codes into statuses and builds the result records. A failure starts as an
 * AchievementsError, StatusOf gives its status, and the Failed factories of the check and
 * operation results copy its key, id and message to the top level, so a caller need not look into
 * Error. The success factories take those names from a definition, whose accessors put the key in
 * place of a blank id or display name. The config look-ups rely on the same replacement.
 */
#include "game/cloud/achievements/AchievementsRecords.h"

#include <algorithm>
#include <cctype>

#include "engine/text/EnumNames.h"
#include "game/cloud/auth/IAuthorizationService.h"
#include "platform/gameservices/PlayGamesPlatform.h"

namespace tarn::authcloudsave {

namespace {
// True for empty text too. Taking unsigned char keeps isspace defined for bytes above 127.
bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}
}  // namespace

std::string_view ToString(AchievementsStatus status) {
  using S = AchievementsStatus;
  static constexpr engine::EnumName<S> kNames[] = {
      {S::NotInitialized, "NotInitialized"},
      {S::Initialized, "Initialized"},
      {S::Success, "Success"},
      {S::NotFound, "NotFound"},
      {S::ValidationError, "ValidationError"},
      {S::Unauthorized, "Unauthorized"},
      {S::Unavailable, "Unavailable"},
      {S::Failed, "Failed"},
  };
  return engine::EnumNameOr(status, kNames, "Failed");
}

std::string_view ToString(AchievementsErrorCode code) {
  using C = AchievementsErrorCode;
  static constexpr engine::EnumName<C> kNames[] = {
      {C::None, "None"},
      {C::NotInitialized, "NotInitialized"},
      {C::ConfigMissing, "ConfigMissing"},
      {C::InvalidKey, "InvalidKey"},
      {C::AchievementNotFound, "AchievementNotFound"},
      {C::UserNotSignedIn, "UserNotSignedIn"},
      {C::GooglePlayUnavailable, "GooglePlayUnavailable"},
      {C::LoadFailed, "LoadFailed"},
      {C::UnlockFailed, "UnlockFailed"},
      {C::ProgressFailed, "ProgressFailed"},
      {C::NotIncremental, "NotIncremental"},
      {C::Unknown, "Unknown"},
  };
  return engine::EnumNameOr(code, kNames, "Unknown");
}

// Folds the codes into fewer statuses, so a caller that must tell a missing config from a bad key
// has to read the code. The default takes LoadFailed, UnlockFailed, ProgressFailed and Unknown,
// but also None, so a code without a failure must not be passed.
AchievementsStatus StatusOf(AchievementsErrorCode code) {
  using C = AchievementsErrorCode;
  using S = AchievementsStatus;
  switch (code) {
    case C::NotInitialized:
      return S::NotInitialized;
    case C::ConfigMissing:
    case C::InvalidKey:
    case C::NotIncremental:
      return S::ValidationError;
    case C::AchievementNotFound:
      return S::NotFound;
    case C::UserNotSignedIn:
      return S::Unauthorized;
    case C::GooglePlayUnavailable:
      return S::Unavailable;
    default:
      return S::Failed;
  }
}

AchievementsError::AchievementsError(AchievementsErrorCode code, std::string message,
                                     std::optional<std::string> key, std::optional<std::string> googlePlayId,
                                     std::optional<std::string> rawMessage, std::exception_ptr exception)
    : Code(code),
      Key(std::move(key)),
      GooglePlayId(std::move(googlePlayId)),
      Message(message.empty() ? std::string(ToString(code)) : std::move(message)),
      RawMessage(std::move(rawMessage)),
      Exception(std::move(exception)) {}

// Returns a reference into this definition, so a caller that outlives it needs a copy.
const std::string& AchievementDefinition::GooglePlayId() const {
  return IsBlank(googlePlayId_) ? key_ : googlePlayId_;
}
const std::string& AchievementDefinition::DisplayName() const {
  return IsBlank(displayName_) ? key_ : displayName_;
}
// The key decides: with one set, a blank id falls back to it and passes, while an id alone does
// not make up for a blank key.
bool AchievementDefinition::IsValid() const { return !IsBlank(key_) && !IsBlank(GooglePlayId()); }

// Each definition is tested by key and by id before the next one, so an earlier definition whose
// id equals the text wins over a later one whose key does. The pointer leads into the config's
// list and is valid until that list is replaced or the config goes away.
const AchievementDefinition* AchievementsConfig::TryGetByKey(std::string_view key) const {
  if (IsBlank(key)) return nullptr;
  for (const AchievementDefinition& definition : achievements_)
    if (definition.Key() == key || definition.GooglePlayId() == key) return &definition;
  return nullptr;
}

// Compares the id after its fallback, so a definition without a stored id is found by its key.
const AchievementDefinition* AchievementsConfig::TryGetByGooglePlayId(std::string_view id) const {
  if (IsBlank(id)) return nullptr;
  for (const AchievementDefinition& definition : achievements_)
    if (definition.GooglePlayId() == id) return &definition;
  return nullptr;
}

bool AchievementsServiceOptions::IsSignedIn() const {
  if (AuthorizationService != nullptr) return AuthorizationService->IsSignedIn();
  if (IsSignedInProvider) return IsSignedInProvider();
  const platform::IPlayGamesClient* client = platform::PlayGamesPlatform::Instance();
  return client != nullptr && client->IsAuthenticated();
}

// Success here means the check went through, not that the achievement is completed; IsCompleted
// tells that. Error keeps its default code of None.
AchievementCheckResult AchievementCheckResult::Checked(const AchievementDefinition& definition,
                                                       bool isCompleted, bool hasReportedProgress,
                                                       double percentCompleted,
                                                       engine::DateTime lastReportedDate,
                                                       std::string message) {
  AchievementCheckResult result;
  result.Status = AchievementsStatus::Success;
  result.Key = definition.Key();
  result.GooglePlayId = definition.GooglePlayId();
  result.DisplayName = definition.DisplayName();
  result.IsCompleted = isCompleted;
  result.HasReportedProgress = hasReportedProgress;
  result.PercentCompleted = percentCompleted;
  result.LastReportedDate = lastReportedDate;
  result.Message = std::move(message);
  return result;
}

// DisplayName stays unset, as an error carries none, and the progress fields keep their defaults
// of false and 0.
AchievementCheckResult AchievementCheckResult::Failed(AchievementsStatus status,
                                                      const AchievementsError& error) {
  AchievementCheckResult result;
  result.Status = status;
  result.Key = error.Key;
  result.GooglePlayId = error.GooglePlayId;
  result.Message = error.Message;
  result.Error = error;
  return result;
}

AchievementOperationResult AchievementOperationResult::Succeeded(const AchievementDefinition& definition,
                                                                 std::string message) {
  AchievementOperationResult result;
  result.Status = AchievementsStatus::Success;
  result.Key = definition.Key();
  result.GooglePlayId = definition.GooglePlayId();
  result.DisplayName = definition.DisplayName();
  result.Message = std::move(message);
  return result;
}

// A null error is allowed and leaves key, id and message unset and the error at None, so the
// status alone tells of the failure.
AchievementOperationResult AchievementOperationResult::Failed(AchievementsStatus status,
                                                              const AchievementsError* error) {
  AchievementOperationResult result;
  result.Status = status;
  if (error != nullptr) {
    result.Key = error->Key;
    result.GooglePlayId = error->GooglePlayId;
    result.Message = error->Message;
    result.Error = *error;
  }
  return result;
}

// Sets Initialized rather than Success, as that is what this type's Success() looks for.
AchievementsInitializeResult AchievementsInitializeResult::Initialized(std::string message) {
  AchievementsInitializeResult result;
  result.Status = AchievementsStatus::Initialized;
  result.Message = std::move(message);
  return result;
}

// A null error is replaced by one with the code Unknown, unlike in AchievementOperationResult, so
// the result carries a text either way.
AchievementsInitializeResult AchievementsInitializeResult::Failed(AchievementsStatus status,
                                                                  const AchievementsError* error) {
  AchievementsInitializeResult result;
  result.Status = status;
  result.Error = error != nullptr ? *error
                                  : AchievementsError(AchievementsErrorCode::Unknown,
                                                      "Unknown achievements initialization error.");
  // Read from Error once that is settled, so the fallback text reaches Message too.
  result.Message = result.Error.Message;
  return result;
}

}  // namespace tarn::authcloudsave
