#pragma once

namespace tarn {

// Whether the player's car may take key or gamepad input this frame: not while part
// of the interface holds a block or a text field is being edited. Asked several
// times a frame, so the screen checks run at most once per frame.
class GameplayInputGate {
 public:
  // Every Block is paired with one Unblock; an Unblock without one is ignored.
  static void Block();
  static void Unblock();
  static bool IsCarInputBlocked();
  static bool IsTextInputActive() { return IsTextInputFocused(); }
  // The interface's selected object is a text field whose editing is on.
  static bool IsTextInputFocused();
  // Start-up hook at the earliest stage.
  static void ResetState();

  static int blockers();
};

}  // namespace tarn
