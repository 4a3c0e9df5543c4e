#pragma once

// The list of seasonal quests that exist now: created from catalogue entries (restoring
// saved state), attached to their trackers, saved on every score change, and asked by
// menus, props and event modes. Which entries become quests is the creation strategy's.

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/quests/DailyQuest.h"
#include "game/quests/DailyQuestConfigSE.h"
#include "game/quests/QuestsSave.h"

namespace tarn {

class QuestManager;

class IQuestCreationStrategy {
 public:
  virtual ~IQuestCreationStrategy() = default;
  virtual void CreateQuests(const DailyQuestConfigCatalogSE& catalog, const std::vector<int>& savedIds,
                            const std::vector<QuestSave>& saves, QuestManager& manager) = 0;
};

// Every in-range entry without a saved record, in catalogue order.
class IntervalQuestCreationStrategy : public IQuestCreationStrategy {
 public:
  void CreateQuests(const DailyQuestConfigCatalogSE& catalog, const std::vector<int>& savedIds,
                    const std::vector<QuestSave>& saves, QuestManager& manager) override;
};

// Nothing.
class StandardQuestCreationStrategy : public IQuestCreationStrategy {
 public:
  void CreateQuests(const DailyQuestConfigCatalogSE& catalog, const std::vector<int>& savedIds,
                    const std::vector<QuestSave>& saves, QuestManager& manager) override;
};

// Every entry, fresh, whatever its dates and saves (the developer aids).
class DebugQuestCreationStrategy : public IQuestCreationStrategy {
 public:
  void CreateQuests(const DailyQuestConfigCatalogSE& catalog, const std::vector<int>& savedIds,
                    const std::vector<QuestSave>& saves, QuestManager& manager) override;
};

class QuestManager {
 public:
  static constexpr std::string_view ObjectName = "[Quests Manager]";
  // Adds the inspector of one quest to the manager's object; the start-up registers the quest inspector.
  using InspectorFactory = std::function<engine::Component*(engine::GameObject& holder, Quest& quest)>;
  static void SetInspectorFactory(InspectorFactory factory);

  // `questsSave` is the stored record's list and must outlive the manager.
  QuestManager(tarn::DailyQuestConfigCatalogSE catalog, QuestsSave& questsSave);
  QuestManager(const QuestManager&) = delete;
  QuestManager& operator=(const QuestManager&) = delete;
  ~QuestManager();

  // Start-up: the saved quests in range, then the strategy's.
  void ValidateQuests();
  // A period ended: with the interval strategy the quests whose range ended go with
  // their records and the others keep their state; other strategies rebuild everything.
  void ReloadQuests();
  // Everything discarded with its records, then the strategy's (developer tools).
  void ReloadAllQuests();
  // The saved records were replaced (a cloud restore): the quests are dropped, their
  // records kept, and made again from the records as at start-up.
  void ReloadFromSave();
  std::shared_ptr<DailyQuest> CreateQuest(const DailyQuestConfigSE& config, const QuestSave* questSave,
                                          bool addToList);
  void DestroyQuest(const std::shared_ptr<DailyQuest>& dailyQuest);
  // Another entry in the quest's place; without a candidate the quest stays.
  void ReplaceQuest(int questID);
  void RemoveQuest(const std::shared_ptr<DailyQuest>& dailyQuest);
  void SaveQuestState();

  Quest* GetQuest(int questID) const;
  Quest* GetQuest(QuestType questType) const;
  Quest* GetQuest(BonusType bonusType) const;
  // The last quest of that kind.
  bool TryGetQuest(QuestType questType, Quest*& quest) const;
  bool IsQuestRewarded(QuestType questType) const;
  Quest* GetNestedQuest(QuestType questType) const;
  bool IsHasActiveQuestNow() const;
  bool IsQuestActiveNow(QuestType questType) const;
  static bool IsQuestActiveNow(const Quest& quest);
  // Only the first quest of the list decides.
  bool IsAnyQuestActiveNow() const;

  const tarn::DailyQuestConfigCatalogSE& DailyQuestConfigCatalogSE() const { return _questConfigCatalogSE; }
  tarn::DailyQuestConfigCatalogSE& DailyQuestConfigCatalogSE() { return _questConfigCatalogSE; }
  const std::vector<std::shared_ptr<DailyQuest>>& Quests() const { return _quests; }
  const QuestsSave& Save() const { return _questsSave; }

  std::unique_ptr<IQuestCreationStrategy> QuestCreationStrategy;

  engine::Event<int> OnQuestCompleted;                                     // the reward id
  engine::Event<int, const std::shared_ptr<DailyQuest>&> OnQuestReplaced;  // old id, new quest

 private:
  struct Listed;
  void DropStaleRecords();

  tarn::DailyQuestConfigCatalogSE _questConfigCatalogSE;
  DailyQuestsFactory _questsFactory;
  std::vector<std::shared_ptr<DailyQuest>> _quests;
  engine::Ref<engine::GameObject> _managerObject;
  std::vector<std::unique_ptr<Listed>> _listed;  // per quest: its handlers and inspector
  QuestsSave& _questsSave;
};

}  // namespace tarn
