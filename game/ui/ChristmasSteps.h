#pragma once

// The pieces of a step-by-step Christmas screen: one step per sub-quest, each locked,
// selected or complete. Kept with the invitation, though no screen of the game lays
// these steps out; only tests build them.

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "game/quests/DailyQuestConfigSE.h"

namespace tarn::engine::ui {
class Image;
}  // namespace tarn::engine::ui

namespace tarn {

class DailyQuestModel;
class ProgressFiller;
class Quest;

// The numbers are stored in asset data.
enum class ChristmasDayStates { Locked = 0, Selected = 1, Complete = 3 };

struct StepData {
  int FreeAtempts = 0;
  engine::SpritePtr DefaultBack;
  engine::SpritePtr SelectBack;
  engine::SpritePtr ItemIcon;
  engine::SpritePtr SelectItemIcon;
  int QuestID = 0;
  tarn::QuestType QuestType = tarn::QuestType::None;
};

struct ChristmasStepsData {
  std::vector<StepData> Data;
};

// One step's view: its background and icons, its progress and the three state panels.
class UIChristmasStep : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> _background;
  engine::Ref<engine::ui::Image> _itemIconField;
  engine::Ref<engine::ui::Image> _selectIcon;
  engine::Ref<ProgressFiller> _progressFiller;
  engine::Ref<engine::GameObject> _selectPanel;
  engine::Ref<engine::GameObject> _completePanel;
  engine::Ref<engine::GameObject> _lockPanel;
  StepData data;

  void Init(const StepData& stepData, int score, int goal);
  void Select() { SwitchToSelectedState(); }
  // A value outside the three states changes nothing.
  void ChangeState(ChristmasDayStates state);
  void SwitchToLockedState();
  void SwitchToSelectedState();
  void SwitchToCompleteState();

  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Show(const engine::SpritePtr& background, bool selected, bool complete, bool locked);
};

// A step's view tied to its quest, which is looked up in the live quest model each
// time it is asked for.
class ChristmasStep {
 public:
  ChristmasStep(UIChristmasStep* view, StepData data) : UIStep(view), Data(std::move(data)) {}

  // Fills the view from the quest and picks its state: complete once the goal is
  // reached, else selected while its quest type is active now, else locked. A quest id
  // the model lacks is skipped with a warning and leaves the view as it was.
  void Init();
  // The quest's attempts (0 when negative) are below the step's free attempts.
  bool CanFreeStart() const;
  bool IsComplete() const;
  // None before Init, or when the model lacks the quest.
  tarn::Quest* Quest() const;

  engine::Ref<UIChristmasStep> UIStep;
  StepData Data;

 private:
  DailyQuestModel* _model = nullptr;
};

}  // namespace tarn
