/*
 * Answers whether car input is blocked from two sources: a count of held blocks and a look at the
 * focused text field. The count is checked first, and the focus check runs only while it is zero.
 * Block and Unblock also drop the cached focus answer.
 */
#include "game/ui/GameplayInputGate.h"

#include <cstdint>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

namespace tarn {

namespace {

struct GameplayInputGateState {
  int blockers = 0;
  std::int64_t cachedFrame = -1;  // -1: no valid answer cached
  bool cachedValue = false;
};

GameplayInputGateState& Gate() { return engine::Statics<GameplayInputGateState>(); }

}  // namespace

void GameplayInputGate::Block() {
  GameplayInputGateState& s = Gate();
  ++s.blockers;
  s.cachedFrame = -1;
}

void GameplayInputGate::Unblock() {
  GameplayInputGateState& s = Gate();
  // Stops at zero, since at -1 the next Block would only bring the count back to 0 and block
  // nothing.
  if (s.blockers > 0) --s.blockers;
  s.cachedFrame = -1;
}

bool GameplayInputGate::IsCarInputBlocked() {
  GameplayInputGateState& s = Gate();
  if (s.blockers > 0) return true;
  const std::int64_t frame = engine::Time::frameCount();
  // The first question of a frame fixes the focus answer, so a focus change later in that frame
  // shows in the next one.
  if (frame != s.cachedFrame) {
    s.cachedFrame = frame;
    s.cachedValue = IsTextInputFocused();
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

bool GameplayInputGate::IsTextInputFocused() {
  const engine::ui::EventSystem* events = engine::ui::EventSystem::current();
  if (events == nullptr) return false;
  const engine::GameObject* selected = events->currentSelectedGameObject();
  if (selected == nullptr) return false;
  if (const auto* field = selected->GetComponent<engine::ui::TextInputField>();
      field != nullptr && field->isFocused())
    return true;
  const auto* field = selected->GetComponent<engine::ui::InputField>();
  return field != nullptr && field->isFocused();
}

}  // namespace tarn
