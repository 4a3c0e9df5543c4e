/*
 * Passes the chosen quest and the event mode to the shared parameters service and asks the lobby
 * for a room on the map configured for the pop-up.
 */
#include "game/events/room/SwitchToScene.h"

#include "engine/prefs/PreferenceStore.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/network/PhotonLobbyManager.h"

namespace tarn {

void SwitchToScene::Start() {
  if (engine::PlayerPrefs::HasKey(EventKey)) engine::PlayerPrefs::DeleteKey(EventKey);
}

void SwitchToScene::SetQuestId(int id) { AdditionalParamsService::SetOldTLEID(id); }

void SwitchToScene::CreateEventRoom(EventPopUp eventPopUp) {
  // Set ahead of the lobby call, so the mode is already in place when the room is created.
  AdditionalParamsService::SetMode(ModeType::TLE);
  for (const EventRoomSettings& room : eventRoomSettings) {
    if (room.eventPopUp != eventPopUp) continue;
    if (PhotonLobbyManager* lobby = _lobbyManager.Get()) lobby->CreateEventRoom(room.TraceName);
    return;
  }
}

}  // namespace tarn
