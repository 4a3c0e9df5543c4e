#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "game/base/IService.h"
#include "game/cloud/auth/AuthRecords.h"
#include "game/cloud/savedgame/CloudSaveServiceOptions.h"

namespace tarn {

namespace authcloudsave {
class IAuthorizationService;
class ICloudSaveService;
class PlayGamesSavedGameCloudSaveService;
}  // namespace authcloudsave

class InternetConnectionCheckerService;

// Connects the game to its cloud save: signs the player in, initialises the saved-game
// store for that player and attaches it to the progress sync, reports the cloud as
// unavailable when sign-in or the store fails, and tries again when connectivity
// returns (unless the player cancelled). Its restore gate holds the start-up at the
// loading screen until the account is known and, on a device without local progress,
// until the first reconcile brought the cloud progress in; each wait counts at most
// one second per frame and ends at once on a device confirmed offline.
class StellanCloudSaveService : public IService {
  TARN_SERVICE_TYPE(StellanCloudSaveService)

 public:
  static constexpr std::string_view BackendName = "SavedGames";
  static constexpr std::string_view UserBackendName = "pgs";
  static constexpr std::string_view SavedGameFileName = "rovenhale_progress";
  static constexpr std::string_view SavedGameDescription = "Rovenhale progress";
  static constexpr float UserCheckTimeoutSeconds = 10;
  static constexpr float InitialRestoreGateTimeoutSeconds = 30;

  // Releases the store when the service is disposed.
  using StoreDisposer = std::function<void()>;

  // The game's sign-in and saved-game store.
  StellanCloudSaveService();
  // Over the given sign-in and store (either may be null: the cloud is then
  // unavailable).
  StellanCloudSaveService(std::unique_ptr<authcloudsave::IAuthorizationService> authorization,
                          std::unique_ptr<authcloudsave::ICloudSaveService> store,
                          StoreDisposer disposeStore = {});
  ~StellanCloudSaveService() override;

  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // The restore gate that remote configuration awaits once.
  engine::Task<> EnsureInitialRestoreAsync();
  // Starts sign-in, once while not started.
  void StartAfterFirebaseReady();

  authcloudsave::ICloudSaveService* CloudSave() const { return store_.get(); }
  // The store as its own class; null while it is another kind of store.
  authcloudsave::PlayGamesSavedGameCloudSaveService* SavedGames() const;
  authcloudsave::IAuthorizationService* Authorization() const { return authorization_.get(); }
  std::string_view UserBackend() const { return UserBackendName; }
  bool IsConfirmedOffline() const;

  bool Started() const { return started; }
  bool CloudAttached() const { return cloudAttached; }
  bool SignInCanceled() const { return signInCanceled; }
  bool ReconnectAttemptRunning() const { return reconnectAttemptRunning; }

  DebugLogger Logger = IService::Create<StellanCloudSaveService>();

 private:
  void OnAuthInitialized(const authcloudsave::AuthInitializeResult& result);
  void OnSignedIn(const authcloudsave::AuthResult& result);
  void OnSignInCanceled();
  void OnFailure();
  void OnCloudSaveInitialized();
  void OnConnectionRestored();
  void InitializeCloudSave();
  // The gate's wait: until `done` holds, the device is confirmed offline or the
  // service is gone.
  std::function<bool()> GateCondition(bool (*done)()) const;
  static bool Gone(const std::weak_ptr<bool>& alive);

  std::unique_ptr<authcloudsave::IAuthorizationService> authorization_;
  std::unique_ptr<authcloudsave::ICloudSaveService> store_;
  StoreDisposer disposeStore_;
  authcloudsave::AuthServiceOptions authOptions_;
  authcloudsave::CloudSaveServiceOptions storeOptions_;
  bool started = false;
  bool cloudAttached = false;
  bool signInCanceled = false;
  bool reconnectAttemptRunning = false;
  InternetConnectionCheckerService* internet = nullptr;
  std::vector<engine::Subscription> subscriptions_;
  // The gate's waits outlive a disposed service; they end when it is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarn
