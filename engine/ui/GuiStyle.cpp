/*
 * Measures interface text, strips its tags and supplies the default skin with its lookup by name.
 * Measuring and tag stripping share one walker, ForEachVisible, so a computed size agrees with the
 * characters VisibleText gives out. Text is counted in code points and lines first; CalcSize and
 * CalcHeight then turn the counts into pixels from the effective font size, add padding and let
 * fixed sizes win. No measurement is cached, so a change to a style's fields shows in the next
 * call.
 */
#include "engine/ui/GuiStyle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/text/Utf8.h"
#include "engine/text/Utf8Case.h"

namespace tarn::engine::ui {

namespace {

// What may follow a "<" for it to open a tag: "a < b" and "<3" stay readable text, while "</b>"
// and "<#ff0000>" can go.
bool IsTagStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == '#'; }

// Calls `fn` with each code point a player reads and its bytes, as the text components
// read rich text (tags go, "<br>" is a line break, a "<" that opens no tag stays),
// without building the text: measuring a label every frame allocates nothing.
template <class Fn>
void ForEachVisible(std::string_view s, bool rich, Fn&& fn) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (rich && s[i] == '<' && i + 1 < s.size() && IsTagStart(s[i + 1])) {
      // A tag has to close before another "<" appears. In "<b <i>x" the first "<" is therefore
      // kept and only "<i>" goes, leaving "<b x"; a tag that never closes stays as text too.
      const std::size_t close = s.find('>', i + 1);
      const std::size_t reopen = s.find('<', i + 1);
      if (close != std::string_view::npos && (reopen == std::string_view::npos || reopen > close)) {
        // Only the exact "br" breaks the line: "<BR>" and "<br/>" are dropped like other tags.
        if (s.substr(i + 1, close - i - 1) == "br") fn(U'\n', std::string_view("\n"));
        i = close + 1;
        continue;
      }
    }
    // DecodeNext moves i past the code point, which gives the byte range for fn and also drives
    // the loop.
    const std::size_t start = i;
    const char32_t c = utf8::DecodeNext(s, i);
    fn(c, s.substr(start, i - start));
  }
}

// Lines and the longest line's characters.
struct TextExtent {
  int lines = 1;
  int longest = 0;
};

// An empty text counts as one line, and a trailing break adds an empty one. "ab\ncde" gives 2
// lines with a longest of 3.
TextExtent Measure(std::string_view text, bool rich) {
  TextExtent e;
  int line = 0;
  ForEachVisible(text, rich, [&](char32_t c, std::string_view /*bytes*/) {
    if (c == U'\n') {
      ++e.lines;
      line = 0;
    } else {
      e.longest = std::max(e.longest, ++line);
    }
  });
  return e;
}

// Greedy wrapping at spaces into lines of `perLine` characters; a word longer than a
// line is broken where the line ends.
int WrappedLines(std::string_view text, bool rich, int perLine) {
  int lines = 1;
  int length = 0;  // characters on the current line
  int word = 0;    // characters of the word being read
  // Puts the finished word on the current line. A word's length is known only once it ends, so
  // this runs at each space, at each break and after the last character.
  const auto place = [&] {
    if (word == 0) return;
    if (length > 0 && length + word > perLine) {
      ++lines;
      length = 0;
    }
    // With perLine 5, a 12-character word goes 12, 7, 2: two more lines, with 2 characters on the
    // last. perLine must be at least 1, or this loop would not end.
    while (word > perLine) {
      word -= perLine;
      ++lines;
    }
    length += word;
    word = 0;
  };
  ForEachVisible(text, rich, [&](char32_t c, std::string_view /*bytes*/) {
    if (c == U'\n') {
      place();
      ++lines;
      length = 0;
    } else if (c == U' ') {
      place();
      // A space takes no room at the start of a line or on a full one. "ab cd" fits perLine 5
      // exactly (2 + 1 + 2); at perLine 4 "cd" moves to a second line.
      if (length > 0 && length < perLine) ++length;
    } else {
      ++word;
    }
  });
  place();
  return lines;
}

GuiStyle Make(std::string name, RectOffset padding, RectOffset margin, TextAnchor alignment, bool wordWrap) {
  GuiStyle s(std::move(name));
  s.padding = padding;
  s.margin = margin;
  s.alignment = alignment;
  s.wordWrap = wordWrap;
  s.normal.textColor = Color(0.9F, 0.9F, 0.9F, 1.0F);
  s.hover.textColor = Color::white();
  s.active.textColor = Color::white();
  s.onNormal.textColor = Color::white();
  return s;
}

}  // namespace

float GuiStyle::lineHeight() const {
  return static_cast<float>(EffectiveFontSize()) * TextGraphic::kLineHeightPerEm;
}

// Ignores wordWrap: only line breaks add lines. At font size 14 without padding, "ab\ncde" is 3 *
// 7 = 21 wide and 2 * 16.8 = 33.6 high.
glm::vec2 GuiStyle::CalcSize(std::string_view text) const {
  const TextExtent e = Measure(text, richText);
  const float advance = static_cast<float>(EffectiveFontSize()) * TextGraphic::kAdvancePerEm;
  glm::vec2 size(static_cast<float>(e.longest) * advance + static_cast<float>(padding.horizontal()),
                 static_cast<float>(e.lines) * lineHeight() + static_cast<float>(padding.vertical()));
  // A fixed size replaces the whole sum, so padding is not added on top of it.
  if (fixedWidth > 0.0F) size.x = fixedWidth;
  if (fixedHeight > 0.0F) size.y = fixedHeight;
  return size;
}

