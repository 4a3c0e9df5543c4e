#pragma once

#include <functional>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

// Turns keyboard keys and gamepad buttons into presses of the driving HUD's buttons.
// Lives on a kept object from the first scene on; it looks for the HUD at most every
// FindInterval and forgets it on every scene change.
class RaceHotkeys : public engine::Component {
 public:
  static constexpr float FindInterval = 2.0F;     // s, unscaled
  static constexpr float InvisibleAlpha = 0.01F;  // a canvas group at or below this hides a button
  static constexpr int MirrorGamepad = 3;         // joystick buttons
  static constexpr int ChatGamepad = 5;
  static constexpr int PlayersGamepad = 11;
  static constexpr int TeleportGamepad = 8;

  // How the driving HUD is found in the loaded scenes; the HUD's own code installs it.
  using HudFinder = std::function<engine::Component*()>;
  static void SetHudFinder(HudFinder finder);

  // Start-up hook, after the first scene: the kept "RaceHotkeys" object.
  static void Bootstrap();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // The HUD found in the current scene, or null.
  engine::Component* hud() const { return _ui.Get(); }

 private:
  void OnActiveSceneChanged();

  engine::Ref<engine::Component> _ui;
  float _nextFindTime = 0.0F;
  engine::Subscription sceneChanged_;
};

}  // namespace tarn
