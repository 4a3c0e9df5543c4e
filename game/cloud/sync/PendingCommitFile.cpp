// The pending-commit file of the per-key sync: written before a commit leaves, read
// and reconciled by the next sync of the same user.

#include "game/cloud/sync/PendingCommitFile.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "engine/core/Debug.h"
#include "engine/io/DurableFile.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/sync/CloudUserId.h"
#include "game/cloud/sync/PreferenceCloudSyncService.h"

namespace tarn::authcloudsave {

namespace fs = std::filesystem;

namespace {

// A file this device wrote can still be damaged or edited: every entry must name a
// key and a value type that exists.
std::optional<std::string> Problem(const PendingOperation& pending) {
  for (const PendingKey& key : pending.keys) {
    if (key.key.empty()) return "an entry without a key";
    const auto type = static_cast<std::int32_t>(key.valueType);
    if (type < 0 || type > 2) return "invalid value type " + std::to_string(type) + " of '" + key.key + "'";
  }
  return std::nullopt;
}

}  // namespace

void PreferenceCloudSyncService::WritePending(const fs::path& path, const std::string& userId,
                                              const std::string& operationId,
                                              const std::vector<KeyAction>& actions, std::int64_t sequence) {
  // Without a data folder there is nothing to keep across a restart either.
  if (path.empty()) return;
  PendingOperation pending;
  pending.uid = CloudUserDigest(userId);
  pending.id = operationId;
  pending.seq = sequence;
  for (const KeyAction& action : actions) {
    if (action.Entry.Resolution != ConflictResolution::Merge || !action.CloudRecord) continue;
    pending.keys.push_back(PendingKey{action.Entry.Key, action.Entry.ValueType, action.CloudRecord->value,
                                      action.Entry.Value, action.Entry.Exists, action.Entry.Additive});
  }
  if (const std::optional<std::string> error =
          engine::ReplaceFileDurably(path, engine::JsonUtility::ToJson(pending))) {
    // Committing without the record could count an additive delta twice or lose it
    // if the completion then went missing: the commit does not go ahead.
    engine::Debug::LogWarning("[CloudSync] Could not persist pending commit: " + *error);
    throw std::runtime_error("Could not persist pending commit: " + *error);
  }
}

std::optional<PendingOperation> PreferenceCloudSyncService::LoadPending() {
  if (pendingFilePath_.empty()) return std::nullopt;
  engine::RemoveStaleTemporaries(pendingFilePath_);
  std::error_code ec;
  if (!fs::is_regular_file(pendingFilePath_, ec)) return std::nullopt;
  std::ifstream in(pendingFilePath_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string problem;
  std::optional<PendingOperation> pending;
  if (!in) {
    problem = "cannot read " + pendingFilePath_.string();
  } else {
    try {
      pending = engine::JsonUtility::FromJson<PendingOperation>(text.str());
      if (const std::optional<std::string> bad = Problem(*pending)) {
        problem = *bad;
        pending.reset();
      }
    } catch (const engine::JsonException& e) {
      problem = e.what();
    }
  }
  if (!pending) {
    engine::Debug::LogWarning("[CloudSync] Unreadable pending commit dropped: " + problem);
    DeletePendingFile();
    return std::nullopt;
  }
  if (pending->id.empty()) {
    DeletePendingFile();
    return std::nullopt;
  }
  return pending;
}

void PreferenceCloudSyncService::DeletePendingFile() {
  if (pendingFilePath_.empty()) return;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(pendingFilePath_, ec))) return;
  fs::remove(pendingFilePath_, ec);
  if (ec) engine::Debug::LogWarning("[CloudSync] Could not delete pending commit: " + ec.message());
}

void PreferenceCloudSyncService::ResolvePending(const PendingOperation& pending, bool committed) {
  if (committed) {
    for (const PendingKey& entry : pending.keys) {
      const bool existsNow = engine::PlayerPrefs::HasKey(entry.key);
      const std::string current = existsNow ? ReadLocal(entry.key, entry.valueType) : std::string();
      // Unchanged since the capture, or absent then and now: the committed value stands.
      const bool untouched = existsNow ? entry.existed && current == entry.snapshot : !entry.existed;
      if (untouched) {
        WriteLocal(entry.key, entry.committed, entry.valueType);
      } else if (existsNow && entry.existed && entry.additive) {
        // What the player earned or spent since the capture rides on the committed value.
        WriteLocal(entry.key, AddDelta(entry.committed, DeltaOf(current, entry.snapshot), entry.valueType),
                   entry.valueType);
        MarkChanged(entry.key);
      }
      engine::PlayerPrefs::SetString(BaseKey(entry.key), entry.committed);
    }
  }
  engine::Debug::Log("[CloudSync] In-doubt commit " + pending.id +
                     " resolved, committed=" + (committed ? "True" : "False") + ".");
  // The store first, with the mark that it holds this resolution: a kill before the
  // file goes then finds it settled instead of adding the delta a second time.
  if (state_) {
    state_->applied = pending.id;
    SaveState();
  }
  if (StoreOnDisk()) DeletePendingFile();
}

bool PreferenceCloudSyncService::StoreOnDisk() {
  if (engine::PlayerPrefs::SaveNow()) return true;
  // The store holds the mark in memory: once a later save lands, the next sync finds
  // the file settled; a kill before that resolves it again from the file.
  engine::Debug::LogWarning("[CloudSync] Preference store not written; the pending commit stays.");
  return false;
}

}  // namespace tarn::authcloudsave
