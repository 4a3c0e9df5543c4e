/*
 * Fills the Christmas invitation from the live quest and decides what its play button will do.
 * Start takes the model and makes the first refresh. Later ones come from the pop-up's shows,
 * watched between OnEnable and OnDisable, and from loaded ads, watched from Start to OnDestroy.
 * Refresh writes the texts and sets the pop-up's Type, which a later click reports to
 * PopUpManager.
 */
#include "game/ui/PopUpChristmasController.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/localization/Localization.h"
#include "engine/text/Format.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/DateValidator.h"
#include "game/quests/ui/LiveQuestModel.h"
#include "game/quests/ui/PopUpRefreshTriggers.h"
#include "game/ui/PopUp.h"
#include "game/ui/PopUpChristmasView.h"

namespace tarn {

void PopUpChristmasController::Awake() {
  // References that are already assigned are kept; only empty ones are looked up on this object.
  if (!_popUp) _popUp = gameObject()->GetComponent<tarn::PopUp>();
  if (!_christmasView) _christmasView = gameObject()->GetComponent<PopUpChristmasView>();
}

tarn::Quest* PopUpChristmasController::Quest() const {
  // Asked again each time: a developer rebuild or a new period replaces the quests.
  DailyQuestModel* model = LiveQuestModel(_model);
  return _started && model != nullptr ? model->QuestManager().GetQuest(QuestId) : nullptr;
}

void PopUpChristmasController::Start() {
  _model = GameContext::DailyQuestModel();
  // Must be set before Refresh, which does nothing while it is false. A show that comes earlier is
  // therefore skipped and made good by the refresh here.
  _started = true;
  Refresh();
  _refreshes.WatchLoadedAds(*this, [this] { Refresh(); });
}

void PopUpChristmasController::OnEnable() {
  _refreshes.WatchShows(_popUp.Get(), [this] { Refresh(); });
}

void PopUpChristmasController::OnDisable() { _refreshes.StopWatchingShows(); }

void PopUpChristmasController::OnDestroy() { _refreshes.StopWatchingAds(); }

std::string PopUpChristmasController::FormatTimeLeft(std::string_view prefix, engine::TimeSpan left,
                                                     std::string_view dayUnit, std::string_view hourUnit) {
  // Without this, an event that has ended would show negative numbers. A span of 2 days and 5
  // hours with the units "d" and "h" gives the prefix followed by " 2d 5h".
  if (left.Ticks() < 0) left = engine::TimeSpan::Zero();
  return std::string(prefix) + engine::FormatString(" {0}{1}", left.Days(), dayUnit) +
         engine::FormatString(" {0}{1}", left.Hours(), hourUnit);
}

void PopUpChristmasController::ShowMissingQuest(PopUpChristmasView& view) {
  // The flag limits the warning to one per gap: it is cleared when a refresh finds the quest
  // again, so a later loss warns anew.
  if (!_missing) {
    _missing = true;
    engine::Debug::LogWarning(engine::FormatString(
        "[PopUpChristmasController] Quest {0} is missing: the invitation shows no progress", QuestId));
  }
  view.SetTetxtPumpkinCount("0/0").SetTextTimeLeft("").SetButtonInteractable(false);
}

void PopUpChristmasController::Refresh() {
  PopUpChristmasView* view = _christmasView.Get();
  if (!_started || view == nullptr) return;
  const tarn::Quest* quest = Quest();
  if (quest == nullptr) {
    ShowMissingQuest(*view);
    return;
  }
  if (_missing) {
    // Play was switched off only for the missing quest; the free case leaves it alone.
    _missing = false;
    // If the next race needs an ad, the ad check at the end of this method overrides this.
    view->SetButtonInteractable(true);
  }

  // Stored records and catalogue entries come from outside: negatives count as 0.
  const int score = std::max(0, quest->Progress().CurrentScore());
  const int goal = std::max(0, quest->Progress().Goal());
  const int attempts = std::max(0, quest->AttemptCount());
  view->SetTetxtPumpkinCount(engine::FormatString("{0}/{1}", score, goal));
  view->SetTextTimeLeft(FormatTimeLeft(engine::Localization::GetTranslation(_timeLeft),
                                       DateValidator::GetDateTimeLeft(quest->DailyQuestConfigSE()),
                                       engine::Localization::GetTranslation(_dayText),
                                       engine::Localization::GetTranslation(_hourText)));

  tarn::PopUp* popUp = _popUp.Get();
  // With _freeAttempts at 1, a quest with 0 attempts gets the free race and one with 1 attempt
  // needs an ad.
  if (attempts < _freeAttempts) {
    if (popUp != nullptr) popUp->Type = PopUpType::EventScene;
    view->SetEnableAdsLogo(false).SetTextFirstRaceIsFree(_firstText);
    return;
  }
  // This makes PopUpManager show a rewarded ad before the race, while EventScene starts the race
  // directly.
  if (popUp != nullptr) popUp->Type = PopUpType::EventSceneAfterReward;
  const AdsManagerService* ads = ServiceContext::AdsManagerService();
  // Play stays off without an ads service or a ready ad; the watch on loaded ads calls Refresh
  // again and can turn it on.
  view->SetEnableAdsLogo(true)
      .SetTextFirstRaceIsFree(_watchVideoText)
      .SetButtonInteractable(ads != nullptr && ads->IsRewardedAdReady());
}

}  // namespace tarn
