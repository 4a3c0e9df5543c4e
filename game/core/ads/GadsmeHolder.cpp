/*
 * Decides on every press whether in-world ads may take the click, and switches ad objects off when
 * they should not show. The holder gathers the placements once, shortly after it starts, and then
 * updates their click flag late in the frame. The no-ads switch works apart from it and makes its
 * choice a single time, in Start.
 */
#include "game/core/ads/GadsmeHolder.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collision.h"
#include "engine/ui/EventSystem.h"
#include "game/core/services/AdditionalParamsService.h"

namespace tarn {

void GadsmeHolder::Start() { engine::StartCoroutine(*this, FindPlacements()); }

engine::Task<> GadsmeHolder::FindPlacements() {
  co_await engine::WaitForSeconds(FindDelaySeconds);
  // A list filled beforehand wins: the search runs only when it is still empty after the
  // two-second wait.
  if (!gadsmePlacements.empty()) co_return;
  for (platform::InWorldPlacement* placement : engine::FindObjectsOfType<platform::InWorldPlacement>(true))
    gadsmePlacements.emplace_back(placement);
}

void GadsmeHolder::LateUpdate() {
  if (!engine::Input::GetMouseButtonDown(0) || gadsmePlacements.empty() ||
      !platform::InWorldAdsClient::IsInitialized())
    return;
  engine::ui::EventSystem* events = engine::ui::EventSystem::current();
  bool overUi = false;
  if (events != nullptr) {
    const glm::vec3 pointer = engine::Input::mousePosition();
    const int uiLayer = engine::LayerMask::NameToLayer("UI");
    for (const engine::ui::RaycastResult& hit : events->RaycastAll(glm::vec2(pointer.x, pointer.y))) {
      const engine::GameObject* object = hit.gameObject.Get();
      overUi = overUi || (object != nullptr && object->layer() == uiLayer);
    }
  }
  // The flag is written for both outcomes, so a press off the interface turns clicks back on after
  // one that hit it. Placements destroyed since the search give null and are skipped.
  for (const engine::Ref<platform::InWorldPlacement>& placement : gadsmePlacements)
    if (platform::InWorldPlacement* p = placement.Get()) p->acceptClicks = !overUi;
}

void GadsmeNoADS::Start() {
  // Ads stay visible only if both conditions hold: Donate() is false and the client is
  // initialized.
  if (!AdditionalParamsService::Donate() && platform::InWorldAdsClient::IsInitialized()) return;
  for (const engine::Ref<engine::GameObject>& object : offObjects)
    if (engine::GameObject* o = object.Get()) o->SetActive(false);
  gameObject()->SetActive(false);
}

}  // namespace tarn
