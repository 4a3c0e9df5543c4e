/*
 * Locks the patrol mode behind ownership of the premium police car and shows the progress in stars
 * towards it. On enable the button re-reads ownership, then sets the blocker, the tint and the
 * star count from it; a click reaches Select only when the car is owned. The hint component reads
 * the same stored stars and ownership, and fills a translated phrase with them.
 */
#include "game/ui/menu/UnlockModeButton.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/localization/Localization.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/player/ConstValue.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/ui/menu/ModeSelectionPanel.h"

namespace tarn {

namespace {

// A negative stored count is treated as zero, so neither the counter nor the hint shows less than
// none.
int StoredStars() { return std::max(0, engine::PlayerPrefs::GetInt(ConstValue::_startsKey, 0)); }

// Without a cars controller the car counts as not owned, which keeps the mode locked.
bool PoliceCarOwned() {
  const CarsOpenController* cars = CarsOpenController::Instance();
  return cars != nullptr && cars->IsCarContains(ConstValue::_PoliceCarPremium);
}

// "{0}" and "{1}" replaced; none when a brace stands alone or names another argument.
std::optional<std::string> FillIn(const std::string& format, int first, int second) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '{') {
      // A doubled brace stands for one literal brace, as in "{{0}}", which gives "{0}" and no
      // number. It is tested before the placeholder so that the second brace is not read as a lone
      // one.
      if (i + 1 < format.size() && format[i + 1] == '{') {
        out += '{';
        ++i;
        continue;
      }
      // With first 50 and second 20, "{0} stars ({1}/{0})" becomes "50 stars (20/50)". The length
      // test keeps a phrase ending in "{0" from being read past its end.
      if (i + 2 < format.size() && format[i + 2] == '}' && (format[i + 1] == '0' || format[i + 1] == '1')) {
        out += std::to_string(format[i + 1] == '0' ? first : second);
        // Skips the digit and the closing brace; the loop's own step then moves past the
        // placeholder.
        i += 2;
        continue;
      }
      return std::nullopt;
    }
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out += '}';
        ++i;
        continue;
      }
      return std::nullopt;
    }
    out += c;
  }
  return out;
}

}  // namespace

void UnlockModeButton::OnCreated() {
  // Keeps the icon's material for DesaturateToggle; without an icon it stays empty and only the
  // button's tint changes.
  if (engine::ui::Image* icon = _icon.Get()) material = icon->material();
}

void UnlockModeButton::OnEnable() {
  ResetMode();
  if (ModeSelectionButton* target = Target())
    if (engine::ui::Button* button = target->Button()) button->SetInteractable(true);
}

void UnlockModeButton::ResetMode() {
  // Ownership is read again on each reset, so a car gained while the screen was closed unlocks the
  // mode the next time it is enabled.
  isEnadleMode = PoliceCarOwned();
  if (engine::GameObject* blocker = _blocker.Get()) blocker->SetActive(!isEnadleMode);
  DesaturateToggle(!isEnadleMode);
  SetStarsResult();
  // The button stays interactable even when locked; OnButtonClick is what stops the selection.
  if (ModeSelectionButton* target = Target())
    if (engine::ui::Button* button = target->Button()) button->SetInteractable(true);
}

void UnlockModeButton::DesaturateToggle(bool value) {
  if (material) material->SetFloat("_Saturation", value ? LockedSaturation : 1.0f);
  ModeSelectionButton* target = Target();
  engine::ui::Button* button = target != nullptr ? target->Button() : nullptr;
  // Only a button that uses colour tinting has its graphic recoloured; the other transition kinds
  // keep their look.
  if (button == nullptr || button->targetGraphic() == nullptr ||
      button->transition() != engine::ui::Selectable::Transition::ColorTint)
    return;
  button->targetGraphic()->SetColor(value ? button->colors().disabledColor : button->colors().normalColor);
}

void UnlockModeButton::SetStarsResult() {
  if (engine::ui::RichText* text = _starsCountText.Get())
    text->SetText(std::to_string(StoredStars()) + "/" +
                  std::to_string(AdditionalParamsService::NeedStarsToComplete()));
}

void UnlockModeButton::OnButtonClick() {
  // The custom behaviour has taken over the click, so returning here without calling Select leaves
  // the mode unselected.
  if (!isEnadleMode) return;
  if (ModeSelectionButton* target = Target()) target->Select();
}

std::string PatrolUnlockHint::Format(const std::string& phrase, int needed, int collected) {
  // A translation with a broken placeholder, such as "{2}" or a lone brace, yields no text, and
  // the built-in English phrase is filled in instead.
  if (std::optional<std::string> text = FillIn(phrase, needed, collected)) return *text;
  return FillIn(Fallback, needed, collected).value_or(Fallback);
}

void PatrolUnlockHint::OnEnable() {
  auto* text = GetComponent<engine::ui::RichText>();
  if (const CarsOpenController* cars = CarsOpenController::Instance()) {
    const bool owned = cars->IsCarContains(ConstValue::_PoliceCarPremium);
    // The text component is switched off rather than the object, so OnEnable can run again and
    // bring the hint back.
    if (text != nullptr) text->SetEnabled(!owned);
    if (owned) return;
  } else if (text != nullptr) {
    text->SetEnabled(true);
  }
  if (text == nullptr) return;
  const int needed = AdditionalParamsService::NeedStarsToComplete();
  // The collected stars are capped at the needed ones: 70 stored with 50 needed shows 50/50.
  text->SetText(Format(engine::Localization::GetTranslation(PhraseName, Fallback), needed,
                       std::min(StoredStars(), needed)));
}

}  // namespace tarn
