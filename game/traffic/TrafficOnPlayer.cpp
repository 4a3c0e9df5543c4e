#include "game/traffic/TrafficOnPlayer.h"

#include "game/traffic/Tarn_TrafficCar.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

TrafficOnPlayer::TrafficOnPlayer(platform::mp::NetworkView* player, bool isBot) : Player(player), isBot(isBot) {}

TrafficOnPlayer::~TrafficOnPlayer() {
  for (const auto& car : PlayerTraffic) {
    if (car) car->AssignedPlayers.erase(this);
  }
}

}  // namespace tarn
