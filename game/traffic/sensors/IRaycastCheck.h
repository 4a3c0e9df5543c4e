#pragma once

// A check attached to a caster: it reads the caster's hits when the caster's checks
// are run, in ascending `order`, and says whether the checks after it may run.

#include <span>

#include "engine/physics/Collision.h"

namespace tarn::Vistel {

class IRaycastCheck {
 public:
  virtual ~IRaycastCheck() = default;
  virtual int order() const = 0;
  virtual bool Execute(const engine::RaycastHit& hit) = 0;
  virtual bool Execute(std::span<const engine::RaycastHit> hits) = 0;
  virtual bool Execute(int count, std::span<const engine::RaycastHit> hits) = 0;
};

}  // namespace tarn::Vistel
