/*
 * Shows a quest's count as it stood when the widget woke and later plays the gain made since.
 * Awake takes the snapshot, Animate starts the routine, and CountRoutine compares the live score
 * with that snapshot. Awake therefore has to run before the score changes, or there is no gain
 * left to play.
 */
#include "game/events/room/QuestItemView.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/events/room/EventGameOverVariant.h"
#include "game/quests/Quest.h"

namespace tarn {

void QuestItemView::Awake() {
  const Quest* quest = FindRoomQuest(QuestId);
  if (quest == nullptr) return;
  currentCountInSave = quest->Progress().CurrentScore();
  needCollectCount = quest->Progress().Goal();
  if (engine::ui::TextGraphic* text = ItemCountText.Get())
    text->SetText(QuestCountText(currentCountInSave, needCollectCount));
  // A quest already at its goal shows the completion mark in place of the count.
  if (currentCountInSave == needCollectCount) {
    if (engine::GameObject* count = _text.Get()) count->SetActive(false);
    if (engine::GameObject* complete = _complete.Get()) complete->SetActive(quest->GoalReached());
  }
}

// The quest is looked up again each time: a rebuild of the list replaces its objects.
bool QuestItemView::IsGoal() const {
  const Quest* quest = FindRoomQuest(QuestId);
  return quest != nullptr && quest->GoalReached();
}

void QuestItemView::Animate() {
  if (_animated) return;
  // Never reset, so later calls do nothing even after the routine has ended.
  _animated = true;
  currentCoroutine = engine::StartCoroutine(*this, CountRoutine());
}

void QuestItemView::OnDestroy() {
  if (currentCoroutine) engine::StopCoroutine(*this, currentCoroutine);
}

engine::Task<> QuestItemView::CountRoutine() {
  if (engine::ui::TextGraphic* text = ItemCountText.Get())
    text->SetText(QuestCountText(currentCountInSave, needCollectCount));
  const Quest* quest = FindRoomQuest(QuestId);
  // The gain is fixed before the pause; a missing quest gives 0 and a lower score gives a negative
  // number, and the loop then runs no step.
  needAddCount = quest != nullptr ? quest->Progress().CurrentScore() - currentCountInSave : 0;
  co_await engine::WaitForSeconds(1.0f);
  for (int i = 0; i < needAddCount; ++i) {
    const int value = currentCountInSave + i + 1;
    // Steps past the goal are dropped without a wait. With 3 saved, a goal of 5 and a score of 7,
    // the gain is 4 but the text shows only 4 and 5, then the completion mark.
    if (value > needCollectCount) continue;
    if (engine::ui::TextGraphic* text = ItemCountText.Get())
      text->SetText(QuestCountText(value, needCollectCount));
    if (value == needCollectCount) {
      if (engine::GameObject* complete = _complete.Get()) complete->SetActive(true);
      if (engine::GameObject* count = _text.Get()) count->SetActive(false);
      co_return;
    }
    co_await engine::WaitForSeconds(animationTime);
  }
}

}  // namespace tarn
