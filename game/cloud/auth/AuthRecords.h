#pragma once

// The records a sign-in service reports with: statuses, errors, the result of an
// attempt or of initialisation, the identity published on every change, and the
// options it is initialised with.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace tarn::authcloudsave {

enum class AuthStatus : std::int32_t {
  NotInitialized = 0,
  Initialized = 1,
  SignedIn = 2,
  SignedOut = 3,
  Canceled = 4,
  Failed = 5,
};
std::string_view ToString(AuthStatus status);

// The numbers other sign-in back ends use stay reserved.
enum class AuthErrorCode : std::int32_t {
  None = 0,
  NotInitialized = 1,
  FirebaseUnavailable = 2,
  GooglePlayUnavailable = 3,
  GooglePlaySignInFailed = 4,
  ServerAuthCodeMissing = 5,
  FirebaseCredentialFailed = 6,
  FirebaseSignInFailed = 7,
  SignInCanceled = 8,
  SignOutFailed = 9,
  OperationCanceled = 10,
  Unknown = 11,
};
std::string_view ToString(AuthErrorCode code);

class AuthError {
 public:
  // An empty message reads as the code's name.
  explicit AuthError(AuthErrorCode code, std::string_view message = {},
                     std::optional<std::string> rawMessage = std::nullopt,
                     std::exception_ptr exception = nullptr);
  // Code None; its message reads "None".
  static AuthError None();

  AuthErrorCode Code() const { return code_; }
  const std::string& Message() const { return message_; }
  const std::optional<std::string>& RawMessage() const { return rawMessage_; }
  const std::exception_ptr& Exception() const { return exception_; }

 private:
  AuthErrorCode code_;
  std::string message_;
  std::optional<std::string> rawMessage_;
  std::exception_ptr exception_;
};

// One sign-in attempt.
struct AuthResult {
  AuthStatus Status = AuthStatus::NotInitialized;
  std::optional<std::string> UserId, DisplayName, Email, ProviderId, Message;
  AuthError Error = AuthError::None();

  bool Success() const { return Status == AuthStatus::SignedIn; }
  bool Canceled() const { return Status == AuthStatus::Canceled; }

  static AuthResult SignedIn(std::optional<std::string> userId, std::optional<std::string> displayName,
                             std::optional<std::string> email, std::optional<std::string> providerId,
                             std::optional<std::string> message);
  // No message reads "Authorization was canceled."; the error is SignInCanceled.
  static AuthResult CanceledResult(const std::optional<std::string>& message = std::nullopt);
  // No error reads as Unknown, "Unknown authorization error.".
  static AuthResult Failed(const std::optional<AuthError>& error);
};

// Initialisation of a sign-in service.
struct AuthInitializeResult {
  AuthStatus Status = AuthStatus::NotInitialized;
  std::optional<std::string> UserId, DisplayName, Email, ProviderId, Message;
  AuthError Error = AuthError::None();

  bool Success() const { return Status == AuthStatus::Initialized || Status == AuthStatus::SignedIn; }

  static AuthInitializeResult Initialized(std::optional<std::string> message);
  static AuthInitializeResult SignedIn(std::optional<std::string> userId,
                                       std::optional<std::string> displayName,
                                       std::optional<std::string> email,
                                       std::optional<std::string> providerId,
                                       std::optional<std::string> message);
  // No error reads as Unknown, "Unknown authorization initialization error.".
  static AuthInitializeResult Failed(const std::optional<AuthError>& error);
};

// The identity published with every change of the sign-in state.
struct AuthStateChangedData {
  AuthStatus Status = AuthStatus::NotInitialized;
  bool IsSignedIn = false;
  std::optional<std::string> UserId, DisplayName, Email, ProviderId;
};

struct AuthServiceOptions {
  bool ActivateGooglePlayGames = true;  // activate the platform client before the first sign-in
  bool EnableGooglePlayGamesDebugLog = false;
  bool UseManualGooglePlaySignIn = true;  // false: the platform's plain sign-in operation
  bool ForceRefreshServerAuthCode = false;
  bool AllowEditorMockAuth = true;
  std::string EditorMockUserId = "editor-user";
  std::string EditorMockDisplayName = "Editor User";
  std::string EditorMockEmail = "editor@example.com";
  std::string ProviderId = "google.com";
};

}  // namespace tarn::authcloudsave
