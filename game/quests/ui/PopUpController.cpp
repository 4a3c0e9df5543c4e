/*
 * Fills a seasonal pop-up from the quest with its id, looked up through the live model each time.
 * Refresh is the one place that writes the view; start, shows of the pop-up and loaded ads all
 * lead to it, and it does nothing while Quest gives null.
 */
#include "game/quests/ui/PopUpController.h"

#include "engine/core/GameObject.h"
#include "engine/localization/Localization.h"
#include "engine/text/Format.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/DateValidator.h"
#include "game/quests/ui/LiveQuestModel.h"
#include "game/quests/ui/PopUpView.h"
#include "game/ui/PopUp.h"

namespace tarn {

void PopUpController::Awake() {
  if (!_popUp) _popUp = gameObject()->GetComponent<tarn::PopUp>();
  if (!_popUpHaloweenView) _popUpHaloweenView = gameObject()->GetComponent<PopUpView>();
}

tarn::Quest* PopUpController::Quest() const {
  DailyQuestModel* model = LiveQuestModel(_model);
  return _started && model != nullptr ? model->QuestManager().GetQuest(_questId) : nullptr;
}

// Without a model or an active quest this returns early for good: _started stays false, so later
// shows refresh nothing, and loaded ads are not watched.
void PopUpController::Start() {
  _model = GameContext::DailyQuestModel();
  if (_model == nullptr || !_model->QuestManager().IsAnyQuestActiveNow()) return;
  _started = true;
  Refresh();
  _refreshes.WatchLoadedAds(*this, [this] { Refresh(); });
}

void PopUpController::OnEnable() {
  _refreshes.WatchShows(_popUp.Get(), [this] { Refresh(); });
}

void PopUpController::OnDisable() { _refreshes.StopWatchingShows(); }

void PopUpController::OnDestroy() { _refreshes.StopWatchingAds(); }

void PopUpController::Refresh() {
  const tarn::Quest* quest = Quest();
  PopUpView* view = _popUpHaloweenView.Get();
  if (quest == nullptr || view == nullptr) return;

  view->SetTetxtPumpkinCount(
      engine::FormatString("{0}/{1}", quest->Progress().CurrentScore(), quest->Progress().Goal()));

  const engine::TimeSpan left = DateValidator::GetDateTimeLeft(quest->DailyQuestConfigSE());
  view->SetTextTimeLeft(
      engine::Localization::GetTranslation(_timeLeft) +
      engine::FormatString(" {0}{1}", left.Days(), engine::Localization::GetTranslation(_dayText)) +
      engine::FormatString(" {0}{1}", left.Hours(), engine::Localization::GetTranslation(_hourText)));

  tarn::PopUp* popUp = _popUp.Get();
  // With one free attempt, a count of 0 takes this branch and a count of 1 goes on to the ad
  // branch below. The type set on the pop-up differs to match.
  if (quest->AttemptCount() < _freeAttempts) {
    if (popUp != nullptr) popUp->Type = PopUpType::EventScene;
    view->SetEnableAdsLogo(false).SetTextFirstRaceIsFree(_firstText);
    return;
  }
  if (popUp != nullptr) popUp->Type = PopUpType::EventSceneAfterReward;
  // Without an ads service the button is disabled, as when no ad is ready; a later loaded ad
  // refreshes it.
  const AdsManagerService* ads = ServiceContext::AdsManagerService();
  view->SetEnableAdsLogo(true)
      .SetTextFirstRaceIsFree(_watchVideoText)
      .SetButtonInteractable(ads != nullptr && ads->IsRewardedAdReady());
}

}  // namespace tarn
