#pragma once

#include <string>

#include "engine/core/Object.h"

namespace tarn {
class CarRoot;
class CarTuning;
}  // namespace tarn

namespace tarn::TuningUI {

class TuningManager;

// The base of every category view: it edits the car's live properties while active
// and reports the price of what differs from the saved state.
class TuningCategoryView : public engine::Component {
 public:
  bool IsActive = false;
  engine::Ref<TuningUI::TuningManager> TuningManager;
  int TotalPrice = 0;

  tarn::CarRoot* TargetCar() const;
  tarn::CarTuning* CarTuning() const;
  // The tuned car's key; empty without a car.
  std::string CarKey() const;

  void Activate(TuningUI::TuningManager& manager);
  // Reverts what was not saved, then lets the view let go.
  void Deactivate();
  void Revert();
  void Save();
  void ChangePrice(int price);

  bool WantsFrameCallbacks() const override { return false; }

 protected:
  virtual void OnActivated() {}
  virtual void OnDeactivated() {}
  virtual void OnSave() {}
  virtual void OnRevert() {}
};

}  // namespace tarn::TuningUI
