/*
 * Shows the energy as a current/maximum text beside a countdown, which reads MAX when the energy
 * is full. The service pointer is taken once in Awake, and nothing is drawn while it is null. The
 * change event redraws both texts, while Update moves only the countdown between events.
 */
#include "game/player/energy/EnergySimpleView.h"

#include "engine/text/Format.h"
#include "engine/ui/Text.h"
#include "game/core/services/ServiceContext.h"
#include "game/player/energy/EnergyService.h"

namespace tarn {

void EnergySimpleView::Awake() { energyService = ServiceContext::EnergyService(); }

void EnergySimpleView::OnEnable() {
  if (energyService == nullptr) return;
  // The handler captures this, so OnDestroy must drop it; the check keeps a second enable from
  // subscribing twice.
  if (!energyChanged_) energyChanged_ = energyService->OnEnergyChanged.Subscribe([this] { Refresh(); });
  Refresh();
}

void EnergySimpleView::OnDestroy() { energyChanged_.Reset(); }

void EnergySimpleView::Refresh() {
  if (energyService == nullptr) return;
  if (engine::ui::RichText* text = energyValueText.Get())
    text->SetText(
        engine::FormatString("{0}/{1}", energyService->CurrentEnergy(), energyService->MaxEnergy()));
  if (engine::ui::RichText* text = timerValueText.Get())
    text->SetText(energyService->IsEnergyFull() ? std::string(MaxText) : energyService->StringTimeText());
}

void EnergySimpleView::Update() {
  if (energyService == nullptr || !energyService->IsActive() || energyService->IsEnergyFull()) return;
  engine::ui::RichText* text = timerValueText.Get();
  if (text != nullptr && text->text() != energyService->StringTimeText())
    text->SetText(energyService->StringTimeText());
}

}  // namespace tarn
