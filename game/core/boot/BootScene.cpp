/*
 * Assembles the first scene in code: the input hub, the initializer, the resource holder that
 * services read, the loading screen and the start-up timer. Register only hands Build to the scene
 * manager; objects appear when the scene loads. The order inside Build matters, since graphics
 * levels and the trigger listener have to be there before the initializer. Several objects carry
 * DontDestroyElement because later scenes go on using them, while the loading screen is wired here
 * and driven by its LoadScreen component.
 */
#include "game/core/boot/BootScene.h"

#include <array>
#include <memory>
#include <string>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/json/JsonUtility.h"
#include "engine/localization/Localization.h"
#include "engine/render/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/boot/GameInitializer.h"
#include "game/core/boot/LoadScreen.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/connectivity/InternetTriggerConnectionHandler.h"
#include "game/core/data/DontDestroyElement.h"
#include "game/core/services/ServiceResources.h"
#include "game/modes/career/CareerAdditionalRewardsVisualData.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/modes/career/CareerData.h"
#include "game/modes/hunting/HuntingBotData.h"
#include "game/player/PlayerSceneObjects.h"
#include "game/remote/RemoteItem.h"
#include "game/remote/analytics/FirstSessionLogger.h"
#include "game/ui/UiBuilder.h"
#include "game/ui/settings/SettingsSceneObjects.h"

