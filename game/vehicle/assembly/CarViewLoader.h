#pragma once

#include <stop_token>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn {

class CarRoot;

// Loads a car's visible body (its view template) asynchronously and places it under
// the car object. The load lives at most as long as the loader: destroying the loader
// cancels a pending load silently and destroys the view it spawned.
class CarViewLoader : public engine::Component {
 public:
  engine::Ref<CarRoot> player;  // without it nothing is loaded
  engine::Ref<engine::Transform> _spawnPoint;
  std::string path;  // resource path of the view template
  engine::Ref<engine::GameObject> spawnedCar;

  // Loads, places and hands over the view; ends at once when `token` stops.
  engine::Task<> LoadAsync(std::stop_token token);

  void Start() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  std::stop_source _destroyed;
};

}  // namespace tarn
