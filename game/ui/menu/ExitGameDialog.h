#pragma once

// The main menu's "Exit the game?" dialog: made from its template when back is pressed
// with nothing else left to close, localised by itself in the game's 14 languages, and
// quitting through the application's normal quit (the preference store is saved) on
// "Yes". At most one is open.

#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/device/Device.h"

namespace tarn::engine::ui {
class Button;
class TextLabel;
}  // namespace tarn::engine::ui

namespace tarn {

class ExitGameDialogView;

class ExitGameDialog {
 public:
  ExitGameDialog() = delete;

  static constexpr std::string_view TemplatePath = "[ExitGameDialog]";

  // The dialog exists (a destroyed dialog counts as none).
  static bool IsOpen();
  // Shows the dialog unless it is open already; false only when the template is missing.
  static bool TryShow();
  // The dialog on screen, or null.
  static ExitGameDialogView* Instance();

  // The template, registered at TemplatePath.
  static void RegisterTemplate();
};

class ExitGameDialogView : public engine::Component {
 public:
  struct Texts {
    std::string Title;
    std::string Yes;
    std::string No;

    bool operator==(const Texts&) const = default;
  };

  static constexpr int LanguageCount = 14;

  engine::Ref<engine::ui::Button> _yesButton;
  engine::Ref<engine::ui::Button> _noButton;
  engine::Ref<engine::ui::Button> _closeButton;
  engine::Ref<engine::ui::TextLabel> _title;
  engine::Ref<engine::ui::TextLabel> _yesLabel;
  engine::Ref<engine::ui::TextLabel> _noLabel;

  // The row of a language index; English outside 0..13.
  static Texts TextsFor(int languageIndex);
  // The stored "Language" when there is one, else the device's language.
  static Texts GetTexts();
  // The game's language index for a device language; English for the rest.
  static int FromSystem(engine::SystemLanguage language);

  void Quit();
  void Close();

  void Awake() override;
  void Start() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void ApplyTexts();
};

}  // namespace tarn
