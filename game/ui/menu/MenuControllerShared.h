#pragma once

// What the menu controller's files share: the first-session steps and the small setters
// that tolerate an unset reference.

#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/ui/menu/MenuController.h"

namespace tarn::menu_detail {

using Step = FirstSessionEventType;

// Defined beside the controller's life cycle, so this header reaches no analytics code.
void Send(Step step);

inline void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* go = object.Get()) go->SetActive(active);
}

template <class T>
void SetActive(const engine::Ref<T>& component, bool active) {
  if (T* c = component.Get()) c->gameObject()->SetActive(active);
}

inline void SetText(const engine::Ref<engine::ui::RichText>& label, std::string_view text) {
  if (engine::ui::RichText* shown = label.Get()) shown->SetText(text);
}

inline std::string AdCounterKey(std::string_view carKey) {
  return std::string(carKey) + std::string(MenuController::AdShowedSuffix);
}

inline std::string AdCounterText(int count) {
  return std::to_string(count) + "/" + std::to_string(MenuController::AdsToUnlockPrice);
}

}  // namespace tarn::menu_detail
