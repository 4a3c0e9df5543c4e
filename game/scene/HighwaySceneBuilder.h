#pragma once

#include <array>
#include <string>

#include "game/base/AnalyticsEnums.h"

namespace tarn {

// The gameplay scenes of the straight maps (Free, Night, Sunset, Miami): one endless
// highway along +z with four lanes, the road piece with its props, the player camera
// rig and the vehicle canvas, the run controller, the lane traffic with its pool of
// cars and free roam as the scene's mode.
// The road itself never moves: it spans z -200 to 1000 and looks the same every
// 500 m, so the floating origin's shifts of the cars and props keep the car on it.
// The circle maps (Snow, LongCircle, ShortCircle) share the scene but drive a closed
// loop instead (CircleRoad): its road path measures progress and puts cars back on
// it, its four lanes are offsets from the path, and nothing shifts or is pooled.
class HighwaySceneBuilder {
 public:
  static constexpr std::array<float, 4> LaneCentres{-5.25f, -1.75f, 1.75f, 5.25f};  // m, world x
  static constexpr float RoadStart = -200.0f;  // m, z of the road's near end
  static constexpr float RoadEnd = 1000.0f;    // m, z of its far end
  // m, z of the highway's ground: the police modes play out to 1000 m from the car.
  static constexpr float GroundStart = -1100.0f;
  static constexpr float GroundEnd = 1600.0f;
  static constexpr float RoadWidth = 30.0f;        // m; beyond |x| 15 the car is put back
  static constexpr int GamePlayHandlerViewId = 1;  // the run controller's scene view

  // "Tarn<map>": "TarnSunset".
  static std::string SceneName(TraceName map);
  // Registers the scene of every straight and circle map of the map list at its build index.
  static void Register();
  // The scene's objects (called as the scene loads).
  static void Build(TraceName map);

  HighwaySceneBuilder() = delete;
};

}  // namespace tarn
