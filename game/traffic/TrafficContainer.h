#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace tarn {

class Tarn_TrafficCar;

// The scene's fixed pool of traffic cars. A car's place in the list is its identity
// on the network: every client's scene holds the same cars in the same order.
class TrafficContainer : public engine::Component {
 public:
  std::vector<engine::Ref<Tarn_TrafficCar>> _availableCars;  // filled by the scene

  const std::vector<engine::Ref<Tarn_TrafficCar>>& AvailableCars() const { return _availableCars; }
  // -1 when absent.
  int IndexOf(const Tarn_TrafficCar* car) const;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
