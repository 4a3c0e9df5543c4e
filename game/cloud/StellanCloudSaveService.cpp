/*
 * Drives a chain of sign-in, store initialisation and attachment to the progress sync, where each
 * step is started by the event that reports the previous one. Prepare must subscribe to those
 * events before StartAfterFirebaseReady begins the chain. A failure or cancellation at any step
 * tells the sync that the cloud is unavailable. Four flags record how far the chain got, so that a
 * restored connection resumes it at the right step. The restore gate starts the same chain and
 * waits on the sync's state rather than on the chain itself.
 */
#include "game/cloud/StellanCloudSaveService.h"

#include <string>
#include <utility>

#include "game/cloud/ProgressCloudSyncService.h"
#include "game/cloud/auth/IAuthorizationService.h"
#include "game/cloud/auth/PlayGamesAuthorizationService.h"
#include "game/cloud/savedgame/ICloudSaveService.h"
#include "game/cloud/savedgame/PlayGamesSavedGameCloudSaveService.h"
#include "game/core/connectivity/InternetConnectionCheckerService.h"
#include "game/core/services/ActiveTime.h"
#include "game/core/services/ServiceLocator.h"
#include "game/remote/RemoteConfigService.h"

namespace tarn {

using authcloudsave::AuthError;
using authcloudsave::AuthInitializeResult;
using authcloudsave::AuthResult;
using authcloudsave::CloudSaveError;
using authcloudsave::CloudSaveInitializeResult;

// Delegates with nulls to fill in the shared options, then creates the real services. The
// authorization pointer in the store options must be set again because the delegated constructor
// saw null.
StellanCloudSaveService::StellanCloudSaveService() : StellanCloudSaveService(nullptr, nullptr) {
  authorization_ = std::make_unique<authcloudsave::PlayGamesAuthorizationService>();
  auto savedGames = std::make_unique<authcloudsave::PlayGamesSavedGameCloudSaveService>();
  // The raw pointer is taken before ownership moves to store_, so the disposer can call Dispose on
  // the concrete class. It must run while store_ still owns that object.
  disposeStore_ = [store = savedGames.get()] { store->Dispose(); };
  store_ = std::move(savedGames);
  storeOptions_.AuthorizationService = authorization_.get();
}

StellanCloudSaveService::StellanCloudSaveService(
    std::unique_ptr<authcloudsave::IAuthorizationService> authorization,
    std::unique_ptr<authcloudsave::ICloudSaveService> store, StoreDisposer disposeStore)
    : authorization_(std::move(authorization)),
      store_(std::move(store)),
      disposeStore_(std::move(disposeStore)) {
  // The editor's mock sign-in is not part of this game: the option is passed on as the
  // sign-in service expects it and never read.
  authOptions_.AllowEditorMockAuth = true;
  authOptions_.UseManualGooglePlaySignIn = false;
  authOptions_.ForceRefreshServerAuthCode = false;
  // Reads the member, not the parameter, which is null after the move. The options only borrow the
  // pointer.
  storeOptions_.AuthorizationService = authorization_.get();
  storeOptions_.RequireSignedInUser = true;
  storeOptions_.SavedGameFileName = std::string(SavedGameFileName);
  storeOptions_.SavedGameDescription = std::string(SavedGameDescription);
}

StellanCloudSaveService::~StellanCloudSaveService() { *alive_ = false; }

authcloudsave::PlayGamesSavedGameCloudSaveService* StellanCloudSaveService::SavedGames() const {
  // The cast also gives null when there is no store at all.
  return dynamic_cast<authcloudsave::PlayGamesSavedGameCloudSaveService*>(store_.get());
}

void StellanCloudSaveService::Prepare() {
  // The closure captures this service, so Dispose withdraws the gate under the same key.
  RemoteConfigService::PublishInitialRestoreGate(this, [this] { return EnsureInitialRestoreAsync(); });
  if (authorization_) {
    auto& auth = *authorization_;
    subscriptions_.push_back(auth.InitializeSucceeded().Subscribe(
        [this](const AuthInitializeResult& r) { OnAuthInitialized(r); }));
    subscriptions_.push_back(auth.InitializeFailed().Subscribe([this](const AuthError&) { OnFailure(); }));
    subscriptions_.push_back(auth.SignInFailed().Subscribe([this](const AuthError&) { OnFailure(); }));
    subscriptions_.push_back(
        auth.SignInSucceeded().Subscribe([this](const AuthResult& r) { OnSignedIn(r); }));
    subscriptions_.push_back(auth.SignInCanceled().Subscribe([this] { OnSignInCanceled(); }));
  }
  if (store_) {
    subscriptions_.push_back(store_->InitializeSucceeded().Subscribe(
        [this](const CloudSaveInitializeResult&) { OnCloudSaveInitialized(); }));
    subscriptions_.push_back(
        store_->InitializeFailed().Subscribe([this](const CloudSaveError&) { OnFailure(); }));
  }
  ServiceLocator::TryGet(internet);
  // Without a connection checker there are no automatic retries, and the device never counts as
  // confirmed offline.
  if (internet != nullptr)
    subscriptions_.push_back(internet->OnConnectionRestored().Subscribe([this] { OnConnectionRestored(); }));
}

void StellanCloudSaveService::Initialize() {}

void StellanCloudSaveService::Dispose() {
  RemoteConfigService::WithdrawInitialRestoreGate(this);
  // Subscriptions go before the store, so events raised during its disposal no longer reach this
  // service.
  subscriptions_.clear();
  internet = nullptr;
  // The disposer is emptied before it is called, so a second Dispose does not release the store
  // twice.
  if (disposeStore_) std::exchange(disposeStore_, {})();
}

bool StellanCloudSaveService::IsConfirmedOffline() const {
  // Until the first check completes, the state is unknown and counts as not offline.
  return internet != nullptr && internet->IsFirstCheckCompleted() && !internet->HasInternet();
}

void StellanCloudSaveService::StartAfterFirebaseReady() {
  if (started) return;
  // Set before Initialize, so a call arriving while sign-in starts cannot start it again.
  started = true;
  if (!authorization_) {
    ProgressCloudSyncService::NotifyCloudUnavailable();
    return;
  }
  authorization_->Initialize(&authOptions_);
}

void StellanCloudSaveService::OnAuthInitialized(const AuthInitializeResult& result) {
  if (result.Success()) {
    authorization_->SignIn();
  } else {
    ProgressCloudSyncService::NotifyCloudUnavailable();
  }
}

void StellanCloudSaveService::OnSignedIn(const AuthResult& result) {
  std::string userId = result.UserId.value_or(std::string());
  // The result may lack an id, in which case the sign-in service is asked; the id passed on can
  // still be empty.
  if (userId.empty()) userId = authorization_->UserId().value_or(std::string());
  // The user is announced before the store opens, so the sync knows the account by the time Attach
  // runs.
  ProgressCloudSyncService::NotifyUserSignedIn(userId, UserBackendName);
  InitializeCloudSave();
}

void StellanCloudSaveService::InitializeCloudSave() {
  if (!store_) {
    OnFailure();
    return;
  }
  store_->Initialize(&storeOptions_);
}

void StellanCloudSaveService::OnCloudSaveInitialized() {
  // From here on, restored connections are ignored by OnConnectionRestored.
  cloudAttached = true;
  reconnectAttemptRunning = false;
  ProgressCloudSyncService::Attach(store_.get(), true, UserBackendName, BackendName);
}

void StellanCloudSaveService::OnFailure() {
  // Ends the running attempt, so the next restored connection may try again.
  reconnectAttemptRunning = false;
  ProgressCloudSyncService::NotifyCloudUnavailable();
}

void StellanCloudSaveService::OnSignInCanceled() {
  // Nothing lowers this flag again, so a cancelled sign-in is not repeated automatically.
  signInCanceled = true;
  reconnectAttemptRunning = false;
  ProgressCloudSyncService::NotifyCloudUnavailable();
}

// Resumes at the first unfinished step: a signed-in player whose store failed gets only the store
// opened again, while an initialised service without a user goes straight to SignIn.
void StellanCloudSaveService::OnConnectionRestored() {
  if (!started || cloudAttached || signInCanceled || reconnectAttemptRunning || !authorization_) return;
  reconnectAttemptRunning = true;
  if (authorization_->IsInitialized() && authorization_->IsSignedIn()) {
    InitializeCloudSave();
  } else if (authorization_->IsInitialized()) {
    authorization_->SignIn();
  } else {
    // StartAfterFirebaseReady returns at once while started is true, so it must be lowered first.
    started = false;
    StartAfterFirebaseReady();
  }
}

std::function<bool()> StellanCloudSaveService::GateCondition(bool (*done)()) const {
  // A disposed and destroyed service has nothing left to wait for.
  return [this, done, weak = std::weak_ptr<bool>(alive_)] {
    const auto flag = weak.lock();
    // The order matters: the flag is tested first, so IsConfirmedOffline is not called on a
    // destroyed service.
    return !flag || !*flag || done() || IsConfirmedOffline();
  };
}

// Static, so it can be asked after the service is destroyed.
bool StellanCloudSaveService::Gone(const std::weak_ptr<bool>& alive) {
  const auto flag = alive.lock();
  return !flag || !*flag;
}

// The waits are built outside the coroutine: closures that live in a coroutine frame
// are what this compiler is known to destroy twice.
engine::Task<> StellanCloudSaveService::EnsureInitialRestoreAsync() {
  // Copied into the coroutine because the member may no longer exist after a wait.
  const std::weak_ptr<bool> alive = alive_;
  StartAfterFirebaseReady();
  co_await ActiveTime::WaitUntil(GateCondition(&ProgressCloudSyncService::IsUserChecked),
                                 UserCheckTimeoutSeconds);
  // Gone must come first, since IsConfirmedOffline reads members.
  if (Gone(alive) || IsConfirmedOffline()) co_return;
  // With local progress the player can start at once, and the reconcile finishes in the
  // background.
  if (ProgressCloudSyncService::HasLocalProgress()) co_return;
  // Also runs when the first wait timed out, so a device without progress can be held for 10 plus
  // 30 counted seconds.
  co_await ActiveTime::WaitUntil(GateCondition(&ProgressCloudSyncService::IsInitialReconcileDone),
                                 InitialRestoreGateTimeoutSeconds);
}

}  // namespace tarn
