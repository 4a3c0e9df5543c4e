#pragma once

// The career bot's developer window: the career manager's current bot type, level and
// stage, in a draggable window beside the first TrafficBotController of the scene
// (looked for again every frame until one exists).

#include <string>

#include "engine/core/GuiDrawer.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace tarn {

class TrafficBotController;

class TrafficBotControllerGUI : public engine::Component, public engine::IGuiDrawer {
 public:
  static constexpr int WindowId = 100;
  static constexpr float ChangedHeight = 100.0F;
  engine::Rect statsRect{0.0F, 100.0F, 200.0F, 50.0F};
  bool statsWindowOn = true;
  bool botSettings = false;
  bool debug = false;
  engine::Ref<TrafficBotController> bot;

  void Start() override;
  void Update() override;
  void OnGUI() override;

  // "Type: Angelica, Level: 2, Stage: 1", or "no career" without a career manager.
  static std::string BotLine();
};

}  // namespace tarn
