#include "game/events/modes/TleSceneObjects.h"

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "game/events/TLEModeController.h"
#include "game/events/modes/RaceTLEModeController.h"
#include "game/events/ui/RaceTLEUIController.h"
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

TLEModeController* TleSceneObjects::AddTo(engine::GameObject* scene, engine::GameObject* ui,
                                          SceneInitializer& initializer) {
  engine::GameObject* events = Child(scene, "TLE");
  // A canvas of its own: the result panel stays when the driving screens are hidden.
  engine::GameObject* canvas = engine::ui::CreateUIObject("RaceTLECanvas", scene->transform());
  UiBuilder::AddCanvas(canvas, CanvasSortingOrder);
  engine::GameObject* uiRoot = engine::ui::CreateUIObject("RaceTLEUIRoot", canvas->transform());
  UiBuilder::Stretch(uiRoot->GetComponent<engine::ui::RectTransform>());
  uiRoot->SetActive(false);
  auto* uiController = Child(events, "RaceTLEUIController")->AddComponent<RaceTLEUIController>();
  uiController->_uiRoot = uiRoot;
  auto* race = Child(events, "RaceTLEMode")->AddComponent<RaceTLEModeController>();
  race->_uiController = uiController;
  auto* controller = events->AddComponent<TLEModeController>();
  controller->_oldBehaviour = Child(events, "OldTLEMode")->AddComponent<OldTLEModeController>();
  controller->_availableModes.push_back({race, {TLEType::SakuraSpirit}});
  // pending: the collection event, which brings the mode's run for Halloween and Christmas
  auto* collection = Child(events, "CollectionTLEMode")->AddComponent<CollectionTLEModeController>();
  controller->_availableModes.push_back({collection, {TLEType::Halloween, TLEType::Christmas}});
  initializer._modes.emplace_back(controller);
  return controller;
}

}  // namespace tarn
