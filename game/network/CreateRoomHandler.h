#pragma once

#include "game/core/ScriptInitialize.h"
#include "game/remote/AnalyticsEnums.h"

namespace tarn {

struct TraceSettings;

// The map and room panel of the main menu. Only the entry points the hub calls for
// now, counting their calls; the map cards, the online room settings and the
// selection arrive with the lobby.
class CreateRoomHandler : public ScriptInitialize {
 public:
  void RoomPanelEnable(bool enable) {
    ++panelRequests;
    panelEnabled = enable;
  }
  void SelectEventTrace(TraceName trace, ModeType) { selectedEventTrace = trace; }

  // The selected map's record; none until a map is selected.
  TraceSettings* SelectedTraceSettings = nullptr;

  int panelRequests = 0;
  bool panelEnabled = false;
  TraceName selectedEventTrace = TraceName::None;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
