/*
 * Decides whether the rate-us prompt may open and announces the outcome through OnShow and OnHide,
 * which RateUsViewService turns into a pop-up. The shown count is kept in the player preferences,
 * the once-per-launch mark only in memory.
 */
#include "game/core/services/RateUsHandler.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/services/RateUsViewService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"

namespace tarn {

namespace {

struct RateUsHandlerState {
  engine::Event<> OnShow, OnHide;
  bool CanShowRateUs = false;
  int _showenCount = 0;
  bool _isShowenInThisSession = false;
  int CountOldCount = 0;
};

RateUsHandlerState& State() { return engine::Statics<RateUsHandlerState>(); }

}  // namespace

engine::Event<>& RateUsHandler::OnShow() { return State().OnShow; }
engine::Event<>& RateUsHandler::OnHide() { return State().OnHide; }
bool RateUsHandler::CanShowRateUs() { return State().CanShowRateUs; }

bool RateUsHandler::TryShowRateUs() {
  // A quick exit on the in-memory count, which is 0 until ShownedCondition first loads the stored
  // one.
  if (State()._showenCount >= _showCount) return false;
  return ShownedCondition();
}

bool RateUsHandler::ShownedCondition() {
  RateUsHandlerState& state = State();
  state._showenCount = engine::PlayerPrefs::GetInt(_rateusKey, state._showenCount);
  const bool may = state._showenCount < _showCount && !engine::PlayerPrefs::HasKey(RateUsCompleteKey) &&
                   !state._isShowenInThisSession;
  state.CanShowRateUs = may;
  if (!may) return false;
  state._showenCount += 1;
  state._isShowenInThisSession = true;
  RateUsViewService::SetMustShowenAfter(false);
  // Stored before OnShow is raised, so the attempt is spent even if no pop-up can be created.
  engine::PlayerPrefs::SetInt(_rateusKey, state._showenCount);
  engine::PlayerPrefs::Save();
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::RateUsOpen);
  state.OnShow.Invoke();
  return true;
}

void RateUsHandler::Hide() {
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::RateUsClose);
  State().OnHide.Invoke();
}

void RateUsHandler::SetOldSession() { State().CountOldCount = FirebaseAnalytic::GetTotalSessionNumber(); }

void RateUsHandler::ShowRateUsAfterSessionNumber() {
  // With a start-up counter of 10, a total of 14 gives 4 and returns, while 15 gives 5 and goes
  // on. TryShowRateUs may still refuse after the log line.
  if (FirebaseAnalytic::GetTotalSessionNumber() - State().CountOldCount <= 4) return;
  engine::Debug::Log("RateUsHandler - Show Rate Us after 5 sessions");
  TryShowRateUs();
}

}  // namespace tarn
