#include "game/core/boot/MenuScene.h"

#include <string>

#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/core/boot/ScriptInitialize.h"
#include "game/network/LobbySceneObjects.h"
#include "game/scene/run/Linker.h"
#include "game/ui/EventMenuObjects.h"
#include "game/ui/menu/MainMenuObjects.h"
#include "game/ui/menu/MenuController.h"
#include "game/ui/settings/SettingsSceneObjects.h"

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
  // The hub drives the garage stand and the player's objects, so it comes after them.
  const MainMenuObjects::Built menu = MainMenuObjects::Build(*scripts);
  if (engine::Transform* panel = menu.canvas->transform()->Find("MainPanel"))
    if (auto* rect = panel->GetComponent<engine::ui::RectTransform>())
      EventMenuObjects::Build(*rect, *scripts);
  // The settings screen is the hub's settings panel: the hub shows and hides it, and its
  // close button goes back through the hub.
  const SettingsScreen settings = SettingsSceneObjects::AddTo(menu.canvas->transform());
  menu.hub->settingsPanel = settings.settingsPanel;
  if (settings.closeButton != nullptr) {
    MenuController* hub = menu.hub;
    settings.closeButton->onClick.AddPersistentListener(hub, "CloseSettings",
                                                        [hub] { hub->CloseSettings(); });
  }
  // The lobby after the hub: it takes over the room panel and lobby manager the hub made.
  LobbySceneObjects::AddTo(*scripts);
}

}  // namespace tarn
