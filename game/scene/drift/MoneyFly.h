#pragma once

#include <string>

#include "engine/core/Object.h"

namespace tarn::engine::ui {
class TextGraphic;
}

namespace tarn {

// The money label a paying drift makes over the vehicle canvas: it shows the amount
// and flies to the canvas's money counter, where it goes away. Without a vehicle
// canvas it stays where it was made.
class MoneyFly : public engine::Component {
 public:
  static constexpr float FlightSeconds = 1.5f;

  int moneyCount = 0;  // set by whoever makes the copy
  engine::Ref<engine::ui::TextGraphic> text;

  static constexpr const char* TemplatePath = "UI/[MoneyFly]";

  static std::string LabelText(int amount);
  // Registers the label's template once per application; its path.
  static std::string EnsureTemplate();

  void Start() override;
};

}  // namespace tarn
