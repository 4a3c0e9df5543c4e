#pragma once

#include <stdexcept>
#include <string_view>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/input/Input.h"

namespace tarn {

// Whether the two named input axes exist, asked once per application: a missing axis
// logs `warning` once and the reader stays silent from then on. `Reader` keys the
// answer, so each reader keeps its own.
template <class Reader>
bool AxisPairAvailable(const char* axisX, const char* axisY, std::string_view warning) {
  struct Probe {
    bool checked = false;
    bool available = false;
  };
  auto& probe = engine::Statics<Probe>();
  if (probe.checked) return probe.available;
  probe.checked = true;
  try {
    engine::Input::GetAxisRaw(axisX);
    engine::Input::GetAxisRaw(axisY);
    probe.available = true;
  } catch (const std::invalid_argument&) {
    engine::Debug::LogWarning(warning);
  }
  return probe.available;
}

}  // namespace tarn
