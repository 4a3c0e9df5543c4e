/*
 * Signs the player in through the games platform and publishes the outcome as events. SignIn
 * starts an asynchronous request whose status comes back to OnSignInCompleted, which reads the
 * player from the client and stores the identity before raising anything. Every other way out goes
 * through FailSignIn or CancelSignIn, which leave the stored identity alone. Initialize has to
 * come before SignIn, and each outcome raises its own event as well as a state change.
 */
#include "game/cloud/auth/PlayGamesAuthorizationService.h"

#include <exception>
#include <utility>

#include "engine/text/Format.h"
#include "platform/gameservices/PlayGamesPlatform.h"

namespace tarn::authcloudsave {

using platform::PlayGamesPlatform;
using platform::SignInStatus;

namespace {
// Rethrowing is the way to reach the text behind an exception_ptr. A null pointer, or an exception
// not derived from std::exception, gives "unknown error".
std::string MessageOf(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown error";
}
}  // namespace

// The shared pointer holds this object's address and serves as its life token: callbacks keep weak
// references that expire when the service is destroyed.
PlayGamesAuthorizationService::PlayGamesAuthorizationService()
    : alive_(std::make_shared<PlayGamesAuthorizationService*>(this)) {}

PlayGamesAuthorizationService::~PlayGamesAuthorizationService() = default;

void PlayGamesAuthorizationService::Initialize(const AuthServiceOptions* options) {
  // Null options reset to the defaults rather than keeping those of an earlier call. The identity
  // is dropped too, with no state change raised for it.
  options_ = options != nullptr ? *options : AuthServiceOptions{};
  isInitialized_ = true;
  ClearIdentity();
  initializeSucceeded_.Invoke(AuthInitializeResult::Initialized("Authorization service initialized."));
}

void PlayGamesAuthorizationService::SignIn() {
  if (!isInitialized_) {
    FailSignIn(AuthErrorCode::NotInitialized, "Authorization service is not initialized.");
    return;
  }
  try {
    if (options_.ActivateGooglePlayGames && !platformActivated_) {
      PlayGamesPlatform::SetDebugLogEnabled(options_.EnableGooglePlayGamesDebugLog);
      PlayGamesPlatform::Activate();
      // Set only after Activate returns, so an activation that throws is tried again at the next
      // SignIn.
      platformActivated_ = true;
    }
    platform::IPlayGamesClient* client = PlayGamesPlatform::Instance();
    // Throwing sends a missing client down the same path as a failing platform call: the catch
    // below reports both as GooglePlayUnavailable, with this text as the raw message.
    if (client == nullptr) throw platform::GamesServicesError("no games services client on this device");
    const std::weak_ptr<PlayGamesAuthorizationService*> alive = alive_;
    // Captures the weak token instead of this, so an answer that arrives after the service is
    // destroyed is ignored.
    auto completed = [alive](SignInStatus status) {
      if (const auto self = alive.lock()) (*self)->OnSignInCompleted(status);
    };
    if (options_.UseManualGooglePlaySignIn) {
      client->ManuallyAuthenticate(std::move(completed));
    } else {
      client->Authenticate(std::move(completed));
    }
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    FailSignIn(AuthErrorCode::GooglePlayUnavailable, "Google Play Games is unavailable.", MessageOf(error),
               error);
  }
}

void PlayGamesAuthorizationService::OnSignInCompleted(SignInStatus status) {
  if (status == SignInStatus::Canceled) {
    CancelSignIn("Google Play Games sign-in was canceled.");
    return;
  }
  if (status != SignInStatus::Success) {
    FailSignIn(AuthErrorCode::GooglePlaySignInFailed,
               engine::FormatString("Google Play Games sign-in failed: {0}", platform::ToString(status)));
    return;
  }
  // Read into locals first, so a lookup that throws or returns an unusable id leaves the earlier
  // identity whole.
  std::string userId, displayName;
  try {
    platform::IPlayGamesClient* client = PlayGamesPlatform::Instance();
    if (client == nullptr) throw platform::GamesServicesError("no games services client on this device");
    userId = client->GetUserId();
    displayName = client->GetUserDisplayName();
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    FailSignIn(AuthErrorCode::GooglePlaySignInFailed, "Google Play Games player is unavailable.",
               MessageOf(error), error);
    return;
  }
  // An id of "0" counts as no player, just like an empty one, even though the platform reported
  // success.
  if (userId.empty() || userId == "0") {
    FailSignIn(AuthErrorCode::GooglePlaySignInFailed, "Google Play Games returned no player id.");
    return;
  }
  // The fields are set before the events, so a handler that queries the service already sees the
  // new player. The strings are copied because the result below still needs them.
  userId_ = userId;
  displayName_ = displayName;
  email_.reset();
  providerId_ = std::string(PlayGamesProviderId);
  isSignedIn_ = true;
  signInSucceeded_.Invoke(AuthResult::SignedIn(userId, displayName, std::nullopt,
                                               std::string(PlayGamesProviderId),
                                               "Google Play Games sign-in completed."));
  RaiseStateChanged();
}

void PlayGamesAuthorizationService::SignOut() {
  // Clears only this service's identity and makes no platform call. Clearing first makes the state
  // change read SignedOut.
  ClearIdentity();
  RaiseStateChanged();
  signedOut_.Invoke();
}

// The identity of an earlier success stays: a failed attempt changes nothing of it.
void PlayGamesAuthorizationService::FailSignIn(AuthErrorCode code, std::string_view message,
                                               std::optional<std::string> rawMessage,
                                               std::exception_ptr exception) {
  signInFailed_.Invoke(AuthError(code, message, std::move(rawMessage), std::move(exception)));
  RaiseStateChanged(AuthStatus::Failed);
}

void PlayGamesAuthorizationService::CancelSignIn(std::string_view message) {
  const AuthResult result = AuthResult::CanceledResult(std::string(message));
  (void)result;  // the library's record of the attempt; the event carries nothing
  signInCanceled_.Invoke();
  RaiseStateChanged(AuthStatus::Canceled);
}

void PlayGamesAuthorizationService::ClearIdentity() {
  userId_.reset();
  displayName_.reset();
  email_.reset();
  providerId_.reset();
  isSignedIn_ = false;
}

// Derives the status from isSignedIn_, so it suits only changes that have already been stored.
// Failed and Canceled need the overload that takes a status.
void PlayGamesAuthorizationService::RaiseStateChanged() {
  if (!authStateChanged_.HasSubscribers()) return;
  AuthStateChangedData data;
  data.Status = isSignedIn_ ? AuthStatus::SignedIn : AuthStatus::SignedOut;
  data.IsSignedIn = isSignedIn_;
  data.UserId = userId_;
  data.DisplayName = displayName_;
  data.Email = email_;
  data.ProviderId = providerId_;
  authStateChanged_.Invoke(data);
}

// A failed or cancelled attempt publishes no identity.
void PlayGamesAuthorizationService::RaiseStateChanged(AuthStatus status) {
  if (!authStateChanged_.HasSubscribers()) return;
  AuthStateChangedData data;
  // IsSignedIn keeps its default of false here. If a signed-in player cancels a second attempt,
  // listeners get Canceled, false and no user id, while isSignedIn_ and userId_ keep their values.
  data.Status = status;
  authStateChanged_.Invoke(data);
}

}  // namespace tarn::authcloudsave
