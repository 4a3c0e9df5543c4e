#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tarn::engine::ui {

// A font of the text components; headless it is only a name.
struct Font {
  std::string name;

  // The engine's built-in fonts ("LegacyRuntime.ttf", "Arial.ttf"), one object per
  // application; throws std::invalid_argument for any other name.
  static std::shared_ptr<Font> GetBuiltinResource(std::string_view name);
};

using FontPtr = std::shared_ptr<Font>;

}  // namespace tarn::engine::ui
