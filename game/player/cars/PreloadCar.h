#pragma once

#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "game/player/cars/CarInfoSO.h"

namespace tarn {

class CarRoot;

// Spawns a car's menu model (its catalogue entry's pathForMenu) for the garage. One
// load at a time: a request made while another runs is answered at once with no car.
class PreloadCar : public engine::Component {
 public:
  using SpawnCallback = std::function<void(CarRoot*)>;

  engine::Ref<engine::Transform> spawnPosition;  // where menu models appear
  bool _isSpawning = false;

  // Loads and places the model across frames, then calls back with its CarRoot; with
  // no car when the car is not in the run-time catalogue or its model did not load.
  void SpawnCar(const ScriptableIDPtr& carID, const SpawnCallback& callback);

 private:
  engine::Task<> Spawn(std::string path, SpawnCallback callback);
};

}  // namespace tarn
