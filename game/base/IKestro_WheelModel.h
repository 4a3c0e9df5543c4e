#pragma once

namespace tarn {

// A component on a visible wheel model that must know when the wheel wraps the model
// in its pivot node (the tuning's wheel setter re-parents its scaling node then). Part
// of the vehicle component set; here so that tuning implements it without including
// a vehicle header.
class IKestro_WheelModel {
 public:
  virtual ~IKestro_WheelModel() = default;
  virtual void OnWheelPivotCreated() = 0;
};

}  // namespace tarn
