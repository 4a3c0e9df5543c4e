/*
 * Builds the weekly events' objects of a scene in code and wires them together through their
 * fields. One event mode controller receives the race, the collection run and the quest-style
 * room, whose interface roots share a single canvas and start hidden. Interface objects are made
 * before the fields that point at them are set. The finished controller goes to the scene
 * initializer last, when its modes are already listed.
 */
#include "game/events/modes/TleSceneObjects.h"

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "game/events/TLEModeController.h"
#include "game/events/modes/CollectionTLEModeController.h"
#include "game/events/modes/OldTLEModeController.h"
#include "game/events/modes/RaceTLEModeController.h"
#include "game/events/room/EventGameOverVariant.h"
#include "game/events/room/EventTimer.h"
#include "game/events/room/EventtemsCollectorManager.h"
#include "game/events/ui/RaceTLEUIController.h"
#include "game/scene/run/SceneInitializer.h"
#include "game/ui/UiBuilder.h"

namespace tarn {

namespace {

// With a null parent the new object is left unparented.
engine::GameObject* Child(engine::GameObject* parent, const char* name) {
  engine::GameObject* go = engine::GameObject::Create(name);
  if (parent != nullptr) go->transform()->SetParent(parent->transform(), false);
  return go;
}

// The root is returned inactive, so what is built under it stays out of sight until the root is
// activated.
engine::GameObject* HiddenRoot(engine::GameObject* canvas, const char* name) {
  engine::GameObject* root = engine::ui::CreateUIObject(name, canvas->transform());
  UiBuilder::Stretch(root->GetComponent<engine::ui::RectTransform>());
  root->SetActive(false);
  return root;
}

// The collection run's counter, timer and the parent of its final panel.
CollectionTLEUIController* AddCollectionUI(engine::GameObject* events, engine::GameObject* canvas) {
  engine::GameObject* uiRoot = HiddenRoot(canvas, "CollectionTLEUIRoot");
  auto* ui = Child(events, "CollectionTLEUIController")->AddComponent<CollectionTLEUIController>();
  ui->_uiRoot = uiRoot;
  ui->_collectItemsViewer = Child(uiRoot, "ItemsCounter")->AddComponent<EventtemsCollectorManager>();
  ui->_timer = Child(uiRoot, "Timer")->AddComponent<EventTimer>();
  // A separate stretched node, so the final panel gets the whole canvas area and stays apart from
  // the counter and the timer.
  engine::GameObject* panelRoot = engine::ui::CreateUIObject("FinalPanelRoot", uiRoot->transform());
  UiBuilder::Stretch(panelRoot->GetComponent<engine::ui::RectTransform>());
  ui->_finalPanelRoot = panelRoot;
  return ui;
}

// The quest-style room's counter, timer and result panel.
OldTLEModeController* AddQuestRoom(engine::GameObject* events, engine::GameObject* canvas) {
  engine::GameObject* uiRoot = HiddenRoot(canvas, "EventRoomUIRoot");
  auto* room = Child(events, "OldTLEMode")->AddComponent<OldTLEModeController>();
  room->_uiRoot = uiRoot;
  room->_eventDataSettings = EventDataSettings::Load();
  room->_collectItemsViewer = Child(uiRoot, "ItemsCounter")->AddComponent<EventtemsCollectorManager>();
  room->_timer = Child(uiRoot, "Timer")->AddComponent<EventTimer>();
  room->_gameoverPanelController = Child(uiRoot, "GameOver")->AddComponent<EventGameOverPanelController>();
  return room;
}

}  // namespace

// Everything made here hangs under the scene object, controllers below one node and interface
// below the canvas. The returned pointer is the same controller that the initializer lists.
TLEModeController* TleSceneObjects::AddTo(engine::GameObject* scene, engine::GameObject* ui,
                                          SceneInitializer& initializer) {
  engine::GameObject* events = Child(scene, "TLE");
  // A canvas of its own: the result panel stays when the driving screens are hidden.
  engine::GameObject* canvas = engine::ui::CreateUIObject("RaceTLECanvas", scene->transform());
  UiBuilder::AddCanvas(canvas, CanvasSortingOrder);
  engine::GameObject* uiRoot = engine::ui::CreateUIObject("RaceTLEUIRoot", canvas->transform());
  UiBuilder::Stretch(uiRoot->GetComponent<engine::ui::RectTransform>());
  // Only this root is switched off, not the canvas, because the roots of the other modes hang on
  // that canvas too.
  uiRoot->SetActive(false);
  auto* uiController = Child(events, "RaceTLEUIController")->AddComponent<RaceTLEUIController>();
  uiController->_uiRoot = uiRoot;
  auto* race = Child(events, "RaceTLEMode")->AddComponent<RaceTLEModeController>();
  race->_uiController = uiController;
  auto* controller = events->AddComponent<TLEModeController>();
  // The quest-style room has a field of its own and no event types, unlike the modes listed below.
  controller->_oldBehaviour = AddQuestRoom(events, canvas);
  controller->_availableModes.push_back({race, {TLEType::SakuraSpirit}});
  auto* collection = Child(events, "CollectionTLEMode")->AddComponent<CollectionTLEModeController>();
  collection->_uiController = AddCollectionUI(events, canvas);
  // One mode object can serve several event types: Halloween and Christmas both lead to this
  // collection run, while the race is listed for SakuraSpirit alone.
  controller->_availableModes.push_back({collection, {TLEType::Halloween, TLEType::Christmas}});
  initializer._modes.emplace_back(controller);
  return controller;
}

}  // namespace tarn
