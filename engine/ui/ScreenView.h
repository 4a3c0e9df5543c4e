#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace tarn::engine::ui {

// One thing a player sees on the screen.
struct ScreenElement {
  std::string kind;   // "Label", "Image", "Button", "Toggle", "Slider", "WorldText", ...
  std::string text;   // the label's text, the image's sprite, the control's caption
  std::string state;  // "(interactable)", ": on", " 0.8", ...
  Ref<GameObject> object;
  std::string line() const;  // "[Button] Play (interactable)"
};

// A text view of the screen: every active, visible label, image with a sprite and
// control of every canvas, top-most first (later-drawing canvases first, then later
// drawn elements). Labels and images inside a control fold into the control's line;
// their text is its caption. Visible means: active and enabled, not culled, not
// outside a mask, and more than 0.01 of alpha after the canvas groups. After the
// canvases come the world-space texts in front of the main camera, nearest first.
class ScreenView {
 public:
  static std::vector<ScreenElement> Capture();
  // One line per element.
  static std::string Render();
};

// Tells a runner when to print the view: at the first poll, then when the view
// differs from what was printed last, at most once per simulated second.
class ScreenViewWatcher {
 public:
  explicit ScreenViewWatcher(double minInterval = 1.0) : minInterval_(minInterval) {}
  // The view to print now, or nothing. `now` is the application's simulated time.
  std::optional<std::string> Poll(double now);
  const std::string& lastPrinted() const { return last_; }

 private:
  double minInterval_;
  double lastTime_ = 0.0;
  bool printed_ = false;
  std::string last_;
};

}  // namespace tarn::engine::ui
