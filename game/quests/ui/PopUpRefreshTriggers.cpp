/*
 * Holds the two subscriptions of a pop-up, one per event source, each ended by resetting its slot.
 */
#include "game/quests/ui/PopUpRefreshTriggers.h"

#include <utility>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/ui/PopUp.h"

namespace tarn {

namespace {

// The slot is held by reference across the wait, so the triggers object must outlive the
// coroutine.
engine::Task<> SubscribeAfterFrame(engine::Subscription& slot, std::function<void()> refresh) {
  co_await engine::WaitForEndOfFrame();
  if (AdsManagerService* ads = ServiceContext::AdsManagerService())
    slot = ads->OnRewardedAdLoaded.Subscribe(std::move(refresh));
}

}  // namespace

void PopUpRefreshTriggers::WatchShows(tarn::PopUp* popUp, std::function<void()> refresh) {
  // Resetting first keeps a null pop-up from leaving an old subscription in place.
  _show.Reset();
  if (popUp != nullptr) _show = popUp->OnShow.Subscribe(std::move(refresh));
}

void PopUpRefreshTriggers::WatchLoadedAds(engine::Component& owner, std::function<void()> refresh) {
  engine::StartCoroutine(owner, SubscribeAfterFrame(_adLoaded, std::move(refresh)));
}

}  // namespace tarn
