#pragma once

// The main menu's offer templates ("PopUps/<kind>_<n>") and the offer manager under the
// menu canvas. Every template has a title, its action button ("PopUpPlay" for an
// invitation, "PopUpShowCar" for a car offer), a "PopUpClose" that shows after a moment
// and a click-catching "Blocker" that closes it.

#include <string>
#include <string_view>

#include "game/ui/PopUp.h"

namespace tarn::engine {
class GameObject;
}
namespace tarn::engine::ui {
class Button;
class RectTransform;
}  // namespace tarn::engine::ui

namespace tarn {

class PopUpClose;
class PopUpManager;

// What one template's builder made, for the content a kind adds to its window.
struct PopUpTemplateParts {
  engine::GameObject* root = nullptr;
  tarn::PopUp* popUp = nullptr;
  engine::ui::RectTransform* window = nullptr;
  engine::ui::Button* action = nullptr;
  tarn::PopUpClose* close = nullptr;
};

class PopUpTemplates {
 public:
  PopUpTemplates() = delete;

  static constexpr std::string_view ManagerName = "PopUpManager";
  static constexpr std::string_view PlayName = "PopUpPlay";
  static constexpr std::string_view ShowCarName = "PopUpShowCar";
  static constexpr std::string_view CloseName = "PopUpClose";

  // Registers every offer template.
  static void Register();
  // The offer manager as the last child of the menu canvas, its list from the settings
  // asset; null when the asset is missing (logged).
  static PopUpManager* Build(engine::ui::RectTransform* canvas);
  // One template's common parts: `name` is its object ("PopUp_<kind>_<n>"), `art` the
  // window's picture.
  static PopUpTemplateParts BuildWindow(const std::string& name, const std::string& titleKey,
                                        const std::string& titleText, PopUpType type, const std::string& art);
};

// The Christmas invitation's own content in its window.
void BuildChristmasPopUpContent(const PopUpTemplateParts& parts);

}  // namespace tarn
