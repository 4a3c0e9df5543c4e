/*
 * Builds the seasonal objects of the main menu in code and registers templates for those made on
 * demand. Build creates the plant, the props manager and the event button's place, then links them
 * to the initializer. The props manager and the button's place refer to templates by path, so
 * RegisterTemplates has to run before those paths are loaded. The paths used here and in the data
 * records must match the registered ones exactly.
 */
#include "game/ui/EventMenuObjects.h"

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/boot/ScriptInitialize.h"
#include "game/ui/DevOpsEventButtonPosition.h"
#include "game/ui/EventMainMenuButton.h"
#include "game/ui/MenuDevOpsController.h"
#include "game/ui/PropsManager.h"
#include "game/ui/UiBuilder.h"

namespace tarn {

namespace {

using engine::GameObject;

constexpr glm::vec2 kButtonSize{220.0F, 220.0F};
constexpr glm::vec2 kPositionPlace{170.0F, 120.0F};  // from the main panel's left edge
constexpr const char* kPumpkinPath = "Props/HalloweenPumpkin";
constexpr const char* kTreePath = "Props/ChristmasTree";
// Beside the garage stand, on the floor.
constexpr glm::vec3 kPlantPlace{-4.0F, 0.0F, 3.0F};
constexpr glm::vec3 kPumpkinPlace{4.0F, 0.0F, 3.0F};

// The result becomes part of both a template path and a sprite name, so changing a string here
// also changes the path that records must use. For PoliceCar, ButtonPath gives
// "UI/Event/Button_PoliceCar". None and values outside the enum give "None".
const char* KindName(EventPopUp kind) {
  switch (kind) {
    case EventPopUp::E36:
      return "E36";
    case EventPopUp::Lexus:
      return "Lexus";
    case EventPopUp::Porsche911:
      return "Porsche911";
    case EventPopUp::CLS:
      return "CLS";
    case EventPopUp::PoliceCar:
      return "PoliceCar";
    case EventPopUp::None:
      break;
  }
  return "None";
}

// Makes a plain box with a mesh and a material of its own on each call, so changing one object's
// material does not affect another.
GameObject* Solid(const std::string& name, glm::vec3 at, glm::vec3 size) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetPosition(at);
  go->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::CreateBoxMesh(name, size));
  engine::MaterialPtr material = engine::Material::Create("Lit");
  material->SetName(name);
  go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::move(material));
  return go;
}

GameObject* BuildButton(EventPopUp kind) {
  GameObject* root = engine::ui::CreateUIObject(std::string(EventMenuObjects::ButtonName));
  auto* rect = root->GetComponent<engine::ui::RectTransform>();
  // Zero offset from the centre and the same size as the place made in Build, so the button covers
  // that place.
  UiBuilder::Place(rect, UiBuilder::Center, {0.0F, 0.0F}, kButtonSize);
  engine::ui::Image* image =
      UiBuilder::AddImage(rect, UiBuilder::Sprite(std::string("EventButton_") + KindName(kind), kButtonSize));
  auto* button = root->AddComponent<engine::ui::Button>();
  button->SetTargetGraphic(image);
  UiBuilder::AddLabel(rect, "Text", "Event", "Event", {0.0F, -70.0F}, {kButtonSize.x, 60.0F});
  // Added after the button, so it finds it and listens to its clicks.
  root->AddComponent<EventMainMenuButton>()->_eventPopUpType = kind;
  return root;
}

}  // namespace

std::string EventMenuObjects::ButtonPath(EventPopUp kind) {
  return std::string("UI/Event/Button_") + KindName(kind);
}

void EventMenuObjects::RegisterTemplates() {
  // Just these three kinds get a button template here. A record naming the path of another kind
  // needs its own registration, or DevOpsEventButtonPosition::Init logs a warning and places
  // nothing. The kind is captured by value because the builder can run after the loop has ended.
  for (EventPopUp kind : {EventPopUp::E36, EventPopUp::Lexus, EventPopUp::Porsche911})
    engine::Resources::RegisterTemplate(ButtonPath(kind), [kind] { return BuildButton(kind); });
  engine::Resources::RegisterTemplate(kPumpkinPath, [] {
    return Solid("HalloweenPumpkin", kPumpkinPlace, {0.8F, 0.7F, 0.8F});
  });
  engine::Resources::RegisterTemplate(kTreePath, [] {
    // Shares kPlantPlace with the plant, so moving that constant moves both and the tree still
    // stands where the hidden plant was.
    return Solid("ChristmasTree", kPlantPlace, {1.4F, 3.0F, 1.4F});
  });
}

void EventMenuObjects::Build(engine::ui::RectTransform& mainPanel, MenuSceneInitializer& initializer) {
  // Made first because the Christmas set below needs the object itself for its hide list, while
  // the tree is named only by its template path.
  GameObject* plant = Solid(std::string(PlantName), kPlantPlace, {0.8F, 1.4F, 0.8F});

  auto* props = GameObject::Create("PropsManager")->AddComponent<PropsManager>();
  props->_sourceData = engine::Resources::Load<QuestDependPropsData>(QuestDependPropsData::ResourcePath);
  PropsManager::EventPropsData christmas;
  christmas.QuestID = ChristmasQuestId;
  christmas.LoadProps = {kTreePath};
  christmas.HideProps = {plant};
  props->_deffaultPropsData.push_back(std::move(christmas));
  initializer.propsManager = props;

  engine::ui::RectTransform* place =
      UiBuilder::Child(&mainPanel, std::string(PositionName), UiBuilder::Left, kPositionPlace, kButtonSize);
  auto* position = place->gameObject()->AddComponent<DevOpsEventButtonPosition>();
  position->eventMainMenuData =
      engine::Resources::Load<EventMainMenuData>(DevOpsEventButtonPosition::DataPath);

  auto* controller = GameObject::Create("MenuDevOpsController")->AddComponent<MenuDevOpsController>();
  // The controller gets its place before it joins the initializer's scripts, so it is already
  // wired when the initializer reaches it.
  controller->_devOpsEventButtonPosition = position;
  initializer.scripts.emplace_back(controller);
}

}  // namespace tarn
