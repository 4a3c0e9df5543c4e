/*
 * Settles a preference that differs between this device and the cloud. Merge picks a routine by
 * the conflict's strategy id; the routine parses both texts, combines them and returns the merged
 * text, or NotHandled when it cannot decide. Maxima, unions and logical or need just the two
 * sides, while additive merges also subtract the last shared value so that it is not counted
 * twice. No state is kept between calls.
 */
#include "game/cloud/CloudConflictResolverService.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>

#include "engine/json/JsonUtility.h"
#include "game/cloud/PlayerProgressMerge.h"
#include "game/cloud/sync/PreferenceCloudSyncConfig.h"
#include "game/core/data/DataContainer.h"
#include "game/player/cars/CarsOpenController.h"

namespace tarn {

using authcloudsave::IsBlank;
using authcloudsave::OrdinalLess;
using authcloudsave::PreferenceCloudSyncConflict;
using authcloudsave::PreferenceCloudSyncMergeOutcome;
using authcloudsave::PreferenceCloudSyncValueType;

namespace {

// The first two fields of the career save record.
struct CareerProgressDto {
  std::int32_t currentLevel = 0;
  std::int32_t currentStage = 0;
  TARN_FIELDS(currentLevel, currentStage)
};

// The fields of the seven-day reward record.
struct DailyRewardDto {
  std::vector<std::string> loginDates;
  std::int32_t rewardProgress = 0;
  TARN_FIELDS(loginDates, rewardProgress)
};

constexpr std::string_view kScoreKey = "Score";
constexpr std::string_view kClaimedCarPrefix = "ClaimedCar_";
constexpr std::string_view kClaimedTuningPrefix = "ClaimedTuning_";

// Text that does not parse counts as 0, the same as an absent value.
std::int64_t Counter(std::string_view text) { return authcloudsave::ParseInt64(text).value_or(0); }
std::int32_t Flag(std::string_view text) { return authcloudsave::ParseInt32(text).value_or(0); }

std::string IntClamped(std::int64_t value, PreferenceCloudSyncValueType valueType) {
  // Caps a value stored as a 32-bit preference at 2147483647; other value types keep the full
  // 64-bit number.
  if (valueType == PreferenceCloudSyncValueType::Int && value > std::numeric_limits<std::int32_t>::max())
    value = std::numeric_limits<std::int32_t>::max();
  return std::to_string(value);
}

std::int64_t Saturated(std::int64_t a, std::int64_t b, bool add) {
  std::int64_t r = 0;
  const bool overflow = add ? __builtin_add_overflow(a, b, &r) : __builtin_sub_overflow(a, b, &r);
  if (!overflow) return r;
  // On overflow the sign of b alone tells the direction: adding a positive or subtracting a
  // negative can only pass the top, the reverse only the bottom.
  const bool up = add ? b > 0 : b < 0;
  return up ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// A record read with the engine's JSON reader; nothing for a blank text or one that
// does not read.
template <class T>
std::optional<T> Read(const std::string& text) {
  // Blank text gives a default record, so callers treat a side with no data as empty and not as
  // unreadable.
  if (IsBlank(text)) return T{};
  try {
    return engine::JsonUtility::FromJson<T>(text);
  } catch (const engine::JsonException&) {
    return std::nullopt;
  }
}

CareerProgressDto Career(const std::string& text) {
  if (IsBlank(text)) return {};
  return Read<CareerProgressDto>(text).value_or(CareerProgressDto{});
}

PreferenceCloudSyncMergeOutcome MergeCareer(const PreferenceCloudSyncConflict& c) {
  // An unreadable record counts as level 0, stage 0, so it loses to a side with real progress.
  const CareerProgressDto local = Career(c.LocalValue);
  const CareerProgressDto cloud = Career(c.CloudValue);
  // Level decides first and stage only breaks a tie: level 4 stage 1 beats level 3 stage 9. A full
  // tie keeps the local text.
  const bool cloudAhead =
      cloud.currentLevel > local.currentLevel ||
      (cloud.currentLevel == local.currentLevel && cloud.currentStage > local.currentStage);
  // The winner's text travels as it was, with the career record's other fields.
  return PreferenceCloudSyncMergeOutcome::Merged(cloudAhead ? c.CloudValue : c.LocalValue);
}

PreferenceCloudSyncMergeOutcome MergeLogicalOr(const PreferenceCloudSyncConflict& c) {
  // Any non-zero number counts as set and the result is normalised, so "2" against "0" gives "1".
  // Once set on either side, the flag cannot be cleared by merging.
  const bool set = Flag(c.LocalValue) != 0 || Flag(c.CloudValue) != 0;
  return PreferenceCloudSyncMergeOutcome::Merged(set ? "1" : "0");
}

PreferenceCloudSyncMergeOutcome MergeCounterMax(const PreferenceCloudSyncConflict& c) {
  return PreferenceCloudSyncMergeOutcome::Merged(
      IntClamped(std::max(Counter(c.LocalValue), Counter(c.CloudValue)), c.ValueType));
}

PreferenceCloudSyncMergeOutcome MergeDelta(const PreferenceCloudSyncConflict& c) {
  const std::int64_t local = Counter(c.LocalValue);
  const std::int64_t cloud = Counter(c.CloudValue);
  std::int64_t result = 0;
  if (c.HasBaseValue) {
    // Both sides' gains since the shared value count.
    result = Saturated(Saturated(local, cloud, true), Counter(c.BaseValue), false);
  } else {
    // No shared value (a first reconcile of two histories): what each side gained
    // since cannot be told apart, so the larger side is kept. A gain made on both
    // devices before they ever met counts once.
    result = c.LocalModifiedAtUtcMs > 0 ? std::max(local, cloud) : cloud;
  }
  // Spending on both sides can pass zero: base 100 with 20 and 30 left gives -50, stored as 0.
  if (result < 0) result = 0;
  return PreferenceCloudSyncMergeOutcome::Merged(IntClamped(result, c.ValueType));
}

PreferenceCloudSyncMergeOutcome MergeStringLists(const PreferenceCloudSyncConflict& c) {
  // The ordered set drops duplicates and makes the output order independent of which side held an
  // item. Being a union, it brings back an item removed on one side while the other still lists
  // it.
  std::set<std::string, OrdinalLess> items;
  for (const std::string* side : {&c.LocalValue, &c.CloudValue}) {
    const std::optional<StringListWrapper> list = Read<StringListWrapper>(*side);
    // An unreadable side is skipped so that the other side's items survive; if neither reads, the
    // result is an empty list.
    if (!list) continue;
    for (const std::string& item : list->list)
      if (!item.empty()) items.insert(item);
  }
  StringListWrapper merged;
  merged.list.assign(items.begin(), items.end());
  return PreferenceCloudSyncMergeOutcome::Merged(engine::JsonUtility::ToJson(merged));
}

PreferenceCloudSyncMergeOutcome MergeDailyReward(const PreferenceCloudSyncConflict& c) {
  const std::optional<DailyRewardDto> local = Read<DailyRewardDto>(c.LocalValue);
  const std::optional<DailyRewardDto> cloud = Read<DailyRewardDto>(c.CloudValue);
  // Unlike the string lists, one unreadable side stops the merge, so a partial record never
  // replaces the stored one. A blank side still reads as an empty record and merges normally.
  if (!local || !cloud) return PreferenceCloudSyncMergeOutcome::NotHandled();
  std::set<std::string, OrdinalLess> dates;
  for (const DailyRewardDto* side : {&*local, &*cloud})
    for (const std::string& date : side->loginDates)
      if (!date.empty()) dates.insert(date);
  DailyRewardDto merged;
  merged.loginDates.assign(dates.begin(), dates.end());
  // Progress is merged apart from the dates: the larger number is kept, not recomputed from the
  // united list.
  merged.rewardProgress = std::max(local->rewardProgress, cloud->rewardProgress);
  return PreferenceCloudSyncMergeOutcome::Merged(engine::JsonUtility::ToJson(merged));
}

PreferenceCloudSyncMergeOutcome MergeTleData(const PreferenceCloudSyncConflict& c) {
  const std::optional<DataContainer> local = Read<DataContainer>(c.LocalValue);
  const std::optional<DataContainer> cloud = Read<DataContainer>(c.CloudValue);
  // Both containers must read, since a missing side would look like one whose keys had all been
  // deleted.
  if (!local || !cloud) return PreferenceCloudSyncMergeOutcome::NotHandled();
  // Equal times prefer the cloud.
  const bool localNewer = c.LocalModifiedAtUtcMs > c.CloudModifiedAtUtcMs;
  // The newer side wins key by key, not as a whole: a key found only in the older record is still
  // carried over, so a deletion on one side does not survive the merge.
  const DataContainer& preferred = localNewer ? *local : *cloud;
  const DataContainer& fallback = localNewer ? *cloud : *local;

  // The score is a counter: both devices' gains since the shared record count.
  const std::optional<DataContainer> base = c.HasBaseValue ? Read<DataContainer>(c.BaseValue) : std::nullopt;
  int baseScore = 0;
  // True only if the shared record exists, reads and holds a score; otherwise the larger score is
  // used below.
  const bool hasBaseScore = base && base->Get(kScoreKey, baseScore);
  DataContainer merged;
  for (const std::string& key :
       CloudConflictResolverService::SortedKeys(preferred.IntValues(), fallback.IntValues())) {
    const int* p = preferred.IntValues().Find(key);
    const int* f = fallback.IntValues().Find(key);
    if (key == kScoreKey && p != nullptr && f != nullptr && hasBaseScore) {
      // Summed in 64 bits, then clamped to what an int holds: 120 and 150 over a base of 100 give
      // 170.
      const std::int64_t sum = static_cast<std::int64_t>(*p) + *f - baseScore;
      merged.Set(key, static_cast<int>(std::clamp<std::int64_t>(sum, 0, 2147483647)));
    } else if (key == kScoreKey && p != nullptr && f != nullptr) {
      merged.Set(key, std::max(*p, *f));  // no shared record: the larger score
    } else {
      // Relies on each key coming from one of the two maps, so f is not null when p is. The float
      // loop makes the same assumption.
      merged.Set(key, p != nullptr ? *p : *f);
    }
  }
  for (const std::string& key :
       CloudConflictResolverService::SortedKeys(preferred.FloatValues(), fallback.FloatValues())) {
    const float* p = preferred.FloatValues().Find(key);
    merged.Set(key, p != nullptr ? *p : *fallback.FloatValues().Find(key));
  }
  for (const std::string& key :
       CloudConflictResolverService::SortedKeys(preferred.StringValues(), fallback.StringValues())) {
    const std::string* p = preferred.StringValues().Find(key);
    const std::string* f = fallback.StringValues().Find(key);
    // Under a claim key, an empty string in the newer record yields to the older record's value.
    // Under other keys the newer string wins even when empty.
    const bool claim = key.starts_with(kClaimedCarPrefix) || key.starts_with(kClaimedTuningPrefix);
    // A reward claimed on either side stays claimed.
    if (p != nullptr && !(claim && p->empty())) {
      merged.Set(key, *p);
    } else {
      merged.Set(key, f != nullptr ? *f : std::string());
    }
  }
  return PreferenceCloudSyncMergeOutcome::Merged(engine::JsonUtility::ToJson(merged));
}

}  // namespace

PreferenceCloudSyncMergeOutcome CloudConflictResolverService::Merge(
    const PreferenceCloudSyncConflict& conflict) {
  // Ids must match exactly. An unknown one is reported as NotHandled, leaving the choice of a side
  // to the caller.
  const std::string& id = conflict.MergeStrategyId;
  if (id == CareerMax) return MergeCareer(conflict);
  if (id == LogicalOr) return MergeLogicalOr(conflict);
  if (id == CounterMax) return MergeCounterMax(conflict);
  if (id == DeltaMerge) return MergeDelta(conflict);
  if (id == StringListUnion) return MergeStringLists(conflict);
  if (id == DailyRewardMerge) return MergeDailyReward(conflict);
  if (id == TleDataMerge) return MergeTleData(conflict);
  if (id == PlayerProgressMerge) return MergePlayerProgress(conflict);
  return PreferenceCloudSyncMergeOutcome::NotHandled();
}

// An event record's score and the quest progress add up too, so the snapshot merger
// hands their base.
bool CloudConflictResolverService::IsAdditive(const std::string& mergeStrategyId) {
  // A strategy whose merge subtracts BaseValue has to be listed here as well as in Merge; the
  // maxima and unions above do not read it.
  return mergeStrategyId == DeltaMerge || mergeStrategyId == TleDataMerge ||
         mergeStrategyId == PlayerProgressMerge;
}

}  // namespace tarn
