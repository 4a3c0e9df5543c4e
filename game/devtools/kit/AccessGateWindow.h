#pragma once

// A PIN window built with the kit: "Enter" succeeds only when the typed text equals the
// text to match exactly; "Cancel" hides it, then gives up. Either path removes the
// window after the caller's callback. Nothing in the game creates one, and no PIN is
// built into the program: the text to match is the caller's, who keeps this object while
// the window is up (its buttons call it).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"

namespace tarn::engine::ui {
class InputField;
class RectTransform;
}  // namespace tarn::engine::ui

namespace tarn {

class CanvasConstructor;

class AccessGateWindow {
 public:
  static constexpr std::string_view NAME = "AccessGate";

  AccessGateWindow(std::string targetValue, engine::ui::RectTransform* parent,
                   std::function<void()> onSuccess, std::function<void()> onCancel);

  void Accept();
  void Cancel();
  void DestroyWindow();

  engine::ui::InputField* Input() const { return _passwordInput.Get(); }

 private:
  engine::Ref<engine::ui::InputField> _passwordInput;
  std::string _targetValue;
  std::function<void()> _onSuccess;
  std::function<void()> _onCancel;
  std::shared_ptr<CanvasConstructor> _constructor;
};

}  // namespace tarn
