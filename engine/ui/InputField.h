#pragma once

#include <string>
#include <string_view>

#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PersistentEvent.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace tarn::engine::ui {

// A text field. Selecting or clicking it asks for editing, which starts at the next
// late update (isFocused, the editing flag, turns on then). While editing, typed
// characters are checked against the content type and the character limit one by
// one, and each accepted edit raises onValueChanged; submitting raises onSubmit and
// ends the editing (onEndEdit); cancelling puts back the text from before the edit.
class InputFieldBase : public Selectable,
                       public IPointerClickHandler,
                       public ISubmitHandler,
                       public IUpdateSelectedHandler {
 public:
  enum class ContentType {
    Standard = 0,
    Autocorrected = 1,
    IntegerNumber = 2,
    DecimalNumber = 3,
    Alphanumeric = 4,
    Name = 5,
    EmailAddress = 6,
    Password = 7,
    Pin = 8,
    Custom = 9,
  };
  enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };
  enum class InputType { Standard = 0, AutoCorrect = 1, Password = 2 };
  enum class CharacterValidation {
    None = 0,
    Integer = 1,
    Decimal = 2,
    Alphanumeric = 3,
    Name = 4,
    EmailAddress = 5
  };

  PersistentEvent<const std::string&> onValueChanged;
  PersistentEvent<const std::string&> onEndEdit;
  PersistentEvent<const std::string&> onSubmit;
  PersistentEvent<const std::string&> onSelect;
  PersistentEvent<const std::string&> onDeselect;

  const std::string& text() const { return text_; }
  // Filtered by the content type and cut to the limit; raises onValueChanged when
  // the text changes.
  void SetText(std::string_view text) { SetTextInternal(text, true); }
  void SetTextWithoutNotify(std::string_view text) { SetTextInternal(text, false); }

  ContentType contentType() const { return contentType_; }
  // Sets the line type, input type and validation that go with the kind.
  void SetContentType(ContentType type);
  LineType lineType() const { return lineType_; }
  void SetLineType(LineType type);
  InputType inputType() const { return inputType_; }
  void SetInputType(InputType type);
  CharacterValidation characterValidation() const { return characterValidation_; }
  void SetCharacterValidation(CharacterValidation validation);
  // 0: no limit. Counts characters (code points).
  int characterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int limit);
  bool readOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  char asteriskChar() const { return asteriskChar_; }
  void SetAsteriskChar(char c) { asteriskChar_ = c; }
  int caretPosition() const { return caretPosition_; }
  bool multiLine() const { return lineType_ != LineType::SingleLine; }

  TextGraphic* textComponent() const { return textComponent_.Get(); }
  void SetTextComponent(TextGraphic* text);
  Graphic* placeholder() const { return placeholder_.Get(); }
  void SetPlaceholder(Graphic* graphic);

  // Editing (accepting typed input).
  bool isFocused() const { return allowInput_; }
  void ActivateInputField();
  void DeactivateInputField();

  // ---- typing, while editing ----
  // Each character is one edit.
  void TypeText(std::string_view characters);
  void Backspace();
  // Enter: a single-line field (or a multi-line one that submits) submits and ends
  // editing; a multi-line field adds a line.
  void SubmitInput();
  // Escape: ends editing, restoring the text from before.
  void CancelInput();

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  void OnUpdateSelected(BaseEventData& eventData) override {}
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  bool WantsFrameCallbacks() const override { return true; }

  // The character `c` (a code point) as accepted at `pos` of `text`, or 0.
  char32_t Validate(const std::u32string& text, int pos, char32_t c) const;

 private:
  void SetTextInternal(std::string_view text, bool sendCallback);
  bool Insert(char32_t c);
  void UpdateLabel();

  std::string text_;
  std::string originalText_;
  ContentType contentType_ = ContentType::Standard;
  LineType lineType_ = LineType::SingleLine;
  InputType inputType_ = InputType::Standard;
  CharacterValidation characterValidation_ = CharacterValidation::None;
  int characterLimit_ = 0;
  bool readOnly_ = false;
  char asteriskChar_ = '*';
  int caretPosition_ = 0;
  Ref<TextGraphic> textComponent_;
  Ref<Graphic> placeholder_;
  bool allowInput_ = false;
  bool activateNextUpdate_ = false;
};

// The engine's text field.
class InputField : public InputFieldBase {};
// The text package's text field.
class TextInputField : public InputFieldBase {
 public:
  using InputFieldBase::DeactivateInputField;
  // The selection is kept either way headless.
  void DeactivateInputField(bool clearSelection) { DeactivateInputField(); }
};

}  // namespace tarn::engine::ui
