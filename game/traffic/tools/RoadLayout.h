#pragma once

// The lanes of a road relative to its centre line: each lane's sideways offset, width,
// speed range and direction. Authored as JSON under assets/Traffic/RoadLayouts/; the
// editor's fix-up (indices from array positions, the road's width from its outermost
// lane edges) runs when a layout is loaded or edited.

#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"

namespace tarn {

class RoadLayout {
 public:
  struct RoadLane {
    int index = -1;                 // position in the layout; -1 marks the invalid lane
    float offsetFromCenter = 0.0f;  // m, signed sideways from the centre line (+ to the right)
    float width = 0.0f;             // m
    glm::vec2 speedRange{0.0f};     // m/s, lowest and highest traffic speed
    bool reversed = false;          // traffic runs against the path's direction
    std::vector<int> closetLine;    // lane indices; nothing reads them
    TARN_FIELDS(index, offsetFromCenter, width, speedRange, reversed, closetLine)

    bool IsValid() const { return index >= 0; }
    bool operator==(const RoadLane&) const = default;
  };
  static const RoadLane InvalidLane;

  int laneCount() const { return static_cast<int>(m_lanes.size()); }
  float roadWidth() const { return m_roadWidth; }
  const std::vector<RoadLane>& lanes() const { return m_lanes; }
  // Replaces the lanes, as an edit in the editor would, and runs the fix-up.
  void SetLanes(std::vector<RoadLane> lanes);

  bool GetLane(int index, RoadLane& lane) const;
  // Uniformly random, from the application's generator.
  bool GetRandomLane(RoadLane& lane) const;
  bool GetRandomLane(bool reversed, RoadLane& lane) const;
  // The lanes either side in the array; InvalidLane where there is none.
  void GetNeighborLanes(const RoadLane& lane, RoadLane& left, RoadLane& right) const;

  // The editor's fix-up: lane indices and the road's width.
  void OnValidate();
  void OnAfterDeserialize() { OnValidate(); }

  // The layout of a circle map's road ("Snow", "LongCircle", "ShortCircle").
  static constexpr std::string_view AssetFolder = "Traffic/RoadLayouts/";

  std::vector<RoadLane> m_lanes;
  float m_roadWidth = 0.0f;  // m, edge to edge of the outermost lanes
  TARN_FIELDS(m_lanes, m_roadWidth)
};

}  // namespace tarn
