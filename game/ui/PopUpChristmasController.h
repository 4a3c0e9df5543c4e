#pragma once

// The Christmas invitation's content: the main Christmas quest's count, the days and
// hours the event has left, and whether the next event race is free or needs a
// rewarded ad (then the play button waits for a loaded ad). It refreshes at start, at
// every show of its pop-up and whenever a rewarded ad has loaded.
//
// A button may open this pop-up without asking its validator, so the quest may be
// missing: the count then reads "0/0", no time shows, play stays off and one warning
// says why.

#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/TimeSpan.h"
#include "game/quests/ui/PopUpRefreshTriggers.h"

namespace tarn {

class DailyQuestModel;
class PopUp;
class PopUpChristmasView;
class Quest;

class PopUpChristmasController : public engine::Component {
 public:
  // The main Christmas quest's id.
  static constexpr int QuestId = 5;

  int _freeAttempts = 1;  // event races that start without an ad
  engine::Ref<tarn::PopUp> _popUp;
  engine::Ref<PopUpChristmasView> _christmasView;
  std::string _firstText;
  std::string _timeLeft;
  std::string _watchVideoText;
  std::string _dayText;
  std::string _hourText;

  // The quest shown: the live model's quest 5; none before start or while it is missing.
  tarn::Quest* Quest() const;
  void Refresh();

  // The time-left text: the prefix, then " <days><day unit>" and " <hours><hour unit>";
  // a negative span reads as zero.
  static std::string FormatTimeLeft(std::string_view prefix, engine::TimeSpan left, std::string_view dayUnit,
                                    std::string_view hourUnit);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  void ShowMissingQuest(PopUpChristmasView& view);

  DailyQuestModel* _model = nullptr;
  bool _started = false;
  bool _missing = false;  // the quest was missing at the last refresh (warned, play off)
  PopUpRefreshTriggers _refreshes;
};

}  // namespace tarn
