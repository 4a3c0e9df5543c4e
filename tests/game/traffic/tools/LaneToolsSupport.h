#pragma once

// Paths and layouts for the lane tools' tests: a straight road, a bent one (a circle),
// and a layout of lanes at given offsets.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/path/BezierPath.h"
#include "engine/path/VertexPath.h"
#include "game/traffic/tools/RoadLayout.h"
#include "tarn_test/AppFixture.h"

namespace tarn::test {

// Straight along +z from the origin, `length` m.
inline engine::VertexPath StraightPath(float length) {
  return {engine::BezierPath({{0, 0, 0}, {0, 0, length / 3}, {0, 0, 2 * length / 3}, {0, 0, length}}, false),
          0.5f};
}

// A closed circle of `radius` m round the origin on the ground.
inline engine::VertexPath CirclePath(float radius) {
  const float h = radius * 0.5522847f;
  const float r = radius;
  return {engine::BezierPath({{0, 0, r},
                              {h, 0, r},
                              {r, 0, h},
                              {r, 0, 0},
                              {r, 0, -h},
                              {h, 0, -r},
                              {0, 0, -r},
                              {-h, 0, -r},
                              {-r, 0, -h},
                              {-r, 0, 0},
                              {-r, 0, h},
                              {-h, 0, r}},
                             true),
          0.5f};
}

inline std::shared_ptr<RoadLayout> LayoutOf(const std::vector<float>& offsets, float width = 3.5f) {
  auto layout = std::make_shared<RoadLayout>();
  std::vector<RoadLayout::RoadLane> lanes;
  lanes.reserve(offsets.size());
  for (const float offset : offsets) lanes.push_back({0, offset, width, {13, 19}, false, {}});
  layout->SetLanes(std::move(lanes));
  return layout;
}

// Log lines that hold `text` anywhere.
inline std::size_t CountContaining(const LogCapture& log, const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(log.lines().begin(), log.lines().end(),
                    [&](const LogLine& l) { return l.text.find(text) != std::string::npos; }));
}

}  // namespace tarn::test
