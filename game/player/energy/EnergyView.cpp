/*
 * Drives the fuel counter by polling: once connected, every Update reads the service again and
 * redraws what changed. Start connects at once if the service exists; otherwise it hides the
 * counter and leaves a coroutine looking for the service every checktime seconds. Connect then
 * decides visibility and sets isInitialized, which gates the redraw in Update. The click listener
 * follows enable and disable separately, so it can be bound before any service is found.
 */
#include "game/player/energy/EnergyView.h"

#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/services/ServiceLocator.h"
#include "game/player/energy/EnergyService.h"

namespace tarn {

// Looked up afresh on each call, so a service that has gone reads as null here instead of leaving
// a stale pointer in use.
EnergyService* EnergyView::Service() {
  energyService = ServiceLocator::Get<EnergyService>();
  return energyService;
}

void EnergyView::OnEnable() {
  if (engine::ui::Button* add = button.Get()) add->SetEnabled(allowClick);
  if (engine::ui::Image* image = addFuelImage.Get()) image->SetEnabled(allowClick);
  // The flag prevents a double binding and is set only when a button was there to bind.
  if (allowClick && !clickBound_) {
    if (engine::ui::Button* add = button.Get()) {
      clickListener_ = add->onClick.AddListener([this] { OnClick(); });
      clickBound_ = true;
    }
  }
}

void EnergyView::OnDisable() {
  // Tests the binding rather than allowClick, so a listener is still removed if allowClick was
  // switched off while the view was enabled.
  if (!clickBound_) return;
  if (engine::ui::Button* add = button.Get()) add->onClick.RemoveListener(clickListener_);
  clickBound_ = false;
}

void EnergyView::Start() {
  if (Service() != nullptr) {
    Connect();
    return;
  }
  SetVisible(false);
  getServiceRoutine = engine::StartCoroutine(*this, GetService());
}

engine::Task<> EnergyView::GetService() {
  while (true) {
    co_await engine::WaitForSeconds(checktime);
    if (Service() != nullptr) {
      Connect();
      co_return;
    }
  }
}

void EnergyView::Connect() {
  if (getServiceRoutine) {
    engine::StopCoroutine(*this, getServiceRoutine);
    getServiceRoutine = engine::Coroutine();
  }
  // The null check also protects the mode query below, which is reached only when isInitialized is
  // true.
  isInitialized = energyService != nullptr && energyService->IsActive();
  for (const engine::Ref<engine::GameObject>& ref : objectsToDisableIfNoService) {
    if (engine::GameObject* object = ref.Get()) object->SetActive(isInitialized);
  }
  // A service still inactive now keeps the counter hidden for good: the counter does
  // not look again.
  SetVisible(isInitialized && (mode == ModeType::None || energyService->IsEnabledInMode(mode)));
  if (isInitialized) Refresh();
}

void EnergyView::SetVisible(bool visible) {
  engine::ui::CanvasGroup* group = canvasGroup.Get();
  if (group == nullptr) return;
  group->SetAlpha(visible ? 1.0F : 0.0F);
  group->SetInteractable(visible);
  group->SetBlocksRaycasts(visible);
}

void EnergyView::Update() {
  if (isInitialized) Refresh();
}

void EnergyView::Refresh() {
  EnergyService* service = Service();
  if (service == nullptr) return;
  const bool full = service->IsEnergyFull();
  if (engine::ui::RichText* text = energyValueText.Get())
    text->SetText(engine::FormatString("{0}/{1}", service->CurrentEnergy(), service->MaxEnergy()));
  engine::ui::Image* image = addFuelImage.Get();
  // Without both sprites the image keeps the one it has.
  if (image != nullptr && activeButton && pasiveButton) {
    const engine::SpritePtr& wanted = full ? pasiveButton : activeButton;
    if (image->sprite() != wanted) image->SetSprite(wanted);
  }
  if (engine::ui::RichText* text = timerValueText.Get()) {
    // The conditional yields a temporary string, and binding it to a const reference keeps it
    // alive to the end of the block.
    const std::string& countdown = full ? std::string(MaxText) : service->StringTimeText();
    if (text->text() != countdown) text->SetText(countdown);
  }
}

void EnergyView::OnClick() {
  EnergyService* service = Service();
  if (service == nullptr || service->IsEnergyFull()) return;
  if (IEnergyPopUp* popUp = service->EnergyPopUp()) popUp->Show(mode, ShownedType::UserClick);
}

void EnergyView::SpendEnergy() {
  if (EnergyService* service = Service()) service->TryUseEnergy(1, ModeType::None, ShownedType::MainMenu);
}

void EnergyView::RestoreEnergy() {
  if (EnergyService* service = Service()) service->RestoreEnergy();
}

}  // namespace tarn
