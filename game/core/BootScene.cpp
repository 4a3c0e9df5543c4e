#include "game/core/BootScene.h"

#include <memory>
#include <string>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "game/core/DontDestroyElement.h"
#include "engine/localization/Localization.h"
#include "game/core/GameInitializer.h"
#include "game/player/PlayerSceneObjects.h"
#include "game/core/LoadScreen.h"
#include "game/core/MainSceneService.h"
#include "game/core/ServiceResources.h"
#include "game/remote/FirstSessionLogger.h"
#include "game/remote/RemoteItem.h"

namespace tarn {

namespace {

// The start-up panel stays at least this long unless everything is ready sooner.
constexpr float kPreloadSeconds = 3.0F;

void BuildLoadScreen() {
  // The panels are children of the screen's object, so they survive scene loads with it.
  engine::GameObject* root = engine::GameObject::Create("LoadScreen");
  auto child = [root](const char* name) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetParent(root->transform(), false);
    go->SetActive(false);
    return go;
  };
  engine::GameObject* startup = child("LoadingInit");
  engine::GameObject* dots = child("LoadingText");
  dots->transform()->SetParent(startup->transform(), false);
  engine::GameObject* panel = child("Loading");
  auto* screen = root->AddComponent<LoadScreen>();
  screen->loadingInitObject = startup;
  screen->loadingText = dots;
  screen->loadingObject = panel;
  screen->screenData = std::make_shared<LoadScreenData>();
  screen->screenData->screens.push_back(LoadingSettings{nullptr, "loading_tip_1"});
}

}  // namespace

namespace {
// The localisation package's root, created once remote configuration completes.
const engine::Template* LocalizationTemplate() {
  constexpr const char* kPath = "Localization/[LocalizationManager]";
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
  engine::SceneManager::RegisterScene(BuildIndex, std::string(Name), &BootScene::Build);
}

void BootScene::Build() {
  // Both objects outlive the boot scene: services read the resources at any time and
  // live exactly as long as the initializer.
  engine::GameObject* initializer = engine::GameObject::Create("GameInitializer");
  auto* gameInitializer = initializer->AddComponent<GameInitializer>();
  initializer->AddComponent<DontDestroyElement>();
  // Kept with the initializer, so focus changes of the whole first session are reported.
  initializer->AddComponent<FirstSessionLogger>();
  PlayerSceneObjects::AddCarDataChecker(*gameInitializer);

  engine::GameObject* resourcesObject = engine::GameObject::Create("ServiceResources");
  auto* resources = resourcesObject->AddComponent<ServiceResources>();
  resources->LoadingMenuData = engine::Resources::Load<LoadingMenuData>(LoadingMenuDataPath);
  resources->ConfigData = RemoteConfigData::Load(RemoteConfigDataPath);
  resources->Localization = LocalizationTemplate();
  resourcesObject->AddComponent<DontDestroyElement>();

  BuildLoadScreen();
  engine::GameObject* preload = engine::GameObject::Create("InitPreload");
  preload->AddComponent<InitPreload>()->_loadTime = kPreloadSeconds;
}


}  // namespace tarn
