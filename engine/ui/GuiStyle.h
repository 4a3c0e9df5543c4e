#pragma once

// How the immediate-mode interface (Gui.h) draws a control: colours, padding, font
// size, alignment, wrapping and rich text, and the metric it measures text with.

#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace tarn::engine::ui {

// What a control looks like in one of its states.
struct GuiStyleState {
  Texture2DPtr background;  // none: nothing is drawn behind the text
  Color textColor = Color::white();
};

// One style. Text is measured on the text components' fixed-advance metric: each
// character (a UTF-8 code point) advances half the font size and each line is 1.2
// font sizes high; with rich text on, tags (<b>, <color=red>, ...) take no room.
class GuiStyle {
 public:
  static constexpr int kDefaultFontSize = 14;  // what a font size of 0 means

  GuiStyle() = default;
  explicit GuiStyle(std::string styleName) : name(std::move(styleName)) {}

  std::string name;
  GuiStyleState normal;
  GuiStyleState hover;     // the pointer is over it
  GuiStyleState active;    // held down
  GuiStyleState onNormal;  // a toggle that is on
  RectOffset padding;
  RectOffset margin;  // room kept around it by automatic layout
  FontPtr font;       // none: the skin's font
  int fontSize = 0;   // pixels; 0: kDefaultFontSize
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wordWrap = false;
  bool richText = true;
  float fixedWidth = 0.0F;   // pixels; 0: sized by its content
  float fixedHeight = 0.0F;  // pixels; 0: sized by its content
  bool stretchWidth = true;  // automatic layout gives it the row's spare width
  bool stretchHeight = false;

  int EffectiveFontSize() const { return fontSize > 0 ? fontSize : kDefaultFontSize; }
  // One line's height, without padding.
  float lineHeight() const;
  // The room `text` takes on one line per line break, padding included (fixed sizes win).
  glm::vec2 CalcSize(std::string_view text) const;
  // The height `text` takes in `width` pixels, padding included: wrapped at word
  // boundaries when wordWrap is on.
  float CalcHeight(std::string_view text, float width) const;
  // What a player reads: the text without its rich-text tags when richText is on.
  std::string VisibleText(std::string_view text) const;
  void VisibleText(std::string_view text, std::string& out) const;  // into `out`'s storage

  // The style that draws nothing and has no padding or margin.
  static const GuiStyle& none();
};

// The fonts the headless device has: "DejaVu Sans", "DejaVu Sans Mono", "Liberation
// Mono", "monospace", "sans-serif" and "serif".
std::vector<std::string> GetOSInstalledFontNames();
// A font of the first of `fontNames` the device has (else its "sans-serif") at `size`
// pixels, named "<family> <size>".
FontPtr CreateDynamicFontFromOSFont(std::span<const std::string> fontNames, int size);

// The styles the interface draws with, one set per application (Gui::skin()).
class GuiSkin {
 public:
  GuiSkin();  // the engine's default look

  FontPtr font;  // the default font
  GuiStyle box;
  GuiStyle label;
  GuiStyle button;
  GuiStyle toggle;
  GuiStyle window;
  GuiStyle horizontalSlider;
  GuiStyle horizontalSliderThumb;
  GuiStyle scrollView;
  std::vector<GuiStyle> customStyles;

  // A style by name, case-insensitively: "box", "label", "button", "toggle", "window",
  // "horizontalslider", "horizontalsliderthumb", "scrollview" or a custom style's name.
  // An unknown name logs a warning and gives GuiStyle::none().
  const GuiStyle& GetStyle(std::string_view styleName) const;
  const GuiStyle* FindStyle(std::string_view styleName) const;
};

}  // namespace tarn::engine::ui
