#pragma once

#include <string>

#include "game/base/AnalyticsEnums.h"

namespace tarn {

// The gameplay scenes of the drift maps (AutumnDrift, NightTokyo): the driving scene
// of the straight maps with walls tagged "Wall" along both edges of the road, the drift
// scoring with its HUD (running score, multiplier, banked total and money) and the
// drift result panel in place of the road HUD and its game-over panel.
class DriftSceneBuilder {
 public:
  static constexpr float WallHeight = 2.0f;     // m
  static constexpr float WallThickness = 1.0f;  // m

  // Registers the scene of every drift map of the map list at its build index.
  static void Register();
  static void Build(TraceName map);

  DriftSceneBuilder() = delete;
};

}  // namespace tarn
