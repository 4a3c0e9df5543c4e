#pragma once

// The buttons that stand in for the buy button when the selected element is earned in
// the career or in a weekly event.

#include <string>

#include "engine/core/Object.h"
#include "game/base/AnalyticsEnums.h"
#include "game/tuning/TuningInfo.h"

namespace tarn::engine::ui {
class Button;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn::TuningUI {

class CareerPartButton : public engine::Component {
 public:
  engine::Ref<engine::ui::Button> _button;
  engine::Ref<engine::ui::RichText> _label;
  std::string _careerTextKey = "Career";

  void Show(const GameItemInfoPtr& itemInfo);
  void Hide();

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

class TLEPartButton : public engine::Component {
 public:
  engine::Ref<engine::ui::Button> _button;
  engine::Ref<engine::ui::RichText> _label;
  TLEType _tLEType = TLEType::None;

  void Show(const GameItemInfoPtr& itemInfo);
  void Hide();

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn::TuningUI
