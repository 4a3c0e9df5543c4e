/*
 * Shows what a run of one mode costs and keeps its start button in step with the player's energy.
 * Enabling picks the mode, fetches its settings from the energy service and subscribes to energy
 * changes, each of which runs Refresh. If any of that is unavailable, the element hides itself.
 */
#include "game/player/energy/EnergyRaceInfoView.h"

#include "engine/text/Format.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/player/energy/EnergyService.h"

namespace tarn {

void EnergyRaceInfoView::OnEnable() {
  if (_initializeFromCurrentMode) _targetMode = AdditionalParamsService::CurrentMode();
  energyService = ServiceContext::EnergyService();
  // Cleared first because the lookup below is skipped when the service is null or inactive, and
  // settings from an earlier enabling must not survive that.
  _targetModeSettings = nullptr;
  if (energyService == nullptr || !energyService->IsActive() ||
      !energyService->TryGetModeSettings(_targetMode, _targetModeSettings)) {
    energyChanged_.Reset();
    HideElement();
    return;
  }
  energyChanged_.Reset();
  energyChanged_ = energyService->OnEnergyChanged.Subscribe([this] { Refresh(); });
  gameObject()->SetActive(true);
  Refresh();
  // Written once per enabling, since energy changes affect the button and not the cost.
  if (engine::ui::RichText* text = _text.Get())
    text->SetText(engine::FormatString("{0}", _targetModeSettings->CostPerRun()));
}

void EnergyRaceInfoView::OnDestroy() { energyChanged_.Reset(); }

void EnergyRaceInfoView::HideElement() {
  if (engine::ui::CanvasGroup* group = _canvasGroup.Get()) {
    group->SetAlpha(0.0F);
    group->SetInteractable(false);
    group->SetBlocksRaycasts(false);
  }
  gameObject()->SetActive(false);
}

// Later changes use the same rule as enabling (energy against the cost per run), so
// the button never offers a run the gate would refuse.
void EnergyRaceInfoView::Refresh() {
  engine::ui::CanvasGroup* group = _canvasGroup.Get();
  if (group == nullptr || energyService == nullptr || !_targetModeSettings) return;
  group->SetAlpha(1.0F);
  // With a cost of 3, the button works at 3 energy and is disabled at 2.
  group->SetInteractable(energyService->CurrentEnergy() >= _targetModeSettings->CostPerRun());
}

}  // namespace tarn
