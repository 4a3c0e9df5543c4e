#pragma once

// A water area of a free-roam map: the local player's car that drives into it is put
// back at one of the map's spawn points. Other cars, and any car while no room
// controller is set, pass through untouched.

#include "engine/core/Object.h"

namespace tarn {

class FreeRoomController;

class WaterTrigger : public engine::Component {
 public:
  static constexpr const char* PlayerTag = "Player";

  engine::Ref<FreeRoomController> roomController;

  void OnTriggerEnter(engine::Collider& other) override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
