#pragma once

// A localisation tester: its button switches the whole game to the chosen language
// and, the first time, lays out one localised copy of its text template per key of
// the current translations.

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "game/ui/settings/SettingsController.h"

namespace tarn::engine::ui {
class LocalizedLabel;
class TextLabel;
}  // namespace tarn::engine::ui

namespace tarn {

class TestLocalization : public engine::Component {
 public:
  SettingsController::Languages _currentLanguage = SettingsController::Languages::English;
  engine::Ref<engine::ui::TextLabel> textLanguage;
  const engine::Template* obj = nullptr;  // a label carrying a LocalizedLabel
  engine::Ref<engine::Transform> parent;
  std::vector<engine::Ref<engine::ui::LocalizedLabel>> texts;

  void ResetLanguage();

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
