/*
 * Measures a race along the z axis and fills the progress bar from it. Awake reads the start from
 * the spawn location and sets the finish a fixed distance further along z; Init starts the run and
 * places the finish marker there, so Awake has to run first. Each Update turns the car's distance
 * from the start into a fraction, and at 1 it ends the run and raises OnComplete.
 */
#include "game/scene/run/DistanceHandler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"

namespace tarn {

namespace {
struct DistanceHandlerState {
  engine::Ref<DistanceHandler> instance;
};
}  // namespace

DistanceHandler* DistanceHandler::Instance() {
  DistanceHandlerState& state = engine::Statics<DistanceHandlerState>();
  // A search that finds nothing leaves the cache empty, so the next call searches again.
  if (DistanceHandler* cached = state.instance.Get()) return cached;
  state.instance = engine::FindObjectOfType<DistanceHandler>(true);
  return state.instance.Get();
}

void DistanceHandler::Awake() {
  ShowBar(false);
  tarn::Linker* linker = tarn::Linker::Instance();
  _gameplayHandler = linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr;
  Tarn_GamePlayHandler* handler = _gameplayHandler.Get();
  if (handler == nullptr) return;
  if (engine::Transform* spawn = handler->spawnLocation.Get()) _startZPosition = spawn->position().z;
  // With a spawn at z = 50 and 1000 m to win, the finish is at 1050 and the total is 1000.
  _finishZPosition = _startZPosition + static_cast<float>(_needDistanceToWin);
  _totalDistance = std::abs(_finishZPosition - _startZPosition);
}

void DistanceHandler::Init() {
  IsActive = true;
  ShowBar(true);
  if (engine::ui::Slider* slider = _slider.Get()) slider->SetValue(0.0f);
  if (_finish == nullptr) {
    engine::Debug::LogWarning("[DistanceHandler] No finish marker set: the race runs without one", this);
    return;
  }
  engine::GameObject* marker = engine::Instantiate(*_finish);
  if (marker == nullptr) return;
  const glm::vec3 at = marker->transform()->position();
  marker->transform()->SetPosition({at.x, at.y, _finishZPosition});
  marker->SetActive(true);
  _finishPoint = marker;
}

void DistanceHandler::Update() {
  if (!IsActive) return;
  Tarn_GamePlayHandler* handler = _gameplayHandler.Get();
  Tarn_PlayerHandler* car = handler != nullptr ? handler->Player() : nullptr;
  if (car == nullptr) return;
  // A race of no length is finished the moment it starts.
  const float distance = std::abs(car->transform()->position().z - _startZPosition);
  // 250 m of 1000 gives 0.25; the cap keeps an overshoot at exactly 1.
  const float progress = _totalDistance > 0.0f ? std::min(distance / _totalDistance, 1.0f) : 1.0f;
  if (engine::ui::Slider* slider = _slider.Get()) slider->SetValue(progress);
  if (progress < 1.0f) return;
  // Cleared before the event, so a listener that calls Init from OnComplete keeps its new run
  // active.
  IsActive = false;
  OnComplete.Invoke();
}

void DistanceHandler::ShowBar(bool shown) {
  engine::ui::CanvasGroup* group = _group.Get();
  if (group == nullptr) return;
  group->SetAlpha(shown ? 1.0f : 0.0f);
  group->SetBlocksRaycasts(shown);
  group->SetInteractable(shown);
}

}  // namespace tarn
