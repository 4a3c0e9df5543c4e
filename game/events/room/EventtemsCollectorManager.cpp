/*
 * Keeps an on-screen count in step with a set of spawners. Init stores the spawners, creates the
 * view, shows the current sum and then subscribes, and each pick-up event makes ShowTotal read all
 * the counts again. No running total is kept here, so the spawners remain the only source of the
 * number.
 */
#include "game/events/room/EventtemsCollectorManager.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/Text.h"
#include "game/events/room/EventHudBelowTopPanel.h"
#include "game/events/room/EventItemSpawner.h"

namespace tarn {

void EventItemCollectViewer::ChangeText(const std::string& text) {
  if (engine::ui::TextGraphic* label = _collectedCount.Get()) label->SetText(text);
}

void EventItemCollectViewer::ChangeCollectName(const std::string& key) {
  if (engine::ui::LocalizedLabel* label = _collectItemName.Get()) label->SetKey(key);
}

engine::Task<> EventtemsCollectorManager::Init(std::vector<engine::Ref<EventItemSpawner>> spawners,
                                               std::string path, std::string key) {
  _itemSpawners = std::move(spawners);
  const engine::Template* prefab = co_await engine::Resources::LoadTemplateTask(path);
  engine::GameObject* go = prefab != nullptr ? engine::Instantiate(*prefab, _prefab.Get()) : nullptr;
  EventItemCollectViewer* view = go != nullptr ? go->GetComponent<EventItemCollectViewer>() : nullptr;
  if (view == nullptr)
    engine::Debug::LogError("[EventtemsCollectorManager] no counter view at '" + path + "'", this);
  _eventItemCollectViewer = view;
  if (view != nullptr) view->ChangeCollectName(key);
  EventHudBelowTopPanel::Attach(view);
  // Covers items collected while the view was loading, before any subscription existed.
  ShowTotal();
  // A repeated Init replaces the earlier subscriptions, so the old spawners' handlers do not pile
  // up.
  _subscriptions.clear();
  for (const engine::Ref<EventItemSpawner>& ref : _itemSpawners)
    if (EventItemSpawner* spawner = ref.Get())
      _subscriptions.push_back(spawner->OnItemPickedUp.Subscribe([this](PickUpItem*) { ShowTotal(); }));
}

// Counts of 3, 0 and 4 give 7; with no spawners the total is 0.
int EventtemsCollectorManager::Total() const {
  int total = 0;
  for (const engine::Ref<EventItemSpawner>& ref : _itemSpawners)
    if (const EventItemSpawner* spawner = ref.Get()) total += spawner->CollectedCount();
  return total;
}

void EventtemsCollectorManager::ShowTotal() {
  if (EventItemCollectViewer* view = _eventItemCollectViewer.Get()) view->ChangeText(std::to_string(Total()));
}

// The handlers capture this object, so their subscriptions must not outlive it.
void EventtemsCollectorManager::OnDestroy() {
  _subscriptions.clear();
  _itemSpawners.clear();
}

}  // namespace tarn
