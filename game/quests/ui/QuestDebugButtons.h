#pragma once

// Three developer buttons of the main menu that move the seasonal quests around
// without waiting for real dates: start a quest's range yesterday, raise or lower a
// quest's goal, and wipe the quest progress. Each keeps a short status label, redrawn
// whenever the quest model is rebuilt. Only the developer panel holds them.

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/quests/DailyQuestConfigSE.h"

namespace tarn::engine::ui {
class Button;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

class MenuDevOpsController;

// Shared by the three: the label follows every rebuild while enabled.
class QuestDebugButton : public engine::Component {
 public:
  engine::Ref<engine::ui::RichText> _text;
  engine::Ref<MenuDevOpsController> _devOpsController;

  virtual void RefreshText() = 0;

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return true; }

 protected:
  void SetText(const std::string& text);
  // The resource catalogue alone, without the remote schedule; none when unreadable.
  static std::optional<DailyQuestConfigCatalogSE> ReadResourceCatalog();
  // Rebuilds the model from `catalog` and loads the main menu again.
  static void RebuildAndReloadMenu(DailyQuestConfigCatalogSE catalog);
  void AfterChange();

 private:
  engine::Subscription _reinit;
};

class ButtonQuestDebugChangeDates : public QuestDebugButton {
 public:
  std::vector<QuestType> QuestTypes;
  engine::Ref<engine::ui::Button> _button;

  // Starts the listed types' first entries yesterday and rebuilds from the resource
  // catalogue.
  void Click();
  void RefreshText() override;
  void Start() override;
};

class ButtonQuestDebugChangeTarget : public QuestDebugButton {
 public:
  QuestType _questType = QuestType::None;
  int _operationStep = 50;
  engine::Ref<engine::ui::Button> _buttonPlus;
  engine::Ref<engine::ui::Button> _buttonMinus;

  // The goal lowered by `step`, at least 1 and never above the old goal.
  static int LoweredGoal(int goal, int step);
  // The live catalogue's entries of the type change in memory only, then reload.
  void Plus();
  void Minus();
  void RefreshText() override;
  void Start() override;

 private:
  void Change(bool raise);
};

class ButtonQuestDebugReset : public QuestDebugButton {
 public:
  engine::Ref<engine::ui::Button> _button;

  // Owned cars back to the first-run list, a fresh progress record, and the quests
  // rebuilt from the resource catalogue.
  void Click();
  void RefreshText() override;
  void Start() override;
};

}  // namespace tarn
