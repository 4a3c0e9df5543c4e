/*
 * Turns a collider entering the water into a respawn request, after narrowing it down to the local
 * player's car.
 */
#include "game/scene/world/WaterTrigger.h"

#include "engine/physics/Collider.h"
#include "game/scene/run/FreeRoomController.h"
#include "game/scene/run/Linker.h"
#include "game/vehicle/CarRoot.h"

namespace tarn {

void WaterTrigger::OnTriggerEnter(engine::Collider& other) {
  FreeRoomController* room = roomController.Get();
  if (room == nullptr) return;
  engine::Transform* root = other.transform()->root();
  if (!root->gameObject()->CompareTag(PlayerTag)) return;
  Linker* linker = Linker::Instance();
  CarRoot* local = linker != nullptr ? linker->localPlayer.Get() : nullptr;
  // The tag alone does not single out the local car, so the roots are compared; a collider on any
  // child part still matches.
  if (local == nullptr || local->transform()->root() != root) return;
  room->RespawnCar(local->CarController());
}

}  // namespace tarn
