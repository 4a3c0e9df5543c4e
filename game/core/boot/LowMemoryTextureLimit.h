#pragma once

#include <string_view>

namespace tarn {

// On devices with little memory the lowest graphics levels draw every texture from a
// smaller mip level.
class LowMemoryTextureLimit {
 public:
  LowMemoryTextureLimit() = delete;

  static constexpr int MaxMemoryMb = 4608;
  static constexpr int LowMipmapLimit = 2;
  static constexpr int MaxLimitedQualityLevel = 1;
  // The saved graphics quality level, written by the settings screen.
  static constexpr std::string_view GraphicKey = "Graphic";

  // The device's memory is known and below MaxMemoryMb.
  static bool IsActive();
  // At start-up: restores the saved quality level, then Apply.
  static void ApplyOnStartup();
  // Raises the global mipmap limit to LowMipmapLimit on the limited quality levels.
  static void Apply();
};

}  // namespace tarn
