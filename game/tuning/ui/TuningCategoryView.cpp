/*
 * Runs the life cycle shared by the category views: activation lends a view its manager, and price
 * changes go back to that manager's buy button.
 */
#include "game/tuning/ui/TuningCategoryView.h"

#include "game/tuning/CarTuning.h"
#include "game/tuning/ui/TuningManager.h"
#include "game/vehicle/CarRoot.h"

namespace tarn::TuningUI {

tarn::CarRoot* TuningCategoryView::TargetCar() const {
  return TuningManager ? TuningManager->currentCar.Get() : nullptr;
}

tarn::CarTuning* TuningCategoryView::CarTuning() const {
  tarn::CarRoot* car = TargetCar();
  return car != nullptr ? car->carTuning.Get() : nullptr;
}

std::string TuningCategoryView::CarKey() const {
  tarn::CarRoot* car = TargetCar();
  return car != nullptr ? car->key() : std::string();
}

void TuningCategoryView::Activate(TuningUI::TuningManager& manager) {
  if (IsActive) return;
  IsActive = true;
  TuningManager = &manager;
  OnActivated();
}

void TuningCategoryView::Deactivate() {
  if (!IsActive) return;
  // Revert returns early on an inactive view, so it must run before the flag drops. By
  // OnDeactivated the manager is gone, and TargetCar() gives null there.
  Revert();
  IsActive = false;
  TuningManager = nullptr;
  OnDeactivated();
}

void TuningCategoryView::Revert() {
  if (!IsActive) return;
  ChangePrice(0);
  OnRevert();
}

void TuningCategoryView::Save() {
  if (!IsActive) return;
  ChangePrice(0);
  OnSave();
}

void TuningCategoryView::ChangePrice(int price) {
  if (price == TotalPrice) return;
  // Stored first, because ShowBuyButton reads the price back from the view.
  TotalPrice = price;
  if (TuningManager) TuningManager->ShowBuyButton(true, true);
}

}  // namespace tarn::TuningUI
