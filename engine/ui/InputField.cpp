/*
 * Runs the editing of a text field: it filters characters, keeps the caret, drives the label and
 * placeholder, and raises the events. A click, a selection or a submit event only sets
 * activateNextUpdate_, and LateUpdate turns that request into editing. Typed characters go through
 * Insert and whole texts through SetTextInternal; both ask Validate about characters and store
 * UTF-8 in text_, while positions and limits count code points. Editing ends in
 * DeactivateInputField, which submitting, cancelling, deselecting and disabling all reach.
 */
#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/text/Utf8.h"
#include "engine/ui/EventData.h"

namespace tarn::engine::ui {

namespace {
bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsAsciiLower(char32_t c) { return c >= U'a' && c <= U'z'; }
bool IsAsciiUpper(char32_t c) { return c >= U'A' && c <= U'Z'; }
// Letters beyond ASCII (Cyrillic, Greek, accents) count as letters in names.
bool IsLetter(char32_t c) {
  // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the accented Latin
  // letters. There is no upper bound, so this is a broad test and not a Unicode category lookup.
  return IsAsciiLower(c) || IsAsciiUpper(c) || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}
bool Contains(const std::u32string& s, char32_t c) { return s.find(c) != std::u32string::npos; }
}  // namespace

// Judges one character against its neighbours and the text so far, without changing anything. The
// result may differ from ch, since names change case, so callers must store the returned
// character.
char32_t InputFieldBase::Validate(const std::u32string& text, int pos, char32_t ch) const {
  // Gives 0 outside the text. That equals neither a space, an apostrophe nor a dot, so the
  // neighbour tests below need no special case at either end.
  const auto at = [&](int i) -> char32_t {
    return i >= 0 && i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : U'\0';
  };
  const char32_t before = at(pos - 1);
  const char32_t after = at(pos);
  switch (characterValidation_) {
    case CharacterValidation::None:
      return ch;
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal: {
      // Nothing goes in front of a leading minus.
      if (pos == 0 && !text.empty() && text[0] == U'-') return 0;
      if (IsDigit(ch)) return ch;
      if (ch == U'-' && pos == 0) return ch;
      // One separator in all, of either kind: once "1.5" holds a dot, a comma is refused too.
      if ((ch == U'.' || ch == U',') && characterValidation_ == CharacterValidation::Decimal &&
          !Contains(text, U'.') && !Contains(text, U','))
        return ch;
      return 0;
    }
    case CharacterValidation::Alphanumeric:
      return IsDigit(ch) || IsAsciiLower(ch) || IsAsciiUpper(ch) ? ch : 0;
    case CharacterValidation::Name: {
      if (IsLetter(ch)) {
        // Words start with a capital; the rest of a word is small.
        if (IsAsciiLower(ch) && (pos == 0 || before == U' ')) return ch - U'a' + U'A';
        // Typing "mcDonald" gives "Mcdonald", while the N in "O'Neil" stays large because an
        // apostrophe comes before it. Letters beyond ASCII keep the case they came in.
        if (IsAsciiUpper(ch) && pos > 0 && before != U' ' && before != U'\'') return ch - U'A' + U'a';
        return ch;
      }
      if (ch == U'\'') {
        if (before != U' ' && before != U'\'' && after != U'\'' && !Contains(text, U'\'')) return ch;
        return 0;
      }
      if (ch == U' ') {
        // Looks at both sides because the caret may stand in the middle: a space typed just before
        // or after another one is refused.
        if (pos != 0 && before != U' ' && before != U'\'' && after != U' ' && after != U'\'') return ch;
        return 0;
      }
      return 0;
    }
    case CharacterValidation::EmailAddress: {
      if (IsDigit(ch) || IsAsciiLower(ch) || IsAsciiUpper(ch)) return ch;
      if (ch == U'@') return Contains(text, U'@') ? 0 : ch;
      static constexpr std::u32string_view kAllowed = U"!#$%&'*+-/=?^_`{|}~";
      if (kAllowed.find(ch) != std::u32string_view::npos) return ch;
      // Dots may not touch: in "a.b" another dot is refused at position 1 and at position 2.
      if (ch == U'.') return before != U'.' && after != U'.' ? ch : 0;
      return 0;
    }
  }
  return 0;
}

// Standard and Autocorrected leave the line type alone, which is why SetLineType can change it
// without turning those two into Custom. The text already in the field is not filtered again here.
void InputFieldBase::SetContentType(ContentType type) {
  contentType_ = type;
  switch (type) {
    case ContentType::Standard:
      inputType_ = InputType::Standard;
      characterValidation_ = CharacterValidation::None;
      break;
    case ContentType::Autocorrected:
      inputType_ = InputType::AutoCorrect;
      characterValidation_ = CharacterValidation::None;
      break;
    case ContentType::IntegerNumber:
      lineType_ = LineType::SingleLine;
      inputType_ = InputType::Standard;
      characterValidation_ = CharacterValidation::Integer;
      break;
    case ContentType::DecimalNumber:
      lineType_ = LineType::SingleLine;
      inputType_ = InputType::Standard;
      characterValidation_ = CharacterValidation::Decimal;
      break;
    case ContentType::Alphanumeric:
      lineType_ = LineType::SingleLine;
      inputType_ = InputType::Standard;
      characterValidation_ = CharacterValidation::Alphanumeric;
      break;
    case ContentType::Name:
      lineType_ = LineType::SingleLine;
      inputType_ = InputType::Standard;
      characterValidation_ = CharacterValidation::Name;
      break;
    case ContentType::EmailAddress:
      lineType_ = LineType::SingleLine;
      inputType_ = InputType::Standard;
      characterValidation_ = CharacterValidation::EmailAddress;
      break;
    case ContentType::Password:
      lineType_ = LineType::SingleLine;
      inputType_ = InputType::Password;
      characterValidation_ = CharacterValidation::None;
      break;
    case ContentType::Pin:
      // A PIN is whole digits, shown masked.
      lineType_ = LineType::SingleLine;
      inputType_ = InputType::Password;
      characterValidation_ = CharacterValidation::Integer;
      break;
    // Keeps whatever line type, input type and validation were set before.
    case ContentType::Custom:
      break;
  }
  UpdateLabel();
}

void InputFieldBase::SetLineType(LineType type) {
  lineType_ = type;
  if (contentType_ != ContentType::Standard && contentType_ != ContentType::Autocorrected)
    contentType_ = ContentType::Custom;
}
// A hand-picked input type may no longer match a preset, so the kind becomes Custom.
void InputFieldBase::SetInputType(InputType type) {
  inputType_ = type;
  contentType_ = ContentType::Custom;
  UpdateLabel();
}
void InputFieldBase::SetCharacterValidation(CharacterValidation validation) {
  characterValidation_ = validation;
  contentType_ = ContentType::Custom;
}
// Negative limits become 0, which means no limit. Cutting goes through SetText, so a limit of 3
// turns "abcdef" into "abc" and raises onValueChanged.
void InputFieldBase::SetCharacterLimit(int limit) {
  characterLimit_ = Max(0, limit);
  if (characterLimit_ > 0 && utf8::Count(text_) > characterLimit_)
    SetText(utf8::Prefix(text_, characterLimit_));
}

void InputFieldBase::SetTextComponent(TextGraphic* text) {
  textComponent_ = text;
  UpdateLabel();
}
void InputFieldBase::SetPlaceholder(Graphic* graphic) {
  placeholder_ = graphic;
  UpdateLabel();
}

// Rebuilds the text one character at a time, as if typed at the end of what was kept so far. With
// Integer validation "1-2" becomes "12", because the minus is no longer at position 0.
void InputFieldBase::SetTextInternal(std::string_view value, bool sendCallback) {
  const std::u32string in = utf8::Decode(value);
  std::u32string out;
  for (char32_t c : in) {
    if (!multiLine() && (c == U'\n' || c == U'\t')) continue;
    if (characterValidation_ != CharacterValidation::None) {
      c = Validate(out, static_cast<int>(out.size()), c);
      if (c == 0) continue;
    }
    out.push_back(c);
  }
  if (characterLimit_ > 0 && static_cast<int>(out.size()) > characterLimit_)
    out.resize(static_cast<std::size_t>(characterLimit_));
  std::string next = utf8::Encode(out);
  // An unchanged result stops here: no event, and the caret stays where it is.
  if (next == text_) return;
  text_ = std::move(next);
  // The new text may be shorter, so the caret is pulled back inside it; during editing it jumps to
  // the end instead.
  caretPosition_ = Min(caretPosition_, static_cast<int>(out.size()));
  if (allowInput_) caretPosition_ = static_cast<int>(out.size());
  UpdateLabel();
  if (sendCallback) onValueChanged.Invoke(text_);
}

// Changes text_ and the caret but neither the label nor the listeners; callers do both when it
// returns true. The limit is tested before the insertion, so a full field refuses the character
// and pushes none out.
bool InputFieldBase::Insert(char32_t c) {
  if (readOnly_) return false;
  std::u32string cps = utf8::Decode(text_);
  if (characterLimit_ > 0 && static_cast<int>(cps.size()) >= characterLimit_) return false;
  if (c == U'\n' && !multiLine()) return false;
  const int pos = Clamp(caretPosition_, 0, static_cast<int>(cps.size()));
  // A line break skips Validate, which would refuse it under any validation but None.
  const char32_t accepted = c == U'\n' ? c : Validate(cps, pos, c);
  if (accepted == 0) return false;
  cps.insert(cps.begin() + pos, accepted);
  text_ = utf8::Encode(cps);
  caretPosition_ = pos + 1;
  return true;
}

// A refused character is skipped and the rest go on: "12a3" in an empty integer field gives "123"
// and three events. Insert reads text_ afresh each time, so a change made by a listener is kept.
void InputFieldBase::TypeText(std::string_view characters) {
  if (!allowInput_) return;
  for (char32_t c : utf8::Decode(characters)) {
    if (!Insert(c)) continue;
    UpdateLabel();
    onValueChanged.Invoke(text_);
  }
}

// Removes one code point before the caret, so a character of several UTF-8 bytes goes as a whole.
void InputFieldBase::Backspace() {
  if (!allowInput_ || readOnly_) return;
  std::u32string cps = utf8::Decode(text_);
  const int pos = Clamp(caretPosition_, 0, static_cast<int>(cps.size()));
  if (pos == 0) return;
  cps.erase(cps.begin() + (pos - 1));
  text_ = utf8::Encode(cps);
  caretPosition_ = pos - 1;
  UpdateLabel();
  onValueChanged.Invoke(text_);
}

void InputFieldBase::SubmitInput() {
  if (!allowInput_) return;
  if (lineType_ == LineType::MultiLineNewline) {
    if (Insert(U'\n')) {
      UpdateLabel();
      onValueChanged.Invoke(text_);
    }
    return;
  }
  // Listeners get onSubmit before onEndEdit. If one of them ends the editing itself, the call
  // below returns early and onEndEdit is not raised twice.
  onSubmit.Invoke(text_);
  DeactivateInputField();
}

void InputFieldBase::CancelInput() {
  if (!allowInput_) return;
  // Restored while editing is still on, so onValueChanged comes first if the text differs, and
  // onEndEdit then reports the restored text.
  SetText(originalText_);
  DeactivateInputField();
}

void InputFieldBase::ActivateInputField() {
  if (!IsActive() || !IsInteractable() || allowInput_) return;
  activateNextUpdate_ = true;
}

void InputFieldBase::DeactivateInputField() {
  // Cleared before the check below, so a request still waiting for LateUpdate is dropped too.
  activateNextUpdate_ = false;
  if (!allowInput_) return;
  // Turned off before the event, so a listener that calls back in here finds nothing left to end.
  allowInput_ = false;
  UpdateLabel();
  onEndEdit.Invoke(text_);
}

void InputFieldBase::LateUpdate() {
  if (!activateNextUpdate_) return;
  activateNextUpdate_ = false;
  // Checked again because the field may have been disabled or made non-interactable since the
  // request.
  if (allowInput_ || !IsActive() || !IsInteractable()) return;
  allowInput_ = true;
  // The copy CancelInput returns to; later SetText calls during the edit do not move it.
  originalText_ = text_;
  caretPosition_ = utf8::Count(text_);
  UpdateLabel();
}

void InputFieldBase::UpdateLabel() {
  if (TextGraphic* label = textComponent_.Get()) {
    if (inputType_ == InputType::Password) {
      // One mask character per code point, not per byte: "né" shows two, though it takes three
      // bytes.
      label->SetText(std::string(static_cast<std::size_t>(utf8::Count(text_)), asteriskChar_));
    } else {
      label->SetText(text_);
    }
  }
  if (Graphic* ph = placeholder_.Get()) ph->SetEnabled(text_.empty());
}

void InputFieldBase::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  ActivateInputField();
}

// Starts editing and leaves the text alone; handing the text in is the work of SubmitInput.
void InputFieldBase::OnSubmit(BaseEventData&) {
  if (!IsActive() || !IsInteractable()) return;
  if (!allowInput_) activateNextUpdate_ = true;
}

void InputFieldBase::OnSelect(BaseEventData& eventData) {
  Selectable::OnSelect(eventData);
  onSelect.Invoke(text_);
  ActivateInputField();
}

void InputFieldBase::OnDeselect(BaseEventData& eventData) {
  // Ends editing first, so onEndEdit arrives before onDeselect.
  DeactivateInputField();
  onDeselect.Invoke(text_);
  Selectable::OnDeselect(eventData);
}

void InputFieldBase::OnEnable() {
  Selectable::OnEnable();
  UpdateLabel();
}

void InputFieldBase::OnDisable() {
  // Keeps a disabled field from staying in editing or starting it later from an old request.
  DeactivateInputField();
  Selectable::OnDisable();
}

}  // namespace tarn::engine::ui
