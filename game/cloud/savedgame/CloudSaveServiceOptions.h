#pragma once

// What a cloud save service is initialised with. Several fields belong to a document
// store back end this game does not include; they are carried and not read.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/device/Clock.h"

namespace tarn::authcloudsave {

class IAuthorizationService;
class CloudSaveServiceOptions;

// A configuration asset that overrides the save timings; every value reads clamped.
class CloudSaveServiceConfig {
 public:
  float AutoSaveIntervalSeconds() const;              // 30..60 s
  float ForceSaveCooldownSeconds() const;             // at least 1 s
  float ApplicationPauseSaveCooldownSeconds() const;  // at least 0 s
  float ApplicationQuitSaveCooldownSeconds() const;   // at least 0 s
  bool ForceSaveOnApplicationPause() const { return forceSaveOnApplicationPause_; }
  bool ForceSaveOnApplicationQuit() const { return forceSaveOnApplicationQuit_; }

  // The stored values, as the asset's editor sets them.
  void SetAutoSaveIntervalSeconds(float seconds) { autoSaveIntervalSeconds_ = seconds; }
  void SetForceSaveCooldownSeconds(float seconds) { forceSaveCooldownSeconds_ = seconds; }
  void SetApplicationPauseSaveCooldownSeconds(float seconds) {
    applicationPauseSaveCooldownSeconds_ = seconds;
  }
  void SetApplicationQuitSaveCooldownSeconds(float seconds) { applicationQuitSaveCooldownSeconds_ = seconds; }
  void SetForceSaveOnApplicationPause(bool value) { forceSaveOnApplicationPause_ = value; }
  void SetForceSaveOnApplicationQuit(bool value) { forceSaveOnApplicationQuit_ = value; }

  // Copies the six clamped values into the options' fields of the same names.
  void ApplyTo(CloudSaveServiceOptions* options) const;

 private:
  float autoSaveIntervalSeconds_ = 30;
  float forceSaveCooldownSeconds_ = 1;
  float applicationPauseSaveCooldownSeconds_ = 0;
  float applicationQuitSaveCooldownSeconds_ = 0;
  bool forceSaveOnApplicationPause_ = true;
  bool forceSaveOnApplicationQuit_ = true;
};

class CloudSaveServiceOptions {
 public:
  std::shared_ptr<const CloudSaveServiceConfig> Config;        // applied at initialisation
  IAuthorizationService* AuthorizationService = nullptr;       // sign-in state and user id
  std::function<bool()> IsSignedInProvider;                    // when there is no authorization service
  std::function<std::optional<std::string>()> UserIdProvider;  // likewise
  std::optional<std::string> UserId;                           // the last fallback for the user id
  bool RequireSignedInUser = true;
  bool CreateUserDocumentIfMissing = true;           // not read
  std::string UsersCollectionPath = "users";         // not read
  std::string SaveDataFieldName = "saveData";        // not read
  std::string CreatedAtFieldName = "createdAt";      // not read
  std::string UpdatedAtFieldName = "updatedAt";      // not read
  std::string UserIdFieldName = "userId";            // not read
  std::string SaveCollectionName = "save";           // not read
  std::optional<std::string> LegacyRecordKeyPrefix;  // not read
  bool DisablePersistence = true;                    // not read
  std::string SavedGameFileName = "rovenhale_progress";
  std::string SavedGameDescription = "Rovenhale progress";  // written with every commit
  std::function<std::optional<engine::TimeSpan>()> PlayedTimeProvider;
  float SavedGameOperationTimeoutSeconds = 20;    // s, the watchdog of each step
  float AutoSaveIntervalSeconds = 30;             // s, not read
  float ForceSaveCooldownSeconds = 1;             // s, not read
  float ApplicationPauseSaveCooldownSeconds = 0;  // s, not read
  float ApplicationQuitSaveCooldownSeconds = 0;   // s, not read
  bool ForceSaveOnApplicationPause = true;        // not read
  bool ForceSaveOnApplicationQuit = true;         // not read

  // The authorization service's answer, else the provider's, else whether the
  // resolved user id is non-empty.
  bool IsSignedIn() const;
  // The authorization service's user id (whatever it is), else the provider's answer
  // when it gives one, else the UserId field.
  std::optional<std::string> ResolveUserId() const;
  void ApplyConfig();
};

}  // namespace tarn::authcloudsave
