#pragma once

#include <functional>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::engine::ui {
class Button;
}

namespace tarn {

class CarUiManager;

// Turns keyboard keys and gamepad buttons into presses of the driving HUD's buttons:
// M (or joystick button 3) the rear-view camera, P (or joystick button 11) the players
// list, T the chat for typing (joystick button 5 its button), R (or joystick button 8)
// the teleport.
// Lives on a kept object from the first scene on; it looks for the HUD at most every
// FindInterval and forgets it on every scene change. Nothing works on a touch device;
// while car input is blocked only the navigation's race menu teleports (R, joystick
// button 8) and its chat mode closes the chat (joystick button 5).
class RaceHotkeys : public engine::Component {
 public:
  static constexpr float FindInterval = 2.0F;     // s, unscaled
  static constexpr float InvisibleAlpha = 0.01F;  // a canvas group at or below this hides a button
  static constexpr int MirrorGamepad = 3;         // joystick buttons
  static constexpr int ChatGamepad = 5;
  static constexpr int PlayersGamepad = 11;
  static constexpr int TeleportGamepad = 8;

  // How the driving HUD is found in the loaded scenes; without one, the first
  // CarUiManager of the loaded scenes is taken.
  using HudFinder = std::function<engine::Component*()>;
  static void SetHudFinder(HudFinder finder);

  // Start-up hook, after the first scene: the kept "RaceHotkeys" object.
  static void Bootstrap();

  // The object's button when a player could press it: the object active, the button
  // active, interactable and not faded out; else null.
  static engine::ui::Button* TryGetButton(engine::GameObject* target);
  // A canvas group over the component (nearest first, up to one that ignores its
  // parents) has faded it to InvisibleAlpha or below.
  static bool IsFadedOut(const engine::Component& component);
  // The teleport button may be used with the top menu closed: it sits, enabled and
  // interactable, inside the top menu of a shown HUD.
  bool IsTeleportAvailableInClosedPanel(const engine::ui::Button& button) const;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // The HUD found in the current scene, or null.
  engine::Component* hud() const { return _ui.Get(); }

 private:
  void OnActiveSceneChanged();
  CarUiManager* Hud() const;
  static void Press(engine::GameObject* target);
  void Teleport();
  // P: closes the players list when it is shown, else presses its button.
  void TogglePlayersList();
  // T: opens the chat (by its button) and focuses its field once T is up.
  void OpenChatForTyping();

  engine::Ref<engine::Component> _ui;
  float _nextFindTime = 0.0F;
  engine::Subscription sceneChanged_;
};

}  // namespace tarn
