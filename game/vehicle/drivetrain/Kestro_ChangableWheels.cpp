/*
 * Loads the wheel record from resources on the first call and hands out a reference to the one
 * shared, read-only object.
 */
#include "game/vehicle/drivetrain/Kestro_ChangableWheels.h"

#include <memory>

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

namespace {
struct ChangableWheelsState {
  std::shared_ptr<const Kestro_ChangableWheels> instance;
};
}  // namespace

const Kestro_ChangableWheels& Kestro_ChangableWheels::Instance() {
  auto& state = engine::Statics<ChangableWheelsState>();
  if (!state.instance) {
    std::shared_ptr<const Kestro_ChangableWheels> loaded =
        engine::Resources::Load<Kestro_ChangableWheels>(ResourcePath);
    // Storing an empty record after a failed load stops later calls from loading again and keeps
    // the returned reference valid.
    state.instance = loaded ? loaded : std::make_shared<const Kestro_ChangableWheels>();
  }
  return *state.instance;
}

}  // namespace tarn
