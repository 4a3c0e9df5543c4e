#pragma once

#include "engine/core/Object.h"

namespace tarn {

class OnlineRoomInfoPanel;
class PlayersPanel;

// The driving scene's main interface. Only what the run controllers reach for now: its
// panels and the hide call, counted; the pause menu and the top menu arrive with the
// race screens.
class MainUIController : public engine::Component {
 public:
  engine::Ref<tarn::OnlineRoomInfoPanel> onlineRoomInfoPanel;
  engine::Ref<tarn::PlayersPanel> _onlineRaceLeaderboard;

  void HideMainUI() { ++hides; }
  int hides = 0;

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
