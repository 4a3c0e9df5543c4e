/*
 * Keeps the local preference store and a cloud snapshot in step. Marking a key stamps its time and
 * puts its chunk on the dirty list. Sync then runs one or more rounds: RunPass captures local
 * entries and sends a request, and OnRoundCompleted applies the planned actions and saves the new
 * revisions, or starts another round when the plan needs more. One sync runs at a time; a call
 * made meanwhile is remembered and run afterwards. Initialize has to come first, as it sets the
 * configuration and loads the state that the rounds read.
 */
#include "game/cloud/sync/PreferenceCloudSyncService.h"

#include <algorithm>
#include <any>
#include <array>
#include <charconv>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/device/Clock.h"
#include "engine/device/Guid.h"
#include "engine/json/JsonUtility.h"
#include "engine/json/JsonWriter.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/snapshot/SavedGameSnapshot.h"
#include "game/cloud/sync/CloudSaveLifecycleDispatcher.h"
#include "game/cloud/sync/CloudUserId.h"

namespace tarn::authcloudsave {

namespace {

std::int64_t NowUtcMs() { return engine::Clock::UtcNow().ToUnixTimeMilliseconds(); }

std::string Trimmed(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t begin = 0, end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

// A float in the invariant culture: sign, digits, point, exponent, surrounding
// blanks, and the names the store writes for non-finite values.
std::optional<float> ParseFloat(std::string_view text) {
  std::string trimmed = Trimmed(text);
  double named = 0;
  if (engine::ParseNonFiniteName(trimmed, named)) return static_cast<float>(named);
  std::string_view digits = trimmed;
  // std::from_chars takes no leading plus, so one is removed by hand: "+1.5" gives 1.5, while
  // "++1.5" still starts with a plus and is refused.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+') return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The number must use up the whole text, so "1.5x" gives nothing rather than 1.5.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return engine::NarrowToFloat(value);
}

// a - b and a + b without overflow: the result saturates.
std::int64_t SaturatingSub(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  // Subtracting can only overflow upwards for a negative b and downwards for a positive one, so
  // the sign of b alone picks the limit: the maximum minus -1 stays the maximum.
  return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  // Here the signs are the other way round: only a positive b can push the sum past the maximum.
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// Text that does not parse counts as 0, so a missing number can take part in the delta arithmetic
// below.
std::int64_t IntegerOf(std::string_view text) { return ParseInt64(text).value_or(0); }

// Writer and operation ids are stored in the cloud and compared across runs, devices
// and installations, so they come from the operating system's random source: the
// engine's seeded GUIDs repeat at every start of one installation.
std::string NewWriterId() { return engine::Guid::NewUniqueGuid(); }

std::string NewOperationId() { return engine::Guid::NewUniqueGuid(); }

}  // namespace

// Callbacks hold only a weak reference to `self_` and lock it before they touch the service, so a
// reply that arrives after the service is gone does nothing.
PreferenceCloudSyncService::PreferenceCloudSyncService()
    : self_(std::make_shared<PreferenceCloudSyncService*>(this)) {}

// --- store access -------------------------------------------------------------

std::string PreferenceCloudSyncService::ReadLocal(std::string_view key,
                                                  PreferenceCloudSyncValueType valueType) {
  // A value held under another type than the one asked for reads as empty, just like a missing
  // key: an int read as String gives "" and not its digits. Callers that must tell a missing key
  // from an empty one ask HasKey as well.
  const std::optional<engine::PreferenceStore::Value> value = engine::Application::Require().prefs().Get(key);
  if (!value) return {};
  switch (valueType) {
    case PreferenceCloudSyncValueType::Float:
      if (const float* f = std::get_if<float>(&*value)) return engine::FormatFloatShortest(*f);
      return {};
    case PreferenceCloudSyncValueType::Int:
      if (const int* i = std::get_if<int>(&*value)) return std::to_string(*i);
      return {};
    case PreferenceCloudSyncValueType::String:
      if (const std::string* s = std::get_if<std::string>(&*value)) return *s;
      return {};
  }
  return {};
}

void PreferenceCloudSyncService::WriteLocal(std::string_view key, std::string_view text,
                                            PreferenceCloudSyncValueType valueType) {
  switch (valueType) {
    case PreferenceCloudSyncValueType::Float:
      // Text that is not a number is stored as 0.
      engine::PlayerPrefs::SetFloat(key, ParseFloat(text).value_or(0.0f));
      return;
    case PreferenceCloudSyncValueType::Int: {
      // Integers are parsed in 64 bits and then pinned to what the store can hold: "3000000000" is
      // written as 2147483647, and text that is not a number as 0.
      const std::int64_t value = ParseInt64(Trimmed(text)).value_or(0);
      engine::PlayerPrefs::SetInt(
          key, static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max())));
      return;
    }
    case PreferenceCloudSyncValueType::String:
      engine::PlayerPrefs::SetString(key, text);
      return;
  }
  // Reached only by a value type outside the three names, which the enum can still hold; the text
  // is then kept as it is.
  engine::PlayerPrefs::SetString(key, text);
}

std::string PreferenceCloudSyncService::AddDelta(std::string_view text, std::int64_t delta,
                                                 PreferenceCloudSyncValueType valueType) {
  // Unreadable text starts from 0. "100" with a delta of -30 gives "70"; "10" with the same delta
  // would give -20 and is raised to "0".
  std::int64_t sum = SaturatingAdd(IntegerOf(text), delta);
  if (sum < 0) sum = 0;
  if (valueType == PreferenceCloudSyncValueType::Int && sum > std::numeric_limits<std::int32_t>::max())
    sum = std::numeric_limits<std::int32_t>::max();
  return std::to_string(sum);
}

std::int64_t PreferenceCloudSyncService::DeltaOf(std::string_view current, std::string_view captured) {
  // The change since capture, negative after spending: "120" now against "100" captured gives 20,
  // and a side that is empty counts as 0.
  return SaturatingSub(IntegerOf(current), IntegerOf(captured));
}

std::string PreferenceCloudSyncService::Prefix() const {
  return config_ != nullptr ? config_->LocalMetadataPrefix()
                            : std::string(PreferenceCloudSyncConfig::DefaultLocalMetadataPrefix);
}

// Builds the name in the member buffer `stampKey_`, so repeated marks can reuse its storage. The
// reference shows the new name after the next call, so use it before calling again.
const std::string& PreferenceCloudSyncService::StampKeyInPlace(std::string_view key) {
  stampKey_.assign(config_ != nullptr ? config_->LocalMetadataPrefixView()
                                      : PreferenceCloudSyncConfig::DefaultLocalMetadataPrefix);
  stampKey_.append(key);
  return stampKey_;
}

// MarkChanged writes stamps as text because Unix milliseconds, about 1.7 trillion, do not fit the
// store's 32-bit int; an int found there is still accepted. A missing or unreadable stamp gives 0,
// which means "none".
std::int64_t PreferenceCloudSyncService::ReadStamp(std::string_view key) const {
  const auto value = engine::Application::Require().prefs().Get(StampKey(key));
  if (!value) return 0;
  if (const std::string* s = std::get_if<std::string>(&*value)) return ParseInt64(*s).value_or(0);
  if (const int* i = std::get_if<int>(&*value)) return *i;
  return 0;
}

// --- state ------------------------------------------------------------------------

SyncState PreferenceCloudSyncService::FreshState() { return SyncState{}; }

void PreferenceCloudSyncService::LoadState() {
  // The counts live only in memory, while the dirty list comes back with the state. A restored
  // chunk therefore has no count, which reads as 0 both at the start and at the end of a pass, so
  // it is cleared like the others.
  dirtyVersions_.clear();
  std::optional<SyncState> loaded;
  const std::string text = engine::PlayerPrefs::GetString(StateKey(), "");
  if (!text.empty()) {
    try {
      // When this throws, `loaded` stays empty and the fresh state below takes over, with a new
      // writer id and no known revisions.
      loaded = engine::JsonUtility::FromJson<SyncState>(text);
    } catch (const engine::JsonException& e) {
      engine::Debug::LogWarning(std::string("[CloudSync] Unreadable sync state reset: ") + e.what());
    }
  }
  state_ = loaded ? std::move(*loaded) : FreshState();
  if (state_->chunkIds.size() != state_->chunkRevs.size()) {
    // Unpaired revisions say nothing reliable: read every chunk next time.
    state_->rev = 0;
    state_->chunkIds.clear();
    state_->chunkRevs.clear();
  }
  // Every request carries the writer id, so one must exist before the first pass. It is saved at
  // once so that later starts keep the same id.
  if (state_->writer.empty()) {
    state_->writer = NewWriterId();
    SaveState();
  }
}

void PreferenceCloudSyncService::SaveState() {
  if (!state_) return;
  // This sets the text in the store and only asks for the save; OnRoundCompleted checks
  // StoreOnDisk before it relies on it.
  engine::PlayerPrefs::SetString(StateKey(), engine::JsonUtility::ToJson(*state_));
  CloudSaveLifecycleDispatcher::RequestPreferenceSave();
}

void PreferenceCloudSyncService::MarkChunkDirty(const std::string& chunk) {
  // The count rises even for a chunk already listed, and before any early return: OnRoundCompleted
  // compares it with the count at the pass's start to notice a mark made in between.
  ++dirtyVersions_[chunk];
  if (!state_) return;
  // A chunk already listed leaves the saved state as it was, so frequent marks do not serialise it
  // each time.
  if (std::find(state_->dirty.begin(), state_->dirty.end(), chunk) != state_->dirty.end()) return;
  state_->dirty.push_back(chunk);
  SaveState();
}

// --- set-up and marking -----------------------------------------------------------

void PreferenceCloudSyncService::Initialize(ICloudSaveService* cloudSave, PreferenceCloudSyncConfig* config) {
  // Decided before `config_` is overwritten. Repeating the call with the same configuration keeps
  // the loaded state and the dirty counts; a different one reloads them.
  const bool reload = config != nullptr && (config != config_ || !state_);
  // If this replaces the service during a pass, OnRoundCompleted sees the difference and drops the
  // old service's reply.
  cloudSave_ = cloudSave;
  config_ = config;
  if (reload) LoadState();
  if (pendingFilePath_.empty()) {
    const std::filesystem::path& folder = engine::Application::Require().persistentDataPath();
    // Without a data folder nothing survives a restart, a pending file included.
    if (!folder.empty()) pendingFilePath_ = folder / PendingFileName;
  }
}

// Call this once the new value is in the store, as the setters below do; the stamp it writes is
// the modification time that the next capture reads for the key.
void PreferenceCloudSyncService::MarkChanged(std::string_view key) {
  if (IsBlank(key) || config_ == nullptr) return;
  // A 64-bit integer needs at most 20 characters, so the conversion always fits in 24.
  std::array<char, 24> stamp{};
  const auto end = std::to_chars(stamp.data(), stamp.data() + stamp.size(), NowUtcMs()).ptr;
  engine::PlayerPrefs::SetString(StampKeyInPlace(key), std::string_view(stamp.data(), end));
  MarkChunkDirty(config_->GetChunk(key));
  // MarkChunkDirty asks for no save when the chunk was already listed, so the new value and stamp
  // need this request of their own.
  CloudSaveLifecycleDispatcher::RequestPreferenceSave();
}

// Leaves the stamp alone: the key's chunk joins the next sync, but its value does not pass for
// newly changed.
void PreferenceCloudSyncService::MarkForSync(std::string_view key) {
  if (IsBlank(key) || config_ == nullptr) return;
  MarkChunkDirty(config_->GetChunk(key));
  CloudSaveLifecycleDispatcher::RequestPreferenceSave();
}

void PreferenceCloudSyncService::SetString(std::string_view key, std::string_view value) {
  engine::PlayerPrefs::SetString(key, value);
  MarkChanged(key);
}

void PreferenceCloudSyncService::SetInt(std::string_view key, int value) {
  engine::PlayerPrefs::SetInt(key, value);
  MarkChanged(key);
}

void PreferenceCloudSyncService::SetFloat(std::string_view key, float value) {
  engine::PlayerPrefs::SetFloat(key, value);
  MarkChanged(key);
}

void PreferenceCloudSyncService::ResetSyncState() {
  if (config_ == nullptr) return;
  // Cleared here because the reply of a pass in flight returns early on the version change without
  // clearing it; otherwise Sync would go on refusing to start.
  syncInProgress_ = false;
  resyncRequested_ = false;
  ++syncVersion_;  // a pass in flight is ignored when it returns
  dirtyVersions_.clear();
  state_ = FreshState();
  state_->writer = NewWriterId();
  DeletePendingFile();
  SaveState();
}

// Without stamp and base the next capture sees the key as never synced: modification time 0 and no
// base, even when the value is kept.
void PreferenceCloudSyncService::ClearLocalKey(std::string_view key, bool keepValue) {
  if (config_ == nullptr || IsBlank(key)) return;
  if (!keepValue) engine::PlayerPrefs::DeleteKey(key);
  engine::PlayerPrefs::DeleteKey(StampKey(key));
  engine::PlayerPrefs::DeleteKey(BaseKey(key));
}

// Forgets the history of the configured keys but keeps their values, which the next sync then
// weighs as on a first one. ResetSyncState only requests a save, so the explicit one at the end
// follows it.
void PreferenceCloudSyncService::ClearLocalSyncMetadata() {
  if (config_ == nullptr) return;
  for (const PreferenceCloudSyncKey& key : config_->keys) {
    engine::PlayerPrefs::DeleteKey(StampKey(key.key));
    engine::PlayerPrefs::DeleteKey(BaseKey(key.key));
  }
  ResetSyncState();
  engine::PlayerPrefs::Save();
}

// Goes further than ClearLocalSyncMetadata by deleting the values too, so afterwards the
// configured keys are captured as not existing.
void PreferenceCloudSyncService::ClearLocalSyncState() {
  if (config_ == nullptr) return;
  for (const PreferenceCloudSyncKey& key : config_->keys) {
    engine::PlayerPrefs::DeleteKey(key.key);
    engine::PlayerPrefs::DeleteKey(StampKey(key.key));
    engine::PlayerPrefs::DeleteKey(BaseKey(key.key));
  }
  ResetSyncState();
  engine::PlayerPrefs::Save();
}

void PreferenceCloudSyncService::RunRequestedResync() {
  if (!resyncRequested_) return;
  // Cleared before the call, because Sync sets it again when a pass is already running.
  resyncRequested_ = false;
  Sync();
}

// --- one sync ---------------------------------------------------------------------

void PreferenceCloudSyncService::Sync() {
  // Each refusal up to the configuration check reports through SyncFailed and returns before
  // `syncInProgress_` is set, so a later call can try again.
  if (cloudSave_ == nullptr) {
    SyncFailed.Invoke(CloudSaveError(CloudSaveErrorCode::NotInitialized,
                                     "Preference cloud sync requires a cloud save service."));
    return;
  }
  if (!cloudSave_->IsInitialized()) {
    SyncFailed.Invoke(
        CloudSaveError(CloudSaveErrorCode::NotInitialized, "Cloud save service is not initialized."));
    return;
  }
  if (config_ == nullptr || !state_) {
    SyncFailed.Invoke(
        CloudSaveError(CloudSaveErrorCode::InvalidData, "Preference cloud sync configuration is missing."));
    return;
  }
  if (syncInProgress_) {
    // However many calls arrive during a pass, the flag makes them one rerun.
    resyncRequested_ = true;
    return;
  }
  syncInProgress_ = true;
  resyncRequested_ = false;

  const std::string userId = cloudSave_->UserId().value_or(std::string());
  const std::string userDigest = CloudUserDigest(userId);
  if (userDigest != state_->uid) {
    // Another account: what this device knew of the old one's snapshot no longer holds.
    if (!state_->uid.empty()) {
      // With revision 0 and no known chunks, CaptureLocal takes every configured key and the
      // request claims no earlier knowledge. The dirty list stays, and a first user, whose digest
      // replaces an empty one, skips this reset.
      state_->rev = 0;
      state_->chunkIds.clear();
      state_->chunkRevs.clear();
      DeletePendingFile();
    }
    state_->uid = userDigest;
    SaveState();
  }

  auto context = std::make_shared<SyncContext>();
  // ResetSyncState raises `syncVersion_`, so this copy lets OnRoundCompleted recognise replies
  // that belong to a sync from before a reset.
  context->Version = syncVersion_;
  context->CloudSave = cloudSave_;
  context->UserId = userId;
  if (std::optional<PendingOperation> pending = LoadPending()) {
    // Another account's file goes unresolved, and so does one whose outcome the store
    // already holds (killed after the store's save and before the file went).
    if (pending->uid == userDigest && pending->id != state_->applied) {
      // While this is set, the round only asks whether that commit arrived; local values are
      // captured in the round after it is settled.
      context->Pending = std::move(pending);
    } else {
      DeletePendingFile();
    }
  }
  RunPass(context);
}

LocalEntry PreferenceCloudSyncService::Capture(const std::string& key, PreferenceCloudSyncValueType valueType,
                                               const PreferenceCloudSyncKey* configured) const {
  LocalEntry entry;
  entry.Key = key;
  entry.ValueType = valueType;
  if (configured != nullptr) {
    entry.UploadLocalIfMissingInCloud = configured->uploadLocalIfMissingInCloud;
    entry.DownloadCloudIfMissingLocally = configured->downloadCloudIfMissingLocally;
    entry.Resolution = configured->resolution;
    entry.MergeStrategyId = configured->mergeStrategyId;
    entry.Chunk = configured->chunk;
    // Additive needs the Merge rule, a merger and a strategy the merger calls additive. Without a
    // merger even a counter is treated as an ordinary value, and ApplyAction carries no delta for
    // it.
    entry.Additive = configured->resolution == ConflictResolution::Merge && merger_ != nullptr &&
                     merger_->IsAdditive(configured->mergeStrategyId);
  }
  // Kept apart from the value because ReadLocal gives "" both for a missing key and for an empty
  // string; `HasBase` does the same for the base.
  entry.Exists = engine::PlayerPrefs::HasKey(key);
  entry.ModifiedAt = ReadStamp(key);
  const std::string baseKey = BaseKey(key);
  entry.HasBase = engine::PlayerPrefs::HasKey(baseKey);
  if (entry.HasBase) entry.Base = engine::PlayerPrefs::GetString(baseKey, "");
  if (entry.Exists) entry.Value = ReadLocal(key, valueType);
  return entry;
}

std::shared_ptr<LocalSnapshot> PreferenceCloudSyncService::CaptureLocal(const SyncContext& context) const {
  auto local = std::make_shared<LocalSnapshot>();
  auto keys = std::make_shared<const PreferenceCloudSyncKeyFilter>(config_->Filter());
  local->Keys = keys;
  local->Merger = merger_;
  local->AssumeExistingLocalValuesAreModified = config_->assumeExistingLocalValuesAreModifiedOnFirstSync;
  // Once a revision is known, only keys in these chunks are captured. With revision 7 and "cars"
  // dirty, keys of "main" and "cars" are taken and one in "maps" is skipped, until a plan asks for
  // that chunk; at revision 0 all chunks count.
  std::set<std::string, OrdinalLess> interest(state_->dirty.begin(), state_->dirty.end());
  interest.emplace(SavedGameSnapshot::MainChunk);
  interest.insert(context.ExtraChunks.begin(), context.ExtraChunks.end());
  for (const PreferenceCloudSyncKey& key : config_->keys) {
    // Of two entries with the same name the first is captured, which agrees with the
    // configuration's index.
    if (IsBlank(key.key) || local->Find(key.key) != nullptr || keys->IsBookkeeping(key.key)) continue;
    const std::string chunk = key.chunk.empty() ? std::string(SavedGameSnapshot::MainChunk) : key.chunk;
    if (state_->rev > 0 && !interest.contains(chunk)) continue;
    local->Add(Capture(key.key, key.valueType, &key));
  }
  for (const auto& [key, valueType] : context.ExtraKeys) {
    if (local->Find(key) != nullptr || keys->IsBookkeeping(key)) continue;
    // For a configured key its own type and rules win over the type that the plan reported.
    if (const PreferenceCloudSyncKey* configured = config_->TryGetKey(key)) {
      local->Add(Capture(key, configured->valueType, configured));
      continue;
    }
    // A key of a registered family takes the family's rules; the planner asked only
    // for keys the filter knows.
    PreferenceCloudSyncKey rules;
    rules.key = key;
    rules.valueType = valueType;
    const auto chunk = context.ExtraKeyChunks.find(key);
    // A key without a recorded chunk is matched against an empty chunk name. If no pattern
    // matches, the default rules stay: latest wins, with no merge strategy.
    const std::string in = chunk != context.ExtraKeyChunks.end() ? chunk->second : std::string();
    if (const PreferenceCloudSyncKeyPattern* pattern = keys->Match(key, in)) {
      rules.resolution = pattern->resolution;
      rules.mergeStrategyId = pattern->mergeStrategyId;
    }
    local->Add(Capture(key, rules.valueType, &rules));
  }
  return local;
}

void PreferenceCloudSyncService::RunPass(const std::shared_ptr<SyncContext>& context) {
  // The count is tested before it is raised, so exactly MaxRoundsPerSync rounds may run and the
  // next one fails. A round that settles a pending commit uses up one of them.
  if (context->Round++ >= MaxRoundsPerSync) {
    Fail(CloudSaveError(CloudSaveErrorCode::Unknown, "Cloud save sync did not converge, will retry later."));
    return;
  }
  // Settling a pending commit can change the store, so values captured before it would be out of
  // date; the following round captures them instead.
  const std::shared_ptr<LocalSnapshot> local = context->Pending ? nullptr : CaptureLocal(*context);
  // Copied together with the capture, before the request leaves, so any later mark shows up as a
  // difference.
  const std::map<std::string, int> dirtyAtStart = dirtyVersions_;
  const std::string operationId = NewOperationId();

  auto request = std::make_shared<CloudSyncRequest>();
  request->KnownRevision = state_->rev;
  // The two lists are paired by position; LoadState empties both when their lengths differ.
  for (std::size_t i = 0; i < state_->chunkIds.size(); ++i)
    request->KnownChunkRevisions.insert_or_assign(state_->chunkIds[i], state_->chunkRevs[i]);
  request->RequiredChunks.insert(state_->dirty.begin(), state_->dirty.end());
  request->RequiredChunks.insert(context->ExtraChunks.begin(), context->ExtraChunks.end());
  if (context->Pending) {
    request->PendingOperationId = context->Pending->id;
    request->PendingOperationSequence = context->Pending->seq;
  }
  // Without a capture there is nothing to plan, and the reply is only used to learn whether the
  // pending commit is in the snapshot.
  request->ReadMainOnly = local == nullptr;
  request->OperationId = operationId;
  request->WriterId = state_->writer;
  const std::weak_ptr<PreferenceCloudSyncService*> weak = self_;
  request->IsAdditiveKey = [weak](const std::string& key) {
    const auto self = weak.lock();
    return self && (*self)->IsAdditiveKey(key);
  };
  request->ConflictMerger =
      [weak](const CloudSyncRecordConflict& conflict) -> std::optional<PreferenceCloudSyncRecord> {
    const auto self = weak.lock();
    // With the service gone there is nobody to merge, so the cloud's record stands.
    if (!self) return conflict.Cloud;
    return (*self)->MergeConcurrentRecord(conflict);
  };
  if (local) {
    // The planner holds only the captured snapshot and not the service, so a store change made
    // during the request cannot leak into the plan.
    request->Planner = [local](const CloudSyncView& view) -> std::optional<CloudSyncPlan> {
      return BuildPlan(view, *local);
    };
    // Path, user and id are captured by value, so the record can be written even if the service
    // has gone. It has to be written before the commit leaves: a kill in between then leaves a
    // file for the next sync to settle.
    request->BeforeCommit = [path = pendingFilePath_, userId = context->UserId,
                             operationId](const CloudSyncResponse& planned) {
      // The pointer form of any_cast gives null for another type instead of throwing; the file
      // then holds the id and sequence but no keys.
      const PlanPayload* payload =
          planned.Plan ? std::any_cast<PlanPayload>(&planned.Plan->Payload) : nullptr;
      WritePending(path, userId, operationId,
                   payload != nullptr ? payload->Actions : std::vector<KeyAction>{}, planned.WriterSequence);
    };
  } else {
    request->Planner = [](const CloudSyncView&) -> std::optional<CloudSyncPlan> {
      CloudSyncPlan plan;
      PlanPayload payload;
      // Marks the plan as carrying no actions; OnRoundCompleted settles the pending commit from
      // the reply's view and does not look at this payload.
      payload.ResolveOnly = true;
      plan.Payload = std::move(payload);
      return plan;
    };
  }

  context->CloudSave->RunSync(
      request, [weak, context, dirtyAtStart, operationId](CloudSyncResponse response) {
        if (const auto self = weak.lock())
          (*self)->OnRoundCompleted(context, dirtyAtStart, operationId, std::move(response));
      });
}

void PreferenceCloudSyncService::OnRoundCompleted(const std::shared_ptr<SyncContext>& context,
                                                  const std::map<std::string, int>& dirtyAtStart,
                                                  const std::string& operationId,
                                                  CloudSyncResponse response) {
  // `syncInProgress_` is left alone here: the reset already cleared it, and a newer pass may have
  // set it again.
  if (context->Version != syncVersion_) {
    ResyncIfRequested();
    return;
  }
  if (context->CloudSave != cloudSave_) {
    // Unlike after a reset, this is still the current pass, so it has to release the flag itself.
    syncInProgress_ = false;
    ResyncIfRequested();
    return;
  }
  // A failed round applies nothing and keeps the revisions and the dirty list, so its changes go
  // up with a later sync. A pending file already written stays too, for that sync to settle.
  if (!response.Success()) {
    Fail(std::move(response.Error));
    return;
  }
  if (context->Pending) {
    if (!response.View) {
      Fail(CloudSaveError(CloudSaveErrorCode::Unknown, "Cloud save sync returned no plan."));
      return;
    }
    const PendingOperation pending = std::move(*context->Pending);
    // Emptied before the next RunPass, which would otherwise run another resolving round instead
    // of capturing and planning.
    context->Pending.reset();
    ResolvePending(pending, response.View->PendingOperationCommitted);
    RunPass(context);
    return;
  }
  const PlanPayload* payload = response.Plan ? std::any_cast<PlanPayload>(&response.Plan->Payload) : nullptr;
  if (payload == nullptr) {
    Fail(CloudSaveError(CloudSaveErrorCode::Unknown, "Cloud save sync returned no plan."));
    return;
  }
  // The plan met keys or chunks outside the capture, so none of its actions is applied. The needs
  // are added to those of earlier rounds, and a wider round starts from fresh local values.
  if (!payload->NeedKeys.empty() || !payload->NeedChunks.empty()) {
    ReportIgnored(payload->Ignored);
    for (const auto& [key, valueType] : payload->NeedKeys)
      context->ExtraKeys.insert_or_assign(key, valueType);
    for (const auto& [key, chunk] : payload->NeedKeyChunks)
      context->ExtraKeyChunks.insert_or_assign(key, chunk);
    context->ExtraChunks.insert(payload->NeedChunks.begin(), payload->NeedChunks.end());
    RunPass(context);
    return;
  }

  ReportIgnored(payload->Ignored);
  // This must come before the dirty list is thinned out below: ApplyAction may mark a key changed,
  // and that raised count is what keeps its chunk listed.
  for (const KeyAction& action : payload->Actions) ApplyAction(action);

  state_->rev = response.Revision;
  // The lists are replaced and not merged, so a chunk absent from the reply is no longer claimed
  // as known.
  state_->chunkIds.clear();
  state_->chunkRevs.clear();
  for (const auto& [id, revision] : response.ChunkRevisions) {
    state_->chunkIds.push_back(id);
    state_->chunkRevs.push_back(revision);
  }
  // A chunk marked again while the pass ran keeps its place in the dirty list.
  for (std::size_t i = state_->dirty.size(); i-- > 0;) {
    // A copy, because the name is needed once more after its list entry is erased. The loop runs
    // backwards so that erasing does not shift entries still to be visited.
    const std::string chunk = state_->dirty[i];
    const auto now = dirtyVersions_.find(chunk);
    const auto then = dirtyAtStart.find(chunk);
    const int current = now != dirtyVersions_.end() ? now->second : 0;
    const int atStart = then != dirtyAtStart.end() ? then->second : 0;
    // A chunk marked once before the pass has 1 and 1 and is removed; marked again during it, it
    // has 2 against 1 and stays for the next sync.
    if (current != atStart) continue;
    state_->dirty.erase(state_->dirty.begin() + static_cast<std::ptrdiff_t>(i));
    dirtyVersions_.erase(chunk);
  }
  // The store first, marked as holding this pass: the pending file goes only once
  // what the pass wrote is on disk. A save handed to the writer thread is not there
  // yet, and a kill before it lands would leave the old values and bases with no file
  // to settle them, so the next pass would count this pass's gains a second time.
  state_->applied = operationId;
  // Saves the revisions, the remaining dirty chunks and `applied` as one text, so they reach the
  // store together.
  SaveState();
  if (StoreOnDisk()) {
    // The id is compared so that only this pass's own file is removed.
    if (const std::optional<PendingOperation> pending = LoadPending(); pending && pending->id == operationId)
      DeletePendingFile();
  }
  // Released before SyncCompleted fires, so a listener that calls Sync starts a new one and is not
  // merely noted.
  syncInProgress_ = false;

  PreferenceCloudSyncResult result;
  result.UploadedToCloud = payload->Uploaded;
  result.DownloadedFromCloud = payload->Downloaded;
  result.Merged = payload->Merged;
  result.Unchanged = payload->Unchanged;
  result.CloudUploadQueued = response.Committed;
  result.Message =
      response.Committed ? "Preference cloud sync committed." : "Preference cloud sync is up to date.";
  SyncCompleted.Invoke(result);
  ResyncIfRequested();
}

// Carries out one planned action against the store as it is now, which may differ from the capture
// because the game kept running during the request.
void PreferenceCloudSyncService::ApplyAction(const KeyAction& action) {
  const LocalEntry& entry = action.Entry;
  const bool existsNow = engine::PlayerPrefs::HasKey(entry.Key);
  const std::string current = existsNow ? ReadLocal(entry.Key, entry.ValueType) : std::string();
  // A key missing at both times counts as unchanged; one created or deleted in between does not,
  // whatever its value.
  const bool unchanged = existsNow == entry.Exists && (!existsNow || current == entry.Value);
  switch (action.Kind) {
    case KeyActionKind::Download:
    case KeyActionKind::Merge:
      if (unchanged) {
        WriteLocal(entry.Key, action.WriteValue, action.WriteValueType);
        // The plan's time is written and not the current one, so a value that came from the cloud
        // does not pass for a new local change.
        engine::PlayerPrefs::SetString(StampKey(entry.Key), std::to_string(action.WriteModifiedAt));
      } else if (entry.Additive && existsNow && entry.Exists) {
        // The player earned or spent meanwhile: carry that delta onto the new value
        // and send it up with a later sync.
        WriteLocal(entry.Key, AddDelta(action.WriteValue, DeltaOf(current, entry.Value), entry.ValueType),
                   entry.ValueType);
        // With 100 captured, 120 now and 150 planned, the store gets 170. The mark gives it a new
        // stamp and keeps its chunk dirty beyond this pass.
        MarkChanged(entry.Key);
      }
      // In the remaining case, a changed key that is not additive or was created or deleted
      // meanwhile, the player's current state is left untouched.
      break;
    case KeyActionKind::Upload:
    case KeyActionKind::None:
      // No value is written here, only the stamp the plan settled on. A key changed since the
      // capture keeps its newer stamp, and 0 means there is none to write.
      if (unchanged && action.LocalModifiedAt > 0)
        engine::PlayerPrefs::SetString(StampKey(entry.Key), std::to_string(action.LocalModifiedAt));
      break;
  }
  // Written even if the local value has moved on. In the example above, a base of 150 beside a
  // stored 170 leaves just the 20 gained during the pass as the difference.
  if (action.BaseValue) engine::PlayerPrefs::SetString(BaseKey(entry.Key), *action.BaseValue);
}

void PreferenceCloudSyncService::ReportIgnored(const std::set<std::string, OrdinalLess>& keys) {
  std::vector<std::string> fresh;
  // `reportedIgnored_` remembers names between passes, so a key that is ignored again is not
  // logged again.
  for (const std::string& key : keys)
    if (reportedIgnored_.insert(key).second) fresh.push_back(key);
  if (fresh.empty()) return;
  // One line for what a run meets, however many records a copy plants.
  constexpr std::size_t kNamed = 5;
  constexpr std::size_t kShown = 64;
  std::string names;
  for (std::size_t i = 0; i < fresh.size() && i < kNamed; ++i) {
    if (!names.empty()) names += ", ";
    names += "'" + (fresh[i].size() > kShown ? fresh[i].substr(0, kShown) + "..." : fresh[i]) + "'";
  }
  // Seven new names give five quoted ones followed by " and 2 more".
  if (fresh.size() > kNamed) names += " and " + std::to_string(fresh.size() - kNamed) + " more";
  engine::Debug::LogWarning("[CloudSync] Cloud records the game does not sync left alone: " + names + ".");
}

void PreferenceCloudSyncService::Fail(std::optional<CloudSaveError> error) {
  // Released before SyncFailed fires, for the same reason as on success: a listener may call Sync
  // at once.
  syncInProgress_ = false;
  // A failure that brings no error of its own is reported as Unknown, so listeners always receive
  // one.
  SyncFailed.Invoke(error ? *error
                          : CloudSaveError(CloudSaveErrorCode::Unknown, "Preference cloud sync failed."));
  ResyncIfRequested();
}

// Called at the end of a pass, also of a failed or dropped one. The flag is cleared first, so one
// request leads to one further sync from here and a repeated failure does not loop.
void PreferenceCloudSyncService::ResyncIfRequested() {
  if (!resyncRequested_) return;
  resyncRequested_ = false;
  Sync();
}

}  // namespace tarn::authcloudsave
