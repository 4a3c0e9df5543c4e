#include "game/core/MenuScene.h"

#include <string>

#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "game/core/ScriptInitialize.h"
#include "game/network/LobbySceneObjects.h"
#include "game/scene/Linker.h"

namespace tarn {

void MenuScene::Register() {
  engine::SceneManager::RegisterScene(BuildIndex, std::string(Name), &MenuScene::Build);
}

void MenuScene::AddBuilder(std::function<void()> builder) {
  engine::Statics<State>().builders.push_back(std::move(builder));
}

void MenuScene::Build() {
  // The registry comes first: the menu's components register into it as they are made.
  engine::GameObject::Create("Linker")->AddComponent<Linker>();
  engine::GameObject* initializer = engine::GameObject::Create("MenuSceneInitializer");
  auto* scripts = initializer->AddComponent<MenuSceneInitializer>();
  // A copy: a builder may register further builders for the next load.
  const auto builders = engine::Statics<State>().builders;
  for (const auto& build : builders)
    if (build) build();
  LobbySceneObjects::AddTo(*scripts);
}

}  // namespace tarn
