/*
 * Builds the finish trigger and wires the career race into a driving scene. RegisterTemplates
 * hands over the finish as a builder under its path, while AddTo creates the career objects, gives
 * the two spawners their loaded data and the controller its spawners. The controller is then put
 * on the initializer's list of modes.
 */
#include "game/modes/career/CareerSceneObjects.h"

#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/physics/Collider.h"
#include "game/modes/career/CareerBotData.h"
#include "game/modes/career/CareerBotSpawner.h"
#include "game/modes/career/CareerController.h"
#include "game/modes/career/CareerFinishSpawner.h"
#include "game/modes/career/CareerFinishTrigger.h"
#include "game/modes/hunting/HuntingBotsPath.h"
#include "game/scene/road/FloatingOriginTracker.h"
#include "game/scene/run/SceneInitializer.h"

namespace tarn {

namespace {

// Passing false to SetParent keeps the child's local placement relative to the new parent; a null
// parent leaves the object at the scene root.
engine::GameObject* Child(engine::GameObject* parent, const char* name) {
  engine::GameObject* go = engine::GameObject::Create(name);
  if (parent != nullptr) go->transform()->SetParent(parent->transform(), false);
  return go;
}

}  // namespace

engine::GameObject* CareerSceneObjects::BuildFinish() {
  engine::GameObject* finish = engine::GameObject::Create("CareerFinish");
  auto* line = finish->AddComponent<engine::BoxCollider>();
  line->SetIsTrigger(true);
  // Raising the centre by half the height stands the box on the object's origin: with a height of
  // 8 it spans y 0 to 8, not -4 to 4.
  line->SetCenter({0.0f, FinishHeight * 0.5f, 0.0f});
  line->SetSize({FinishWidth, FinishHeight, FinishDepth});
  finish->AddComponent<CareerFinishTrigger>();
  finish->AddComponent<FloatingOriginTracker>();
  return finish;
}

void CareerSceneObjects::RegisterTemplates() {
  engine::Resources::RegisterTemplate(FinishPath, [] { return BuildFinish(); });
}

CareerController* CareerSceneObjects::AddTo(engine::GameObject* scene, engine::GameObject* ui,
                                            SceneInitializer& initializer) {
  engine::GameObject* career = Child(scene, "Career");
  auto* spawner = Child(career, "CareerBotSpawner")->AddComponent<CareerBotSpawner>();
  spawner->huntingBotDatas = engine::Resources::Load<CareerBotData>(CareerBotData::AssetPath);
  spawner->huntingBotsPath = engine::Resources::Load<HuntingBotsPath>(HuntingBotsPath::AssetPath);
  auto* finish = Child(career, "CareerFinishSpawner")->AddComponent<CareerFinishSpawner>();
  finish->careerFinishData = engine::Resources::Load<CareerFinishData>(CareerFinishData::AssetPath);

  auto* controller = career->AddComponent<CareerController>();
  // These fields are filled after AddComponent has returned, so the controller cannot use them
  // while it is being added.
  controller->botSpawner = spawner;
  controller->careerFinishSpawner = finish;
  controller->_mainUIRoot = Child(ui, "CareerUIRoot")->transform();
  controller->_mainViewPrefabPath = HudPath;
  initializer._modes.emplace_back(controller);
  return controller;
}

}  // namespace tarn
