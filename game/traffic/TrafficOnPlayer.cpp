/*
 * Keeps the link between an entry and its cars in step: Add and Remove change both sides, and the
 * destructor withdraws the entry from cars still alive, because they hold it as a raw pointer.
 */
#include "game/traffic/TrafficOnPlayer.h"

#include <algorithm>

#include "game/traffic/Tarn_TrafficCar.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

TrafficOnPlayer::TrafficOnPlayer(platform::mp::NetworkView* player, bool isBot)
    : Player(player), isBot(isBot) {}

TrafficOnPlayer::~TrafficOnPlayer() {
  for (const auto& car : PlayerTraffic) {
    if (car) car->Unassign(this);
  }
}

bool TrafficOnPlayer::IsReserved(const Tarn_TrafficCar* car) const {
  return std::find(PlayerTraffic.begin(), PlayerTraffic.end(), car) != PlayerTraffic.end();
}

void TrafficOnPlayer::Add(Tarn_TrafficCar* car) {
  if (car == nullptr) return;
  if (!IsReserved(car)) PlayerTraffic.emplace_back(car);
  // Runs even for a car already listed; Assign ignores an entry it already holds.
  car->Assign(this);
}

void TrafficOnPlayer::Remove(Tarn_TrafficCar* car) {
  if (car == nullptr) return;
  std::erase(PlayerTraffic, engine::Ref<Tarn_TrafficCar>(car));
  car->Unassign(this);
}

void TrafficOnPlayer::ClearNulls() {
  std::erase_if(PlayerTraffic, [](const engine::Ref<Tarn_TrafficCar>& car) { return !car; });
}

}  // namespace tarn
