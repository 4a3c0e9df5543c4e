#pragma once

#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"

namespace tarn {

// Keeps its object only on the listed platforms (store links, platform-only buttons).
class VisibleOnPlatformObject : public engine::Component {
 public:
  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }

  // Empty hides the object everywhere.
  std::vector<engine::RuntimePlatform> _availablePlatforms;
};

}  // namespace tarn
