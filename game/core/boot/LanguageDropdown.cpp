/*
 * Rebuilds a drop-down's entries once, in Awake, from the localisation language list.
 */
#include "game/core/boot/LanguageDropdown.h"

#include <algorithm>

#include "engine/localization/Localization.h"

namespace tarn {

void LanguageDropdown::Awake() {
  if (dropdown == nullptr) return;
  const int selected = dropdown->value();
  dropdown->ClearOptions();
  const auto& languages = engine::Localization::LanguageNames();
  dropdown->AddOptions(languages);
  const int last = static_cast<int>(languages.size()) - 1;
  // Index 7 in a list of 5 becomes 4; an empty list gives 0, not -1.
  dropdown->SetValueWithoutNotify(std::max(0, std::min(selected, last)));
}

}  // namespace tarn
