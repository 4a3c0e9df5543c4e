#pragma once

// The decor of the driving maps: what makes a map look alive without taking part in a
// run. Everything stands where neither the player's lanes nor the traffic's reach
// (beyond the road's side border at |x| 15, or overhead), so adding it changes no
// run: lamps with light volumes on Night, balloons, palms, spinning icons, a doughnut
// stand and boats on Miami, bursting props and breakable crates on Sunset, a water
// area on Free, and lamps laid along the loop of the circle maps. The static scenery
// of each map is batched.

#include "game/base/AnalyticsEnums.h"

namespace tarn::engine {
class GameObject;
}

namespace tarn {

class RoadPath;

class SceneDecor {
 public:
  static constexpr float NightLampSpacing = 100.0f;  // m along z
  static constexpr float ShoulderX = 20.0f;          // m, world x of the side props
  static constexpr float LampX = 13.0f;              // m, the lamp posts above the verge
  static constexpr float LampHeight = 7.0f;          // m
  static constexpr float LoopLampHeight = 6.0f;      // m above a circle map's road
  static constexpr int LoopLamps = 12;
  static constexpr float BoatX = 80.0f;  // m, the boats' course off the shore

  // The map's decor under `scene`; `path` is a circle map's road path (null on the highway).
  static void AddTo(engine::GameObject* scene, tarn::TraceName map, const RoadPath* path);

  SceneDecor() = delete;
};

}  // namespace tarn
