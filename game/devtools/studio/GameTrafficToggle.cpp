/*
 * Ties a UI toggle to the active state of the current scene's traffic container. State flows both
 * ways: Check() copies the container's state into the toggle on enable and after an active scene
 * change, and Switch() writes a change of the toggle back to the container. Both look the
 * container up afresh through SceneTraffic(), so no pointer to it is held across scenes.
 */
#include "game/devtools/studio/GameTrafficToggle.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Toggle.h"
#include "game/scene/run/Linker.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/TrafficContainer.h"

namespace tarn {

namespace {

TrafficContainer* SceneTraffic() {
  Linker* linker = Linker::Instance();
  LineTrafficManager* manager = linker != nullptr ? linker->LineTrafficManager.Get() : nullptr;
  return manager != nullptr ? manager->TrafficContainer() : nullptr;
}

}  // namespace

void GameTrafficToggle::Awake() {
  if (engine::ui::Toggle* toggle = _toggle.Get())
    toggleListener_ = toggle->onValueChanged.AddListener([this](bool on) { Switch(on); });
  // The callback captures this, so the subscription must not outlive the component; OnDestroy()
  // resets it.
  sceneChanged_ =
      engine::SceneManager::activeSceneChanged().Subscribe([this](engine::Scene, engine::Scene) { Check(); });
}

void GameTrafficToggle::OnEnable() { Check(); }

void GameTrafficToggle::OnDestroy() {
  if (engine::ui::Toggle* toggle = _toggle.Get()) toggle->onValueChanged.RemoveListener(toggleListener_);
  sceneChanged_.Reset();
}

void GameTrafficToggle::Check() {
  engine::ui::Toggle* toggle = _toggle.Get();
  if (toggle == nullptr) return;
  const TrafficContainer* traffic = SceneTraffic();
  toggle->SetInteractable(traffic != nullptr);
  // Set without notifying: a notification would run Switch() and write the state just read back to
  // the container.
  toggle->SetIsOnWithoutNotify(traffic != nullptr && traffic->gameObject()->activeSelf());
}

void GameTrafficToggle::Switch(bool on) {
  if (TrafficContainer* traffic = SceneTraffic()) traffic->gameObject()->SetActive(on);
}

}  // namespace tarn
