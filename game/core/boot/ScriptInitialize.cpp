/*
 * Turns the scene objects listed in `scripts` into a list of runnable components, then starts them
 * in order and ticks them in that same order.
 */
#include "game/core/boot/ScriptInitialize.h"

#include "game/ui/PropsManager.h"

namespace tarn {

void MenuSceneInitializer::Awake() { Collect(); }

void MenuSceneInitializer::Collect() {
  if (isInitialized || scripts.empty()) return;
  for (const auto& entry : scripts) {
    ScriptInitialize* script = entry.Get();
    if (script == nullptr) continue;
    // The entry names a scene object; its first initialisable component is the one run.
    auto* found = script->gameObject()->GetComponent<IScriptInitialeze>();
    if (found == nullptr) continue;
    // A component that is not an engine::Component gets a null owner, so Entry::Get returns null
    // and it is skipped.
    initialeze.push_back(
        Entry{engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(found)), found});
  }
  isInitialized = true;
}

void MenuSceneInitializer::Start() {
  for (const Entry& entry : initialeze)
    if (IScriptInitialeze* script = entry.Get()) script->Initialize();
  if (PropsManager* props = propsManager.Get()) props->SpawnProps();
}

void MenuSceneInitializer::Update() {
  for (const Entry& entry : initialeze)
    if (IScriptInitialeze* script = entry.Get()) script->Tick();
}

}  // namespace tarn
