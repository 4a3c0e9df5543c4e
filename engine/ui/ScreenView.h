#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace tarn::engine::ui {

// A component that takes taps without being a Selectable (a tab, a sprite toggle)
// says what it is on the screen; one on a Selectable's object can mark it selected.
class IScreenViewDescribed {
 public:
  virtual ~IScreenViewDescribed() = default;
  virtual std::string ScreenKind() const { return {}; }     // empty: "Clickable"
  virtual std::string ScreenState() const { return {}; }    // empty: "interactable"
  virtual std::string ScreenCaption() const { return {}; }  // empty: the texts inside it
  // The chosen one of a row: the selected card, the open tab.
  virtual bool ScreenSelected() const { return false; }
};

// One thing a player sees on the screen.
struct ScreenElement {
  std::string kind;   // "Label", "Image", "Button", "Toggle", "Slider", "Option", "WorldText", ...
  std::string text;   // the label's text, the image's sprite, the control's caption
  std::string state;  // a control's "interactable", "on", "0.8"; an image's " (fill 0.5)"
  Ref<GameObject> object;
  bool control = false;    // takes taps: a Selectable or an object with a click handler
  bool focused = false;    // surrounded by the focus frame (FocusFrameMarker)
  bool selected = false;   // the chosen card or tab of its row
  bool covered = false;    // a tap at its centre hits something drawn over it first
  int option = -1;         // an open drop-down's option line: the option's index
  glm::vec2 point{-1.0F};  // a control's centre on the screen, in pixels
  // Drawn by the immediate-mode interface (kind "GUI Button", ...): no object, and a
  // line without the object's name.
  bool gui = false;
  // "[Button] Play (interactable) <PlayBtn>": for a control
  // `[> ]<kind> <caption> (<state>)[ [selected]][ (covered)] <ObjectName>`; for a label,
  // an image or a world text `[<kind>] <text>` and an image's fill; for an
  // immediate-mode item `[GUI <kind>] <caption>[ (<state>)][ (covered)]`.
  std::string line() const;
};

// A text view of the screen: first what the immediate-mode interface drew (Gui.h),
// top-most first, then every active, visible label, image with a sprite and
// control of every canvas, top-most first (later-drawing canvases first, then later
// drawn elements). Labels and images inside a control fold into the control's line;
// their text is its caption. An open drop-down lists its options above itself. Visible
// means: active and enabled, not culled, not outside a mask, and more than 0.01 of
// alpha after the canvas groups. After the canvases come the world-space texts in
// front of the main camera, nearest first.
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
