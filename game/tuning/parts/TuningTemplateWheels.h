#pragma once

namespace tarn {

struct CarParts;

// The tuned wheels of a car template: a visible model per wheel (the tyre of the
// car's first diameter step, a rims slot and a width node, with its WheelSetter),
// handed to the wheel colliders as their models, and the car's rims and stance
// tuning over the four of them.
class TuningTemplateWheels {
 public:
  TuningTemplateWheels() = delete;

  static constexpr const char* ModelsNodeName = "WheelModels";
  static constexpr const char* RimsSlotName = "RimsSlot";
  static constexpr const char* ScalePoserName = "ScalePoser";
  static constexpr const char* TyreMaterialName = "Tyre";

  // Adds them to a car being built (its tuning data in place, nothing awake yet).
  static void Equip(CarParts& car);
};

}  // namespace tarn
