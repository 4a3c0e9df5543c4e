/*
 * Builds the sign-in records so that status, message and error agree. Each static factory starts
 * from a default record, with status NotInitialized and error None, then sets the status and fills
 * in what that outcome carries. Failed results copy their message from the error, and the
 * AuthError constructor falls back on the name tables when it is given no text.
 */
#include "game/cloud/auth/AuthRecords.h"

#include <utility>

#include "engine/text/EnumNames.h"

namespace tarn::authcloudsave {

// The names are written out by hand, so a new status needs its own row and a renamed one keeps its
// old text until the row is edited.
std::string_view ToString(AuthStatus status) {
  static constexpr engine::EnumName<AuthStatus> kNames[] = {
      {AuthStatus::NotInitialized, "NotInitialized"},
      {AuthStatus::Initialized, "Initialized"},
      {AuthStatus::SignedIn, "SignedIn"},
      {AuthStatus::SignedOut, "SignedOut"},
      {AuthStatus::Canceled, "Canceled"},
      {AuthStatus::Failed, "Failed"},
  };
  return engine::EnumNameOr(status, kNames, "Failed");
}

// These names double as messages through the AuthError constructor, so changing a text here also
// changes what Message() returns for errors built without one.
std::string_view ToString(AuthErrorCode code) {
  static constexpr engine::EnumName<AuthErrorCode> kNames[] = {
      {AuthErrorCode::None, "None"},
      {AuthErrorCode::NotInitialized, "NotInitialized"},
      {AuthErrorCode::FirebaseUnavailable, "FirebaseUnavailable"},
      {AuthErrorCode::GooglePlayUnavailable, "GooglePlayUnavailable"},
      {AuthErrorCode::GooglePlaySignInFailed, "GooglePlaySignInFailed"},
      {AuthErrorCode::ServerAuthCodeMissing, "ServerAuthCodeMissing"},
      {AuthErrorCode::FirebaseCredentialFailed, "FirebaseCredentialFailed"},
      {AuthErrorCode::FirebaseSignInFailed, "FirebaseSignInFailed"},
      {AuthErrorCode::SignInCanceled, "SignInCanceled"},
      {AuthErrorCode::SignOutFailed, "SignOutFailed"},
      {AuthErrorCode::OperationCanceled, "OperationCanceled"},
      {AuthErrorCode::Unknown, "Unknown"},
  };
  return engine::EnumNameOr(code, kNames, "Unknown");
}

// The text is copied, so the view need not outlive the call. The raw message and the exception are
// stored as passed and may be absent or null.
AuthError::AuthError(AuthErrorCode code, std::string_view message, std::optional<std::string> rawMessage,
                     std::exception_ptr exception)
    : code_(code),
      message_(message.empty() ? std::string(ToString(code)) : std::string(message)),
      rawMessage_(std::move(rawMessage)),
      exception_(std::move(exception)) {}

AuthError AuthError::None() { return AuthError(AuthErrorCode::None); }

AuthResult AuthResult::SignedIn(std::optional<std::string> userId, std::optional<std::string> displayName,
                                std::optional<std::string> email, std::optional<std::string> providerId,
                                std::optional<std::string> message) {
  AuthResult result;
  result.Status = AuthStatus::SignedIn;
  result.UserId = std::move(userId);
  result.DisplayName = std::move(displayName);
  result.Email = std::move(email);
  result.ProviderId = std::move(providerId);
  result.Message = std::move(message);
  return result;
}

AuthResult AuthResult::CanceledResult(const std::optional<std::string>& message) {
  AuthResult result;
  result.Status = AuthStatus::Canceled;
  // Only an absent message gets the default. An empty string is kept here, while the error below
  // then reads "SignInCanceled".
  result.Message = message.value_or("Authorization was canceled.");
  // Relies on the line above, which always fills Message, so the dereference has a value.
  result.Error = AuthError(AuthErrorCode::SignInCanceled, *result.Message);
  return result;
}

AuthResult AuthResult::Failed(const std::optional<AuthError>& error) {
  AuthResult result;
  result.Status = AuthStatus::Failed;
  // A given error keeps its own code and text; the fallback covers only an absent one.
  result.Error = error.value_or(AuthError(AuthErrorCode::Unknown, "Unknown authorization error."));
  result.Message = result.Error.Message();
  return result;
}

AuthInitializeResult AuthInitializeResult::Initialized(std::optional<std::string> message) {
  AuthInitializeResult result;
  result.Status = AuthStatus::Initialized;
  result.Message = std::move(message);
  return result;
}

// Success() is true for this status and for Initialized alike, so a caller that needs an identity
// has to look at Status.
AuthInitializeResult AuthInitializeResult::SignedIn(std::optional<std::string> userId,
                                                    std::optional<std::string> displayName,
                                                    std::optional<std::string> email,
                                                    std::optional<std::string> providerId,
                                                    std::optional<std::string> message) {
  AuthInitializeResult result;
  result.Status = AuthStatus::SignedIn;
  result.UserId = std::move(userId);
  result.DisplayName = std::move(displayName);
  result.Email = std::move(email);
  result.ProviderId = std::move(providerId);
  result.Message = std::move(message);
  return result;
}

AuthInitializeResult AuthInitializeResult::Failed(const std::optional<AuthError>& error) {
  AuthInitializeResult result;
  result.Status = AuthStatus::Failed;
  result.Error =
      error.value_or(AuthError(AuthErrorCode::Unknown, "Unknown authorization initialization error."));
  result.Message = result.Error.Message();
  return result;
}

}  // namespace tarn::authcloudsave
