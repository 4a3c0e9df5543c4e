#pragma once

#include <functional>

#include "engine/core/Event.h"

namespace tarn::engine {
class Component;
}

namespace tarn {

class PopUp;

// What refreshes a seasonal pop-up's content besides its start: each show of its
// pop-up, and each rewarded ad that loaded (watched from the end of the first frame,
// once the ads service has started its loads).
class PopUpRefreshTriggers {
 public:
  // From OnEnable to OnDisable.
  void WatchShows(tarn::PopUp* popUp, std::function<void()> refresh);
  void StopWatchingShows() { _show.Reset(); }
  // From Start until OnDestroy; the wait runs on `owner`.
  void WatchLoadedAds(engine::Component& owner, std::function<void()> refresh);
  void StopWatchingAds() { _adLoaded.Reset(); }

 private:
  engine::Subscription _show, _adLoaded;
};

}  // namespace tarn
