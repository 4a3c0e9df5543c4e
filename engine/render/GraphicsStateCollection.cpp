/*
 * Tracks warm-up progress as a count and compares the recorded device with the current one.
 */
#include "engine/render/GraphicsStateCollection.h"

#include <algorithm>

namespace tarn::engine {

int GraphicsStateCollection::WarmUpProgressively(int count) {
  ++calls_;
  // With 10 states and 8 done, asking for 5 does 2; a negative count does 0.
  const int done = std::clamp(count, 0, std::max(totalGraphicsStateCount - completed_, 0));
  completed_ += done;
  return done;
}

bool GraphicsStateCollection::MatchesCurrentDevice() const {
  return graphicsDeviceType == SystemGraphicsInfo::graphicsDeviceType() &&
         runtimePlatform == CurrentPlatform();
}

}  // namespace tarn::engine
