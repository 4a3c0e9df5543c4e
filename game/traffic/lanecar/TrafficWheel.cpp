/*
 * Adds one step to a shared angle per list entry: at 20 m/s the default factor gives 3 degrees
 * each.
 */
#include "game/traffic/lanecar/TrafficWheel.h"

#include "engine/math/Math.h"

namespace tarn {

void TrafficWheel::ChangeSpeed(float speed) {
  for (const engine::Ref<engine::Transform>& wheel : wheels) {
    rotation += speedfactor * speed;
    if (rotation > 360.0f) rotation = 0.0f;
    if (engine::Transform* model = wheel.Get()) model->SetLocalRotation(engine::Euler(rotation, 0.0f, 0.0f));
  }
}

}  // namespace tarn
