#pragma once

// The event room's authored objects: one collectible per item kind, the decorations
// of each quest type, the HUD pieces and the result panel, registered by resource
// path; and the spawn points and hidden objects of a road piece.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "game/quests/DailyQuestConfigSE.h"

namespace tarn {

class PhotonLobbyManager;
class RoadPathLinker;
class SwitchToScene;

class EventRoomTemplates {
 public:
  static constexpr std::string_view GameOverPath = "UI/Event/GameOver";
  static constexpr std::string_view TimerPath = "UI/Event/Timer";
  static constexpr std::string_view CounterPath = "UI/Event/Counter";
  static constexpr float SpawnPointSpacing = 15.0f;  // m between two spawn points along a piece
  static constexpr float SpawnPointHeight = 0.8f;    // m, the item's centre above the road

  // "Event/Items/<BonusType>", for the room's kinds.
  static std::string ItemPath(BonusType kind);
  // "Event/Decorations/<QuestType>".
  static std::string DecorationPath(QuestType type);
  static void RegisterTemplates();

  // Spawn points every 15 m across [from, to] of the piece's local z, and the piece's
  // `hidden` objects hidden in every quest type's room.
  static void DressRoadPiece(RoadPathLinker& piece, float from, float to,
                             const std::vector<engine::Ref<engine::GameObject>>& hidden);
  // The main menu's `SwitchToScene` in the scene registry's slot: a room on Night for
  // every pop-up kind, opened through `lobby`.
  static SwitchToScene* AddSwitchToScene(PhotonLobbyManager* lobby);
};

}  // namespace tarn
