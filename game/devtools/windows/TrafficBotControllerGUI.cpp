/*
 * Shows the career bot settings in a window that appears only while a traffic bot has been found
 * and statsWindowOn is set. Update() finds the bot, OnGUI() draws the window and BotLine()
 * composes its text from the career service. The bot serves here as a condition for drawing; the
 * type, level and stage come from the career data.
 */
#include "game/devtools/windows/TrafficBotControllerGUI.h"

#include "engine/core/GameObject.h"
#include "engine/device/Device.h"
#include "engine/ui/Gui.h"
#include "game/core/services/ServiceContext.h"
#include "game/devtools/windows/DebugWindows.h"
#include "game/modes/CareerManagerService.h"
#include "game/traffic/ai/TrafficBotController.h"

namespace tarn {

using engine::ui::Gui;
using engine::ui::GuiLayout;

void TrafficBotControllerGUI::Start() {
  PlaceAtRightEdge(statsRect, static_cast<float>(engine::Screen::width()));
}

void TrafficBotControllerGUI::Update() {
  // The search repeats on each frame until a bot is found, so one created after this window is
  // still picked up; after that the scene is no longer searched.
  if (!bot) bot = engine::FindObjectOfType<TrafficBotController>();
}

std::string TrafficBotControllerGUI::BotLine() {
  const CareerManagerService* career = ServiceContext::CareerManagerService();
  // Both the service and its bot settings may be absent, and the settings are dereferenced just
  // below. The window then shows this text in place of the values.
  if (career == nullptr || !career->CareerBotSettingsData()) return "no career";
  const CareerBotSettingsData& data = *career->CareerBotSettingsData();
  return "Type: " + ToString(data.GetCurrentConfig().Type) + ", Level: " + std::to_string(data.CurrentLevel) +
         ", Stage: " + std::to_string(data.CurrentStage);
}

void TrafficBotControllerGUI::OnGUI() {
  if (!bot || !statsWindowOn) return;
  statsRect = Gui::Window(
      WindowId, statsRect,
      [this](int) {
        botSettings = GuiLayout::Toggle(botSettings, "BotSettings");
        debug = GuiLayout::Toggle(debug, "Debug");
        GuiLayout::Label(BotLine());
        // A switched toggle resets the height here, while the position and width stay as they are.
        if (Gui::changed()) statsRect.height = ChangedHeight;
        Gui::DragWindow();
      },
      "CareerBotSettings");
}

}  // namespace tarn
