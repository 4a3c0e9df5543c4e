#pragma once

#include <string>
#include <vector>

#include "engine/json/Fields.h"

namespace tarn {

// The wheel models a car may be changed to, a record at the resource path
// "Kestro_ChangableWheels" read by the wheel upgrade.
class Kestro_ChangableWheels {
 public:
  static constexpr const char* ResourcePath = "Kestro_ChangableWheels";

  struct ChangableWheels {
    std::string wheel;  // template path of the wheel model
    TARN_FIELDS(wheel)
  };
  std::vector<ChangableWheels> wheels;
  TARN_FIELDS(wheels)

  // The record of the current application, loaded once and kept; an empty list when
  // the resource is missing or holds something else.
  static const Kestro_ChangableWheels& Instance();
};

}  // namespace tarn
