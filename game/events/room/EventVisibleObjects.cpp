/*
 * Adapts one road piece to a quest's room: hiding runs at once, before the first load is awaited,
 * while decorations appear one after another as their templates arrive.
 */
#include "game/events/room/EventVisibleObjects.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"

namespace tarn {

engine::Task<> EventVisibleObjects::Init(std::vector<std::string> itemsPaths, QuestType questType) {
  for (const OffObjects& entry : _offObjects) {
    if (entry.QuestType != questType) continue;
    for (const engine::Ref<engine::GameObject>& object : entry.Objects)
      if (engine::GameObject* go = object.Get()) go->SetActive(false);
    // Only the first entry for a type counts; a later duplicate is ignored.
    break;
  }
  for (const std::string& path : itemsPaths) {
    const engine::Template* prefab = co_await engine::Resources::LoadTemplateTask(path);
    if (prefab == nullptr) {
      engine::Debug::LogError("[EventVisibleObjects] no decoration at '" + path + "'", this);
      // A missing template costs only its own decoration; the remaining paths are still tried.
      continue;
    }
    engine::GameObject* go = engine::Instantiate(*prefab, transform());
    go->SetActive(true);
    _gameObjects.emplace_back(go);
  }
}

}  // namespace tarn
