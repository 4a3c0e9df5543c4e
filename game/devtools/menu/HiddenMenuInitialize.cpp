// The hidden menu's start-up part: the root object and its empty root canvas, made at
// every start before the first scene. A build without the developer tools compiles only
// this part of the menu.

#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/json/JsonUtility.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/devtools/kit/CanvasConstructor.h"
#include "game/devtools/menu/HiddenMenu.h"
#include "game/devtools/menu/HiddenMenuSettings.h"
#include "game/devtools/menu/HiddenMenuState.h"

namespace tarn {

std::shared_ptr<HiddenMenuSettings> HiddenMenuSettings::Load() {
  return engine::Resources::Load<HiddenMenuSettings>(Path);
}

void HiddenMenu::InstallHooks(engine::Application& app) {
  app.AddStartupHook(engine::StartupStage::BeforeSceneLoad, &HiddenMenu::Initialize);
}

void HiddenMenu::Initialize() {
  HiddenMenuState& state = engine::Statics<HiddenMenuState>();
  state._settings = HiddenMenuSettings::Load();
  engine::GameObject* root = engine::GameObject::Create(std::string(ROOT_NAME));
  state._behaviour = root->AddComponent<HiddenMenuBehaviour>();
  auto [canvas, rect] =
      CanvasConstructor::CreateCanvas(std::string(CANVAS_NAME), engine::ui::RenderMode::ScreenSpaceOverlay);
  rect->transform()->SetParent(root->transform(), false);
  state.RootCanvas = canvas;
  engine::DontDestroyOnLoad(root);
  // A missing settings asset leaves the engine's default sorting order.
  if (!state._settings) return;
  canvas->SetSortingOrder(state._settings->RootCanvasSortingOrder());
}

engine::ui::Canvas* HiddenMenu::RootCanvas() { return engine::Statics<HiddenMenuState>().RootCanvas.Get(); }

void HiddenMenu::SetRootCanvas(engine::ui::Canvas* canvas) {
  engine::Statics<HiddenMenuState>().RootCanvas = canvas;
}

}  // namespace tarn
