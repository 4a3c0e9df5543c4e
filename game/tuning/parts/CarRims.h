#pragma once

#include "engine/core/Object.h"

namespace tarn {

// The brake disc inside a set of rims.
class BrakeDisk : public engine::Component {
 public:
  float Radius = 0.2f;  // m, before the wheel's scaling nodes stretch it

  bool WantsFrameCallbacks() const override { return false; }
};

// A set of rims as a tuning part's object carries it.
class CarRims : public engine::Component {
 public:
  // The brake disc among the rims' children (inactive included), looked up while the
  // cache is empty.
  tarn::BrakeDisk* BrakeDisk() {
    if (tarn::BrakeDisk* disk = _brakeDisk.Get()) return disk;
    _brakeDisk = GetComponentInChildren<tarn::BrakeDisk>(true);
    return _brakeDisk.Get();
  }

  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Ref<tarn::BrakeDisk> _brakeDisk;
};

}  // namespace tarn
