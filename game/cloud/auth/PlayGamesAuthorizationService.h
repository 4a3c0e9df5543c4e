#pragma once

// Signs the player in to Google Play Games and publishes the outcome as events and the
// identity as properties. No state on disk, no retries (the caller signs in again when
// it wants to), no sign-out of its own. The platform client is activated once per
// instance, before the first sign-in; a failed activation is tried again next time.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "game/cloud/auth/IAuthorizationService.h"

namespace tarn::platform {
enum class SignInStatus : std::int32_t;
}

namespace tarn::authcloudsave {

class PlayGamesAuthorizationService : public IAuthorizationService {
 public:
  static constexpr std::string_view PlayGamesProviderId = "playgames";

  PlayGamesAuthorizationService();
  ~PlayGamesAuthorizationService() override;
  PlayGamesAuthorizationService(const PlayGamesAuthorizationService&) = delete;
  PlayGamesAuthorizationService& operator=(const PlayGamesAuthorizationService&) = delete;

  engine::Event<const AuthInitializeResult&>& InitializeSucceeded() override { return initializeSucceeded_; }
  engine::Event<const AuthError&>& InitializeFailed() override { return initializeFailed_; }
  engine::Event<const AuthResult&>& SignInSucceeded() override { return signInSucceeded_; }
  engine::Event<const AuthError&>& SignInFailed() override { return signInFailed_; }
  engine::Event<>& SignInCanceled() override { return signInCanceled_; }
  engine::Event<>& SignedOut() override { return signedOut_; }
  engine::Event<const AuthStateChangedData&>& AuthStateChanged() override { return authStateChanged_; }

  bool IsInitialized() const override { return isInitialized_; }
  bool IsSignedIn() const override { return isSignedIn_; }
  std::optional<std::string> UserId() const override { return userId_; }
  std::optional<std::string> DisplayName() const override { return displayName_; }
  std::optional<std::string> Email() const override { return email_; }
  std::optional<std::string> ProviderId() const override { return providerId_; }

  // Never fails and does not touch the platform.
  void Initialize(const AuthServiceOptions* options) override;
  // Starts one platform sign-in per call; the outcome comes as events.
  void SignIn() override;
  // Local only: the platform client is not told.
  void SignOut() override;

  const AuthServiceOptions& Options() const { return options_; }

 private:
  void OnSignInCompleted(platform::SignInStatus status);
  void FailSignIn(AuthErrorCode code, std::string_view message, std::optional<std::string> rawMessage = {},
                  std::exception_ptr exception = nullptr);
  void CancelSignIn(std::string_view message);
  void ClearIdentity();
  void RaiseStateChanged();
  void RaiseStateChanged(AuthStatus status);

  engine::Event<const AuthInitializeResult&> initializeSucceeded_;
  engine::Event<const AuthError&> initializeFailed_;
  engine::Event<const AuthResult&> signInSucceeded_;
  engine::Event<const AuthError&> signInFailed_;
  engine::Event<> signInCanceled_;
  engine::Event<> signedOut_;
  engine::Event<const AuthStateChangedData&> authStateChanged_;

  bool isInitialized_ = false;
  bool isSignedIn_ = false;
  std::optional<std::string> userId_, displayName_, email_, providerId_;
  AuthServiceOptions options_;
  bool platformActivated_ = false;
  // Platform answers that arrive after this instance is gone find it expired.
  std::shared_ptr<PlayGamesAuthorizationService*> alive_;
};

}  // namespace tarn::authcloudsave
