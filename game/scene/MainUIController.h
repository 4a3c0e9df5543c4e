#pragma once

#include <functional>
#include <typeinfo>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/scene/IPanel.h"

namespace tarn {

class OnlineRoomInfoPanel;
class PlayersPanel;

// The driving scene's main interface. Only what the run controllers reach for now: its
// panels and the hide call, counted; the pause menu and the top menu arrive with the
// race screens. The panel registry is static: it outlives scenes, and panels leave it
// only when they are destroyed.
class MainUIController : public engine::Component {
 public:
  engine::Ref<tarn::OnlineRoomInfoPanel> onlineRoomInfoPanel;
  engine::Ref<tarn::PlayersPanel> _onlineRaceLeaderboard;

  void HideMainUI() { ++hides; }
  int hides = 0;
  // Raised by the pause menu's main-menu action in the career and patrol modes, which
  // add their own log-out to it instead of leaving at once.
  static engine::Event<>& OnMainMenu();
  // Called by the settings screen when it closes; the pause flow it ends arrives with
  // the race screens.
  void CloseSettings() { ++settingsCloses; }
  int settingsCloses = 0;
  // The HUD's hide-all button toggles the top menu; the menu arrives with the pause screens.
  void StatusTopPanel();
  // The drift result's restart, with the run's drift money; the restart flow it starts
  // arrives with the pause menu.
  void RestartDriftGame(int money) {
    ++driftRestarts;
    lastDriftRestartMoney = money;
  }
  int driftRestarts = 0;
  int lastDriftRestartMoney = 0;

  // ---- the panel registry (static) ----
  // Adds a panel not yet registered; null is ignored.
  static void Register(IPanel* panel);
  static void Unregister(IPanel* panel);
  // The first registered panel whose run-time type is exactly T (a subclass does not
  // match) and, when given, that the predicate accepts; false and null when none is.
  template <class T>
  static bool TryGetElement(T*& result) {
    return TryGetElement<T>(std::function<bool(T*)>{}, result);
  }
  template <class T>
  static bool TryGetElement(const std::function<bool(T*)>& predicate, T*& result) {
    for (IPanel* panel : elements()) {
      if (typeid(*panel) != typeid(T)) continue;
      T* typed = static_cast<T*>(panel);
      if (predicate && !predicate(typed)) continue;
      result = typed;
      return true;
    }
    result = nullptr;
    return false;
  }
  // The registered panels, in the order they registered.
  static const std::vector<IPanel*>& elements();

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  struct PanelSet {
    std::vector<IPanel*> _elements;
  };
};

}  // namespace tarn
