/*
 * Answers whether the car should ignore input, from two sources: a count of blocks held by
 * interface code, and four checks of what is on screen. IsCarInputBlocked looks at the count first
 * and then at the checks, whose joint answer is kept for the current frame. Block, Unblock and
 * ResetState drop that answer. A panel, controller or event system that cannot be found counts as
 * not open.
 */
#include "game/ui/input/GameplayInputGate.h"

#include <cstdint>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "game/scene/drift/DriftGameOverPanel.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/PausePanel.h"
#include "game/scene/run/Linker.h"
#include "game/ui/settings/SettingsController.h"

namespace tarn {

namespace {

// cachedValue means something only while cachedFrame equals the current frame number.
struct GameplayInputGateState {
  int blockers = 0;
  std::int64_t cachedFrame = -1;  // -1: no valid answer cached
  bool cachedValue = false;
};

GameplayInputGateState& Gate() { return engine::Statics<GameplayInputGateState>(); }

// An interactable canvas group on an active object below `t`, `t` itself excluded.
bool HasInteractableGroupBelow(const engine::Transform& t) {
  for (const engine::Transform* child : t.children()) {
    const engine::GameObject* go = child->gameObject();
    // An inactive object cuts off its whole subtree, whatever the state of the groups inside it.
    if (!go->activeSelf()) continue;
    const auto* group = go->GetComponent<engine::ui::CanvasGroup>();
    if (group != nullptr && group->interactable()) return true;
    if (HasInteractableGroupBelow(*child)) return true;
  }
  return false;
}

}  // namespace

void GameplayInputGate::Block() {
  GameplayInputGateState& s = Gate();
  ++s.blockers;
  s.cachedFrame = -1;
}

void GameplayInputGate::Unblock() {
  GameplayInputGateState& s = Gate();
  // The count stops at 0, so a surplus Unblock cannot cancel a later Block.
  if (s.blockers > 0) --s.blockers;
  // Forces new screen checks, so an answer taken earlier in this frame is not reused once the
  // block is gone.
  s.cachedFrame = -1;
}

bool GameplayInputGate::IsCarInputBlocked() {
  GameplayInputGateState& s = Gate();
  // Held blocks bypass the cache, so the scene is not walked while one is in place.
  if (s.blockers > 0) return true;
  const std::int64_t frame = engine::Time::frameCount();
  if (frame != s.cachedFrame) {
    s.cachedFrame = frame;
    // The checks stop at the first one that is true. A screen opened later in the same frame is
    // seen in the next one, unless a Block or Unblock drops the answer.
    s.cachedValue = IsPauseOpen() || IsSettingsOpen() || IsTextInputFocused() || IsResultScreenOpen();
  }
  return s.cachedValue;
}

void GameplayInputGate::ResetState() {
  GameplayInputGateState& s = Gate();
  s.blockers = 0;
  s.cachedFrame = -1;
  s.cachedValue = false;
}

int GameplayInputGate::blockers() { return Gate().blockers; }

bool GameplayInputGate::IsPauseOpen() {
  PausePanel* pause = nullptr;
  if (!MainUIController::TryGetElement(pause)) return false;
  for (const engine::Transform* child : pause->transform()->children())
    if (child->gameObject()->activeSelf()) return true;
  return false;
}

bool GameplayInputGate::IsSettingsOpen() {
  SettingsController* settings = nullptr;
  if (!MainUIController::TryGetElement(settings)) return false;
  // A registered screen that is hidden counts as closed, even if a group inside it is still
  // interactable.
  if (!settings->gameObject()->activeInHierarchy()) return false;
  return HasInteractableGroupBelow(*settings->transform());
}

bool GameplayInputGate::IsResultScreenOpen() {
  if (DriftGameOverPanel::IsResultShown()) return true;
  const Linker* linker = Linker::Instance();
  if (linker == nullptr) return false;
  const MainUIController* mainUI = linker->MainUIController.Get();
  return mainUI != nullptr && mainUI->IsMainUIHidden();
}

bool GameplayInputGate::IsTextInputFocused() {
  const engine::ui::EventSystem* events = engine::ui::EventSystem::current();
  if (events == nullptr) return false;
  const engine::GameObject* selected = events->currentSelectedGameObject();
  if (selected == nullptr) return false;
  // An unfocused TextInputField does not settle the answer: the object is still asked for an
  // InputField.
  if (const auto* field = selected->GetComponent<engine::ui::TextInputField>();
      field != nullptr && field->isFocused())
    return true;
  const auto* field = selected->GetComponent<engine::ui::InputField>();
  return field != nullptr && field->isFocused();
}

}  // namespace tarn
