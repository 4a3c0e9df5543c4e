/*
 * Assembles the menu's pop-up windows in code and creates the manager that offers them. Build
 * registers a builder callback for each row of a constant table under the row's resource path,
 * then loads the offer list and copies it into a new PopUpManager. A builder sends its row through
 * BuildWindow, which makes the shade, window and buttons common to all offers, and then adds the
 * parts that only certain invitations need.
 */
#include "game/ui/PopUpTemplates.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "game/quests/ui/PopUpView.h"
#include "game/ui/PopUpBlocker.h"
#include "game/ui/PopUpClose.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/UiBuilder.h"

namespace tarn {

namespace {

using engine::ui::Button;
using engine::ui::RectTransform;

constexpr glm::vec2 kWindowSize{900.0F, 560.0F};
constexpr glm::vec2 kButtonSize{300.0F, 100.0F};
constexpr glm::vec2 kCloseSize{90.0F, 90.0F};
constexpr engine::Color kShade{0.0F, 0.0F, 0.0F, 0.6F};
constexpr engine::Color kPanel{0.12F, 0.12F, 0.16F, 1.0F};

// One row per template. `path` is the key the template is registered under and is compared again
// in BuildVariant, so a renamed path has to change there too. `type` picks the window's button and
// marker; the offer list carries its own copy in PopUpParams, and the two must agree because the
// manager judges an entry before its window exists.
struct Variant {
  const char* path;
  const char* name;
  const char* titleKey;
  const char* titleText;
  PopUpType type;
  const char* art;
};

// The offers' looks; CLS has two, so the automatic offer's second one differs.
constexpr Variant kVariants[] = {
    {"PopUps/CLS_1", "PopUp_CLS_1", "PopUpCarOfferTitle", "A new car is waiting", PopUpType::ShowCar,
     "PopUpCLS_1"},
    {"PopUps/CLS_2", "PopUp_CLS_2", "PopUpCarOfferTitle", "A new car is waiting", PopUpType::ShowCar,
     "PopUpCLS_2"},
    {"PopUps/PoliceCar_1", "PopUp_PoliceCar_1", "PopUpCarOfferTitle", "A new car is waiting",
     PopUpType::ShowCar, "PopUpPoliceCar_1"},
    {"PopUps/E36_1", "PopUp_E36_1", "PopUpHalloweenTitle", "Halloween race", PopUpType::EventScene,
     "PopUpE36_1"},
    {"PopUps/Lexus_1", "PopUp_Lexus_1", "PopUpSakuraTitle", "Sakura race", PopUpType::EventSceneAfterInter,
     "PopUpLexus_1"},
    {"PopUps/Porsche911_1", "PopUp_Porsche911_1", "PopUpChristmasTitle", "Christmas race",
     PopUpType::EventScene, "PopUpPorsche911_1"},
};

engine::GameObject* BuildVariant(const Variant& v) {
  const PopUpTemplateParts parts =
      PopUpTemplates::BuildWindow(v.name, v.titleKey, v.titleText, v.type, v.art);
  // An invitation's play button remembers its press, so the menu stops proposing it.
  const std::string_view kind = v.path;
  engine::GameObject* play = parts.action->gameObject();
  // `kind` is a string_view, so these tests compare characters, not pointers. A path that matches
  // none, such as "PopUps/CLS_1", keeps the window just as BuildWindow made it.
  if (kind == "PopUps/E36_1") play->AddComponent<PopUpHalloweenPlayButton>()->_button = parts.action;
  if (kind == "PopUps/Lexus_1") play->AddComponent<PopUpSakuraSpiritButton>()->_button = parts.action;
  if (kind == "PopUps/Porsche911_1") {
    play->AddComponent<PopUpWinterPlayButton>()->_button = parts.action;
    BuildChristmasPopUpContent(parts);
  }
  return parts.root;
}

}  // namespace

PopUpTemplateParts PopUpTemplates::BuildWindow(const std::string& name, const std::string& titleKey,
                                               const std::string& titleText, PopUpType type,
                                               const std::string& art) {
  PopUpTemplateParts parts;
  parts.root = engine::ui::CreateUIObject(name);
  auto* root = UiBuilder::Stretch(parts.root->GetComponent<RectTransform>());
  parts.popUp = parts.root->AddComponent<tarn::PopUp>();
  parts.popUp->Type = type;
  if (type == PopUpType::ShowCar) parts.root->AddComponent<ShowCarPopUp>();

  // The shade is created before the window, which makes it the earlier sibling and puts it behind.
  // In the other order it would cover the buttons and catch their taps.
  RectTransform* shade = UiBuilder::Stretched(root, "Blocker");
  UiBuilder::AddTinted(shade, kShade);
  // With null the shade passes its press on to no other button. It serves as the pop-up's own
  // closeButton instead, separate from the delayed "X" made further down.
  parts.popUp->closeButton = MakePopUpBlocker(shade, nullptr);

  parts.window = UiBuilder::Child(root, "Window", UiBuilder::Center, {0.0F, 0.0F}, kWindowSize);
  parts.popUp->background = UiBuilder::AddTinted(parts.window, kPanel, art);
  UiBuilder::AddLabel(parts.window, "Title", titleText, titleKey, {0.0F, 200.0F}, {800.0F, 80.0F}, 44.0F);

  // Every type except ShowCar gets the play button: EventSceneAfterInter (4), for example, gives
  // an object named "PopUpPlay" with the text "Play".
  const bool car = type == PopUpType::ShowCar;
  parts.action = UiBuilder::AddButton(parts.window, std::string(car ? ShowCarName : PlayName),
                                      car ? "Show" : "Play", std::string(car ? ShowCarName : PlayName),
                                      UiBuilder::Bottom, {0.0F, 90.0F}, kButtonSize);
  parts.popUp->click = parts.action;

  Button* closeButton = UiBuilder::AddButton(parts.window, std::string(CloseName), "X", {},
                                             UiBuilder::TopRight, {-60.0F, -60.0F}, kCloseSize);
  parts.close = parts.root->AddComponent<PopUpClose>();
  parts.close->button = closeButton;
  tarn::PopUp* popUp = parts.popUp;
  // The raw pointer is usable here because PopUp and PopUpClose are components of the same root.
  // Release detaches the listener from the temporary subscription handle, which is gone at the end
  // of this statement.
  parts.close->OnClose.Subscribe([popUp] { popUp->BackButton(); }).Release();
  return parts;
}

void PopUpTemplates::Register() {
  for (const Variant& v : kVariants)
    engine::Resources::RegisterTemplate(v.path, [&v] { return BuildVariant(v); });
}

PopUpManager* PopUpTemplates::Build(RectTransform* canvas) {
  Register();
  const std::shared_ptr<PopUpSettings> settings =
      engine::Resources::Load<PopUpSettings>(PopUpSettings::DefaultPath);
  if (!settings) {
    engine::Debug::LogError("[PopUpManager] No offer list at " + std::string(PopUpSettings::DefaultPath));
    return nullptr;
  }
  RectTransform* layer = UiBuilder::Stretched(canvas, std::string(ManagerName));
  auto* manager = layer->gameObject()->AddComponent<PopUpManager>();
  // The manager gets its own copy, so changes to its list leave the loaded record untouched.
  manager->settings = *settings;
  manager->_parent = layer->gameObject()->transform();
  return manager;
}

}  // namespace tarn
