/*
 * Switches the listed objects off in Awake, then turns them on in list order from a coroutine,
 * pausing after each.
 */
#include "game/ui/widgets/SmoothUIController.h"

namespace tarn {

void SmoothUIController::Awake() {
  for (const Groups& group : smoothesUI)
    for (const auto& object : group.sceneObjects)
      if (engine::GameObject* go = object.Get()) go->SetActive(false);
}

void SmoothUIController::Start() { engine::StartCoroutine(*this, Reveal()); }

engine::Task<> SmoothUIController::Reveal() {
  for (std::size_t g = 0; g < smoothesUI.size(); ++g) {
    // Indices and fresh sizes, not iterators, keep the loop valid if a list changes during a wait.
    for (std::size_t i = 0; i < smoothesUI[g].sceneObjects.size(); ++i) {
      engine::GameObject* go = smoothesUI[g].sceneObjects[i].Get();
      if (go == nullptr) continue;  // an empty slot costs no wait
      go->SetActive(true);
      co_await wait;
    }
  }
  co_await engine::NextFrame();
}

}  // namespace tarn
