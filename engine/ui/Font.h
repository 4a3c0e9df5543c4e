#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::engine::ui {

// A font of the text components; headless it is only a name.
struct Font {
  std::string name;
  int fontSize = 0;  // a dynamic font's size in pixels; 0 for the built-in ones

  // The engine's built-in fonts ("LegacyRuntime.ttf", "Arial.ttf"), one object per
  // application; throws std::invalid_argument for any other name.
  static std::shared_ptr<Font> GetBuiltinResource(std::string_view name);
  // The fonts the headless device has: "DejaVu Sans", "DejaVu Sans Mono", "Liberation
  // Mono", "monospace", "sans-serif" and "serif".
  static std::vector<std::string> GetOSInstalledFontNames();
  // A font of the first of `fontNames` the device has (else its own "sans-serif"), at
  // `size` pixels.
  static std::shared_ptr<Font> CreateDynamicFontFromOSFont(std::span<const std::string> fontNames, int size);
};

using FontPtr = std::shared_ptr<Font>;

}  // namespace tarn::engine::ui
