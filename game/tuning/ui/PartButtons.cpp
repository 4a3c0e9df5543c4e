/*
 * Fills in and drives two buttons that lead the player from an element to the place where it is
 * earned. Show looks the element up by its ID in the reward data and sets the label, and the click
 * handlers registered in Awake open the career popup or the event schedule through the Linker's
 * menu. The event button also remembers the type it found, which its click handler uses later.
 */
#include "game/tuning/ui/PartButtons.h"

#include "engine/core/GameObject.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/services/ServiceContext.h"
#include "game/events/TleScheduleUI.h"
#include "game/events/TleService.h"
#include "game/modes/CareerManagerService.h"
#include "game/modes/career/CareerRewardController.h"
#include "game/scene/run/Linker.h"
#include "game/ui/menu/MenuController.h"

namespace tarn::TuningUI {

void CareerPartButton::Awake() {
  if (engine::ui::Button* button = _button.Get()) {
    button->onClick.AddListener([] {
      if (Linker* linker = Linker::Instance())
        if (MenuController* menu = linker->MenuController.Get()) menu->CreateCareerPopUp();
    });
  }
}

void CareerPartButton::Show(const GameItemInfoPtr& itemInfo) {
  // Stages count from zero and are shown from one: a pair of 2 and 4 reads "3-5". Without a career
  // service, reward controller or item the pair stays at -1 and 0, which reads "0-1".
  Pair<int> stage{-1, 0};
  if (const CareerManagerService* career = ServiceContext::CareerManagerService();
      career != nullptr && career->RewardController != nullptr && itemInfo != nullptr)
    stage = career->RewardController->GetPartRewardStage(itemInfo->ID());
  if (engine::ui::RichText* label = _label.Get()) {
    const std::string word = engine::Localization::GetTranslation(_careerTextKey, "Career");
    label->SetText(word + "\n" + std::to_string(stage.first + 1) + "-" + std::to_string(stage.second + 1));
  }
  gameObject()->SetActive(true);
}

void CareerPartButton::Hide() { gameObject()->SetActive(false); }

void TLEPartButton::Awake() {
  if (engine::ui::Button* button = _button.Get()) {
    // Captures the button, not the type, so a click uses whatever the latest Show stored and the
    // listener need not be added again.
    button->onClick.AddListener([this] {
      if (Linker* linker = Linker::Instance())
        if (MenuController* menu = linker->MenuController.Get())
          if (tarn::TleScheduleUI* schedule = menu->TleScheduleUI())
            schedule->StartEventById(_tLEType, TLESourceType::Tuning_button);
    });
  }
}

void TLEPartButton::Show(const GameItemInfoPtr& itemInfo) {
  gameObject()->SetActive(true);
  const TleService* tle = ServiceContext::TleService();
  if (tle == nullptr || tle->rewardsTLEController == nullptr || itemInfo == nullptr) {
    // Resets the type so that a click cannot start the event of an element shown earlier.
    _tLEType = TLEType::None;
    return;
  }
  const auto& parts = tle->rewardsTLEController->PartToTLETypeData();
  const auto found = parts.find(itemInfo->ID());
  if (found == parts.end()) {
    _tLEType = TLEType::None;
    return;
  }
  _tLEType = found->second;
  if (engine::ui::RichText* label = _label.Get())
    label->SetText(engine::Localization::GetTranslation(ToString(_tLEType), "Event"));
}

void TLEPartButton::Hide() { gameObject()->SetActive(false); }

}  // namespace tarn::TuningUI
