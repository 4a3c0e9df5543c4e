/*
 * Keeps hold of the driving HUD from scene to scene on one lasting object. While a device other
 * than touch is in use and no HUD is held, Update calls the installed finder at intervals; a scene
 * change drops the result.
 */
#include "game/ui/RaceHotkeys.h"

#include <utility>

#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/ui/InputDeviceTracker.h"

namespace tarn {

namespace {

struct RaceHotkeysState {
  RaceHotkeys::HudFinder hudFinder;
};

}  // namespace

void RaceHotkeys::SetHudFinder(HudFinder finder) {
  engine::Statics<RaceHotkeysState>().hudFinder = std::move(finder);
}

void RaceHotkeys::Bootstrap() {
  engine::GameObject* go = engine::GameObject::Create("RaceHotkeys");
  engine::DontDestroyOnLoad(go);
  go->AddComponent<RaceHotkeys>();
}

void RaceHotkeys::Awake() {
  sceneChanged_ = engine::SceneManager::activeSceneChanged().Subscribe(
      [this](engine::Scene, engine::Scene) { OnActiveSceneChanged(); });
}

void RaceHotkeys::OnDestroy() { sceneChanged_.Reset(); }

void RaceHotkeys::OnActiveSceneChanged() {
  // Clearing the time as well lets the next Update search at once instead of waiting out the old
  // scene's interval.
  _ui.Reset();
  _nextFindTime = 0.0F;
}

void RaceHotkeys::Update() {
  if (InputDeviceTracker::Current() == InputDeviceType::Touch) return;
  if (!_ui) {
    const float now = engine::Time::unscaledTime();
    if (now < _nextFindTime) return;
    // Set before the search, so a failed one waits too: after a try at 10.0 s the next comes at
    // 12.0 s or later.
    _nextFindTime = now + FindInterval;
    const HudFinder& find = engine::Statics<RaceHotkeysState>().hudFinder;
    _ui = find ? find() : nullptr;
  }
}

}  // namespace tarn
