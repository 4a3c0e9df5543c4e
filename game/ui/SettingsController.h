#pragma once

#include <string_view>

#include "engine/core/Object.h"

namespace tarn {

// The settings screen. Only what the boot needs before any scene has one is here.
class SettingsController : public engine::Component {
 public:
  static constexpr std::string_view FpsKey = "FpsStatus";
  static constexpr int DefaultFpsIndex = 1;
  static constexpr int MenuMaxFps = 60;

  // The menu's frame rate from the saved frame-rate choice: 60 unless 30 was chosen.
  static int GetSavedMenuTargetFps();
};

}  // namespace tarn
