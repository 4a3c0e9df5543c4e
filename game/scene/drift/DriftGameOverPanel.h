#pragma once

// The drift maps' result screen. It collects the money of every banked drift while the
// run lasts; Show() opens it once: the HUD canvases go off, the drift money, the car's
// profitability bonus, the best multiplier and the drift time are shown and the sum is
// paid, with a rewarded ad that pays it again and the ways to the menu or a restart.

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn::engine::ui {
class Button;
class Canvas;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

class DriftManager;
class MainUIController;
class Tarn_PlayerHandler;

class DriftGameOverPanel : public engine::Component {
 public:
  static constexpr float PlayerLookupDelay = 2.0f;  // s of scaled time before the car handler is taken
  static constexpr float MainMenuLock = 2.0f;       // s of real time the main-menu button rests

  engine::Ref<engine::GameObject> panel;
  std::vector<engine::Ref<engine::ui::Canvas>> canvases;
  engine::Ref<engine::GameObject> bonusMoney;
  engine::Ref<engine::ui::RichText> driftMoneyText;
  engine::Ref<engine::ui::RichText> driftBonusMoneyText;
  engine::Ref<engine::ui::RichText> driftFactorText;
  engine::Ref<engine::ui::RichText> driftTimeText;
  engine::Ref<engine::ui::RichText> totalMoneyText;
  engine::Ref<engine::ui::Button> mainMenuButton, restartButton, doubleButton;
  int DoubleIndex = 2;
  bool isOnline = false;
  float moneyCount = 0.0f;
  int maxDriftFactor = 0;
  float time = 0.0f;
  bool IsEvent = false;
  engine::Coroutine showPanelRoutine;
  bool _needProcent = false;
  int allMoney = 0;
  engine::Ref<Tarn_PlayerHandler> tarn_PlayerHandler;
  engine::Coroutine _clickMainMenuRoutine;
  engine::Ref<tarn::MainUIController> mainUIController;
  engine::Ref<tarn::DriftManager> driftManager;

  // The cached panel, else the first in the scene (cached).
  static DriftGameOverPanel* Instance();
  static bool IsResultShown();

  void Show();
  // The main UI's way out of a drift run, online and offline alike: the results open.
  void ExitPlayerBtn(bool online) { Show(); }
  int shows = 0;  // calls of Show, the ignored repeats included
  void Hide();
  void AddScore(int score);
  void MainMenuClick();
  // The template's main-menu button calls this as a design-time listener, so a pad's
  // back finds the way out of the results.
  void BackToMainMenu() { MainMenuClick(); }
  void RestartClick();
  void DoubleClick();

  // "hh:mm:ss" of a span of seconds, hours within the day.
  static std::string FormatDriftTime(float seconds);

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Task<> TakePlayerLater();
  engine::Task<> ShowPanel();
  engine::Task<> LockMainMenu();
  void OnAdCompleted();
  engine::Subscription _money;
};

// The drift HUD's running money counter.
class DriftMoneyPanel : public engine::Component {
 public:
  engine::Ref<engine::ui::RichText> _moneyText;

  void AddMoney(int money);
  void ResetMoney();
  int Money() const { return _money; }

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  int _money = 0;
  engine::Subscription _subscription;
};

}  // namespace tarn
