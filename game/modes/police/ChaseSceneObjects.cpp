/*
 * Assembles the chase's objects in a driving scene: a controller with its police spawner on a
 * child object, and a separate canvas for the HUD. The controller is wired by setting its fields
 * directly. It is then handed to the scene initializer as one of its modes.
 */
#include "game/modes/police/ChaseSceneObjects.h"

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "game/modes/police/ChaseModeController.h"
#include "game/modes/police/PoliceCarSpawner.h"
#include "game/scene/run/SceneInitializer.h"
#include "game/ui/UiBuilder.h"

namespace tarn {

namespace {

engine::GameObject* Child(engine::GameObject* parent, const char* name) {
  engine::GameObject* go = engine::GameObject::Create(name);
  if (parent != nullptr) go->transform()->SetParent(parent->transform(), false);
  return go;
}

}  // namespace

ChaseModeController* ChaseSceneObjects::AddTo(engine::GameObject* scene, engine::GameObject* ui,
                                              SceneInitializer& initializer) {
  engine::GameObject* chase = Child(scene, "Chase");
  auto* spawner = Child(chase, "PoliceCarSpawner")->AddComponent<PoliceCarSpawner>();
  auto* controller = chase->AddComponent<ChaseModeController>();
  controller->_spawner = spawner;
  // PrepareMode loads the configuration from this path, so it must be set before the mode is
  // prepared.
  controller->_configPath = ConfigPath;
  // A canvas of its own: the scene's main interface is hidden when the result shows.
  engine::GameObject* canvas = engine::ui::CreateUIObject("ChaseCanvas", scene->transform());
  UiBuilder::AddCanvas(canvas, HudSortingOrder);
  engine::ui::RectTransform* root =
      UiBuilder::Stretched(canvas->GetComponent<engine::ui::RectTransform>(), "ChaseUIRoot");
  // The controller switches this root on and off and creates the HUD beneath it, while the canvas
  // object itself stays active.
  controller->_mainUIRoot = root->transform();
  initializer._modes.emplace_back(controller);
  return controller;
}

}  // namespace tarn
