#include "game/modes/career/CareerModel.h"

#include <algorithm>
#include <utility>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"

namespace tarn {

CareerModel::CareerModel(std::vector<PlayerPosition> initial) : Positions(std::move(initial)) {}

void CareerModel::Rank() {
  // Stable: racers at the same distance keep their order. In place (an insertion sort of
  // a handful of racers), as std::stable_sort takes a buffer from the heap on every call.
  for (std::size_t i = 1; i < Positions.size(); ++i)
    for (std::size_t j = i; j > 0 && Positions[j].distance > Positions[j - 1].distance; --j)
      std::swap(Positions[j], Positions[j - 1]);
  for (std::size_t i = 0; i < Positions.size(); ++i) Positions[i].position = static_cast<int>(i) + 1;
}

void CareerModel::AddPlayer(const PlayerPosition& position) {
  if (Find(position.playerName) != nullptr) return;
  Positions.push_back(position);
  Rank();
}

void CareerModel::UpdatePlayerPosition(const std::string& id, float distance) {
  auto it = std::find_if(Positions.begin(), Positions.end(),
                         [&](const PlayerPosition& p) { return p.playerName == id; });
  if (it == Positions.end()) return;
  it->distance = distance;
  it->raceTime += engine::Time::deltaTime();
  const bool ordered = std::is_sorted(
      Positions.begin(), Positions.end(),
      [](const PlayerPosition& a, const PlayerPosition& b) { return a.distance > b.distance; });
  if (!ordered || Positions.front().position != 1) Rank();
}

float CareerModel::GetProgress(const engine::Transform* player) const {
  if (Player() == nullptr || player == nullptr || !(finalZPosition > 0.0f)) return 0.0f;
  // The road coordinate of a local z is the chunks shifted so far plus z.
  float distance = player->position().z;
  if (const Tarn_FixFloatingOrigin* origin = Tarn_FixFloatingOrigin::Instance())
    distance += origin->ZLimit() * static_cast<float>(origin->ChunkId);
  return engine::Clamp01(distance / finalZPosition);
}

bool CareerModel::IsPlayerIsFirst() const {
  const PlayerPosition* player = Player();
  return player != nullptr && player->position == 1;
}

const PlayerPosition* CareerModel::Find(const std::string& id) const {
  for (const PlayerPosition& p : Positions)
    if (p.playerName == id) return &p;
  return nullptr;
}

const PlayerPosition* CareerModel::Player() const {
  for (const PlayerPosition& p : Positions)
    if (p.isPlayer) return &p;
  return nullptr;
}

}  // namespace tarn
