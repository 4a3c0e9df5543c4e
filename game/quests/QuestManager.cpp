/*
 * Keeps the list of live quests in step with the catalogue and the saved records. At start-up the
 * saved records in range are restored first, then the creation strategy adds entries; both go
 * through CreateQuest, which builds the quest, applies its record, subscribes the manager and
 * attaches the tracker. From then on a bonus moves the score, the score event writes the listed
 * quests to the saved records, and a reached goal also raises OnQuestCompleted. The list of quests
 * and the list of their handlers are separate and are changed together when a quest is created or
 * destroyed.
 */
#include "game/quests/QuestManager.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/device/Random.h"
#include "engine/text/Format.h"
#include "game/quests/DateValidator.h"

namespace tarn {

// What ties one quest to the manager; erasing it ends both subscriptions and destroys the
// inspector. Copying is off because two copies would destroy the same component. The quest is
// declared first, so it is released last, after the subscriptions to its events.
struct QuestManager::Listed {
  std::shared_ptr<DailyQuest> quest;
  engine::Subscription changed;
  engine::Subscription goal;
  engine::Ref<engine::Component> inspector;

  Listed() = default;
  Listed(const Listed&) = delete;
  Listed& operator=(const Listed&) = delete;
  ~Listed() {
    if (engine::Component* component = inspector.Get()) engine::Destroy(component);
  }
};

namespace {

struct QuestManagerStatics {
  QuestManager::InspectorFactory inspectorFactory;
};

QuestManagerStatics& Statics() { return engine::Statics<QuestManagerStatics>(); }

// The result points into the catalogue's vector and holds only while that vector is unchanged;
// null means that no entry has the id.
const DailyQuestConfigSE* FindEntry(const DailyQuestConfigCatalogSE& catalog, int id) {
  const auto it = std::find_if(catalog.Configs.begin(), catalog.Configs.end(),
                               [id](const DailyQuestConfigSE& c) { return c.ID == id; });
  return it == catalog.Configs.end() ? nullptr : &*it;
}

// Outside input: a repeated id would share one saved record and a negative goal has no
// range to clamp to, so both entries go; a kind without a tracker, or a date in another
// form, keeps its entry, which never advances or is never in range.
DailyQuestConfigCatalogSE Checked(DailyQuestConfigCatalogSE catalog) {
  std::set<int> seen;
  std::vector<DailyQuestConfigSE> kept;
  for (DailyQuestConfigSE& entry : catalog.Configs) {
    // The first entry of an id wins. The id is taken before the goal is checked, so id 7 with goal
    // -1 followed by id 7 with goal 20 loses both entries.
    if (!seen.insert(entry.ID).second) {
      engine::Debug::LogError(
          engine::FormatString("[Quests] a second entry of quest id {0} is dropped", entry.ID));
      continue;
    }
    if (entry.GoalProgress < 0) {
      engine::Debug::LogError(engine::FormatString(
          "[Quests] quest id {0} has the goal {1}; its entry is dropped", entry.ID, entry.GoalProgress));
      continue;
    }
    if (ToString(entry.BonusType).empty())
      engine::Debug::LogError(
          engine::FormatString("[Quests] quest id {0} has the unknown bonus kind {1}; it will not advance",
                               entry.ID, static_cast<int>(entry.BonusType)));
    if (!DateValidator::ConvertToDateTime(entry.startDate) ||
        !DateValidator::ConvertToDateTime(entry.endDate))
      engine::Debug::LogError(engine::FormatString(
          "[Quests] quest id {0} has a date not in the form dd.MM.yyyy ({1} - {2}); it is never in range",
          entry.ID, entry.startDate, entry.endDate));
    kept.push_back(std::move(entry));
  }
  catalog.Configs = std::move(kept);
  return catalog;
}

}  // namespace

void IntervalQuestCreationStrategy::CreateQuests(const DailyQuestConfigCatalogSE& catalog,
                                                 const std::vector<int>& /*savedIds*/,
                                                 const std::vector<QuestSave>& saves, QuestManager& manager) {
  // Entries are copied first: creating a quest changes the saved records.
  const std::vector<DailyQuestConfigSE> entries = catalog.Configs;
  for (const DailyQuestConfigSE& entry : entries) {
    // A record blocks creation whether or not its quest is live. That keeps a quest just restored
    // by ValidateQuests from being made a second time, and a finished one from starting again.
    const bool saved =
        std::any_of(saves.begin(), saves.end(), [&](const QuestSave& s) { return s.ID == entry.ID; });
    if (!saved && DateValidator::IsInDateRange(entry)) manager.CreateQuest(entry, nullptr, true);
  }
}

void StandardQuestCreationStrategy::CreateQuests(const DailyQuestConfigCatalogSE& /*catalog*/,
                                                 const std::vector<int>& /*savedIds*/,
                                                 const std::vector<QuestSave>& /*saves*/,
                                                 QuestManager& /*manager*/) {}

void DebugQuestCreationStrategy::CreateQuests(const DailyQuestConfigCatalogSE& catalog,
                                              const std::vector<int>& /*savedIds*/,
                                              const std::vector<QuestSave>& /*saves*/,
                                              QuestManager& manager) {
  const std::vector<DailyQuestConfigSE> entries = catalog.Configs;
  for (const DailyQuestConfigSE& entry : entries) manager.CreateQuest(entry, nullptr, true);
}

// The factory is read while a quest is being created, so it must be set before that; quests made
// earlier stay without an inspector.
void QuestManager::SetInspectorFactory(InspectorFactory factory) {
  Statics().inspectorFactory = std::move(factory);
}

QuestManager::QuestManager(tarn::DailyQuestConfigCatalogSE catalog, QuestsSave& questsSave)
    : QuestCreationStrategy(std::make_unique<IntervalQuestCreationStrategy>()),
      _questConfigCatalogSE(Checked(std::move(catalog))),
      _questsSave(questsSave) {
  // The holder carries the inspectors that CreateQuest adds; the destructor destroys it.
  engine::GameObject* holder = engine::GameObject::Create(std::string(ObjectName));
  engine::DontDestroyOnLoad(holder);
  _managerObject = holder;
}

QuestManager::~QuestManager() {
  // The handlers capture this manager, so they go first, and the inspectors go before the object
  // that carries them. Tracking is stopped explicitly because another owner may keep a quest
  // alive, and then its own destructor would not run here.
  _listed.clear();
  for (const auto& quest : _quests) quest->Quest().StopProgressTracking();
  if (engine::GameObject* holder = _managerObject.Get()) engine::Destroy(holder);
}

// An id the rotation gives to a later window: the record of an earlier window would
// restore the new quest as done, so it goes and the quest starts fresh.
void QuestManager::DropStaleRecords() {
  std::vector<int> stale;
  for (const QuestSave& save : _questsSave.Save()) {
    // A live quest is using its record, so that record is left alone.
    if (GetQuest(save.ID) != nullptr) continue;
    const DailyQuestConfigSE* entry = FindEntry(_questConfigCatalogSE, save.ID);
    if (entry == nullptr || !DateValidator::IsInDateRange(*entry)) continue;
    const std::optional<engine::DateTime> last = DateValidator::ConvertToDateTime(save.LastPlayDay);
    const std::optional<engine::DateTime> start = DateValidator::ConvertToDateTime(entry->startDate);
    // With a window starting on the 10th, a record last played on the 9th goes and one from the
    // 10th stays. A day that cannot be read also keeps the record.
    if (last && start && *last < *start) stale.push_back(save.ID);
  }
  // The ids were gathered first because Remove changes the list that the loop above walks.
  for (const int id : stale) {
    engine::Debug::Log(
        engine::FormatString("[Quests] quest id {0}: the saved state is of an earlier period", id));
    _questsSave.Remove(id);
  }
}

void QuestManager::ValidateQuests() {
  // Stale records must go before the restore, which would otherwise bring back their old score and
  // reached goal.
  DropStaleRecords();
  // A copy: restoring updates the saved records.
  const std::vector<QuestSave> saves = _questsSave.Save();
  for (const QuestSave& save : saves) {
    const DailyQuestConfigSE* entry = FindEntry(_questConfigCatalogSE, save.ID);
    // A record whose entry left the catalogue stays, unused, until its entry returns.
    if (entry == nullptr || !DateValidator::IsInDateRange(*entry)) continue;
    if (GetQuest(save.ID) != nullptr) continue;  // a second record of one id restores nothing more
    const DailyQuestConfigSE config = *entry;
    CreateQuest(config, &save, true);
  }
  std::vector<int> ids;
  for (const QuestSave& save : _questsSave.Save()) ids.push_back(save.ID);
  // Runs after the restore, with the saved records as they now stand, so the interval strategy
  // adds only entries that have no record.
  QuestCreationStrategy->CreateQuests(_questConfigCatalogSE, ids, _questsSave.Save(), *this);
}

void QuestManager::ReloadQuests() {
  if (dynamic_cast<IntervalQuestCreationStrategy*>(QuestCreationStrategy.get()) == nullptr) {
    ReloadAllQuests();
    return;
  }
  // Only the quests whose period ended go; the others keep counting.
  std::vector<int> ids;
  // DestroyQuest erases from the list, so the loop walks a copy.
  const std::vector<std::shared_ptr<DailyQuest>> copy = _quests;
  for (const auto& quest : copy) {
    if (DateValidator::IsInDateRange(quest->Quest().DailyQuestConfigSE())) continue;
    ids.push_back(quest->Quest().ID());
    // This also removes the record. Without that, the interval strategy would take the id as saved
    // and not create it again when its entry has a new range.
    DestroyQuest(quest);
  }
  // A record without a live quest may belong to an entry that has only now come into range; if it
  // is older than the window, it would block the new quest.
  DropStaleRecords();
  QuestCreationStrategy->CreateQuests(_questConfigCatalogSE, ids, _questsSave.Save(), *this);
}

void QuestManager::ReloadAllQuests() {
  std::vector<int> ids;
  const std::vector<std::shared_ptr<DailyQuest>> copy = _quests;
  for (const auto& quest : copy) {
    ids.push_back(quest->Quest().ID());
    DestroyQuest(quest);
  }
  // The records of the destroyed quests are gone, so their entries can start fresh. With the
  // standard strategy, which creates nothing, the list ends empty.
  QuestCreationStrategy->CreateQuests(_questConfigCatalogSE, ids, _questsSave.Save(), *this);
}

void QuestManager::ReloadFromSave() {
  // DestroyQuest is not used here because it would remove the records that were just loaded.
  // Dropping the handlers first keeps an old quest from writing its score over them.
  _listed.clear();
  for (const auto& quest : _quests) quest->Quest().StopProgressTracking();
  _quests.clear();
  ValidateQuests();
}

std::shared_ptr<DailyQuest> QuestManager::CreateQuest(const tarn::DailyQuestConfigSE& config,
                                                      const QuestSave* questSave, bool addToList) {
  // The record is copied first: it may be one of the records this call updates.
  const std::optional<QuestSave> saved =
      questSave != nullptr ? std::optional<QuestSave>(*questSave) : std::nullopt;
  std::shared_ptr<DailyQuest> dailyQuest =
      _questsFactory.CreateQuest(std::make_shared<const tarn::DailyQuestConfigSE>(config));
  tarn::Quest& quest = dailyQuest->Quest();
  if (saved) {
    if (saved->CurrentScore < 0 || saved->AttemptCount < 0)
      engine::Debug::LogError(engine::FormatString(
          "[Quests] quest id {0} was saved with score {1} and {2} attempts; negative values read as 0",
          saved->ID, saved->CurrentScore, saved->AttemptCount));
    // A restored goal marks the quest reached before the manager listens: no grant.
    quest.Progress().CurrentScore(saved->CurrentScore);
    quest.AttemptCount(std::max(saved->AttemptCount, 0));
    // Either source is enough. If a quest was saved as reached at 10 and its goal is now 20, the
    // flag stays true although the progress stands at 10 of 20.
    quest.GoalReached(saved->GoalReached || quest.GoalReached());
    quest.LastPlayDay(saved->LastPlayDay);
  }
  // Needs the saved day and attempts in place: 3 attempts saved today stay 3, while 3 saved on
  // another day become 0.
  quest.ValidateLastDay();
  if (addToList) _quests.push_back(dailyQuest);

  auto listed = std::make_unique<Listed>();
  listed->quest = dailyQuest;
  if (engine::GameObject* holder = _managerObject.Get(); holder != nullptr && Statics().inspectorFactory)
    listed->inspector = Statics().inspectorFactory(*holder, quest);
  listed->changed = quest.Progress().OnProgressChanged.Subscribe([this] { SaveQuestState(); });
  listed->goal = quest.Progress().OnGoalReached.Subscribe([this](int rewardId) {
    // Saved before the event goes out, so listeners that act on the reward find the score already
    // stored.
    SaveQuestState();
    OnQuestCompleted(rewardId);
  });
  _listed.push_back(std::move(listed));

  _questsSave.AddOrUpdate(quest);
  // A finished quest is not attached, and that includes a goal of 0, which counts as reached from
  // the start.
  if (!quest.Progress().IsProgressReached()) quest.StartProgressTracking();
  _questsSave.AddOrUpdate(quest);
  return dailyQuest;
}

void QuestManager::DestroyQuest(const std::shared_ptr<DailyQuest>& dailyQuest) {
  if (!dailyQuest) return;
  const std::shared_ptr<DailyQuest> keep = dailyQuest;  // the caller's may be a list entry
  std::erase(_quests, keep);
  const auto it =
      std::find_if(_listed.begin(), _listed.end(), [&](const auto& l) { return l->quest == keep; });
  if (it != _listed.end()) _listed.erase(it);
  // The quest has already left the list; otherwise a later SaveQuestState would write the record
  // back.
  _questsSave.Remove(keep->Quest().ID());
  keep->Quest().StopProgressTracking();
}

void QuestManager::ReplaceQuest(int questID) {
  const auto it = std::find_if(_quests.begin(), _quests.end(),
                               [questID](const auto& q) { return q->Quest().ID() == questID; });
  if (it == _quests.end()) return;
  std::vector<const tarn::DailyQuestConfigSE*> candidates;
  // The ranges are not checked, so the replacement may be an entry outside its dates.
  for (const tarn::DailyQuestConfigSE& entry : _questConfigCatalogSE.Configs)
    if (entry.ID != questID && GetQuest(entry.ID) == nullptr) candidates.push_back(&entry);
  if (candidates.empty()) {
    engine::Debug::LogWarning(engine::FormatString(
        "[Quests] quest id {0} has no other entry to be replaced by; it stays", questID));
    return;
  }
  const tarn::DailyQuestConfigSE chosen =
      *candidates[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
  // The position is taken before DestroyQuest, which invalidates the iterator. For A, B, C with B
  // replaced it is 1; the list shrinks to A, C and the new quest goes in at 1, between them.
  // CreateQuest is told not to list the quest, since it would append it at the end.
  const auto position = it - _quests.begin();
  DestroyQuest(*it);
  std::shared_ptr<DailyQuest> replacement = CreateQuest(chosen, nullptr, false);
  _quests.insert(
      _quests.begin() + std::min<std::ptrdiff_t>(position, static_cast<std::ptrdiff_t>(_quests.size())),
      replacement);
  OnQuestReplaced(questID, replacement);
}

// Takes the quest off the list only. Its handlers, inspector, record and tracking remain;
// DestroyQuest is the full removal.
void QuestManager::RemoveQuest(const std::shared_ptr<DailyQuest>& dailyQuest) {
  const auto it = std::find(_quests.begin(), _quests.end(), dailyQuest);
  if (it != _quests.end()) _quests.erase(it);
}

void QuestManager::SaveQuestState() {
  for (const auto& quest : _quests) _questsSave.AddOrUpdate(quest->Quest());
}

Quest* QuestManager::GetQuest(int questID) const {
  for (const auto& quest : _quests)
    if (quest->Quest().ID() == questID) return &quest->Quest();
  return nullptr;
}

Quest* QuestManager::GetQuest(QuestType questType) const {
  for (const auto& quest : _quests)
    if (quest->Quest().DailyQuestConfigSE().QuestType == questType) return &quest->Quest();
  return nullptr;
}

Quest* QuestManager::GetQuest(BonusType bonusType) const {
  for (const auto& quest : _quests)
    if (quest->Quest().DailyQuestConfigSE().BonusType == bonusType) return &quest->Quest();
  return nullptr;
}

// The loop runs on after a match, so of two quests of one kind this gives the last, while GetQuest
// gives the first.
bool QuestManager::TryGetQuest(QuestType questType, Quest*& quest) const {
  quest = nullptr;
  for (const auto& listed : _quests)
    if (listed->Quest().DailyQuestConfigSE().QuestType == questType) quest = &listed->Quest();
  return quest != nullptr;
}

bool QuestManager::IsQuestRewarded(QuestType questType) const {
  const Quest* quest = GetQuest(questType);
  return quest != nullptr && quest->GoalReached();
}

// Steps through quests that share a kind: with the first one reached and two open, it returns the
// second. Null means that none is open.
Quest* QuestManager::GetNestedQuest(QuestType questType) const {
  for (const auto& listed : _quests) {
    Quest& quest = listed->Quest();
    if (quest.DailyQuestConfigSE().QuestType == questType && !quest.GoalReached()) return &quest;
  }
  return nullptr;
}

bool QuestManager::IsHasActiveQuestNow() const {
  return std::any_of(_quests.begin(), _quests.end(), [](const auto& q) {
    return DateValidator::IsInDateRange(q->Quest().DailyQuestConfigSE());
  });
}

bool QuestManager::IsQuestActiveNow(QuestType questType) const {
  const Quest* quest = GetQuest(questType);
  return quest != nullptr && IsQuestActiveNow(*quest);
}

// An unfinished quest counts as active even outside its dates; a finished one only while its range
// lasts. IsHasActiveQuestNow looks at the dates alone.
bool QuestManager::IsQuestActiveNow(const Quest& quest) {
  if (!quest.Progress().IsProgressReached()) return true;
  return DateValidator::IsInDateRange(quest.DailyQuestConfigSE());
}

bool QuestManager::IsAnyQuestActiveNow() const {
  return !_quests.empty() && IsQuestActiveNow(_quests.front()->Quest());
}

}  // namespace tarn
