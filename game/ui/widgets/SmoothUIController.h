#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn {

// Reveals interface objects one after another instead of all at once.
class SmoothUIController : public engine::Component {
 public:
  struct Groups {
    std::int32_t type = 0;  // authored, read by nothing
    std::vector<engine::Ref<engine::GameObject>> sceneObjects;
  };

  std::vector<Groups> smoothesUI;
  // The pause between two reveals, s of scaled time.
  engine::WaitForSeconds wait{0.1F};

  void Awake() override;
  void Start() override;

 private:
  engine::Task<> Reveal();
};

}  // namespace tarn
