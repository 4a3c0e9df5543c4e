#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "platform/multiplayer/NetworkView.h"
#include "platform/multiplayer/RoomTypes.h"

namespace tarn::engine::ui {
class RectTransform;
}

namespace tarn {

class PlayerView;
class Tarn_GamePlayHandler;

// The online standings: the leader and the cars around the local player, with the
// gap to it, rebuilt every frame from the run controller's race list.
class PlayersPanel : public engine::Component {
 public:
  static constexpr int Rows = 4;

  // One place of the standings. Nested: the career's standings have a PlayerPosition
  // of their own.
  struct PlayerPosition {
    int ID = 0;  // the place index, 0 first
    engine::Ref<platform::mp::NetworkView> PhotonView;
    bool isPlayer = false;
  };

  engine::Ref<engine::GameObject> line;
  engine::Ref<engine::ui::RectTransform> position;
  std::vector<engine::Ref<PlayerView>> playerViewVisual;
  std::vector<engine::Ref<platform::mp::NetworkView>> playersInRoom;
  std::vector<PlayerPosition> playersPositions;
  // Kept as the run controller reports players; nothing reads it.
  std::vector<platform::mp::Player> allPlayers;
  int IndexInTable = 0;
  bool IsOnline = false;
  float deadZone = 0.5F;  // m: within it two cars count as level
  engine::Ref<Tarn_GamePlayHandler> _gameplayHandler;

  // Shows the standings' root (the traffic mode's start); counted.
  void Show();
  // Fills display row `index` with the car at place `i`.
  void Show(int i, int index, float distance);
  // The gap from place `thisPlayer` to place `opponent`, in km (ahead positive).
  float GetCoorectDistance(int thisPlayer, int opponent) const;
  int shows = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The race list's order: furthest along the road first; cars level on z by view id.
  static void SortByRoad(std::vector<engine::Ref<platform::mp::NetworkView>>& cars);

 private:
  void FillRows();
  engine::Subscription entered_;
  engine::Subscription exited_;
};

}  // namespace tarn
