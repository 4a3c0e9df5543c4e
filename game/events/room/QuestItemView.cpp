#include "game/events/room/QuestItemView.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/events/room/EventGameOverVariant.h"

namespace tarn {

void QuestItemView::Awake() {
  // pending: the quest manager, whose quest QuestId gives the progress and the goal
  if (engine::ui::TextGraphic* text = ItemCountText.Get())
    text->SetText(QuestCountText(currentCountInSave, needCollectCount));
}

bool QuestItemView::IsGoal() const { return false; }

void QuestItemView::Animate() {
  if (_animated) return;
  _animated = true;
  currentCoroutine = engine::StartCoroutine(*this, CountRoutine());
}

void QuestItemView::OnDestroy() {
  if (currentCoroutine) engine::StopCoroutine(*this, currentCoroutine);
}

engine::Task<> QuestItemView::CountRoutine() {
  if (engine::ui::TextGraphic* text = ItemCountText.Get())
    text->SetText(QuestCountText(currentCountInSave, needCollectCount));
  co_await engine::WaitForSeconds(1.0f);
  for (int i = 0; i < needAddCount; ++i) {
    const int value = currentCountInSave + i + 1;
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
