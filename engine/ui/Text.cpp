/*
 * Turns a label's string into a size for layout and a mesh of quads. Storing a new string or
 * flipping the rich-text switch refills the parsed copy, and measuring, counting and drawing read
 * only that copy. Setters mark the mesh dirty, and the layout too when the measured size can
 * change, so the work itself happens later. Best fit ties the two halves together: it measures the
 * parsed text at falling sizes, and the mesh is then built at the size it returns.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/text/Utf8.h"
#include "engine/ui/RectTransform.h"

namespace tarn::engine::ui {

namespace {
// Only these characters after a "<" can open a tag, so the "<" in "2 < 3" or "<3" stays in the
// text.
bool IsTagStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == '#'; }

// Markup tags ("<b>", "<color=#FF0000>", "</size>") go; "<br>" becomes a line
// break; a "<" that opens no tag stays as text. Written into `out`, reusing its storage.
void StripTags(std::string_view s, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '<' && i + 1 < s.size() && IsTagStart(s[i + 1])) {
      const std::size_t close = s.find('>', i + 1);
      const std::size_t reopen = s.find('<', i + 1);
      // A tag needs its ">" before any further "<". In "x <y <b>z" the first "<" meets another one
      // first and is kept, while "<b>" goes, leaving "x <y z".
      if (close != std::string_view::npos && (reopen == std::string_view::npos || reopen > close)) {
        const std::string_view tag = s.substr(i + 1, close - i - 1);
        if (tag == "br") out.push_back('\n');
        // The loop's own increment then steps past the ">".
        i = close;
        continue;
      }
    }
    out.push_back(s[i]);
  }
}

// A label's string grows in whole steps beyond the short-string room, so one that is
// rewritten with a slightly longer text (a counter gaining a digit) keeps its storage.
void GrowInSteps(std::string& s, std::size_t size) {
  constexpr std::size_t kStep = 32;
  // Rounds up to a multiple of 32: a needed size of 33 reserves 64. A string that already has the
  // room is left alone.
  if (size > s.capacity()) s.reserve((size + kStep - 1) / kStep * kStep);
}

}  // namespace

TextGraphic::TextGraphic(float fontSize, float minSize, float maxSize, bool richText, int maxVisible)
    : fontSize_(fontSize),
      minSize_(minSize),
      maxSize_(maxSize),
      richText_(richText),
      maxVisibleCharacters_(maxVisible) {}

// For changes that can alter the measured size. Setters that affect only the drawing call
// SetVerticesDirty alone and spare the layout pass.
void TextGraphic::TextChanged() {
  SetVerticesDirty();
  SetLayoutDirty();
}

void TextGraphic::ParseText() {
  GrowInSteps(parsed_, text_.size());  // the parsed text is never longer
  if (richText_) {
    StripTags(text_, parsed_);
  } else {
    parsed_.assign(text_);
  }
}

void TextGraphic::SetText(std::string text) {
  if (text_ == text) return;
  text_ = std::move(text);
  ParseText();
  TextChanged();
}

void TextGraphic::SetText(std::string_view text) {
  if (text_ == text) return;
  GrowInSteps(text_, text.size());
  text_.assign(text);
  ParseText();
  TextChanged();
}

void TextGraphic::Reserve(std::size_t characters) {
  text_.reserve(characters);
  parsed_.reserve(characters);
  ReserveMesh(characters * 4, characters * 6);  // a quad per character at most
}

void TextGraphic::SetRichText(bool value) {
  if (richText_ == value) return;
  // The parsed copy depends on this switch as well as on the text, so it has to be rebuilt here.
  richText_ = value;
  ParseText();
  TextChanged();
}

void TextGraphic::SetMaxVisibleCharacters(int count) {
  if (maxVisibleCharacters_ == count) return;
  maxVisibleCharacters_ = count;
  // No layout change: Measure works on the whole parsed text, so revealing characters one by one
  // never resizes the label.
  SetVerticesDirty();
}

void TextGraphic::SetFont(FontPtr font) {
  if (font_ == font) return;
  font_ = std::move(font);
  TextChanged();
}

std::string TextGraphic::parsedText() const { return parsed_; }

int TextGraphic::characterCount() const { return utf8::Count(parsed_); }

std::string TextGraphic::visibleText() const { return utf8::Prefix(parsed_, Max(0, maxVisibleCharacters_)); }

glm::vec2 TextGraphic::Measure(float size, float wrapWidth) const {
  const std::string_view parsed = parsed_;
  if (parsed.empty()) return {0.0F, 0.0F};
  const float advance = size * kAdvancePerEm;
  float width = 0.0F;
  int lines = 0;
  std::size_t start = 0;
  // The "<=" lets a trailing line break count as an empty last line: "ab\n" gives two lines. The
  // loop ends because `start` moves one past the size after the last line.
  while (start <= parsed.size()) {
    const std::size_t end = std::min(parsed.find('\n', start), parsed.size());
    const float lineWidth = static_cast<float>(utf8::Count(parsed.substr(start, end - start))) * advance;
    if (wrap_ && wrapWidth > 0.0F && lineWidth > wrapWidth) {
      // A long line is charged by its width, not by its words. At size 20 a character advances 10,
      // so "hello" is 50 wide; wrapped to 30 it takes ceil(50 / 30) = 2 lines and reports a width
      // of 30.
      lines += static_cast<int>(std::ceil(lineWidth / wrapWidth));
      width = Max(width, wrapWidth);
    } else {
      lines += 1;
      width = Max(width, lineWidth);
    }
    start = end + 1;
  }
  return {width, static_cast<float>(lines) * size * kLineHeightPerEm * lineSpacing_};
}

float TextGraphic::fontSizeUsed() const {
  if (!autoSize_) return fontSize_;
  const Rect r = rectTransform()->rect();
  // The largest whole size that fits the rectangle, not below the minimum.
  for (float size = std::floor(maxSize_); size >= std::ceil(minSize_); size -= 1.0F) {
    const glm::vec2 m = Measure(size, wrap_ ? r.width : 0.0F);
    // The small tolerance keeps float rounding from rejecting a size that fits exactly.
    if (m.x <= r.width + 1e-3F && m.y <= r.height + 1e-3F) return size;
  }
  return minSize_;
}

float TextGraphic::preferredWidth() const { return Measure(fontSize_, 0.0F).x; }

float TextGraphic::preferredHeight() const {
  // With wrapping on, the height depends on the rectangle's present width, so that width must be
  // settled before this is asked for.
  return Measure(fontSize_, wrap_ ? rectTransform()->rect().width : 0.0F).y;
}

void TextGraphic::OnPopulateMesh(VertexHelper& vh) {
  // One quad per visible character, laid out left to right and top to bottom.
  vh.Clear();
  const Rect r = GetPixelAdjustedRect();
  const float size = fontSizeUsed();
  const float advance = size * kAdvancePerEm;
  const float line = size * kLineHeightPerEm * lineSpacing_;
  const Color32 c = color();
  int column = 0;
  int row = 0;
  // The visible characters, decoded in place.
  const std::string_view parsed = parsed_;
  // Clamped at zero so that the cast to an unsigned size below can't turn a negative count into a
  // huge one.
  int left = Max(0, maxVisibleCharacters());
  // A quad per character at most (a character takes a byte or more): sized once, not
  // grown a vertex at a time.
  const std::size_t quads = std::min(parsed.size(), static_cast<std::size_t>(left));
  vh.Reserve(quads * 4, quads * 6);
  // Line breaks and spaces use up the visible count too, although they add no quad.
  for (std::size_t at = 0; at < parsed.size() && left > 0; --left) {
    const char32_t ch = utf8::DecodeNext(parsed, at);
    if (ch == U'\n') {
      column = 0;
      ++row;
      continue;
    }
    // Breaks before the character that would cross the right edge, even inside a word. The `column
    // > 0` test places at least one character on each row, however narrow the rectangle.
    if (wrap_ && r.width > 0.0F && static_cast<float>(column + 1) * advance > r.width + 1e-3F && column > 0) {
      column = 0;
      ++row;
    }
    const float x = r.xMin() + static_cast<float>(column) * advance;
    // The row's lower edge, as y grows upwards. At size 20 and spacing 1 a line is 24 high, so the
    // first row's quads run from 24 to 4 below the top.
    const float y = r.yMax() - static_cast<float>(row + 1) * line;
    ++column;
    if (ch == U' ' || ch == U'\t') continue;
    const int start = vh.currentVertCount();
    vh.AddVert({x, y, 0.0F}, c, glm::vec2(0.0F, 0.0F));
    vh.AddVert({x, y + size, 0.0F}, c, glm::vec2(0.0F, 1.0F));
    vh.AddVert({x + advance, y + size, 0.0F}, c, glm::vec2(1.0F, 1.0F));
    vh.AddVert({x + advance, y, 0.0F}, c, glm::vec2(1.0F, 0.0F));
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
  }
}

// ---- engine text ----

Text::Text() : TextGraphic(14.0F, 10.0F, 40.0F, true, INT_MAX) {
  InitColor(Color(0.19607843F, 0.19607843F, 0.19607843F, 1.0F));
}

void Text::SetFontSize(int size) {
  if (static_cast<int>(fontSize_) == size) return;
  fontSize_ = static_cast<float>(size);
  TextChanged();
}
void Text::SetFontStyle(FontStyle style) {
  if (fontStyle_ == style) return;
  fontStyle_ = style;
  TextChanged();
}
void Text::SetAlignment(TextAnchor anchor) {
  if (alignment_ == anchor) return;
  alignment_ = anchor;
  SetVerticesDirty();
}
void Text::SetResizeTextForBestFit(bool value) {
  if (autoSize_ == value) return;
  autoSize_ = value;
  TextChanged();
}
void Text::SetResizeTextMinSize(int size) {
  minSize_ = static_cast<float>(Clamp(size, 0, 300));
  TextChanged();
}
void Text::SetResizeTextMaxSize(int size) {
  maxSize_ = static_cast<float>(Clamp(size, 1, 300));
  TextChanged();
}
void Text::SetLineSpacing(float value) {
  if (lineSpacing_ == value) return;
  lineSpacing_ = value;
  TextChanged();
}
void Text::SetHorizontalOverflow(HorizontalWrapMode mode) {
  const bool wrap = mode == HorizontalWrapMode::Wrap;
  if (wrap_ == wrap) return;
  wrap_ = wrap;
  TextChanged();
}

// ---- text package ----

RichText::RichText() : TextGraphic(36.0F, 18.0F, 72.0F, true, 99999) {}

void RichText::SetCharArray(std::span<const char> buffer, int start, int length) {
  const int size = static_cast<int>(buffer.size());
  // `start` is clamped first so that `size - start` can't be negative. For a buffer of 5, start 3
  // and length 10 become the last 2 characters.
  start = Clamp(start, 0, size);
  length = Clamp(length, 0, size - start);
  SetText(std::string_view(buffer.data() + start, static_cast<std::size_t>(length)));
}

void RichText::SetFontSize(float size) {
  if (fontSize_ == size) return;
  fontSize_ = size;
  TextChanged();
}
void RichText::SetEnableAutoSizing(bool value) {
  if (autoSize_ == value) return;
  autoSize_ = value;
  TextChanged();
}
void RichText::SetFontSizeMin(float size) {
  minSize_ = size;
  TextChanged();
}
void RichText::SetFontSizeMax(float size) {
  maxSize_ = size;
  TextChanged();
}
void RichText::SetAlignment(TextAlignmentOptions alignment) {
  if (alignment_ == alignment) return;
  alignment_ = alignment;
  SetVerticesDirty();
}
void RichText::SetEnableWordWrapping(bool value) {
  if (wrap_ == value) return;
  wrap_ = value;
  TextChanged();
}
void RichText::SetLineSpacing(float value) {
  if (lineSpacing_ == value) return;
  lineSpacing_ = value;
  TextChanged();
}
void RichText::SetAlpha(float value) {
  Color c = color();
  c.a = value;
  SetColor(c);
}

const RichText::TextInfo& RichText::textInfo() const {
  // Refilled on every call into one shared member, so a reference kept from earlier shows the
  // newer counts. Lines are counted by line breaks alone; wrapped rows aren't included.
  textInfo_.characterCount = characterCount();
  const std::string_view parsed = parsedView();
  textInfo_.lineCount =
      parsed.empty() ? 0 : static_cast<int>(std::count(parsed.begin(), parsed.end(), '\n')) + 1;
  return textInfo_;
}

void RichText::ForceMeshUpdate(bool ignoreActiveState, bool forceTextReparsing) {
  if (ignoreActiveState || isActiveAndEnabled()) Rebuild();
}

}  // namespace tarn::engine::ui
