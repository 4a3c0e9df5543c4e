#pragma once

// The games-services client as the game calls it: sign-in with the player's id and
// name, saved games opened with manual conflict resolution, read, committed (which
// closes them), deleted and listed, and achievements. Every answer arrives on the main thread, in a later
// frame than the call. `PlayGamesPlatform` is the per-application entry point: the
// runner or a test installs a client; a device without one has no games services.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/Clock.h"
#include "platform/gameservices/PlayGamesAchievements.h"
#include "platform/gameservices/PlayerGameEvent.h"

namespace tarn::platform {

enum class SignInStatus : std::int32_t { Success = 0, InternalError = 1, Canceled = 2 };
std::string_view ToString(SignInStatus status);

enum class SavedGameRequestStatus : std::int32_t {
  Success = 1,
  TimeoutError = -1,
  InternalError = -2,
  AuthenticationError = -3,
  BadInputError = -4,
};
std::string_view ToString(SavedGameRequestStatus status);

enum class SelectUIStatus : std::int32_t {
  SavedGameSelected = 1,
  UserClosedUI = 2,
  InternalError = -1,
  TimeoutError = -2,
  AuthenticationError = -3,
  BadInputError = -4,
};
std::string_view ToString(SelectUIStatus status);

enum class DataSource : std::int32_t { ReadCacheOrNetwork = 0, ReadNetworkOnly = 1 };

// A platform call that could not even start (no client, the client gone).
class GamesServicesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One version of a saved game, as the client describes it. The client that made it
// recognises it again when it is handed back.
class ISavedGameMetadata {
 public:
  virtual ~ISavedGameMetadata() = default;
  virtual const std::string& Filename() const = 0;
  virtual engine::DateTime LastModifiedTimestamp() const = 0;  // UTC
  virtual engine::TimeSpan TotalTimePlayed() const = 0;
  virtual const std::string& Description() const = 0;
  // Opened and not yet committed (or closed by a commit).
  virtual bool IsOpen() const = 0;
};
using SavedGameMetadataPtr = std::shared_ptr<ISavedGameMetadata>;
using SavedGameBytes = std::vector<std::uint8_t>;

// What a commit changes of the metadata; nothing set changes nothing.
class SavedGameMetadataUpdate {
 public:
  class Builder;

  bool IsDescriptionUpdated() const { return description_.has_value(); }
  const std::optional<std::string>& UpdatedDescription() const { return description_; }
  bool IsPlayedTimeUpdated() const { return playedTime_.has_value(); }
  const std::optional<engine::TimeSpan>& UpdatedPlayedTime() const { return playedTime_; }
  bool IsEmpty() const { return !description_ && !playedTime_; }

 private:
  std::optional<std::string> description_;
  std::optional<engine::TimeSpan> playedTime_;
};

class SavedGameMetadataUpdate::Builder {
 public:
  Builder& WithUpdatedDescription(std::string description) {
    update_.description_ = std::move(description);
    return *this;
  }
  Builder& WithUpdatedPlayedTime(engine::TimeSpan playedTime) {
    update_.playedTime_ = playedTime;
    return *this;
  }
  SavedGameMetadataUpdate Build() const { return update_; }

 private:
  SavedGameMetadataUpdate update_;
};

// Answers one conflict of an open; the client then calls the conflict callback again
// or completes the open.
class IConflictResolver {
 public:
  virtual ~IConflictResolver() = default;
  // Keeps `chosen` (the server's or the device's version) as it is.
  virtual void ChooseMetadata(SavedGameMetadataPtr chosen) = 0;
  // Stores `data` with `update` as the version that follows `chosen`.
  virtual void ResolveConflict(SavedGameMetadataPtr chosen, const SavedGameMetadataUpdate& update,
                               const SavedGameBytes& data) = 0;
};

class ISavedGameClient {
 public:
  using ConflictCallback = std::function<void(std::shared_ptr<IConflictResolver> resolver,
                                              SavedGameMetadataPtr server, const SavedGameBytes& serverData,
                                              SavedGameMetadataPtr device, const SavedGameBytes& deviceData)>;
  using OpenCallback = std::function<void(SavedGameRequestStatus, SavedGameMetadataPtr)>;
  using ReadCallback = std::function<void(SavedGameRequestStatus, const SavedGameBytes&)>;
  using CommitCallback = std::function<void(SavedGameRequestStatus, SavedGameMetadataPtr)>;
  using SelectCallback = std::function<void(SelectUIStatus, SavedGameMetadataPtr)>;

  virtual ~ISavedGameClient() = default;
  // `prefetchDataOnConflict`: the conflict callback gets both versions' data.
  virtual void OpenWithManualConflictResolution(const std::string& filename, DataSource source,
                                                bool prefetchDataOnConflict, ConflictCallback conflict,
                                                OpenCallback completed) = 0;
  virtual void ReadBinaryData(SavedGameMetadataPtr metadata, ReadCallback completed) = 0;
  // Writes `data` as the next version and closes the opened game.
  virtual void CommitUpdate(SavedGameMetadataPtr metadata, const SavedGameMetadataUpdate& update,
                            const SavedGameBytes& data, CommitCallback completed) = 0;
  virtual void Delete(SavedGameMetadataPtr metadata) = 0;
  virtual void ShowSelectSavedGameUI(const std::string& title, std::uint32_t maxDisplayedSavedGames,
                                     bool showCreateSaveUI, bool showDeleteSaveUI,
                                     SelectCallback completed) = 0;
};

// The client behind `PlayGamesPlatform::Instance()`.
class IPlayGamesClient {
 public:
  using SignInCallback = std::function<void(SignInStatus)>;

  virtual ~IPlayGamesClient() = default;
  // Called by PlayGamesPlatform::Activate; may throw.
  virtual void Activate(bool debugLogEnabled) = 0;
  // The silent sign-in and the one a player starts; both may throw.
  virtual void Authenticate(SignInCallback completed) = 0;
  virtual void ManuallyAuthenticate(SignInCallback completed) = 0;
  virtual bool IsAuthenticated() const = 0;
  // The signed-in player; may throw while none is.
  virtual std::string GetUserId() const = 0;
  virtual std::string GetUserDisplayName() const = 0;
  // Null when the client offers no saved games.
  virtual ISavedGameClient* SavedGame() = 0;

  // ---- achievements ----
  // Null when the client offers no achievements.
  virtual IPlayGamesAchievements* Achievements() { return nullptr; }
  // ---- player events: synchronous, each may throw ----
  // Builds the collected event; throws PlayerEventRejected when the platform refuses it.
  virtual PlayerGameEvent BuildPlayerEvent(const PlayerGameEvent::Builder& builder) const = 0;
  // The events wait in the client until an upload.
  virtual void RecordEvents(const std::vector<PlayerGameEvent>& batch) = 0;
  virtual void RequestEventsUpload() = 0;
};

class PlayGamesPlatform {
 public:
  PlayGamesPlatform() = delete;

  // The installed client; null on a device without games services.
  static IPlayGamesClient* Instance();
  // Activates the installed client with the debug-log switch; throws GamesServicesError
  // when none is installed, and passes on what the client throws.
  static void Activate();
  static bool DebugLogEnabled();
  static void SetDebugLogEnabled(bool enabled);
  // Replaces the client of the current application (null: none).
  static void Install(std::shared_ptr<IPlayGamesClient> client);
  static std::shared_ptr<IPlayGamesClient> Installed();
};

}  // namespace tarn::platform
