/*
 * Loads the wheel table by name and keeps it in engine statics; callers share one object, so a
 * change made through one pointer is seen by all.
 */
#include "game/scene/world/Tarn_Wheels.h"

#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

namespace {
struct TarnWheelsState {
  std::shared_ptr<Tarn_Wheels> instance;
};
}  // namespace

std::shared_ptr<Tarn_Wheels> Tarn_Wheels::Instance() {
  auto& state = engine::Statics<TarnWheelsState>();
  if (!state.instance) state.instance = engine::Resources::Load<Tarn_Wheels>(ResourceName);
  return state.instance;
}

}  // namespace tarn
