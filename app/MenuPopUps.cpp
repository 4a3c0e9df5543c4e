/*
 * Tells which self-opened pop-up lies over the menu and names the control that closes it. No state
 * is kept: each call looks the scene's objects up again. SelfOpenedPopUpClose goes through the
 * pop-ups from the top down and passes over one that holds the control to be pressed next;
 * IsPopUpControl is built on it, and PopUpOnItsWay covers the time before the seven-day panel
 * shows.
 */
#include "MenuPopUps.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/core/prompts/RateUsController.h"
#include "game/core/services/RateUsViewService.h"
#include "game/events/sevenday/RewardItemHandler.h"
#include "game/events/sevenday/SevenDayHandler.h"
#include "game/ui/PopUpManager.h"

namespace tarn::app {

namespace {

// The root itself counts as a match, and a null object never does, so a null control exempts no
// pop-up.
bool IsAtOrUnder(const engine::GameObject* object, const engine::GameObject* root) {
  for (const engine::Transform* t = object != nullptr ? object->transform() : nullptr; t != nullptr;
       t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

}  // namespace

std::optional<std::string> SelfOpenedPopUpClose(const engine::GameObject* nextControl) {
  if (const auto* sevenDay = engine::FindObjectOfType<SevenDayHandler>())
    if (sevenDay->AutoShowing && sevenDay->PanelShown()) {
      const RewardItemHandler* panel = sevenDay->_rewardItemHandler.Get();
      if (panel == nullptr || !IsAtOrUnder(nextControl, panel->gameObject())) return SevenDayClose;
    }
  if (RateUsViewService::IsShowen())
    if (const auto* rateUs = engine::FindObjectOfType<RateUsController>())
      if (!IsAtOrUnder(nextControl, rateUs->gameObject())) return RateUsClose;
  // The menu's offer lies under both; its close shows a moment after the offer.
  if (const PopUpManager* offers = PopUpManager::Instance())
    if (const engine::GameObject* offer = offers->popUpObject.Get();
        offer != nullptr && offer->activeInHierarchy())
      if (!IsAtOrUnder(nextControl, offer)) return OfferClose;
  return std::nullopt;
}

bool IsPopUpControl(const engine::GameObject* control) {
  // The first call asks whether a pop-up is open at all; the second comes back empty only when no
  // open one is left that the control lies outside.
  return control != nullptr && SelfOpenedPopUpClose(nullptr).has_value() && !SelfOpenedPopUpClose(control);
}

bool PopUpOnItsWay() {
  const auto* sevenDay = engine::FindObjectOfType<SevenDayHandler>();
  if (sevenDay == nullptr || !sevenDay->AutoShowing || sevenDay->PanelShown()) return false;
  // Still waiting or loading, or made and fading in.
  const RewardItemHandler* panel = sevenDay->_rewardItemHandler.Get();
  // A panel that is hiding does not count, as it is going away and not arriving.
  return sevenDay->Showing() || (panel != nullptr && !panel->IsHiding());
}

std::string SevenDayCarKey() {
  const auto* sevenDay = engine::FindObjectOfType<SevenDayHandler>();
  return sevenDay != nullptr ? sevenDay->CarKey() : std::string();
}

}  // namespace tarn::app
