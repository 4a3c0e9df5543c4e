/*
 * Stands in for the platform's sign-in, with the test playing the platform. Code under test
 * subscribes through the event accessors and calls Initialize or SignIn, which just count; the
 * test then calls an outcome method, which updates the public state where needed and invokes the
 * matching event. Handlers run inside that outcome call.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "game/cloud/auth/IAuthorizationService.h"

namespace tarn::test {

// A sign-in service whose answers the test gives: each call is only recorded, and the
// test raises the outcome when it wants it, as the platform answers in a later frame.
class ScriptedAuthorization : public authcloudsave::IAuthorizationService {
 public:
  using AuthError = authcloudsave::AuthError;
  using AuthErrorCode = authcloudsave::AuthErrorCode;

  engine::Event<const authcloudsave::AuthInitializeResult&>& InitializeSucceeded() override {
    return initializeSucceeded_;
  }
  engine::Event<const AuthError&>& InitializeFailed() override { return initializeFailed_; }
  engine::Event<const authcloudsave::AuthResult&>& SignInSucceeded() override { return signInSucceeded_; }
  engine::Event<const AuthError&>& SignInFailed() override { return signInFailed_; }
  engine::Event<>& SignInCanceled() override { return signInCanceled_; }
  engine::Event<>& SignedOut() override { return signedOut_; }
  engine::Event<const authcloudsave::AuthStateChangedData&>& AuthStateChanged() override {
    return authStateChanged_;
  }

  bool IsInitialized() const override { return initialized; }
  bool IsSignedIn() const override { return signedIn; }
  // The id is reported just while signed in; after SignOut the stored userId remains but is
  // hidden.
  std::optional<std::string> UserId() const override { return signedIn ? userId : std::nullopt; }
  std::optional<std::string> DisplayName() const override { return UserId(); }
  std::optional<std::string> Email() const override { return std::nullopt; }
  std::optional<std::string> ProviderId() const override { return std::nullopt; }

  void Initialize(const authcloudsave::AuthServiceOptions* options) override {
    ++initializeCalls;
    // The options are copied, so a test can inspect them after the caller's object is gone. A null
    // call still counts but keeps the options of an earlier one.
    if (options != nullptr) lastOptions = *options;
  }
  void SignIn() override { ++signInCalls; }
  // Takes effect at once and raises no event, unlike the scripted outcomes.
  void SignOut() override { signedIn = false; }

  // ---- outcomes ----
  void AnswerInitialize(bool success) {
    // The flag is set before the event, so a handler asking IsInitialized sees the new answer. A
    // failure also clears an earlier success.
    initialized = success;
    if (success) {
      initializeSucceeded_.Invoke(authcloudsave::AuthInitializeResult::Initialized("initialized"));
    } else {
      initializeFailed_.Invoke(AuthError(AuthErrorCode::GooglePlayUnavailable));
    }
  }
  void AnswerSignIn(std::string id) {
    // Id and flag both change before the event, so a handler that reads UserId gets the new id and
    // not an empty optional.
    userId = std::move(id);
    signedIn = true;
    signInSucceeded_.Invoke(authcloudsave::AuthResult::SignedIn(userId, userId, {}, {}, {}));
  }
  // Failing or cancelling leaves signedIn and userId as they were, so an earlier sign-in survives
  // it.
  void FailSignIn() { signInFailed_.Invoke(AuthError(AuthErrorCode::GooglePlaySignInFailed)); }
  void CancelSignIn() { signInCanceled_.Invoke(); }

  bool initialized = false;
  bool signedIn = false;
  std::optional<std::string> userId;
  int initializeCalls = 0;
  int signInCalls = 0;
  std::optional<authcloudsave::AuthServiceOptions> lastOptions;

 private:
  engine::Event<const authcloudsave::AuthInitializeResult&> initializeSucceeded_;
  engine::Event<const AuthError&> initializeFailed_;
  engine::Event<const authcloudsave::AuthResult&> signInSucceeded_;
  engine::Event<const AuthError&> signInFailed_;
  engine::Event<> signInCanceled_;
  engine::Event<> signedOut_;
  engine::Event<const authcloudsave::AuthStateChangedData&> authStateChanged_;
};

}  // namespace tarn::test
