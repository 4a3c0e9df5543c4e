#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The online race standings panel: its entry point, counting its calls.
// pending: online races, which bring the standings
class PlayersPanel : public engine::Component {
 public:
  void Show() { ++shows; }
  int shows = 0;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
