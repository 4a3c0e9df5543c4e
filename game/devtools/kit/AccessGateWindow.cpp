/*
 * Builds a small PIN prompt and routes its two buttons to the caller's callbacks. "Enter" leads to
 * Accept, which compares the text, and "Cancel" leads to Cancel; both end in a stored wrapper that
 * calls the caller's function and then DestroyWindow. The buttons and wrappers capture this
 * object's address, so it must neither move nor die while the window is up, nor be deleted from
 * within a callback.
 */
#include "game/devtools/kit/AccessGateWindow.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/devtools/kit/CanvasConstructor.h"

namespace tarn {

AccessGateWindow::AccessGateWindow(std::string targetValue, engine::ui::RectTransform* parent,
                                   std::function<void()> onSuccess, std::function<void()> onCancel)
    : _targetValue(std::move(targetValue)),
      _constructor(std::make_shared<CanvasConstructor>(std::string(NAME), parent)) {
  _constructor->RootObject->AddComponent<engine::ui::Image>()->SetColor(
      {0.0F, 53.0F / 255.0F, 53.0F / 255.0F, 1.0F});
  // The window removes itself after the caller's callback, on either path.
  _onSuccess = [this, success = std::move(onSuccess)] {
    // Either callback may be empty; the window is still removed.
    if (success) success();
    DestroyWindow();
  };
  _onCancel = [this, cancel = std::move(onCancel)] {
    if (cancel) cancel();
    DestroyWindow();
  };
  CanvasConstructor::Created input = CanvasConstructor::AddObject(
      "Input", _constructor->Root, {0.2F, 0.25F}, {0.8F, 0.65F}, {0.0F, 0.0F}, {0.0F, 0.0F}, {0.5F, 0.5F});
  input.object->AddComponent<engine::ui::VerticalLayoutGroup>()->SetSpacing(10.0F);
  engine::ui::InputField* field = CanvasConstructor::AddInputField(input.rect);
  field->SetContentType(engine::ui::InputFieldBase::ContentType::Pin);
  field->SetCharacterValidation(engine::ui::InputFieldBase::CharacterValidation::Integer);
  _passwordInput = field;
  CanvasConstructor::AddButton(input.rect, "Enter", [this] { Accept(); });
  CanvasConstructor::AddButton(input.rect, "Cancel", [this] { Cancel(); });
}

void AccessGateWindow::Accept() {
  // On a mismatch the window stays up with its text, so the user can try again.
  engine::ui::InputField* field = _passwordInput.Get();
  // Ordinal: an empty text matches only an empty text to match.
  if (field == nullptr || field->text() != _targetValue) return;
  _onSuccess();
}

void AccessGateWindow::Cancel() {
  // Hidden first, so the window is already out of sight while the caller's function runs.
  if (_constructor->RootObject != nullptr) _constructor->RootObject->SetActive(false);
  _onCancel();
}

void AccessGateWindow::DestroyWindow() {
  if (_constructor->RootObject == nullptr) return;
  engine::Destroy(_constructor->RootObject);
  // Cleared so that a second call returns early and doesn't destroy the object twice.
  _constructor->RootObject = nullptr;
}

}  // namespace tarn
