#pragma once

// The content of a seasonal event pop-up: the quest's count, the time left and whether
// the next run is free or needs a rewarded ad. It refreshes at start, on every show of
// its pop-up and whenever a rewarded ad has loaded; with no quest active at start it
// shows nothing.

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/quests/ui/PopUpRefreshTriggers.h"

namespace tarn {

class DailyQuestModel;
class PopUp;
class PopUpView;
class Quest;

class PopUpController : public engine::Component {
 public:
  int _freeAttempts = 1;  // runs that start without an ad
  engine::Ref<tarn::PopUp> _popUp;
  engine::Ref<PopUpView> _popUpHaloweenView;
  std::string _firstText;
  std::string _timeLeft;
  std::string _watchVideoText;
  std::string _dayText;
  std::string _hourText;
  int _questId = 0;

  // The quest shown; none before start, without an active quest or once it is gone.
  tarn::Quest* Quest() const;
  void Refresh();

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  DailyQuestModel* _model = nullptr;
  bool _started = false;
  PopUpRefreshTriggers _refreshes;
};

}  // namespace tarn
