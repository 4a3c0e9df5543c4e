/*
 * Builds the duel's objects in code: the bots, the two overlays, and the manager with its
 * countdown and banner. RegisterTemplates stores the builders under path constants, and AddTo
 * hands the same overlay paths to the screens, so those constants link a hunt type to the overlay
 * it gets. The builders fill the component fields that the running code reads later, and panels
 * that have to fade in start at alpha zero. BuildDamageOverlay borrows the career's row and
 * pointer templates, which must be loadable by the time it runs.
 */
#include "game/modes/hunting/HuntingSceneObjects.h"

#include <memory>

#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Animator.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/modes/career/CareerView.h"
#include "game/modes/career/MarkerController.h"
#include "game/modes/hunting/HuntingBot.h"
#include "game/modes/hunting/HuntingBotData.h"
#include "game/modes/hunting/HuntingBotsPath.h"
#include "game/modes/hunting/HuntingManager.h"
#include "game/modes/hunting/HuntingScreens.h"
#include "game/traffic/ai/BotCarBody.h"
#include "game/traffic/ai/BotTemplateBuilder.h"
#include "game/ui/UiBuilder.h"

namespace tarn {

namespace {

using engine::GameObject;
using engine::ui::CanvasGroup;
using engine::ui::RectTransform;

constexpr float kArrowsHeight = 1.2f;  // m above the roof
constexpr float kIconHeight = 2.0f;    // m above the roof

// Panels given a group here only display things. Alpha zero alone would still let a hidden panel
// catch touches, so raycasts and interaction are turned off and the controls underneath keep
// working.
CanvasGroup* Group(RectTransform* rect, float alpha) {
  auto* group = rect->gameObject()->AddComponent<CanvasGroup>();
  group->SetAlpha(alpha);
  group->SetInteractable(false);
  group->SetBlocksRaycasts(false);
  return group;
}

// The localisation key stays empty for labels whose text is written at run time, such as
// percentages, names, the clock and the gap; the fixed captions pass a key. The key comes last
// here but before the position in AddLabel, so take care when reordering arguments.
engine::ui::TextLabel* Label(RectTransform* parent, std::string name, std::string text, glm::vec2 position,
                             glm::vec2 size, std::string key = {}) {
  return UiBuilder::AddLabel(parent, std::move(name), std::move(text), std::move(key), position, size);
}

// A bar that shows a value and takes no drag.
engine::ui::Slider* Bar(RectTransform* parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
                        glm::vec2 size, float value) {
  // The name also picks the sprites: "PlayerHealthSlider" asks for "PlayerHealthSliderBack" and
  // "PlayerHealthSliderFill". Renaming a bar therefore changes its art as well as its object.
  RectTransform* rect = UiBuilder::Child(parent, name, anchor, position, size);
  UiBuilder::AddImage(rect, UiBuilder::Sprite(name + "Back", size))->SetRaycastTarget(false);
  RectTransform* fill = UiBuilder::Stretched(rect, "Fill");
  UiBuilder::AddImage(fill, UiBuilder::Sprite(name + "Fill", size))->SetRaycastTarget(false);
  auto* slider = rect->gameObject()->AddComponent<engine::ui::Slider>();
  slider->SetInteractable(false);
  slider->SetFillRect(fill);
  slider->SetValue(value);
  return slider;
}

// The new object takes its parent's layer, so the arrows stay on the same layer as the car they
// hang over.
GameObject* Child(GameObject* parent, const std::string& name, glm::vec3 localPosition) {
  GameObject* go = GameObject::Create(name);
  go->SetLayer(parent->layer());
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->SetLocalPosition(localPosition);
  return go;
}

// One health bar of the damage overlay with its percentage beside it.
void HealthBar(RectTransform* top, const char* side, float x, engine::Ref<engine::ui::Slider>& slider,
               std::vector<engine::Ref<engine::ui::TextGraphic>>& texts,
               engine::Ref<engine::ui::TextGraphic>& nickname) {
  // The side is the prefix of the three object names. With centres at -360 and 360 the two bars
  // are 720 apart, and at 560 wide each they leave a gap of 160 between them.
  const std::string name(side);
  slider = Bar(top, name + "HealthSlider", UiBuilder::Center, {x, -10.0F}, {560.0F, 30.0F}, 1.0F);
  // The text joins a list because UpdateHealth writes the percentage to every label in it. "100%"
  // matches the slider's starting value of 1.
  texts.emplace_back(Label(top, name + "HealthText", "100%", {x, -60.0F}, {200.0F, 50.0F}));
  nickname = Label(top, name + "Nickname", "", {x, 40.0F}, {400.0F, 50.0F});
}

}  // namespace

// RegisterTemplates uses this same path as its key, so a bot can be loaded only under exactly this
// prefix and type name.
std::string HuntingSceneObjects::BotPath(BotType type) { return std::string(BotPathPrefix) + ToString(type); }

// Takes the body, collider and wheels from the shared car builder and hands them to HuntingBot,
// then hangs the arrows and the icon above the roof. The returned root carries the bot component.
GameObject* HuntingSceneObjects::BuildBot(const BotCarModel& model) {
  BotCarParts car = BotCarBody::Build("Hunter" + ToString(model.Type), model.bodySize, model.mass);
  auto* bot = car.root->AddComponent<HuntingBot>();
  bot->rigid = car.body;
  bot->botCollider = car.collider;
  // Wheel colliders and wheel meshes are paired by index, so car.meshes needs an entry for each
  // wheel, in the same order.
  for (std::size_t i = 0; i < car.wheels.size(); ++i) {
    bot->wheelColliders.emplace_back(car.wheels[i]);
    bot->wheelModels.emplace_back(car.meshes[i]);
  }
  // Height of the roof above the car's root. A body 1.4 high puts it at BodyLift + 1.4, the arrows
  // at BodyLift + 2.6 and the icon at BodyLift + 3.4, so both follow the size of the model.
  const float roof = BotTemplateBuilder::BodyLift + model.bodySize.y;

  // The arrows over the waiting bot: the player sees whom to catch.
  GameObject* arrows = Child(car.root, "Arrows", {0.0f, roof + kArrowsHeight, 0.0f});
  arrows->AddComponent<engine::MeshFilter>()->SetSharedMesh(
      engine::CreateBoxMesh("HuntingArrows", {0.6f, 0.6f, 1.2f}));
  arrows->AddComponent<engine::MeshRenderer>();
  // Built hidden, because a bot made from the template is not yet waiting for the player.
  arrows->SetActive(false);
  bot->arrows = arrows;

  // The racing bot's icon, drawn in the world over the car.
  GameObject* iconRoot = engine::ui::CreateUIObject("BotIconCanvas", car.root->transform());
  iconRoot->transform()->SetLocalPosition({0.0f, roof + kIconHeight, 0.0f});
  auto* canvas = iconRoot->AddComponent<engine::ui::Canvas>();
  canvas->SetRenderMode(engine::ui::RenderMode::WorldSpace);
  auto* iconRect = iconRoot->GetComponent<RectTransform>();
  // The canvas is in world space, so this size is in world units, not pixels: the icon is one unit
  // square.
  iconRect->SetSizeDelta({1.0F, 1.0F});
  RectTransform* iconImage = UiBuilder::Stretched(iconRect, "BotIcon");
  bot->botIcon = UiBuilder::AddImage(iconImage, UiBuilder::Sprite("HuntingBotIcon", {1.0F, 1.0F}));
  bot->botIcon->SetRaycastTarget(false);
  bot->canvas = canvas;

  if (model.wings) BotCarBody::AddWings(car, model.bodySize);
  return car.root;
}

// Creates the overlay's widgets and stores each in the DamageHuntUIVariant field that its methods
// use. No duel data is read here; names, standings and health arrive once the strategy has made an
// instance.
GameObject* HuntingSceneObjects::BuildDamageOverlay() {
  GameObject* root = engine::ui::CreateUIObject("DamageHunt");
  UiBuilder::AddCanvas(root, OverlaySortingOrder);
  auto* rootRect = UiBuilder::Stretch(root->GetComponent<RectTransform>());
  auto* view = root->AddComponent<DamageHuntUIVariant>();

  // The top panel: both health bars and names; it moves down under the top menu.
  RectTransform* top =
      UiBuilder::Child(rootRect, "TopPanel", UiBuilder::Top, {0.0F, 0.0F}, {1400.0F, 200.0F});
  view->topPanel = top;
  // The top panel, the standings and the markers start at alpha zero, and ShowAnimation fades
  // these three in together.
  view->topCanvasGroup = Group(top, 0.0F);
  HealthBar(top, "Player", -360.0F, view->playerHealthSlider, view->playersHealthText, view->playerNickname);
  HealthBar(top, "Bot", 360.0F, view->botHealthSlider, view->botsHealthText, view->botNickname);

  // The clock of the duel.
  RectTransform* info = UiBuilder::Child(rootRect, "Info", UiBuilder::Top, {0.0F, -240.0F}, {300.0F, 60.0F});
  // The clock starts visible because ShowAnimation does not touch this group; HideAnimation clears
  // it at the end.
  view->infoCanvasGroup = Group(info, 1.0F);
  view->_timerText = Label(info, "Timer", "00:00", {0.0F, 0.0F}, {300.0F, 60.0F});

  // The two cars' standings, the career's rows.
  RectTransform* list =
      UiBuilder::Child(rootRect, "PlayersPanel", UiBuilder::TopLeft, {300.0F, -300.0F}, {540.0F, 220.0F});
  view->playersCanvasGroup = Group(list, 0.0F);
  auto* panel = list->gameObject()->AddComponent<PlayersHuntUIPanel>();
  panel->yourPosition = Label(list, "YourPosition", "", {0.0F, 80.0F}, {200.0F, 60.0F});
  RectTransform* grid = UiBuilder::Child(list, "Grid", UiBuilder::Center, {0.0F, -30.0F}, {540.0F, 130.0F});
  auto* layout = grid->gameObject()->AddComponent<engine::ui::VerticalLayoutGroup>();
  // With size control and forced expansion off, the rows keep the size of their own template and
  // the layout only stacks them.
  layout->SetChildControlWidth(false);
  layout->SetChildControlHeight(false);
  layout->SetChildForceExpandWidth(false);
  layout->SetChildForceExpandHeight(false);
  panel->gridParent = grid->transform();
  // The panel creates its rows from this template in SetPlayers; if it is null, no rows are made.
  panel->itemPrefab = engine::Resources::LoadTemplate(CareerView::RowPath);
  view->PlayerHuntUIPanel = panel;

  // The pointer to the bot.
  RectTransform* markers = UiBuilder::Stretched(rootRect, "MarkerController");
  view->markerCanvasGroup = Group(markers, 0.0F);
  auto* controller = markers->gameObject()->AddComponent<MarkerController>();
  controller->markerData = MarkerData::Load();
  controller->markerPrefab = engine::Resources::LoadTemplate(CareerView::PointerPath);
  view->MarkerController = controller;
  return root;
}

// This overlay has no canvas group, so it appears at once and is removed without a fade. The
// view's model is left unset here: DistanceHuntUIStrategy::StartHunt supplies it, and Update does
// nothing until then.
GameObject* HuntingSceneObjects::BuildDistanceOverlay() {
  GameObject* root = engine::ui::CreateUIObject("DistanceHunt");
  UiBuilder::AddCanvas(root, OverlaySortingOrder);
  auto* rootRect = UiBuilder::Stretch(root->GetComponent<RectTransform>());
  auto* view = root->AddComponent<DistanceHuntUIVariant>();
  RectTransform* panel =
      UiBuilder::Child(rootRect, "GapPanel", UiBuilder::Top, {0.0F, -80.0F}, {500.0F, 100.0F});
  view->gapText = Label(panel, "GapToWin", "", {0.0F, 0.0F}, {500.0F, 100.0F});
  return root;
}

// Has to run before anything loads one of these paths. Each bot builder captures its model by
// value, since the loop's reference does not outlive the iteration while the stored function does.
void HuntingSceneObjects::RegisterTemplates() {
  for (const BotCarModel& model : BotTemplateBuilder::Models())
    engine::Resources::RegisterTemplate(BotPath(model.Type), [model] { return BuildBot(model); });
  engine::Resources::RegisterTemplate(std::string(DamageHuntPath), [] { return BuildDamageOverlay(); });
  engine::Resources::RegisterTemplate(std::string(DistanceHuntPath), [] { return BuildDistanceOverlay(); });
}

// Makes the manager under the scene and its screens under the interface, then links them. The ui
// object must have a RectTransform, because the screens' root is stretched over it.
HuntingManager* HuntingSceneObjects::AddTo(GameObject* scene, GameObject* ui) {
  GameObject* holder = GameObject::Create("Hunting");
  holder->transform()->SetParent(scene->transform(), false);
  auto* manager = holder->AddComponent<HuntingManager>();
  manager->_data = LoadHuntingOpponents();
  // A missing table is logged and the set-up goes on, so the caller still gets a manager, with its
  // path data left as it was constructed.
  if (const auto paths = engine::Resources::Load<HuntingBotsPath>(BotsPathAsset))
    manager->_pathData = *paths;
  else
    engine::Debug::LogError("[Hunting] no bot table at " + std::string(BotsPathAsset) + ": no bot comes");
  auto* rewards = holder->AddComponent<HuntingRewardsManager>();
  rewards->reward = {CurrencyType::Money, RewardMoney};
  manager->_huntingRewardsManager = rewards;

  auto* uiRect = ui->GetComponent<RectTransform>();
  RectTransform* root = UiBuilder::Stretched(uiRect, "HuntingUIRoot");
  manager->_mainUIRoot = root;
  auto* screens = root->gameObject()->AddComponent<HuntingUIManager>();
  // A hunt type without an entry here gets no overlay: OnHuntStart logs it and returns. A new type
  // needs both a line here and a registered template.
  screens->_huntUIVariants = {{HuntType::Damaged, std::string(DamageHuntPath)},
                              {HuntType::Distance, std::string(DistanceHuntPath)}};

  // The countdown while the player stays near the waiting bot.
  RectTransform* countdown =
      UiBuilder::Child(root, "PreHunt", UiBuilder::Bottom, {0.0F, 260.0F}, {700.0F, 120.0F});
  screens->_preHuntCanvasGroup = Group(countdown, 0.0F);
  Label(countdown, "PreHuntText", "Stay close to start the duel", {0.0F, 30.0F}, {700.0F, 50.0F},
        "Hunt_Countdown");
  // Starts empty, unlike the health bars; UpdatePreHuntUI fills it with the progress.
  screens->_preHuntSlider =
      Bar(countdown, "PreHuntSlider", UiBuilder::Center, {0.0F, -30.0F}, {600.0F, 24.0F}, 0.0F);

  // The result banner: the animator's "Win" and "Lose" show their captions.
  RectTransform* finish =
      UiBuilder::Child(root, "HuntFinish", UiBuilder::Center, {0.0F, 200.0F}, {900.0F, 160.0F});
  screens->_finishCanvasGroup = Group(finish, 0.0F);
  auto* animator = finish->gameObject()->AddComponent<engine::Animator>();
  animator->SetRuntimeAnimatorController("HuntingBanner");
  animator->SetBool("Win", false);
  animator->SetBool("Lose", false);
  // The screens and the banner share this one animator: HuntingUIManager sets "Win" or "Lose" on
  // it, and HuntingBanner reads them back to switch the captions.
  screens->_animator = animator;
  auto* banner = finish->gameObject()->AddComponent<HuntingBanner>();
  banner->animator = animator;
  engine::ui::TextLabel* win = Label(finish, "Win", "Duel won", {0.0F, 0.0F}, {900.0F, 160.0F}, "Hunt_Win");
  engine::ui::TextLabel* lose =
      Label(finish, "Lose", "Duel lost", {0.0F, 0.0F}, {900.0F, 160.0F}, "Hunt_Lose");
  // Both captions start off, in line with the two false parameters above.
  win->gameObject()->SetActive(false);
  lose->gameObject()->SetActive(false);
  banner->win = win->gameObject();
  banner->lose = lose->gameObject();
  manager->_huntingUIManager = screens;
  // `_enableInModes` stays empty: nothing reads it, and nothing in the game initialises the manager.
  return manager;
}

}  // namespace tarn
