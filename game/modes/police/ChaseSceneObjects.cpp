#include "game/modes/police/ChaseSceneObjects.h"

#include "engine/core/Object.h"
#include "game/modes/police/ChaseModeController.h"
#include "game/modes/police/PoliceCarSpawner.h"
#include "game/scene/run/SceneInitializer.h"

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
  controller->_configPath = ConfigPath;
  controller->_mainUIRoot = Child(ui, "ChaseUIRoot")->transform();
  initializer._modes.emplace_back(controller);
  return controller;
}

}  // namespace tarn
