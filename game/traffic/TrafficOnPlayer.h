#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace tarn {

namespace platform::mp {
class NetworkView;
}

class Tarn_TrafficCar;

// The traffic counted around one player car or bot car. The relation holds on both
// sides: the entry lists its cars and each car holds the entries that count it.
class TrafficOnPlayer {
 public:
  TrafficOnPlayer(platform::mp::NetworkView* player, bool isBot);
  ~TrafficOnPlayer();  // leaves no car pointing at it
  TrafficOnPlayer(const TrafficOnPlayer&) = delete;
  TrafficOnPlayer& operator=(const TrafficOnPlayer&) = delete;

  engine::Ref<platform::mp::NetworkView> Player;
  std::vector<engine::Ref<Tarn_TrafficCar>> PlayerTraffic;
  bool isBot = false;
  bool IsBot() const { return isBot; }

  bool IsReserved(const Tarn_TrafficCar* car) const;
  void Add(Tarn_TrafficCar* car);
  void Remove(Tarn_TrafficCar* car);
  void ClearNulls();
};

}  // namespace tarn
