#pragma once

// The event room's counter of collected items, summed over the road pieces' spawners.

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn::engine::ui {
class LocalizedLabel;
class TextGraphic;
}  // namespace tarn::engine::ui

namespace tarn {

class EventItemSpawner;

class EventItemCollectViewer : public engine::Component {
 public:
  engine::Ref<engine::ui::LocalizedLabel> _collectItemName;
  engine::Ref<engine::ui::TextGraphic> _collectedCount;

  void ChangeText(const std::string& text);
  void ChangeCollectName(const std::string& key);
  bool WantsFrameCallbacks() const override { return false; }
};

class EventtemsCollectorManager : public engine::Component {
 public:
  engine::Ref<engine::Transform> _prefab;  // where the view is created
  engine::Ref<EventItemCollectViewer> _eventItemCollectViewer;
  std::vector<engine::Ref<EventItemSpawner>> _itemSpawners;

  // Loads the view at `path`, names the item by `key`, shows the total and follows
  // every spawner's pick-ups.
  engine::Task<> Init(std::vector<engine::Ref<EventItemSpawner>> spawners, std::string path, std::string key);
  // The spawners' collected counts, those destroyed skipped.
  int Total() const;

  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void ShowTotal();
  std::vector<engine::Subscription> _subscriptions;
};

}  // namespace tarn
