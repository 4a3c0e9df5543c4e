#pragma once

#include <string_view>

#include "engine/core/Object.h"

namespace tarn::engine::ui {
class Button;
}  // namespace tarn::engine::ui

namespace tarn {

class CameraDist;
class SettingsController;

// What a built settings screen hands to its scene.
struct SettingsScreen {
  // On an object active at load, so its start applies the store.
  SettingsController* controller = nullptr;
  // The object of the screen's canvas group: what is shown and hidden.
  engine::GameObject* settingsPanel = nullptr;
  engine::ui::Button* closeButton = nullptr;
};

// The settings screen as the scenes carry it, and the graphics levels it switches.
class SettingsSceneObjects {
 public:
  SettingsSceneObjects() = delete;

  // The render-pipeline asset of each graphics level, by level.
  static constexpr std::string_view PipelinePaths[] = {
      "RenderPipelines/Tarn_Low", "RenderPipelines/Tarn_Medium", "RenderPipelines/Tarn_High",
      "RenderPipelines/Tarn_Ultra"};

  // The game's four graphics levels (0 Low to 3 Ultra), each drawing with its own
  // pipeline asset. Run before anything reads the level.
  static void InstallGraphicsLevels();

  // The main menu's screen under `parent` (the menu's canvas; null: a canvas of its
  // own). The panel is inactive at load and fully visible and interactable once shown:
  // the menu opens and closes it by showing its panel and binds the close button
  // itself. Also gives the menu's main camera its view distance, adding a camera when
  // the scene has none yet.
  static SettingsScreen AddTo(engine::Transform* parent);
  // A gameplay scene's screen: hidden until StatusSettings(true) opens it; its close
  // button closes it.
  static SettingsScreen AddHidden(engine::Transform* parent);
  // The view distance on the scene's main camera (a new one when there is none).
  static CameraDist* AddMenuCamera();
};

}  // namespace tarn
