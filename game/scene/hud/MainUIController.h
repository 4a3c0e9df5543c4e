#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <typeinfo>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "game/scene/hud/IPanel.h"

namespace tarn::engine::ui {
class Image;
class RectTransform;
}  // namespace tarn::engine::ui

namespace tarn {

class CarUiManager;
class OnlineRoomInfoPanel;
class PlayersPanel;
class Tarn_GamePlayHandler;

// The root of a driving scene's interface: the pause flow, the top menu that slides
// down from the top edge, the hiding of the whole driving HUD when a result screen
// opens, and the panel registry through which the pause panel and the settings screen
// are found. Offline a pause stops the game (time scale 0, audio paused); online it
// only covers the HUD and the race goes on.
//
// The registry and IsShowingTopMenu are static: they outlive scenes, and panels leave
// the registry only when they are destroyed.
class MainUIController : public engine::Component {
 public:
  static constexpr float TopMenuSideMargin = 38.0F;
  static constexpr float TopMenuDrop = 210.0F;    // units the open top menu hangs below its closed place
  static constexpr float TopMenuDuration = 1.0F;  // s

  // Raised when the main-menu button is pressed in the career or patrol mode.
  static engine::Event<>& OnMainMenu();
  // Raised when the top menu starts to open (true) or to close (false).
  static engine::Event<bool>& PanelMove();
  // Raised when an offline game is paused.
  engine::Event<> OnGamePaused;

  engine::Ref<engine::ui::Image> topMenu;
  engine::Ref<tarn::CarUiManager> carUiManager;
  engine::Ref<tarn::OnlineRoomInfoPanel> onlineRoomInfoPanel;
  engine::Ref<tarn::PlayersPanel> _onlineRaceLeaderboard;

  // The top menu is open or opening; false when the program starts.
  static bool IsShowingTopMenu();
  bool IsMainUIHidden() const { return _isMainUIHidden; }

  tarn::CarUiManager* CarUIManager() const { return carUiManager.Get(); }
  tarn::OnlineRoomInfoPanel* OnlineRoomInfoPanel() const { return onlineRoomInfoPanel.Get(); }
  tarn::PlayersPanel* OnlineRaceLeaderboard() const { return _onlineRaceLeaderboard.Get(); }
  // The top menu's rectangle; null without a top menu.
  engine::ui::RectTransform* TopMenuRect() const;
  bool IsTopMenuOpen() const;

  // ---- the pause flow ----
  void OnPaused();
  void OnResumed();
  void OpenSettings();
  // Called by the settings screen when it closes.
  void CloseSettings();
  void RestartGame();
  void RestartDriftGame(int count);
  void MainMenu();

  // ---- the top menu ----
  void StatusTopPanel();
  void ShowTopMenu();
  void CloseTopMenu(bool immediate);
  void OpenTopMenu();
  void HideTopMenu(bool immediate);
  void FitTopMenuToScreen();

  // Hides the driving HUD for good in this scene: a result screen is up.
  void HideMainUI();

  void OnOpenPlayersListButtonPressed();
  void OnClosePlayersListButtonPressed();
  void OnChangeCameraButtonPressed();
  void RestoreAudioPausedOnFocusLoss();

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
  void Start() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool hasFocus) override;

 private:
  struct PanelSet {
    std::vector<IPanel*> _elements;
  };
  struct TopMenuState {
    bool isShowingTopMenu = false;
    engine::Event<> onMainMenu;
    engine::Event<bool> panelMove;
  };
  static TopMenuState& TopMenu();
  void HidePausePanel();
  static void Unpause();

  bool _isMainUIHidden = false;
  glm::vec2 _topAnchorPos{0.0F};
  bool online = false;
  bool _audioPausedOnFocusLoss = false;
  engine::Tweener topMenuTween;
  engine::Ref<Tarn_GamePlayHandler> _gameplayHandler;
};

}  // namespace tarn
