/*
 * Slides a car's wings between two positions once their tuning part is activated. Activation
 * builds a controller that moves the wings to their starting state; for the local player outside
 * the main menu, the wings button then toggles it.
 */
#include "game/vehicle/addons/PlayerWings.h"

#include <utility>

#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "game/core/boot/Loading.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/vehicle/hud/WingsHandler.h"

namespace tarn {

WingsController::WingsController(WingsSettings settings, std::vector<engine::Ref<engine::Transform>> wings,
                                 bool state)
    : wingsTransforms(std::move(wings)), _settings(settings), _isOn(state) {
  AnimateWings();
}

void WingsController::WingsToggle() {
  _isOn = !_isOn;
  if (WingsHandler* handler = WingsHandler::Instance()) handler->SetState(_isOn);
  AnimateWings();
}

void WingsController::AnimateWings() {
  // Old slides are killed before new ones start, so two tweens do not pull the same wing.
  StopAnimations();
  corutines.clear();
  const float factor = _isOn ? _settings.Positions.x : _settings.Positions.y;
  for (const engine::Ref<engine::Transform>& ref : wingsTransforms) {
    engine::Transform* wing = ref.Get();
    if (wing == nullptr) continue;
    // Scaling by the wing's own x scale sends mirrored wings opposite ways: with factor 0.5, scale
    // 1 goes to 0.5 and scale -1 to -0.5.
    corutines.emplace_back(
        engine::TweenLocalMoveX(*wing, wing->localScale().x * factor, _settings.Time, false));
  }
}

void WingsController::StopAnimations() {
  for (engine::Tween& slide : corutines) slide.Kill();
}

void PlayerWings::Start() {
  TuningPart* part = _tuningPart.Get();
  if (part == nullptr) return;
  // The callback holds a reference it can test, so it does nothing once this component is gone.
  engine::Ref<PlayerWings> self(this);
  _activated = part->OnActivated([self] {
    if (PlayerWings* owner = self.Get()) owner->CreateController();
  });
}

void PlayerWings::CreateController() {
  if (_wingsController) _wingsController->StopAnimations();
  _wingsController = std::make_unique<WingsController>(_settings, wings, _playAfterActivated);
  const TuningPart* part = _tuningPart.Get();
  const CarTuning* car = part != nullptr ? part->Root() : nullptr;
  if (car == nullptr || !car->IsLocalPlayer() || Loading::IsMainMenu()) return;
  _toggle = WingsHandler::WingsEnable().Subscribe([this] { WingsEnable(); });
  if (WingsHandler* handler = WingsHandler::Instance()) handler->ShowButton(_wingsController->isOn());
}

void PlayerWings::WingsEnable() {
  if (_wingsController) _wingsController->WingsToggle();
}

void PlayerWings::OnDestroy() {
  // The toggle callback captures a bare this, so its subscription must end with the component.
  _toggle.Reset();
  _activated.Reset();
  if (_wingsController) _wingsController->StopAnimations();
}

}  // namespace tarn
