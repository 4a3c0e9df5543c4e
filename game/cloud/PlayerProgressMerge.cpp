/*
 * Merges two copies of the player-progress JSON record member by member instead of keeping one
 * copy whole. MergePlayerProgress reads each side into a Copy, whose lists hold pointers into its
 * own JSON root, decides which side is newer and passes them on as Sides. The result begins as a
 * copy of the newer root; MergeList then rebuilds the quest and reward-use lists, handing records
 * present on both sides to MergeQuest or MergeRewardUse. Both sides must pass Read before any
 * merging starts, because the later steps fetch "ID" without checking it again.
 */
#include "game/cloud/PlayerProgressMerge.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Debug.h"
#include "game/cloud/sync/PreferenceCloudSyncConfig.h"

namespace tarn {

using authcloudsave::PreferenceCloudSyncConflict;
using authcloudsave::PreferenceCloudSyncMergeOutcome;

namespace {

using Json = nlohmann::ordered_json;

// Deeper than any record the game writes; deeper texts are refused unread.
constexpr int kMaxDepth = 32;
// Sums are computed in 64 bits from counters already held to this limit, so adding two of them
// cannot overflow before the result is clamped back.
constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

// These names are part of the stored record. Changing one makes the merge treat that section of
// existing records as absent.
constexpr std::string_view kQuestData = "DailyQuestsData";
constexpr std::string_view kQuests = "QuestsSave";
constexpr std::string_view kQuestList = "_save";
constexpr std::string_view kRewardUse = "RewardsUsedParams";
constexpr std::string_view kRewardUseList = "_rewardParams";
constexpr std::string_view kWindowVisited = "IsDailyQuestWindowVisited";

// One copy of the record with its two lists indexed by ID (first record of an ID).
// The lists point into `root`, so a copy stays where it was read.
struct Copy {
  // NOLINTNEXTLINE(bugprone-exception-escape): the throw it sees is inside nlohmann::json, noexcept here
  Copy() = default;
  // A copied Copy would carry pointers into the root of the one it came from, so copying is ruled
  // out.
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;
  ~Copy() = default;

