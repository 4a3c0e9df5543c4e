#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/base/AnalyticsEnums.h"

namespace tarn::engine::ui {
class CanvasGroup;
}

namespace tarn {

class TleScheduleCenterPanel;
class TleScheduleTopPanel;
class TleUIPopUp;

// The main-menu window of the week's events, and the one way any screen opens an event:
// a running event's pop-up, else this screen. The pop-up's start button launches the
// event after the connection, map and energy checks.
class TleScheduleUI : public engine::Component {
 public:
  engine::Ref<engine::ui::CanvasGroup> canvasGroup;
  engine::Ref<engine::GameObject> background;
  engine::Ref<TleScheduleTopPanel> topPanel;
  engine::Ref<TleScheduleCenterPanel> centerPanel;
  std::vector<std::string> popUps;  // template paths, one pop-up per event type

  void Initialize();
  void Show(TLESourceType source);
  void Show() { Show(TLESourceType::Events_button); }
  void Hide();
  void StartEventById(TLEType eventType, TLESourceType source);
  void CloseActivePopUp();
  void StartRaceEvent(TLEType eventType);
  bool IsShown() const { return _shown; }
  TleUIPopUp* ActivePopUp() const { return activePopUp.Get(); }
  bool IsInitialized() const { return isInitialize; }

  void Awake() override;
  void Start() override { Initialize(); }
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  engine::Ref<TleUIPopUp> activePopUp;
  bool isInitialize = false;
  bool _shown = false;
  engine::Subscription _back, _cards, _badges, _popUpClose, _popUpStart;
};

}  // namespace tarn
