#pragma once

namespace tarn {

// Whether the player's car may take key or gamepad input this frame: not while the
// pause menu, the in-race settings, a text field being edited or a result screen is
// up, and not while part of the interface holds a block. Asked several times a frame,
// so the screen checks run at most once per frame and walk the scene without
// allocating.
class GameplayInputGate {
 public:
  // Every Block is paired with one Unblock; an Unblock without one is ignored.
  static void Block();
  static void Unblock();
  static bool IsCarInputBlocked();
  // The pause panel or the in-race settings are open.
  static bool IsMenuOpen() { return IsPauseOpen() || IsSettingsOpen(); }
  static bool IsTextInputActive() { return IsTextInputFocused(); }
  static bool IsResultScreenShown() { return IsResultScreenOpen(); }

  // A direct child of the registered pause panel's object is itself active.
  static bool IsPauseOpen();
  // The registered settings screen is shown with one of its inner canvas groups
  // interactable (its own group does not count).
  static bool IsSettingsOpen();
  // The interface's selected object is a text field whose editing is on.
  static bool IsTextInputFocused();
  // A drift result is shown, or the main UI is hidden behind a result or end screen.
  static bool IsResultScreenOpen();
  // Start-up hook at the earliest stage.
  static void ResetState();

  static int blockers();
};

}  // namespace tarn
