#pragma once

#include "game/base/AnalyticsEnums.h"

namespace tarn {

// A mode controller of a driving scene. The scene's SceneInitializer asks its
// candidates in order and drives the first that serves the current mode through
// PrepareMode (while the scene is being created), StartMode (when it starts) and
// StopMode (when the scene is left).
class IModeInitializer {
 public:
  virtual ~IModeInitializer() = default;

  // Runs while other components of the scene are still being created: registry slots
  // filled by later components may still be empty here.
  virtual void PrepareMode() = 0;
  virtual void StartMode() = 0;
  virtual void StopMode() = 0;
  virtual bool IsAvailable(ModeType mode) = 0;
};

}  // namespace tarn
