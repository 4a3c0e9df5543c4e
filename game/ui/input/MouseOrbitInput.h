#pragma once

namespace tarn {

// Whether the mouse is turning the camera: a left drag that began outside every
// control, or the right button held. Ask it once per frame.
class MouseOrbitInput {
 public:
  static bool IsOrbiting();
  // A selectable control (on the hit object or an ancestor) lies under the mouse.
  static bool IsPointerOverControl();
};

}  // namespace tarn
