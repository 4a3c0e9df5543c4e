#pragma once

#include "engine/core/Object.h"

namespace tarn::engine::ui {
class CanvasGroup;
}

namespace tarn {

class MainUIController;
class PausePanel;
class Tarn_UIGameOverPanel;
class Tarn_UIGamePlayPanel;

// The race screens of a road scene, as its author lays them out: the main UI with its
// pause button, top menu and pause panel; the road HUD (money, high-speed time, combo
// badge, damage bar); and the game-over panel with its slide-in lines, count-up
// numbers and buttons. Each screen is a canvas of its own under `parent`.
struct RaceScreens {
  MainUIController* mainUI = nullptr;
  PausePanel* pausePanel = nullptr;
  Tarn_UIGamePlayPanel* hud = nullptr;
  Tarn_UIGameOverPanel* gameOver = nullptr;
  // The HUD canvases' groups, which the run controller fades.
  engine::ui::CanvasGroup* mainUIGroup = nullptr;
  engine::ui::CanvasGroup* hudGroup = nullptr;
};

class RaceScreensBuilder {
 public:
  RaceScreensBuilder() = delete;

  static constexpr const char* MoneyFlyPath = "UI/[MoneyFly]";
  static constexpr float DamageSliderMax = 50.0F;  // the damage that wrecks a car

  // The money pop-up template the game controller clones.
  static void RegisterTemplates();
  static RaceScreens Build(engine::Transform* parent);
  static MainUIController* BuildMainUI(engine::Transform* parent, RaceScreens& out);
  static Tarn_UIGamePlayPanel* BuildRoadHud(engine::Transform* parent, RaceScreens& out);
  static Tarn_UIGameOverPanel* BuildGameOver(engine::Transform* parent);
};

}  // namespace tarn
