#pragma once

// The road of a circle map: a closed loop through the anchors its record lists, each
// bent smoothly towards its neighbours, laid flat at y = 0 as one strip of asphalt
// with a ground of its own a little below it all round. The loop is the map's road
// path: the car measures progress along it and is put back on it, and the lanes are
// offsets from it. It never moves, so a circle map runs without world shifts.

#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/path/BezierPath.h"
#include "game/base/AnalyticsEnums.h"

namespace tarn::engine {
class GameObject;
}

namespace tarn {

class RoadPath;

struct CircleRoadAnchor {
  float x = 0.0f;  // m, world
  float z = 0.0f;  // m, world
  TARN_FIELDS(x, z)
};

// One circle map's road as authored.
struct CircleRoadSettings {
  tarn::TraceName TraceName = tarn::TraceName::None;
  float Width = 14.0f;         // m, edge to edge
  std::string GroundMaterial;  // physic material of the ground round the road
  std::string GroundLook;      // the ground's surface: "Grass", "Snow"
  std::vector<CircleRoadAnchor> Anchors;
  TARN_FIELDS(TraceName, Width, GroundMaterial, GroundLook, Anchors)
};

struct CircleRoadData {
  static constexpr std::string_view AssetPath = "Data/CircleRoads";
  std::vector<CircleRoadSettings> Roads;
  TARN_FIELDS(Roads)

  // The first record of the map; null when there is none.
  const CircleRoadSettings* Find(tarn::TraceName map) const;
};

class CircleRoad {
 public:
  static constexpr float Spacing = 2.0f;         // m between the road path's vertices
  static constexpr float GroundMargin = 300.0f;  // m of ground beyond the road on every side
  static constexpr float GroundDrop = 0.02f;     // m the ground lies below the asphalt
  static constexpr int MinAnchors = 3;
  static constexpr float MaxWidth = 100.0f;    // m
  static constexpr float MaxReach = 20000.0f;  // m from the origin an anchor may lie

  // The closed path through the anchors (at y = 0): each anchor's handles lie along the
  // line from the anchor before it to the one after it, a sixth of that line long, so
  // the road runs through every anchor without a kink. Throws std::invalid_argument
  // for fewer than MinAnchors anchors or one that is not finite.
  static engine::BezierPath PathThrough(const std::vector<CircleRoadAnchor>& anchors);

  // Lays the map's road, its ground and its road path under `scene`. Null, with one
  // error line, when the map has no usable record: no road was laid then.
  static RoadPath* Build(engine::GameObject* scene, tarn::TraceName map);

  CircleRoad() = delete;
};

}  // namespace tarn
