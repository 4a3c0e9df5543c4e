/*
 * Hands out the built-in fonts from a map held in Statics, creating each on its first request so
 * that later calls share it.
 */
#include "engine/ui/Font.h"

#include <map>
#include <stdexcept>

#include "engine/core/Application.h"

namespace tarn::engine::ui {

namespace {
struct BuiltinFonts {
  std::map<std::string, FontPtr, std::less<>> fonts;
};
}  // namespace

std::shared_ptr<Font> Font::GetBuiltinResource(std::string_view name) {
  if (name != "LegacyRuntime.ttf" && name != "Arial.ttf")
    throw std::invalid_argument(std::string(name) + " is not a valid built-in resource.");
  auto& fonts = Statics<BuiltinFonts>().fonts;
  if (auto it = fonts.find(name); it != fonts.end()) return it->second;
  auto font = std::make_shared<Font>();
  // Both accepted names are longer than four characters, so the subtraction cannot wrap:
  // "Arial.ttf" has 9 and keeps 5.
  font->name = std::string(name.substr(0, name.size() - 4));  // without ".ttf"
  fonts.emplace(std::string(name), font);
  return font;
}

}  // namespace tarn::engine::ui
