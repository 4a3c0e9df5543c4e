#pragma once

// The games services of one device over a folder that stands for the cloud: several
// data folders signed in to one account share `<cloud>/<account>/`, as several devices
// of one player share the account's saved games.
//
// `<slot>.bin` holds a saved game's bytes exactly as committed and `<slot>.json` its
// metadata (version, description, lastModifiedUtcMs, playedTimeMs); a `.bin` planted
// without metadata is version 1, no `.bin` an empty saved game at version 0. Every
// update holds flock on `<cloud>/<account>/.lock` and replaces files durably, so two
// processes never interleave a commit and a kill leaves whole files. A commit made from
// the version still current writes the next version; one made from an older version
// (another device wrote since) is answered Success but kept as this device's unsynced
// copy, and the next open raises the conflict between the cloud's version and that copy.
// A `.bin` over the 3 MiB commit limit is never read: the open fails with one line.
//
// Player events wait in the client once recorded; an upload appends them to
// `<cloud>/<account>/player-events.jsonl`, one `{"name":…,"properties":{…}}` a line,
// flushed to disk under the account's lock. A failed upload keeps them waiting.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "platform/gameservices/FolderGamesAchievements.h"
#include "platform/gameservices/PlayGamesPlatform.h"

namespace tarn::platform {

struct FolderGamesOptions {
  // Where to stop the process once, at the first commit that writes.
  enum class Hold { None, BeforeCommit, AfterCommit };

  std::filesystem::path cloudFolder;
  // The device's account; none: every sign-in completes Canceled.
  std::optional<std::string> account;
  // The device's unsynced copies (the data folder's saved-games/<account digest>/).
  std::filesystem::path unsyncedFolder;
  Hold hold = Hold::None;
  // The platform's achievements (FolderGamesAchievements.h); none: no achievement exists.
  std::vector<FolderAchievementDefinition> achievements;
};

class FolderGamesClient : public IPlayGamesClient, public ISavedGameClient {
 public:
  // The largest saved game the platform commits; a larger `.bin` is refused unread.
  static constexpr std::uintmax_t MaxDataBytes = 3'145'728;
  // Account and slot names: [A-Za-z0-9_-]{1,64}.
  static bool IsValidName(std::string_view name);
  static std::string_view HoldName(FolderGamesOptions::Hold hold);

  // Answers are posted to `mainThread`, so they arrive in a later frame.
  FolderGamesClient(FolderGamesOptions options, std::shared_ptr<engine::MainThreadQueue> mainThread);
  ~FolderGamesClient() override;

  void Activate(bool debugLogEnabled) override;
  void Authenticate(SignInCallback completed) override;
  void ManuallyAuthenticate(SignInCallback completed) override;
  bool IsAuthenticated() const override;
  std::string GetUserId() const override;
  std::string GetUserDisplayName() const override;
  ISavedGameClient* SavedGame() override { return this; }
  IPlayGamesAchievements* Achievements() override { return achievements_.get(); }
  FolderGamesAchievements& FolderAchievements() { return *achievements_; }

  void OpenWithManualConflictResolution(const std::string& filename, DataSource source,
                                        bool prefetchDataOnConflict, ConflictCallback conflict,
                                        OpenCallback completed) override;
  void ReadBinaryData(SavedGameMetadataPtr metadata, ReadCallback completed) override;
  void CommitUpdate(SavedGameMetadataPtr metadata, const SavedGameMetadataUpdate& update,
                    const SavedGameBytes& data, CommitCallback completed) override;
  void Delete(SavedGameMetadataPtr metadata) override;
  // Headless: nobody picks, so the screen reports UserClosedUI.
  void ShowSelectSavedGameUI(const std::string& title, std::uint32_t maxDisplayedSavedGames,
                             bool showCreateSaveUI, bool showDeleteSaveUI, SelectCallback completed) override;

  // ---- player events ----
  PlayerGameEvent BuildPlayerEvent(const PlayerGameEvent::Builder& builder) const override;
  // Both throw GamesServicesError while no player is signed in; a failed upload too.
  void RecordEvents(const std::vector<PlayerGameEvent>& batch) override;
  void RequestEventsUpload() override;
  // Events written to the account's file by this client.
  std::int64_t UploadedEventsCount() const;

  struct Impl;
  struct EventsState;

 private:
  static std::shared_ptr<EventsState> NewEventsState(const std::filesystem::path& cloudFolder);

  std::shared_ptr<Impl> impl_;
  std::unique_ptr<FolderGamesAchievements> achievements_;
  std::shared_ptr<EventsState> events_;
};

}  // namespace tarn::platform
