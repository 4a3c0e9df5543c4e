#pragma once

// The main menu's quest objects as the scene's author sets them up: the daily-tasks
// button with its window (the quest rows and the reward), the quest row template, and
// the hidden developer panel with the quest debug buttons and the quest test panel,
// which normal play never shows.

#include <string_view>

namespace tarn::engine::ui {
class RectTransform;
}

namespace tarn {

class DailyQuestsPanelManager;
class UIButtonDailyTasksController;

class DailyTasksObjects {
 public:
  DailyTasksObjects() = delete;

  static constexpr std::string_view QuestRowPath = "UI/DailyQuests/QuestRow";
  static constexpr std::string_view ButtonName = "DailyTasksBtn";
  static constexpr std::string_view PanelName = "DailyTasksPanel";
  static constexpr std::string_view CloseName = "DailyTasksCloseBtn";
  static constexpr std::string_view DeveloperPanelName = "QuestDeveloperPanel";
  // The quest whose dates and reward the button shows.
  static constexpr int ButtonQuestId = 1;

  struct Built {
    UIButtonDailyTasksController* button = nullptr;
    DailyQuestsPanelManager* panel = nullptr;
  };

  // Registers the row template and builds the button into `mainPanel`, the window and
  // the developer panel into `canvas`.
  static Built Build(engine::ui::RectTransform* canvas, engine::ui::RectTransform* mainPanel);
};

}  // namespace tarn
