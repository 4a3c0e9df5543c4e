#pragma once

namespace tarn::engine {

// A component that draws in the immediate-mode interface pass (engine/ui/Gui.h) also
// derives from this. After every frame's LateUpdate the world calls OnGUI twice on each
// started, active and enabled one, in creation order: to lay out, then to draw.
class IGuiDrawer {
 public:
  IGuiDrawer() = default;
  IGuiDrawer(const IGuiDrawer&) = default;
  IGuiDrawer& operator=(const IGuiDrawer&) = default;
  virtual ~IGuiDrawer() = default;
  virtual void OnGUI() = 0;
};

}  // namespace tarn::engine
