#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/text/Format.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutInterfaces.h"

namespace tarn::engine::ui {

enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

// What both text components share: the string, how it is sized and what of it a
// player can read. Headless text has simple metrics: each character advances half
// the font size and each line is 1.2 font sizes high, so layouts and best fit give
// stable, readable numbers.
class TextGraphic : public MaskableGraphic, public ILayoutElement {
 public:
  static constexpr float kAdvancePerEm = 0.5F;
  static constexpr float kLineHeightPerEm = 1.2F;

  const std::string& text() const { return text_; }
  virtual void SetText(std::string text);
  // The same without a temporary string: the characters are copied into the label's
  // own (so a label rewritten with short numbers keeps its storage), and nothing
  // happens when they are the ones shown.
  void SetText(std::string_view text);
  void SetText(const char* text) { SetText(std::string_view(text != nullptr ? text : "")); }
  // Room for texts of up to this many bytes and their meshes, so a label that will show
  // texts that long allocates nothing when it does (as a string's reserve, never less).
  void Reserve(std::size_t characters);
  bool richText() const { return richText_; }
  void SetRichText(bool value);
  // Characters shown, counting from the start (a typewriter moves it).
  int maxVisibleCharacters() const { return maxVisibleCharacters_; }
  void SetMaxVisibleCharacters(int count);
  bool isRightToLeftText() const { return rightToLeft_; }
  void SetIsRightToLeftText(bool value) { rightToLeft_ = value; }
  const FontPtr& font() const { return font_; }
  void SetFont(FontPtr font);

  // The text without markup (when rich text is on): what the characters are.
  std::string parsedText() const;
  // Characters of the parsed text (code points).
  int characterCount() const;
  // What a player reads: the parsed text cut to the visible characters.
  std::string visibleText() const;
  // The size drawn: the best fit when sizing to fit, else the font size.
  float fontSizeUsed() const;

  float minWidth() const override { return 0.0F; }
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1.0F; }
  float minHeight() const override { return 0.0F; }
  float preferredHeight() const override;
  float flexibleHeight() const override { return -1.0F; }

 protected:
  TextGraphic(float fontSize, float minSize, float maxSize, bool richText, int maxVisible);
  // Width and height of the parsed text at a size, wrapped to `wrapWidth` when it is
  // positive.
  glm::vec2 Measure(float size, float wrapWidth) const;
  void OnPopulateMesh(VertexHelper& vertices) override;
  void TextChanged();
  // parsedText() without a copy.
  std::string_view parsedView() const { return parsed_; }

  float fontSize_;
  float minSize_;
  float maxSize_;
  bool autoSize_ = false;
  float lineSpacing_ = 1.0F;
  bool wrap_ = true;

 private:
  void ParseText();

  std::string text_;
  std::string parsed_;  // kept in step with the text and the rich-text switch
  bool richText_;
  int maxVisibleCharacters_;
  bool rightToLeft_ = false;
  FontPtr font_;
};

// The engine's own text label.
class Text : public TextGraphic {
 public:
  enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
  enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
  enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

  Text();

  int fontSize() const { return static_cast<int>(fontSize_); }
  void SetFontSize(int size);
  FontStyle fontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle style);
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor anchor);
  bool alignByGeometry() const { return alignByGeometry_; }
  void SetAlignByGeometry(bool value) { alignByGeometry_ = value; }
  bool supportRichText() const { return richText(); }
  void SetSupportRichText(bool value) { SetRichText(value); }
  bool resizeTextForBestFit() const { return autoSize_; }
  void SetResizeTextForBestFit(bool value);
  int resizeTextMinSize() const { return static_cast<int>(minSize_); }
  void SetResizeTextMinSize(int size);
  int resizeTextMaxSize() const { return static_cast<int>(maxSize_); }
  void SetResizeTextMaxSize(int size);
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float value);
  HorizontalWrapMode horizontalOverflow() const {
    return wrap_ ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow;
  }
  void SetHorizontalOverflow(HorizontalWrapMode mode);
  VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
  void SetVerticalOverflow(VerticalWrapMode mode) { verticalOverflow_ = mode; }
  // The size the best fit chose (the font size without best fit).
  int fontSizeUsedForBestFit() const { return static_cast<int>(fontSizeUsed()); }

 private:
  FontStyle fontStyle_ = FontStyle::Normal;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool alignByGeometry_ = false;
  VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
};

