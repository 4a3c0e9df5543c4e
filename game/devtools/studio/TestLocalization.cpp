/*
 * Applies the chosen language and shows its name in the label. The language is set before the keys
 * are read, and the copies are kept in texts, whose being filled marks the layout as done, so
 * later calls change only the language and the label.
 */
#include "game/devtools/studio/TestLocalization.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/localization/Localization.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/Text.h"

namespace tarn {

void TestLocalization::ResetLanguage() {
  const std::string language(SettingsController::LanguageName(_currentLanguage));
  engine::Localization::SetCurrentLanguage(language);
  if (engine::ui::TextLabel* label = textLanguage.Get()) label->SetText(language);
  // Without this check each press would add another full set of copies under parent.
  if (!texts.empty() || obj == nullptr) return;
  for (const std::string& key : engine::Localization::Keys()) {
    engine::Debug::Log("Key " + key, this);
    engine::GameObject* copy = engine::Instantiate(*obj, parent.Get());
    auto* text = copy != nullptr ? copy->GetComponent<engine::ui::LocalizedLabel>() : nullptr;
    if (text == nullptr) continue;
    text->SetKey(key);
    texts.emplace_back(text);
  }
}

}  // namespace tarn
