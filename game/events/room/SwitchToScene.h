#pragma once

// The main menu's way into the event room: records the quest the room plays and opens
// the offline room on the map of the pop-up's kind.

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/base/AnalyticsEnums.h"
#include "game/base/EventPopUp.h"

namespace tarn {

class PhotonLobbyManager;

struct EventRoomSettings {
  std::vector<int> QuestID;  // kept with the record; the room is chosen by the kind
  EventPopUp eventPopUp = EventPopUp::None;
  tarn::TraceName TraceName = tarn::TraceName::Night;
};

class SwitchToScene : public engine::Component {
 public:
  std::string EventKey = "EventScene";  // an old preference key, removed at start
  std::vector<EventRoomSettings> eventRoomSettings;
  engine::Ref<PhotonLobbyManager> _lobbyManager;

  void SetQuestId(int id);
  // Sets the mode to the events' and opens the room of the first record of that kind;
  // without one only the mode changes.
  void CreateEventRoom(EventPopUp eventPopUp);

  void Start() override;
  bool WantsFrameCallbacks() const override { return true; }
};

}  // namespace tarn
