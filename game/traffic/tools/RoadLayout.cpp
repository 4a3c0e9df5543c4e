/*
 * Keeps a road's lanes with their derived indices and width, and answers lookups by index, at
 * random or by neighbour. Lookups copy the lane out and hand back InvalidLane when nothing fits.
 * They rely on each index matching its array position, which OnValidate restores after the lanes
 * change.
 */
#include "game/traffic/tools/RoadLayout.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/device/Random.h"

namespace tarn {

const RoadLayout::RoadLane RoadLayout::InvalidLane{};

void RoadLayout::SetLanes(std::vector<RoadLane> lanes) {
  m_lanes = std::move(lanes);
  OnValidate();
}

void RoadLayout::OnValidate() {
  if (m_lanes.empty()) {
    m_roadWidth = 0.0f;
    return;
  }
  // Infinite starting edges let the first lane set both. Lanes 4 m wide at offsets -2 and 2 give
  // edges -4 and 4, a width of 8.
  float left = std::numeric_limits<float>::infinity();
  float right = -std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < m_lanes.size(); ++i) {
    RoadLane& lane = m_lanes[i];
    lane.index = static_cast<int>(i);
    left = std::min(left, lane.offsetFromCenter - lane.width / 2.0f);
    right = std::max(right, lane.offsetFromCenter + lane.width / 2.0f);
  }
  m_roadWidth = right - left;
}

bool RoadLayout::GetLane(int index, RoadLane& lane) const {
  if (index < 0 || index >= laneCount()) {
    lane = InvalidLane;
    return false;
  }
  lane = m_lanes[static_cast<std::size_t>(index)];
  return true;
}

bool RoadLayout::GetRandomLane(RoadLane& lane) const {
  if (m_lanes.empty()) {
    lane = InvalidLane;
    return false;
  }
  return GetLane(engine::Random::Range(0, laneCount()), lane);
}

bool RoadLayout::GetRandomLane(bool reversed, RoadLane& lane) const {
  const auto matching = static_cast<int>(std::count_if(
      m_lanes.begin(), m_lanes.end(), [&](const RoadLane& l) { return l.reversed == reversed; }));
  if (matching == 0) {
    lane = InvalidLane;
    return false;
  }
  // Picks the n-th matching lane: with directions forward, reversed, forward, reversed and
  // reversed asked for, pick 1 passes index 1 and returns index 3.
  int pick = engine::Random::Range(0, matching);
  for (const RoadLane& candidate : m_lanes) {
    if (candidate.reversed != reversed) continue;
    if (pick-- == 0) {
      lane = candidate;
      return true;
    }
  }
  lane = InvalidLane;
  return false;
}

void RoadLayout::GetNeighborLanes(const RoadLane& lane, RoadLane& left, RoadLane& right) const {
  // Both outputs are cleared before `lane` is read, so neither may be the same object as `lane`.
  left = InvalidLane;
  right = InvalidLane;
  if (!lane.IsValid()) return;
  GetLane(lane.index - 1, left);
  GetLane(lane.index + 1, right);
}

}  // namespace tarn