float GuiStyle::CalcHeight(std::string_view text, float width) const {
  if (fixedHeight > 0.0F) return fixedHeight;
  int lines = Measure(text, richText).lines;
  if (wordWrap) {
    const float advance = static_cast<float>(EffectiveFontSize()) * TextGraphic::kAdvancePerEm;
    const float room = width - static_cast<float>(padding.horizontal());
    // Rounds down so that a partly fitting character wraps: 94 pixels of room at an advance of 7
    // hold 13. A width smaller than the padding makes the room negative; the floor of 1 then keeps
    // WrappedLines finite.
    const int perLine = std::max(1, static_cast<int>(std::floor(room / advance)));
    lines = WrappedLines(text, richText, perLine);
  }
  return static_cast<float>(lines) * lineHeight() + static_cast<float>(padding.vertical());
}

std::string GuiStyle::VisibleText(std::string_view text) const {
  std::string out;
  VisibleText(text, out);
  return out;
}

void GuiStyle::VisibleText(std::string_view text, std::string& out) const {
  if (!richText) {
    out.assign(text);
    return;
  }
  // Clearing before the walk means `text` must not be a view into `out`.
  out.clear();
  ForEachVisible(text, true, [&](char32_t /*c*/, std::string_view bytes) { out.append(bytes); });
}

std::vector<std::string> GetOSInstalledFontNames() {
  return {"DejaVu Sans", "DejaVu Sans Mono", "Liberation Mono", "monospace", "sans-serif", "serif"};
}

FontPtr CreateDynamicFontFromOSFont(std::span<const std::string> fontNames, int size) {
  const std::vector<std::string> installed = GetOSInstalledFontNames();
  // The order of fontNames decides, not that of the installed list, and names must match exactly,
  // case included.
  const auto found =
      std::find_first_of(fontNames.begin(), fontNames.end(), installed.begin(), installed.end());
  auto font = std::make_shared<Font>();
  // Headless a font is its name; the size is the style's to keep.
  font->name = (found != fontNames.end() ? *found : std::string("sans-serif")) + " " + std::to_string(size);
  return font;
}

namespace {
struct NoneStyle {
  GuiStyle style{"none"};
};
}  // namespace

const GuiStyle& GuiStyle::none() { return Statics<NoneStyle>().style; }

GuiSkin::GuiSkin()
    : box(Make("box", {4, 4, 4, 4}, {4, 4, 4, 4}, TextAnchor::UpperCenter, false)),
      label(Make("label", {2, 2, 2, 2}, {4, 4, 2, 2}, TextAnchor::UpperLeft, true)),
      button(Make("button", {6, 6, 3, 3}, {4, 4, 2, 2}, TextAnchor::MiddleCenter, false)),
      toggle(Make("toggle", {16, 2, 3, 3}, {4, 4, 2, 2}, TextAnchor::UpperLeft, false)),
      window(Make("window", {8, 8, 20, 8}, {0, 0, 0, 0}, TextAnchor::UpperCenter, false)),
      horizontalSlider(Make("horizontalslider", {0, 0, 0, 0}, {4, 4, 4, 4}, TextAnchor::MiddleLeft, false)),
      horizontalSliderThumb(
          Make("horizontalsliderthumb", {6, 6, 0, 0}, {0, 0, 0, 0}, TextAnchor::MiddleCenter, false)),
      scrollView(Make("scrollview", {0, 0, 0, 0}, {0, 0, 0, 0}, TextAnchor::UpperLeft, false)) {
  // A slider has no text to be sized by; without these its bar and thumb would measure as one
  // empty line of text.
  horizontalSlider.fixedHeight = 12.0F;
  horizontalSliderThumb.fixedWidth = 12.0F;
  horizontalSliderThumb.fixedHeight = 12.0F;
  // Styles stretch by default; a toggle keeps to its content's width instead.
  toggle.stretchWidth = false;
  button.stretchWidth = true;
}

const GuiStyle* GuiSkin::FindStyle(std::string_view styleName) const {
  const std::string wanted = ToLowerInvariant(styleName);
  // Built-in names are compared as stored, so they must stay lower case to be found; custom names
  // are lowered for the comparison.
  for (const GuiStyle* s :
       {&box, &label, &button, &toggle, &window, &horizontalSlider, &horizontalSliderThumb, &scrollView})
    if (s->name == wanted) return s;
  // Searched last, so a custom style named "Button" is hidden by the built-in one, and the first
  // of two equal custom names wins. The pointer leads into customStyles and does not survive that
  // vector reallocating.
  for (const GuiStyle& s : customStyles)
    if (ToLowerInvariant(s.name) == wanted) return &s;
  return nullptr;
}

const GuiStyle& GuiSkin::GetStyle(std::string_view styleName) const {
  if (const GuiStyle* found = FindStyle(styleName)) return *found;
  Debug::LogWarning("Unable to find style '" + std::string(styleName) + "' in skin");
  return GuiStyle::none();
}

}  // namespace tarn::engine::ui
