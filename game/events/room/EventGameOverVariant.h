#pragma once

// The event room's result panel: it replays how the run moved the room's quest,
// counting up item by item from the progress before the run, with the completion
// animation when the goal is reached on the way. From it the player returns to the
// menu or, after a rewarded ad, plays the room again.

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn::engine {
class Animator;
}
namespace tarn::engine::ui {
class Button;
class CanvasGroup;
class TextGraphic;
}  // namespace tarn::engine::ui

namespace tarn {

class Tarn_GamePlayHandler;
class TLEModeController;

// One step of a count-up: the text shown and whether the goal was reached with it.
struct QuestCountStep {
  std::string text;
  bool complete = false;
  bool operator==(const QuestCountStep&) const = default;
};

// The texts a count-up shows after the first one, from `inSave` by `add` towards
// `goal`: each value below the goal, then the goal over itself with the completion;
// values past the goal show nothing.
std::vector<QuestCountStep> QuestCountUpSteps(int inSave, int add, int goal);
std::string QuestCountText(int count, int goal);
class Quest;
// The quest of that id in the running quest model; null without one.
Quest* FindRoomQuest(int questId);

class EventGameOverVariant : public engine::Component {
 public:
  std::string _animateCompleteKey = "IsComplete";
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  engine::Ref<engine::Animator> _animation;
  engine::Ref<engine::ui::TextGraphic> _itemCountText;
  float _countTextAnimationTime = 0.3f;  // s between two steps
  engine::Ref<engine::ui::Button> _goTomainMenu;
  engine::Ref<engine::ui::Button> _restart;
  int MainQuestID = -1;  // below 0: the quest the room plays
  int needAddCount = 0;
  int currentCountInSave = 0;
  int needCollectCount = 0;

  // Shows the panel with the run's count and starts the count-up once.
  void Init(int collected);
  // The panel is shown and its buttons take presses.
  bool ButtonsUsable() const;

  void OnMainMenuClick();
  void OnRestartClick();

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Task<> FinalRoutine();
  engine::Task<> RestartCooldown();
  void ReadQuest();

  engine::Coroutine _finalRoutine;
  engine::Ref<Tarn_GamePlayHandler> _gameplayHandler;
  engine::Ref<TLEModeController> _tleModeController;
  std::uint64_t _menuId = 0, _restartId = 0;
};

// Creates the result panel when the room is prepared and shows it once at the end.
class EventGameOverPanelController : public engine::Component {
 public:
  engine::Ref<engine::Transform> parent;
  bool isOn = false;
  engine::Ref<EventGameOverVariant> gameOverVariant;

  engine::Task<> Init(std::string gameoverVariantPath);
  // Only the first call has an effect.
  void CreateGameOverPanel(int collected);

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
