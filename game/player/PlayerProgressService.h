#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/device/Clock.h"
#include "game/player/PlayerProgress.h"

namespace tarn {

// Loads the progress record when the game context is created and saves it when the
// active scene changes, when the application loses focus and when it quits.
class PlayerProgressService : public engine::Component {
 public:
  static constexpr std::string_view PREFS_KEY = "PlayerProgress";
  // Where a stored record that cannot be read is kept before a save overwrites it;
  // not synchronised, so a bad text never spreads to other devices.
  static constexpr std::string_view BackupKey = "PlayerProgressBackup";

  void Awake() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationQuit() override;

  // The stored record, or a new one when the key is absent or unreadable.
  void Initialize();
  void Save();
  // After a cloud restore: the launch counters and the quest state; a running quest
  // model remakes its quests from the restored states (a goal the restore brought
  // grants nothing).
  void ReloadFromPrefs();
  // A developer reset: a new record, the key deleted, not reported to the cloud.
  void DeleteAll();
  // The text this service last read from or wrote under PREFS_KEY (empty before): what
  // the in-memory record grew from, so a merge can tell its unsaved gains.
  const std::string& LastStoredText() const { return _lastStoredText; }

  // Shared so that the quest model and the launch counters may keep parts of it.
  std::shared_ptr<PlayerProgress> Progress;

  // The record stored under PREFS_KEY; a new one when absent or unreadable (kept under
  // BackupKey and logged).
  static PlayerProgress ReadStored();

 private:
  engine::Subscription _sceneChanged;
  std::string _lastStoredText;
};

// Counts launches and launch days into the progress record of the game context; the
// scene creates it after the game context.
class GamePassDataService : public engine::Component {
 public:
  // The stored form of DateTimeLastDayLauch.
  static constexpr std::string_view DayFormat = "yyyy-MM-dd";

  void Awake() override;
  void Update() override;

  // A stored day, or nothing when the text is not one.
  static std::optional<engine::DateTime> ParseDay(std::string_view text);

  std::shared_ptr<PlayerProgress> _playerProgress;
};

}  // namespace tarn
