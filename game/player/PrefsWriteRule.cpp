/*
 * Puts one sequence behind every write: compare with the stored value, set, report to the cloud
 * sync, save. Each step can end or shorten the sequence, and the options choose which of them run.
 * The two writers differ only in the value type.
 */
#include "game/player/PrefsWriteRule.h"

#include <string>
#include <variant>

#include "engine/core/Application.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/ProgressCloudSyncService.h"

namespace tarn {

namespace {

engine::PreferenceStore& Store() { return engine::Application::Require().prefs(); }

}  // namespace

// The stored type is tested before std::get, which would throw on a value of another type. A text
// "5" therefore does not count as the number 5, and the write goes ahead.
bool PrefsWriteRule::Holds(std::string_view key, int value) {
  const auto stored = Store().Get(key);
  return stored && std::holds_alternative<int>(*stored) && std::get<int>(*stored) == value;
}

bool PrefsWriteRule::Holds(std::string_view key, std::string_view value) {
  const auto stored = Store().Get(key);
  return stored && std::holds_alternative<std::string>(*stored) && std::get<std::string>(*stored) == value;
}

bool PrefsWriteRule::WriteInt(std::string_view key, int value, Options options) {
  // With 5 stored, writing 5 returns here, before the flush too, so earlier unsaved writes stay
  // unsaved. False can thus mean unchanged as well as refused.
  if (options.skipWhenUnchanged && Holds(key, value)) return false;
  if (!engine::PlayerPrefs::SetInt(key, value)) return false;
  if (options.synchronised) ProgressCloudSyncService::MarkIntChanged(key);
  if (options.flush) engine::PlayerPrefs::Save();
  return true;
}

bool PrefsWriteRule::WriteString(std::string_view key, std::string_view value, Options options) {
  if (options.skipWhenUnchanged && Holds(key, value)) return false;
  if (!engine::PlayerPrefs::SetString(key, value)) return false;
  if (options.synchronised) ProgressCloudSyncService::MarkStringChanged(key);
  if (options.flush) engine::PlayerPrefs::Save();
  return true;
}

}  // namespace tarn