// The alignments of the text package: vertical band (top, middle, bottom, baseline,
// midline, capline) times horizontal placement.
enum class TextAlignmentOptions {
  TopLeft = 257,
  Top = 258,
  TopRight = 260,
  TopJustified = 264,
  Left = 513,
  Center = 514,
  Right = 516,
  Justified = 520,
  BottomLeft = 1025,
  Bottom = 1026,
  BottomRight = 1028,
  BottomJustified = 1032,
  BaselineLeft = 2049,
  Baseline = 2050,
  BaselineRight = 2052,
  MidlineLeft = 4097,
  Midline = 4098,
  MidlineRight = 4100,
  CaplineLeft = 8193,
  Capline = 8194,
  CaplineRight = 8196,
};

enum class TextOverflowModes {
  Overflow = 0,
  Ellipsis = 1,
  Masking = 2,
  Truncate = 3,
  ScrollRect = 4,
  Page = 5,
  Linked = 6
};

// The text package's label, shared by its canvas and its world-space kinds.
class RichText : public TextGraphic {
 public:
  struct TextInfo {
    int characterCount = 0;
    int lineCount = 0;
  };

  using TextGraphic::SetText;
  // Composite format ("{0:0}", "{0:0.0}") of the arguments, invariant culture.
  template <class... Args>
  requires(sizeof...(Args) > 0) void SetText(std::string_view format, const Args&... args) {
    SetText(FormatString(format, args...));
  }
  // The characters [start, start + length) of a buffer.
  void SetCharArray(std::span<const char> buffer, int start, int length);
  void SetCharArray(std::span<const char> buffer) {
    SetCharArray(buffer, 0, static_cast<int>(buffer.size()));
  }

  float fontSize() const { return autoSize_ ? fontSizeUsed() : fontSize_; }
  void SetFontSize(float size);
  bool enableAutoSizing() const { return autoSize_; }
  void SetEnableAutoSizing(bool value);
  float fontSizeMin() const { return minSize_; }
  void SetFontSizeMin(float size);
  float fontSizeMax() const { return maxSize_; }
  void SetFontSizeMax(float size);
  TextAlignmentOptions alignment() const { return alignment_; }
  void SetAlignment(TextAlignmentOptions alignment);
  bool enableWordWrapping() const { return wrap_; }
  void SetEnableWordWrapping(bool value);
  TextOverflowModes overflowMode() const { return overflowMode_; }
  void SetOverflowMode(TextOverflowModes mode) { overflowMode_ = mode; }
  float characterSpacing() const { return characterSpacing_; }
  void SetCharacterSpacing(float value) { characterSpacing_ = value; }
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float value);
  Color32 faceColor() const { return faceColor_; }
  void SetFaceColor(Color32 color) { faceColor_ = color; }
  float alpha() const { return color().a; }
  void SetAlpha(float value);

  const TextInfo& textInfo() const;
  void ForceMeshUpdate(bool ignoreActiveState = false, bool forceTextReparsing = false);
  std::string GetParsedText() const { return parsedText(); }

 protected:
  RichText();

 private:
  TextAlignmentOptions alignment_ = TextAlignmentOptions::TopLeft;
  TextOverflowModes overflowMode_ = TextOverflowModes::Overflow;
  float characterSpacing_ = 0.0F;
  Color32 faceColor_{255, 255, 255, 255};
  mutable TextInfo textInfo_;
};

// The text package's label on a canvas.
class TextLabel : public RichText {};
// The text package's label in the world (not part of any canvas).
class WorldText : public RichText {};

}  // namespace tarn::engine::ui