namespace tarn {

namespace {

// The start-up panel stays at least this long unless everything is ready sooner.
constexpr float kPreloadSeconds = 3.0F;
// The loading screen draws over everything, the connection-failed panel included.
constexpr int kLoadScreenCanvasOrder = 100;
constexpr glm::vec2 kTipPictureSize{1920.0F, 1080.0F};
// The position in this list also picks the picture: the first key goes with LoadingTip1, the third
// with LoadingTip3. Adding a key therefore calls for a sprite with the next number.
constexpr std::array<const char*, 3> kTipKeys{"loading_tip_1", "loading_tip_2", "loading_tip_3"};

// Creates two panels under one canvas, a start-up panel and a loading panel with picture, tip, bar
// and percentage, then gives LoadScreen references to their parts. Both panels are left inactive,
// so nothing shows until something activates them.
void BuildLoadScreen() {
  using engine::ui::RectTransform;
  // The panels are children of the screen's object, so they survive scene loads with it.
  engine::GameObject* root = engine::ui::CreateUIObject("LoadScreen");
  UiBuilder::AddCanvas(root, kLoadScreenCanvasOrder);
  auto* rootRect = root->GetComponent<RectTransform>();

  RectTransform* startup = UiBuilder::Stretched(rootRect, "LoadingInit");
  auto* startupBack = startup->gameObject()->AddComponent<engine::ui::Image>();
  auto* animator = startup->gameObject()->AddComponent<engine::Animator>();
  // The animator starts disabled, and LoadScreen receives it below along with the panel it sits
  // on.
  animator->SetEnabled(false);
  engine::ui::TextLabel* dots =
      UiBuilder::AddLabel(startup, "LoadingText", "", "", {0.0F, -420.0F}, {400.0F, 80.0F}, 64.0F);
  dots->gameObject()->SetActive(false);
  startup->gameObject()->SetActive(false);

  RectTransform* panel = UiBuilder::Stretched(rootRect, "Loading");
  auto* fade = panel->gameObject()->AddComponent<engine::ui::CanvasGroup>();
  // Fully transparent at first, so the panel can be faded in from nothing once it is activated.
  fade->SetAlpha(0.0F);
  auto* picture = UiBuilder::Stretched(panel, "Background")->gameObject()->AddComponent<engine::ui::Image>();
  engine::ui::TextLabel* tip =
      UiBuilder::AddLabel(panel, "Tip", "", "", {0.0F, -300.0F}, {1400.0F, 120.0F}, 40.0F);
  auto* tipKey = tip->gameObject()->AddComponent<engine::ui::LocalizedLabel>();
  RectTransform* barRect =
      UiBuilder::Child(panel, "Bar", UiBuilder::Center, {0.0F, -420.0F}, {1200.0F, 40.0F});
  engine::ui::Image* bar = UiBuilder::AddImage(barRect, UiBuilder::Sprite("LoadingBar", {1200.0F, 40.0F}));
  // A filled image shows a part of its sprite, here growing horizontally, so progress changes the
  // fill and not the rectangle's width.
  bar->SetType(engine::ui::Image::Type::Filled);
  bar->SetFillMethod(engine::ui::Image::FillMethod::Horizontal);
  bar->SetRaycastTarget(false);
  engine::ui::TextLabel* percent =
      UiBuilder::AddLabel(panel, "Percent", "", "", {0.0F, -370.0F}, {300.0F, 60.0F});
  panel->gameObject()->SetActive(false);

  // The fields are assigned after AddComponent returns, so code that runs while the component is
  // being added must not rely on them.
  auto* screen = root->AddComponent<LoadScreen>();
  screen->screenData = std::make_shared<LoadScreenData>();
  for (std::size_t i = 0; i < kTipKeys.size(); ++i)
    screen->screenData->screens.push_back(LoadingSettings{
        // Indices start at zero and sprite names at one: i = 0 gives LoadingTip1 with
        // loading_tip_1.
        UiBuilder::Sprite("LoadingTip" + std::to_string(i + 1), kTipPictureSize), kTipKeys[i]});
  screen->localizationText = tipKey;
  screen->backgroundImage = picture;
  screen->fadeCanvas = fade;
  screen->loadingImage = bar;
  screen->loadingProscentText = percent;
  screen->loadingObject = panel->gameObject();
  screen->mainBackImage = startupBack;
  screen->animator = animator;
  screen->loadingInitObject = startup->gameObject();
  screen->loadingText = dots->gameObject();
  screen->textMeshPro = dots;
}

// The interface's event hub for every scene: scenes bring none of their own.
void BuildEventSystem() {
  engine::GameObject* events = engine::GameObject::Create("EventSystem");
  events->AddComponent<engine::ui::EventSystem>();
  events->AddComponent<engine::ui::StandaloneInputModule>();
  events->AddComponent<DontDestroyElement>();
}

}  // namespace

namespace {
// The localisation package's root, created once remote configuration completes.
const engine::Template* LocalizationTemplate() {
  constexpr const char* kPath = "Localization/[LocalizationManager]";
  // A template already known under this path is used as it is. Otherwise a builder is registered
  // and the template loaded again, so both routes return what the resource system holds, and a
  // later call finds the registered one here.
  if (const engine::Template* t = engine::Resources::LoadTemplate(kPath)) return t;
  engine::Resources::RegisterTemplate(kPath, [] {
    engine::GameObject* root = engine::GameObject::Create("[LocalizationManager]");
    root->AddComponent<engine::LocalizationManager>();
    return root;
  });
  return engine::Resources::LoadTemplate(kPath);
}
}  // namespace

void BootScene::Register() {
  // Build is passed as a function, not called; no object exists until the scene manager loads
  // build index 0.
  engine::SceneManager::RegisterScene(BuildIndex, std::string(Name), &BootScene::Build);
}

// Runs from top to bottom with ordering that must be kept: levels, input, trigger listener,
// initializer, resources, loading screen and finally the preload timer.
void BootScene::Build() {
  // The level the initializer restores must exist already.
  SettingsSceneObjects::InstallGraphicsLevels();
  BuildEventSystem();
  // Listening before any service starts, so the remote trigger list is never missed;
  // kept across loads, as remote configuration may complete in a later scene.
  engine::GameObject* triggers = engine::GameObject::Create("FakeInternetConnectionHandler");
  triggers->AddComponent<FakeInternetConnectionHandler>();
  triggers->AddComponent<DontDestroyElement>();

  // Both objects outlive the boot scene: services read the resources at any time and
  // live exactly as long as the initializer.
  engine::GameObject* initializer = engine::GameObject::Create("GameInitializer");
  // The pointer is kept because the car data checker is attached to this very initializer a few
  // lines down.
  auto* gameInitializer = initializer->AddComponent<GameInitializer>();
  initializer->AddComponent<DontDestroyElement>();
  // Kept with the initializer, so focus changes of the whole first session are reported.
  initializer->AddComponent<FirstSessionLogger>();
  PlayerSceneObjects::AddCarDataChecker(*gameInitializer);

  // The initializer exists before this holder does, and the fields are filled one after another
  // below. Code that runs while either component is being added must therefore not expect the
  // resources to be there.
  engine::GameObject* resourcesObject = engine::GameObject::Create("ServiceResources");
  auto* resources = resourcesObject->AddComponent<ServiceResources>();
  resources->LoadingMenuData = engine::Resources::Load<LoadingMenuData>(LoadingMenuDataPath);
  resources->ConfigData = RemoteConfigData::Load(RemoteConfigDataPath);
  resources->Localization = LocalizationTemplate();
  // The first path in the opponent list supplies the shared bot data, so that list must not be
  // empty and its order matters.
  resources->BotData = engine::Resources::Load<HuntingBotData>(HuntingOpponentPaths.front());
  resources->CareerLevelsDatas = engine::Resources::Load<CareerData>(CareerData::AssetPath);
  resources->CareerBotSettingsData =
      engine::Resources::Load<CareerBotSettingsData>(CareerBotSettingsData::AssetPath);
  resources->CareerAdditionalRewardsData =
      engine::Resources::Load<CareerAdditionalRewardsData>(CareerAdditionalRewardsData::AssetPath);
  resources->CareerAdditionalRewardsVisualData = engine::Resources::Load<CareerAdditionalRewardsVisualData>(
      CareerAdditionalRewardsVisualData::AssetPath);
  // The asset may be missing, in which case the icons are skipped. When it is there, both default
  // icons are set on the loaded object itself, so whoever reads it through the resources sees
  // them.
  if (const auto& visual = resources->CareerAdditionalRewardsVisualData) {
    visual->_defaultCategoryIcon = UiBuilder::Sprite("CareerRewardCategory", {128.0F, 128.0F});
    visual->_defaultItemIcon = UiBuilder::Sprite("CareerRewardItem", {128.0F, 128.0F});
  }
  resourcesObject->AddComponent<DontDestroyElement>();

  // The loading screen is built before the preload object, so it is already in place when
  // InitPreload is added.
  BuildLoadScreen();
  engine::GameObject* preload = engine::GameObject::Create("InitPreload");
  // The time is set after the component is added, so the three seconds are not yet visible to code
  // that runs during AddComponent.
  preload->AddComponent<InitPreload>()->_loadTime = kPreloadSeconds;
}

}  // namespace tarn
