#pragma once

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "game/base/WingsSettings.h"

namespace tarn {

class TuningPart;

// Slides a part's wings in and out along their local x axes.
class WingsController {
 public:
  // Moves the wings towards `state` at once.
  WingsController(WingsSettings settings, std::vector<engine::Ref<engine::Transform>> wings, bool state);

  bool isOn() const { return _isOn; }
  // Flips the state, shows it on the HUD's button and slides the wings there.
  void WingsToggle();
  // Stops the running slides and slides every wing from where it is to the state's place.
  void AnimateWings();
  void StopAnimations();

  std::vector<engine::Ref<engine::Transform>> wingsTransforms;
  WingsSettings _settings;
  std::vector<engine::Tween> corutines;

 private:
  bool _isOn = false;
};

// A tuning part with movable wings. Attached to a car, it sets its wings to their
// starting state; on the local player's car in a driving scene the HUD's wings button
// shows and toggles them.
class PlayerWings : public engine::Component {
 public:
  // ---- editor-set, in declaration order ----
  engine::Ref<TuningPart> _tuningPart;
  std::vector<engine::Ref<engine::Transform>> wings;
  WingsSettings _settings;
  bool _playAfterActivated = false;  // the wings' state when attached: true = on
  std::unique_ptr<WingsController> _wingsController;

  void Start() override;
  void OnDestroy() override;

 private:
  void CreateController();
  void WingsEnable();

  engine::Subscription _activated;
  engine::Subscription _toggle;
};

}  // namespace tarn
