/*
 * Keeps the progress record in memory, stores it as JSON in the preferences, and counts launches
 * into it. Initialize must run before GamePassDataService awakes, because that component takes the
 * shared record once and then writes to it directly. Its counts reach storage with the next Save.
 * After a cloud restore the same record object is refilled, so those who hold it see the restored
 * values.
 */
#include "game/player/PlayerProgressService.h"

#include <exception>

#include "engine/core/Debug.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/player/GameContext.h"
#include "game/player/PrefsWriteRule.h"
#include "game/quests/DailyQuestModel.h"

namespace tarn {

// ---- PlayerProgressService ----

void PlayerProgressService::Awake() {
  // Both scenes are ignored; the change itself is the moment to save.
  _sceneChanged =
      engine::SceneManager::activeSceneChanged().Subscribe([this](engine::Scene, engine::Scene) { Save(); });
}

void PlayerProgressService::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) Save();
}

void PlayerProgressService::OnApplicationQuit() { Save(); }

PlayerProgress PlayerProgressService::ReadStored() {
  // An absent key is a normal first run, so it returns early and neither logs nor writes a backup.
  if (!engine::PlayerPrefs::HasKey(PREFS_KEY)) return PlayerProgress{};
  const std::string text = engine::PlayerPrefs::GetString(PREFS_KEY);
  try {
    return engine::JsonUtility::FromJson<PlayerProgress>(text);
  } catch (const std::exception& e) {
    // The next save replaces the stored text, so it is put aside first.
    engine::Debug::LogError("[PlayerProgressService] PlayerProgress is unreadable (" + std::string(e.what()) +
                            "), kept under " + std::string(BackupKey) + "; starting from a new record");
    PrefsWriteRule::WriteString(BackupKey, text, {.synchronised = false});
    return PlayerProgress{};
  }
}

void PlayerProgressService::Initialize() {
  // Taken as raw text before parsing, so it reflects what was stored even when ReadStored falls
  // back to a new record.
  _lastStoredText = engine::PlayerPrefs::GetString(PREFS_KEY, "");
  Progress = std::make_shared<PlayerProgress>(ReadStored());
}

void PlayerProgressService::Save() {
  // Before Initialize there is nothing to write, and the stored text is left alone; the cloud sync
  // is still asked for.
  if (Progress) {
    const std::string text = engine::JsonUtility::ToJson(*Progress);
    PrefsWriteRule::WriteString(PREFS_KEY, text, {.synchronised = true});
    _lastStoredText = text;
  }
  ProgressCloudSyncService::SyncNow();
}

void PlayerProgressService::ReloadFromPrefs() {
  if (!Progress) {
    Initialize();
    return;
  }
  _lastStoredText = engine::PlayerPrefs::GetString(PREFS_KEY, "");
  // Parsed into a separate record first, so an unreadable text yields default values rather than a
  // half-filled live record.
  PlayerProgress stored = ReadStored();
  // In place: the quest model and the launch counters hold this very record. A running
  // model makes its quests again from the restored states, so the next save keeps them.
  Progress->DailyQuestsData = stored.DailyQuestsData;
  // Must follow the assignment above, since the model rebuilds from the quest data it shares with
  // this record.
  if (DailyQuestModel* model = GameContext::DailyQuestModel()) model->ReloadFromData();
  Progress->PassData = stored.PassData;
}

void PlayerProgressService::DeleteAll() {
  Progress = std::make_shared<PlayerProgress>();
  // Cleared along with the key, so LastStoredText agrees with there being nothing stored.
  _lastStoredText.clear();
  engine::PlayerPrefs::DeleteKey(PREFS_KEY);
  engine::PlayerPrefs::Save();
}

// ---- GamePassDataService ----

std::optional<engine::DateTime> GamePassDataService::ParseDay(std::string_view text) {
  return engine::DateTime::ParseExact(text, DayFormat);
}

void GamePassDataService::Awake() {
  _playerProgress = GameContext::PlayerProgressRecord();
  if (!_playerProgress) {
    engine::Debug::LogError("[GamePassDataService] no progress record: the game context must come first");
    return;
  }
  GamePassData& pass = _playerProgress->PassData;
  ++pass.AppLauchCount;
  const engine::DateTime today = engine::Clock::Today();
  // An empty or malformed day becomes the minimum date, which differs from today, so a first
  // launch counts as a new day. Two launches on one day add 2 to AppLauchCount but 1 to
  // DaysLauchCount. The test is for a different day, not a later one, so a clock set back also
  // counts.
  const engine::DateTime lastDay = ParseDay(pass.DateTimeLastDayLauch).value_or(engine::DateTime::MinValue());
  if (lastDay != today) {
    pass.DateTimeLastDayLauch = today.Format(DayFormat);
    ++pass.DaysLauchCount;
  }
}

void GamePassDataService::Update() {
  // Overwritten in memory on every update; a stored value is therefore the session's length at the
  // time of its last save.
  if (_playerProgress) _playerProgress->PassData.LastSessionDuration = engine::Time::realtimeSinceStartup();
}

}  // namespace tarn
