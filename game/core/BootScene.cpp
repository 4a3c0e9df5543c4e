#include "game/core/BootScene.h"

#include <string>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "game/core/DontDestroyElement.h"
#include "game/core/GameInitializer.h"
#include "game/core/MainSceneService.h"
#include "game/core/ServiceResources.h"
#include "game/remote/FirstSessionLogger.h"
#include "game/remote/RemoteItem.h"

namespace tarn {

void BootScene::Register() {
  engine::SceneManager::RegisterScene(BuildIndex, std::string(Name), &BootScene::Build);
}

void BootScene::Build() {
  // Both objects outlive the boot scene: services read the resources at any time and
  // live exactly as long as the initializer.
  engine::GameObject* initializer = engine::GameObject::Create("GameInitializer");
  initializer->AddComponent<GameInitializer>();
  initializer->AddComponent<DontDestroyElement>();
  // Kept with the initializer, so focus changes of the whole first session are reported.
  initializer->AddComponent<FirstSessionLogger>();

  engine::GameObject* resourcesObject = engine::GameObject::Create("ServiceResources");
  auto* resources = resourcesObject->AddComponent<ServiceResources>();
  resources->LoadingMenuData = engine::Resources::Load<LoadingMenuData>(LoadingMenuDataPath);
  resources->ConfigData = RemoteConfigData::Load(RemoteConfigDataPath);
  resourcesObject->AddComponent<DontDestroyElement>();
}

}  // namespace tarn
