#pragma once

// The immediate-mode interface: developer overlays and windows drawn from code, every
// frame, rather than built from objects. A component takes part by also deriving from
// engine::IGuiDrawer (engine/core/GuiDrawer.h); after every frame's LateUpdate the
// engine calls its OnGUI twice, on each started, active and enabled one, in creation
// order: once to lay out (Gui::IsLayoutPass(), when controls answer nothing and
// automatic layout measures them) and once to draw and take the pointer, when controls
// answer. Code must make the same Gui and GuiLayout calls in both.
//
// Coordinates are screen pixels from the top left, y downwards. The primary pointer
// (the first touch, else the mouse's left button) drives the controls: a press goes to
// the top-most control under it as the previous frame drew them; a button or toggle
// answers when the pointer is released over it; a slider follows the pointer while
// held; a window whose function calls DragWindow follows it by its whole area; the
// scroll wheel scrolls the scroll view under the pointer. Drawing is headless: what
// the last pass drew is kept as items (DrawnItems) for the screen view and tests.

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GuiDrawer.h"
#include "engine/math/Math.h"
#include "engine/ui/GuiStyle.h"

namespace tarn::engine::ui {

// One thing the last interface pass drew.
struct GuiItem {
  enum class Kind : std::uint8_t { Box, Label, Button, Toggle, Slider, Window };
  Kind kind = Kind::Label;
  std::string text;   // what a player reads (rich-text tags removed)
  std::string state;  // a toggle's "on" or "off", a slider's value; else empty
  Rect rect;          // where it was drawn, before clipping
  Rect clip;          // the part of the screen it may show in (a scroll view's or window's)
  int controlId = 0;  // its number in the pass
  int window = -1;    // the id of the window it was drawn in, or -1
  bool control() const { return kind == Kind::Button || kind == Kind::Toggle || kind == Kind::Slider; }
  // The visible part of the rectangle (empty when clipped away).
  Rect VisibleRect() const;
  // "Button", "Label", ...
  std::string_view KindName() const;
};

// What the input layer gives the interface besides the event system's pointers
// (FeedInterfaceFromInput fills it; tests may).
struct GuiInputFeed {
  std::function<glm::vec2()> scroll;  // the scroll wheel's turn this frame
};

class Gui {
 public:
  using WindowFunction = std::function<void(int windowId)>;

  // The skin every call without a style draws with; changes last for the application.
  static GuiSkin& skin();
  // Set by a control whose value the pointer changed in this OnGUI call (a toggle
  // flipped, a slider moved, a button pressed); reset before every OnGUI call. A
  // window's function starts it at false; what it sets there stays set after it.
  static bool changed();
  static void SetChanged(bool value);
  // True during the layout call of the pass (controls answer nothing then).
  static bool IsLayoutPass();

  static void Box(const Rect& position, std::string_view text);
  static void Box(const Rect& position, std::string_view text, const GuiStyle& style);
  static void Label(const Rect& position, std::string_view text);
  static void Label(const Rect& position, std::string_view text, const GuiStyle& style);
  // True in the pass in which the pointer was released over it after pressing it.
  static bool Button(const Rect& position, std::string_view text);
  static bool Button(const Rect& position, std::string_view text, const GuiStyle& style);
  // The new value: flipped in the pass in which it was clicked.
  static bool Toggle(const Rect& position, bool value, std::string_view text);
  static bool Toggle(const Rect& position, bool value, std::string_view text, const GuiStyle& style);
  // The value the pointer's x gives across the rectangle, from leftValue to
  // rightValue, while the slider is held; otherwise `value` clamped to the range.
  static float HorizontalSlider(const Rect& position, float value, float leftValue, float rightValue);

  // A scrolled view of `viewRect` (content coordinates) in `position`; what is drawn
  // until EndScrollView is offset by the returned scroll position, clamped so the
  // content covers the view, and clipped to `position`.
  static glm::vec2 BeginScrollView(const Rect& position, glm::vec2 scrollPosition, const Rect& viewRect);
  static void EndScrollView();

  // A window titled `text` at `clientRect` (the window's own rectangle): `func` draws
  // its content in coordinates from the window's top left and is laid out as a
  // vertical group inside the window style's padding. Returns the rectangle as the
  // pointer left it (moved by DragWindow) and grown to fit its automatic layout,
  // which never shrinks it below the given size.
  static Rect Window(int id, const Rect& clientRect, const WindowFunction& func, std::string_view text);
  // Within a window's function: the pointer drags the window by `position` (window
  // coordinates), or by its whole area.
  static void DragWindow();
  static void DragWindow(const Rect& position);

