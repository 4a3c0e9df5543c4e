/*
 * Decides which seasonal props belong in the menu scene and creates them from their templates.
 * Both spawn methods make two passes: first the single props, whose quest must be in its dates and
 * won, then the sets, which need only the dates and may hide scene objects. No record is kept of
 * what was created, so a second call makes the props again.
 */
#include "game/ui/PropsManager.h"

#include <algorithm>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/DateValidator.h"

namespace tarn {

namespace {

void CreateAt(const engine::Template& prefab) {
  // At the template's own place, with no parent: the props belong to the scene.
  engine::Instantiate(prefab);
}

// A reference whose object is gone yields null and is passed over.
void Hide(const std::vector<engine::Ref<engine::GameObject>>& objects) {
  for (const engine::Ref<engine::GameObject>& object : objects)
    if (engine::GameObject* go = object.Get()) go->SetActive(false);
}

}  // namespace

// Null has three causes: no quest model, no such quest held by the quest manager, or a quest whose
// dates don't include today. Only an id absent from the catalogue is logged.
const Quest* PropsManager::QuestInRange(int questId) {
  const DailyQuestModel* model = GameContext::DailyQuestModel();
  if (model == nullptr) return nullptr;
  const Quest* quest = model->QuestManager().GetQuest(questId);
  if (quest == nullptr) {
    // A quest outside its dates is simply not made today; an id the catalogue never
    // had is an authoring fault worth a line.
    const auto& configs = model->Catalog().Configs;
    if (std::none_of(configs.begin(), configs.end(), [questId](const auto& c) { return c.ID == questId; }))
      engine::Debug::LogWarning("[PropsManager] Quest " + std::to_string(questId) +
                                " is not in the quest catalogue: its props are skipped");
    return nullptr;
  }
  return DateValidator::IsInDateRange(quest->DailyQuestConfigSE()) ? quest : nullptr;
}

bool PropsManager::IsWon(const Quest& quest) { return quest.Progress().IsProgressReached(); }

void PropsManager::SpawnProps() {
  // Without the source record neither pass runs, so the sets are left out too.
  if (!_sourceData || GameContext::DailyQuestModel() == nullptr) return;
  for (const PropData& prop : _sourceData->Data) {
    const Quest* quest = QuestInRange(prop.QuestID);
    if (quest == nullptr || !IsWon(*quest)) continue;
    // A template that can't be loaded skips that one prop; the loop goes on.
    if (const engine::Template* prefab = engine::Resources::LoadTemplate(prop.TemplatePath))
      CreateAt(*prefab);
  }
  for (const EventPropsData& set : _deffaultPropsData) {
    if (QuestInRange(set.QuestID) == nullptr) continue;
    for (const std::string& path : set.LoadProps)
      if (const engine::Template* prefab = engine::Resources::LoadTemplate(path)) CreateAt(*prefab);
    Hide(set.HideProps);
  }
}

// Each entry's quest is checked when its turn comes, not at the start, so a long load can change
// the outcome for later entries.
engine::Task<> PropsManager::AsyncSpawnProps() {
  if (!_sourceData || GameContext::DailyQuestModel() == nullptr) co_return;
  // A copy: the record may be replaced while a load is on its way.
  const std::shared_ptr<QuestDependPropsData> source = _sourceData;
  for (const PropData& prop : source->Data) {
    const Quest* quest = QuestInRange(prop.QuestID);
    if (quest == nullptr || !IsWon(*quest)) continue;
    if (const engine::Template* prefab = co_await engine::Resources::LoadTemplateTask(prop.TemplatePath))
      CreateAt(*prefab);
  }
  // Copied for the same reason: a change to the member during a co_await would invalidate the
  // loop's iterators. The copy is taken after the first pass, so it has changes made up to then.
  const std::vector<EventPropsData> sets = _deffaultPropsData;
  for (const EventPropsData& set : sets) {
    if (QuestInRange(set.QuestID) == nullptr) continue;
    for (const std::string& path : set.LoadProps)
      if (const engine::Template* prefab = co_await engine::Resources::LoadTemplateTask(path))
        CreateAt(*prefab);
    // Hiding waits until the set's loads are done, so the ordinary objects stay in view meanwhile.
    Hide(set.HideProps);
    // If the first set is out of its dates and the second is in, the second is shown and a third
    // is never looked at.
    break;
  }
}

}  // namespace tarn
