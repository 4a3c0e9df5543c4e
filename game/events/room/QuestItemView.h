#pragma once

// A small widget with one quest's count; it can replay the quest's last gain as the
// result panel does, once in its life.

#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn::engine::ui {
class TextGraphic;
}

namespace tarn {

class QuestItemView : public engine::Component {
 public:
  int QuestId = 0;
  engine::Ref<engine::ui::TextGraphic> ItemCountText;
  engine::Ref<engine::GameObject> _text;
  engine::Ref<engine::GameObject> _complete;
  int needAddCount = 0;
  int currentCountInSave = 0;
  int needCollectCount = 0;
  float animationTime = 0.1f;  // s between two steps

  // Starts the count-up unless one was started before.
  void Animate();
  void SetGoalCount(int goal) { needCollectCount = goal; }
  void SetSaveCount(int count) { currentCountInSave = count; }

  int Goal() const { return needCollectCount; }
  int Collected() const { return needAddCount; }
  int InSaves() const { return currentCountInSave; }
  bool IsGoal() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Task<> CountRoutine();
  engine::Coroutine currentCoroutine;
  bool _animated = false;
};

}  // namespace tarn