  // What the last pass drew, in drawing order (later is on top); empty when no
  // component drew in the last frame. Valid until the next pass.
  static std::span<const GuiItem> DrawnItems();
  // The top-most item of the last pass under `point` (screen pixels from the top
  // left), or null: what a press there goes to.
  static const GuiItem* ItemAt(glm::vec2 point);
};

// One size rule of an automatically laid out control.
struct GuiLayoutOption {
  enum class Type : std::uint8_t {
    Width,
    Height,
    MinWidth,
    MaxWidth,
    MinHeight,
    MaxHeight,
    ExpandWidth,
    ExpandHeight
  };
  Type type = Type::Width;
  float value = 0.0F;  // pixels, or 1/0 for the expand rules
};

using GuiLayoutOptions = std::initializer_list<GuiLayoutOption>;

// Controls placed by automatic layout: in rows (BeginHorizontal) and columns
// (BeginVertical) from the top left of the screen or of the window being drawn, each
// sized by its style (CalcSize, CalcHeight for wrapped text), its margins kept apart,
// stretching controls sharing the spare room of their row.
class GuiLayout {
 public:
  static GuiLayoutOption Width(float pixels) { return {GuiLayoutOption::Type::Width, pixels}; }
  static GuiLayoutOption Height(float pixels) { return {GuiLayoutOption::Type::Height, pixels}; }
  static GuiLayoutOption MinWidth(float pixels) { return {GuiLayoutOption::Type::MinWidth, pixels}; }
  static GuiLayoutOption MaxWidth(float pixels) { return {GuiLayoutOption::Type::MaxWidth, pixels}; }
  static GuiLayoutOption MinHeight(float pixels) { return {GuiLayoutOption::Type::MinHeight, pixels}; }
  static GuiLayoutOption MaxHeight(float pixels) { return {GuiLayoutOption::Type::MaxHeight, pixels}; }
  static GuiLayoutOption ExpandWidth(bool expand) {
    return {GuiLayoutOption::Type::ExpandWidth, expand ? 1.0F : 0.0F};
  }
  static GuiLayoutOption ExpandHeight(bool expand) {
    return {GuiLayoutOption::Type::ExpandHeight, expand ? 1.0F : 0.0F};
  }

  static void Box(std::string_view text, GuiLayoutOptions options = {});
  static void Box(std::string_view text, const GuiStyle& style, GuiLayoutOptions options = {});
  static void Label(std::string_view text, GuiLayoutOptions options = {});
  static void Label(std::string_view text, const GuiStyle& style, GuiLayoutOptions options = {});
  static bool Button(std::string_view text, GuiLayoutOptions options = {});
  static bool Button(std::string_view text, const GuiStyle& style, GuiLayoutOptions options = {});
  static bool Toggle(bool value, std::string_view text, GuiLayoutOptions options = {});
  static bool Toggle(bool value, std::string_view text, const GuiStyle& style, GuiLayoutOptions options = {});
  static float HorizontalSlider(float value, float leftValue, float rightValue,
                                GuiLayoutOptions options = {});

  // Fixed room along the current group's direction.
  static void Space(float pixels);
  // Room that takes the group's spare space (shared with other stretching entries).
  static void FlexibleSpace();

  static void BeginHorizontal(GuiLayoutOptions options = {});
  static void BeginHorizontal(const GuiStyle& style, GuiLayoutOptions options = {});
  static void EndHorizontal();
  static void BeginVertical(GuiLayoutOptions options = {});
  static void BeginVertical(const GuiStyle& style, GuiLayoutOptions options = {});
  static void EndVertical();

  static glm::vec2 BeginScrollView(glm::vec2 scrollPosition, GuiLayoutOptions options = {});
  static void EndScrollView();

  // Gui::Window, laid out automatically (the same as Gui::Window in this engine;
  // the options set the window's least size).
  static Rect Window(int id, const Rect& screenRect, const Gui::WindowFunction& func, std::string_view text,
                     GuiLayoutOptions options = {});
};

}  // namespace tarn::engine::ui