  Json root;
  std::vector<const Json*> quests;
  std::map<std::int64_t, const Json*> questsById;
  std::vector<const Json*> rewardUses;
  std::map<std::int64_t, const Json*> rewardUsesById;
};

// Blank text counts as an empty record, so a side with nothing stored can still be merged.
std::optional<Json> Parse(const std::string& text) {
  if (authcloudsave::IsBlank(text)) return Json::object();
  bool tooDeep = false;
  const Json::parser_callback_t depth = [&tooDeep](int level, Json::parse_event_t, Json&) {
    if (level > kMaxDepth) tooDeep = true;
    // Returning false only makes the parser drop the element at hand; the rest could still come
    // out as a valid object. The separate flag is what refuses the whole text.
    return !tooDeep;
  };
  Json parsed = Json::parse(text, depth, false);
  if (tooDeep || parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

// The array at object[outer][inner]; an absent level gives an empty list, a present
// one of the wrong kind nothing.
std::optional<std::vector<const Json*>> List(const Json& object, std::string_view outer,
                                             std::string_view inner) {
  // The returned pointers refer to elements inside `object`, which must outlive them and stay
  // unmodified.
  std::vector<const Json*> items;
  const auto holder = object.find(outer);
  if (holder == object.end() || holder->is_null()) return items;
  if (!holder->is_object()) return std::nullopt;
  const auto list = holder->find(inner);
  if (list == holder->end() || list->is_null()) return items;
  if (!list->is_array()) return std::nullopt;
  for (const Json& item : *list) {
    if (!item.is_object()) return std::nullopt;
    // One record without an integer ID rejects the whole list. ById and MergeList rely on this
    // when they call at("ID"), which would throw on a missing member.
    const auto id = item.find("ID");
    if (id == item.end() || !id->is_number_integer()) return std::nullopt;
    items.push_back(&item);
  }
  return items;
}

std::map<std::int64_t, const Json*> ById(const std::vector<const Json*>& items) {
  std::map<std::int64_t, const Json*> byId;
  // emplace leaves an existing entry alone, so of two records with ID 4 the first stays in the
  // index.
  for (const Json* item : items) byId.emplace(item->at("ID").get<std::int64_t>(), item);
  return byId;
}

// False when the text cannot be read.
bool Read(const std::string& text, Copy& copy) {
  std::optional<Json> root = Parse(text);
  if (!root) return false;
  // The root moves to its final place before any pointer into it is taken; the lists and indexes
  // below all refer to copy.root.
  copy.root = std::move(*root);
  const auto data = copy.root.find(kQuestData);
  // A record without quest data is readable: its lists stay empty and the other side's records are
  // taken as they are.
  if (data == copy.root.end() || data->is_null()) return true;
  if (!data->is_object()) return false;
  std::optional<std::vector<const Json*>> quests = List(*data, kQuests, kQuestList);
  std::optional<std::vector<const Json*>> uses = List(*data, kRewardUse, kRewardUseList);
  if (!quests || !uses) return false;
  copy.quests = std::move(*quests);
  copy.rewardUses = std::move(*uses);
  copy.questsById = ById(copy.quests);
  copy.rewardUsesById = ById(copy.rewardUses);
  return true;
}

// A stored counter within [0, 2^31 - 1]; what is not a number reads as 0.
std::int64_t Count(const Json& record, std::string_view member) {
  const auto it = record.find(member);
  if (it == record.end() || !it->is_number()) return 0;
  // The unsigned test comes first because is_number_integer also holds for unsigned values.
  // Comparing as unsigned keeps a huge value from turning negative: 5000000000 becomes 2147483647,
  // while -3 reaches the next line and becomes 0.
  if (it->is_number_unsigned()) return std::min<std::uint64_t>(it->get<std::uint64_t>(), kMaxCount);
  if (it->is_number_integer()) return std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, kMaxCount);
  const double value = it->get<double>();
  // The range is checked before the cast, since converting an out-of-range double to an integer is
  // undefined. A fraction is cut off, so 7.9 counts as 7.
  return value >= 0.0 && value <= static_cast<double>(kMaxCount) ? static_cast<std::int64_t>(value) : 0;
}

bool Flag(const Json& record, std::string_view member) {
  const auto it = record.find(member);
  return it != record.end() && it->is_boolean() && it->get<bool>();
}

// A date written "dd.MM.yyyy" as yyyymmdd, for ordering; nothing for another form.
std::optional<int> Day(const Json& record, std::string_view member) {
  const auto it = record.find(member);
  if (it == record.end() || !it->is_string()) return std::nullopt;
  const std::string& text = it->get_ref<const std::string&>();
  if (text.size() != 10 || text[2] != '.' || text[5] != '.') return std::nullopt;
  int digits[8] = {};
  // Positions of the digits, skipping the dots at 2 and 5. "05.11.2024" gives day 5, month 11 and
  // year 2024, hence 20241105, which orders correctly as a plain number.
  const int at[8] = {0, 1, 3, 4, 6, 7, 8, 9};
  for (int i = 0; i < 8; ++i) {
    const char ch = text[static_cast<std::size_t>(at[i])];
    if (ch < '0' || ch > '9') return std::nullopt;
    digits[i] = ch - '0';
  }
  const int day = digits[0] * 10 + digits[1];
  const int month = digits[2] * 10 + digits[3];
  const int year = digits[4] * 1000 + digits[5] * 100 + digits[6] * 10 + digits[7];
  if (day < 1 || day > 31 || month < 1 || month > 12) return std::nullopt;
  return year * 10000 + month * 100 + day;
}

// Both sides' gains since the shared copy; without one, the larger side.
std::int64_t Combined(std::int64_t local, std::int64_t cloud, std::optional<std::int64_t> base) {
  if (!base) return std::max(local, cloud);
  // With 7 in the shared copy, 12 here and 9 in the cloud, the gains are 5 and 2 and the result is
  // 12 + 9 - 7 = 14. The lower bound matters when both sides fell: 1 + 2 - 5 would be -2 and
  // becomes 0.
  return std::clamp<std::int64_t>(local + cloud - *base, 0, kMaxCount);
}

// The base's counter for this ID: 0 when the shared copy did not hold the record yet.
std::optional<std::int64_t> BaseCount(const Copy* base, bool quests, std::int64_t id,
                                      std::string_view member) {
  if (!base) return std::nullopt;
  const std::map<std::int64_t, const Json*>& byId = quests ? base->questsById : base->rewardUsesById;
  const auto it = byId.find(id);
  // Zero and "no base" differ: for a record created on both devices after the shared copy, scores
  // 3 and 4 add up to 7, while without any base the larger, 4, would be kept.
  return it != byId.end() ? Count(*it->second, member) : 0;
}

// Names the same two copies twice, by place and by age; `newer` and `older` refer to the very
// objects `local` and `cloud` do. It holds references only, so the copies must outlive it.
struct Sides {
  const Copy& local;
  const Copy& cloud;
  const Copy& newer;
  const Copy& older;
  const Copy* base;  // null: no shared copy
};

Json MergeQuest(const Sides& s, std::int64_t id, const Json& local, const Json& cloud, const Json& newer) {
  // Starting from the newer record keeps its other members; only those assigned below are
  // combined.
  Json merged = newer;
  merged["CurrentScore"] = Combined(Count(local, "CurrentScore"), Count(cloud, "CurrentScore"),
                                    BaseCount(s.base, true, id, "CurrentScore"));
  merged["AttemptCount"] = std::max(Count(local, "AttemptCount"), Count(cloud, "AttemptCount"));
  merged["GoalReached"] = Flag(local, "GoalReached") || Flag(cloud, "GoalReached");
  const std::optional<int> localDay = Day(local, "LastPlayDay");
  const std::optional<int> cloudDay = Day(cloud, "LastPlayDay");
  if (localDay || cloudDay) {
    // A side whose date cannot be read loses to one whose date can, and equal days take the
    // cloud's. The original text is copied, not the number used for comparing. If neither date is
    // readable, the newer record's member stays as it is.
    const Json& later = !cloudDay || (localDay && *localDay > *cloudDay) ? local : cloud;
    merged["LastPlayDay"] = later.at("LastPlayDay");
  }
  return merged;
}

Json MergeRewardUse(const Sides& s, std::int64_t id, const Json& local, const Json& cloud,
                    const Json& newer) {
  Json merged = newer;
  merged["Count"] =
      Combined(Count(local, "Count"), Count(cloud, "Count"), BaseCount(s.base, false, id, "Count"));
  return merged;
}

// The newer side's records in its order, then those only the older side holds.
template <class MergeOne>
Json MergeList(const Sides& s, bool quests, MergeOne mergeOne) {
  const auto& byId = [quests](const Copy& c) -> const std::map<std::int64_t, const Json*>& {
    return quests ? c.questsById : c.rewardUsesById;
  };
  const auto& items = [quests](const Copy& c) -> const std::vector<const Json*>& {
    return quests ? c.quests : c.rewardUses;
  };
  Json list = Json::array();
  std::set<std::int64_t> done;
  // Newer IDs 3, 1 and older IDs 1, 2 give the order 3, 1, 2: record 1 is merged during the first
  // pass and skipped in the second, and record 2 is copied unchanged.
  for (const Copy* side : {&s.newer, &s.older}) {
    for (const Json* item : items(*side)) {
      const std::int64_t id = item->at("ID").get<std::int64_t>();
      if (!done.insert(id).second) continue;  // a later record of an ID is never read
      const auto local = byId(s.local).find(id);
      const auto cloud = byId(s.cloud).find(id);
      if (local != byId(s.local).end() && cloud != byId(s.cloud).end()) {
        const Json& newer = side == &s.newer ? *item : *byId(s.newer).at(id);
        list.push_back(mergeOne(s, id, *local->second, *cloud->second, newer));
      } else {
        list.push_back(*item);
      }
    }
  }
  return list;
}

// A side that has not moved since the shared copy is the older one, whatever its
// stamp says; otherwise the later stamp, and equal stamps prefer the cloud.
bool LocalIsNewer(const PreferenceCloudSyncConflict& c) {
  // The values are compared as exact text, so a side that was merely rewritten with different
  // formatting counts as moved.
  if (c.HasBaseValue && c.CloudValue == c.BaseValue && c.LocalValue != c.BaseValue) return true;
  if (c.HasBaseValue && c.LocalValue == c.BaseValue && c.CloudValue != c.BaseValue) return false;
  return c.LocalModifiedAtUtcMs > c.CloudModifiedAtUtcMs;
}

// Compact, members in the order they came, as the engine's writer puts them.
std::string Text(const Json& record) { return record.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

PreferenceCloudSyncMergeOutcome MergePlayerProgress(const PreferenceCloudSyncConflict& conflict) {
  Copy local;
  Copy cloud;
  // The result is kept so that the warning can name the side that failed; the cloud text is not
  // parsed once the local one has failed.
  const bool localRead = Read(conflict.LocalValue, local);
  if (!localRead || !Read(conflict.CloudValue, cloud)) {
    engine::Debug::LogWarning(std::string("[CloudSync] ") + (localRead ? "The cloud's" : "This device's") +
                              " PlayerProgress cannot be read; the newer copy is kept whole.");
    return PreferenceCloudSyncMergeOutcome::NotHandled();
  }
  Copy shared;
  const bool hasBase = conflict.HasBaseValue && Read(conflict.BaseValue, shared);
  const bool localNewer = LocalIsNewer(conflict);
  const Sides sides{local, cloud, localNewer ? local : cloud, localNewer ? cloud : local,
                    hasBase ? &shared : nullptr};

  // The merge edits this copy and leaves both source roots untouched, so the pointers held in the
  // lists stay valid throughout.
  Json merged = sides.newer.root;
  const auto newerData = sides.newer.root.find(kQuestData);
  const auto olderData = sides.older.root.find(kQuestData);
  const bool newerHasData = newerData != sides.newer.root.end() && newerData->is_object();
  const bool olderHasData = olderData != sides.older.root.end() && olderData->is_object();
  // With no quest data on either side there is nothing to add up, and the newer record is the
  // answer.
  if (!newerHasData && !olderHasData) return PreferenceCloudSyncMergeOutcome::Merged(Text(merged));

  Json& data = merged[kQuestData];
  // The older side's quest data is taken whole here, so its other members survive as well; the
  // lists are then rebuilt below.
  if (!newerHasData) data = *olderData;
  // The flag is written only if a side already has it, so records without the member do not gain
  // it.
  if (newerHasData && olderHasData &&
      (newerData->contains(kWindowVisited) || olderData->contains(kWindowVisited)))
    data[kWindowVisited] = Flag(*newerData, kWindowVisited) || Flag(*olderData, kWindowVisited);
  // Two empty lists leave the section as the newer copy had it, without creating one. Otherwise a
  // missing or null section becomes an object first, and other members of an existing section are
  // kept.
  if (!local.quests.empty() || !cloud.quests.empty()) {
    Json& quests = data[kQuests];
    if (!quests.is_object()) quests = Json::object();
    quests[kQuestList] = MergeList(sides, true, MergeQuest);
  }
  if (!local.rewardUses.empty() || !cloud.rewardUses.empty()) {
    Json& uses = data[kRewardUse];
    if (!uses.is_object()) uses = Json::object();
    uses[kRewardUseList] = MergeList(sides, false, MergeRewardUse);
  }
  return PreferenceCloudSyncMergeOutcome::Merged(Text(merged));
}

}  // namespace tarn
