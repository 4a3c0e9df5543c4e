#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/base/AnalyticsEnums.h"

namespace tarn {

class ModeSelectionPanel;
class RemoteMultiplayer;

// The mode selection screen as the hub sees it: it fills the panel once from the
// modes this build offers, and passes on the chosen mode or the close. It starts
// nothing itself.
class ModeSelectionPanelController : public engine::Component {
 public:
  engine::Event<ModeType> OnModeSelected;
  engine::Event<> OnClose;
  engine::Ref<RemoteMultiplayer> _availableModesProvider;
  engine::Ref<ModeSelectionPanel> _currentPanel;
  bool _isInitialized = false;

  // Fills the panel on the first call, shows it and passes its events on.
  void Show();
  void Hide();

  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Subscription _modeSelected;
  engine::Subscription _closed;
};

}  // namespace tarn
