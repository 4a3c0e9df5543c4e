/*
 * Fills the daily-tasks button from the quest model. Start fetches the model, decides whether the
 * button is hidden, draws the reward picture, subscribes to four model events and writes the time
 * left. Those events lead back to Refresh, which touches only the picture. The view's setters skip
 * widgets that aren't set and return the view, so calls can be chained.
 */
#include "game/quests/ui/UIButtonDailyTasksController.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/localization/Localization.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/DateValidator.h"
#include "game/quests/rewards/RewardsManager.h"
#include "game/quests/ui/LiveQuestModel.h"

namespace tarn {

UIButtonDailyTasksView& UIButtonDailyTasksView::SetTimerText(std::string_view text) {
  if (engine::ui::RichText* label = _textTimer.Get()) label->SetText(text);
  return *this;
}

UIButtonDailyTasksView& UIButtonDailyTasksView::SetHeader(std::string_view text) {
  if (engine::ui::RichText* label = _textHeader.Get()) label->SetText(text);
  return *this;
}

UIButtonDailyTasksView& UIButtonDailyTasksView::SetMainImage(engine::SpritePtr sprite) {
  if (engine::ui::Image* image = _mainImage.Get()) image->SetSprite(std::move(sprite));
  return *this;
}

UIButtonDailyTasksView& UIButtonDailyTasksView::SetEnableButton(bool enabled) {
  if (engine::ui::Button* button = _button.Get()) button->SetEnabled(enabled);
  return *this;
}

std::string UIButtonDailyTasksController::FormatTimeLeft(const engine::TimeSpan& left, std::string_view day,
                                                         std::string_view hour) {
  // Two days and five hours with the units "d" and "h" give "2d. 5h.".
  return engine::FormatString("{0}{1}. {2}{3}.", left.Days(), day, left.Hours(), hour);
}

void UIButtonDailyTasksController::Start() {
  _dailyQuestModel = GameContext::DailyQuestModel();
  // Without quests (the weekly events run) there is nothing to show.
  if (_dailyQuestModel == nullptr) {
    // Returns before any subscription is made, so no quest event reaches this button later.
    gameObject()->SetActive(false);
    return;
  }
  // Hidden without an active quest, yet still wired: a rebuild may bring one.
  if (!_dailyQuestModel->QuestManager().IsAnyQuestActiveNow()) gameObject()->SetActive(false);
  // The first draw is made by hand, as the subscriptions below only bring later changes.
  Refresh();
  // The callbacks capture this, so the four handles are kept as members and dropped in OnDestroy.
  _replaced = _dailyQuestModel->OnQuestReplaced.Subscribe(
      [this](int /*oldId*/, const std::shared_ptr<DailyQuest>& /*quest*/) { Refresh(); });
  _unlocked = _dailyQuestModel->OnRewardUnlockedAndClaimed.Subscribe([this] { Refresh(); });
  _completed = _dailyQuestModel->OnAnyQuestCompleted.Subscribe([this] { Refresh(); });
  _claimed = _dailyQuestModel->OnRewardClaimed.Subscribe([this] { Refresh(); });

  for (const DailyQuestConfigSE& config : _dailyQuestModel->Catalog().Configs) {
    // The first config with this button's quest ID supplies the time, and the loop ends there. If
    // none matches, timeSpan and the timer text stay as they were.
    if (config.ID != _questID) continue;
    timeSpan = DateValidator::GetDateTimeLeft(config);
    if (UIButtonDailyTasksView* view = _uIButtonDailyTasks.Get())
      view->SetTimerText(FormatTimeLeft(timeSpan, engine::Localization::GetTranslation(_dayText),
                                        engine::Localization::GetTranslation(_hourText)));
    break;
  }
}

void UIButtonDailyTasksController::Refresh() {
  // The model is resolved through LiveQuestModel on each call instead of using the pointer from
  // Start directly, and the result may be null.
  DailyQuestModel* model = LiveQuestModel(_dailyQuestModel);
  UIButtonDailyTasksView* view = _uIButtonDailyTasks.Get();
  // The quest is only a condition here: the picture comes from the reward manager's current
  // reward, not from the quest. Without a reward the old picture stays.
  if (model == nullptr || view == nullptr || model->QuestManager().GetQuest(_questID) == nullptr) return;
  if (const QuestRewards::RewardSE* reward = model->RewardManager().Reward())
    view->SetMainImage(reward->GetSprite());
}

void UIButtonDailyTasksController::OnDestroy() {
  // Ends the callbacks into this object before it goes.
  _replaced.Reset();
  _unlocked.Reset();
  _completed.Reset();
  _claimed.Reset();
}

}  // namespace tarn
