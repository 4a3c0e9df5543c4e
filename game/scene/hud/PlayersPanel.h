#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The online race standings panel. Only its entry point for now, counting its calls.
class PlayersPanel : public engine::Component {
 public:
  void Show() { ++shows; }
  int shows = 0;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
