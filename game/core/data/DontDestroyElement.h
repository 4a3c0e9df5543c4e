#pragma once

#include "engine/core/Object.h"

namespace tarn {

// Keeps its scene object alive across scene loads.
class DontDestroyElement : public engine::Component {
 public:
  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

// The same, for the objects the boot scene preloads.
class Preload : public engine::Component {
 public:
  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
