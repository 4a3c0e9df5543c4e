/*
 * Registers a scene builder and a text template, and assembles the scene in code when the builder
 * runs. Build makes the camera, the spawn point and the canvas first, then the components that
 * need them, and wires these together through their public fields. BuildUtilityPanel adds the
 * testers under one panel body, whose buttons call them directly. Register has to come before
 * Build, since the panel loads the template by the path registered there.
 */
#include "game/devtools/studio/DevStudioScene.h"

#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/devtools/studio/CarPhoto.h"
#include "game/devtools/studio/GameTrafficToggle.h"
#include "game/devtools/studio/SpawnCar.h"
#include "game/devtools/studio/TestLocalization.h"
#include "game/devtools/studio/TestQuests.h"
#include "game/devtools/studio/UtilityPanel.h"
#include "game/player/cars/CarData.h"
#include "game/ui/UiBuilder.h"

namespace tarn {

namespace {

using engine::ui::RectTransform;

constexpr float kSpawnYaw = 150.0F;                            // degrees
constexpr glm::vec3 kCameraAt{0.4F, 1.7F, -6.5F};              // m, before the spawn point
constexpr glm::vec3 kCameraLooksAt{0.4F, 0.55F, 0.0F};         // m, about a car's middle
constexpr float kFieldOfView = 45.0F;                          // degrees
constexpr engine::Color kBackdrop{0.78F, 0.80F, 0.84F, 1.0F};  // a light studio grey, opaque

// Builds the object behind LocalizedTextPath: a 400 x 40 text anchored at the top left, with the
// label that holds the text and the component that localises it side by side.
engine::GameObject* BuildLocalizedText() {
  engine::GameObject* root = engine::ui::CreateUIObject("LocalizedText");
  UiBuilder::Place(root->GetComponent<RectTransform>(), UiBuilder::TopLeft, {0.0F, 0.0F}, {400.0F, 40.0F});
  root->AddComponent<engine::ui::TextLabel>();
  root->AddComponent<engine::ui::LocalizedLabel>();
  return root;
}

// The caption also names the object, so "Traffic" gives "TrafficToggle". The background image
// doubles as the toggle's target graphic.
engine::ui::Toggle* AddToggle(RectTransform* parent, const std::string& caption, glm::vec2 position) {
  RectTransform* rect =
      UiBuilder::Child(parent, caption + "Toggle", UiBuilder::TopRight, position, {240.0F, 70.0F});
  engine::ui::Image* background = UiBuilder::AddImage(rect, UiBuilder::Sprite("DevToggle", {240.0F, 70.0F}));
  auto* toggle = rect->gameObject()->AddComponent<engine::ui::Toggle>();
  toggle->SetTargetGraphic(background);
  // Sets the starting state without raising a change event.
  toggle->SetIsOnWithoutNotify(false);
  UiBuilder::AddLabel(rect, "Label", caption, "", {0.0F, 0.0F}, {240.0F, 70.0F});
  return toggle;
}

// The "Open" button, and the panel it opens with the two testers and its "Close".
void BuildUtilityPanel(RectTransform* canvas) {
  // The component sits on the canvas and not on the panel's body, because the body starts inactive
  // and is itself what the component shows and hides.
  auto* panel = canvas->gameObject()->AddComponent<UtilityPanel>();
  engine::ui::Button* open = UiBuilder::AddButton(canvas, "OpenBtn", "Open", "", UiBuilder::TopLeft,
                                                  {130.0F, -60.0F}, {220.0F, 80.0F});
  RectTransform* body =
      UiBuilder::Child(canvas, "UtilityPanel", UiBuilder::TopLeft, {330.0F, -400.0F}, {620.0F, 760.0F});
  UiBuilder::AddImage(body, UiBuilder::Sprite("DevPanel", {620.0F, 760.0F}));
  panel->_openButton = open;
  // The Open button plays two parts: it is the control that opens the panel and the object that
  // stands for the hidden state.
  panel->_hiddenState = open->gameObject();
  panel->_visibleState = body->gameObject();
  panel->_closeButton = UiBuilder::AddButton(body, "CloseBtn", "Close", "", UiBuilder::TopLeft,
                                             {120.0F, -60.0F}, {200.0F, 80.0F});

  auto* languages = body->gameObject()->AddComponent<TestLocalization>();
  languages->_currentLanguage = SettingsController::Languages::German;
  engine::ui::Button* language = UiBuilder::AddButton(body, "LanguageBtn", "Language", "", UiBuilder::TopLeft,
                                                      {140.0F, -170.0F}, {240.0F, 80.0F});
  languages->textLanguage =
      UiBuilder::AddLabel(body, "LanguageText", "", "", {120.0F, 210.0F}, {300.0F, 60.0F});
  // Finds the template by its path, so this constant and the one given to RegisterTemplate must
  // stay the same.
  languages->obj = engine::Resources::LoadTemplate(DevStudioScene::LocalizedTextPath);
  languages->parent =
      UiBuilder::Child(body, "Texts", UiBuilder::Bottom, {0.0F, 200.0F}, {600.0F, 360.0F})->transform();
  // The callback captures a bare pointer. The tester and its button both belong to the panel's
  // body, so they share its lifetime; a button placed elsewhere could outlive the tester it calls.
  // The same holds for the two quest buttons below.
  language->onClick.AddPersistentListener(languages, "ResetLanguage",
                                          [languages] { languages->ResetLanguage(); });

  auto* quests = body->gameObject()->AddComponent<TestQuests>();
  // Both quest buttons work on this one quest, so another is tested by changing TestedQuestId.
  quests->currentQuestId = DevStudioScene::TestedQuestId;
  UiBuilder::AddButton(body, "CompleteQuestBtn", "Complete quest", "", UiBuilder::TopLeft, {160.0F, -280.0F},
                       {280.0F, 80.0F})
      ->onClick.AddPersistentListener(quests, "CompleteQuest", [quests] { quests->CompleteQuest(); });
  UiBuilder::AddButton(body, "DeleteQuestBtn", "Delete quest", "", UiBuilder::TopLeft, {460.0F, -280.0F},
                       {280.0F, 80.0F})
      ->onClick.AddPersistentListener(quests, "DeleteQuest", [quests] { quests->DeleteQuest(); });
  // Hidden last, once its children and their listeners are in place; the scene therefore starts
  // with the Open button alone.
  body->gameObject()->SetActive(false);
}

}  // namespace

// Passes functions and not objects: nothing of the scene is built at this point.
void DevStudioScene::Register() {
  engine::SceneManager::RegisterScene(BuildIndex, std::string(Name), &DevStudioScene::Build);
  engine::Resources::RegisterTemplate(std::string(LocalizedTextPath), &BuildLocalizedText);
}

void DevStudioScene::Build() {
  engine::GameObject* cameraObject = engine::GameObject::Create("targetCamera");
  cameraObject->transform()->SetPosition(kCameraAt);
  // The difference of the two points is the view direction, (0, -1.15, 6.5): straight along z and
  // tilted down by about 10 degrees.
  cameraObject->transform()->SetRotation(engine::LookRotation(kCameraLooksAt - kCameraAt));
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->SetFieldOfView(kFieldOfView);
  camera->SetBackgroundColor(kBackdrop);

  // Gets no position here, while the camera constants are used as world positions although they
  // are measured from this point. Moving the spawn point means shifting the camera by the same
  // amount.
  engine::GameObject* spawn = engine::GameObject::Create("SpawnPoint");

  engine::GameObject* ui = engine::ui::CreateUIObject("StudioCanvas");
  UiBuilder::AddCanvas(ui, 10);
  auto* canvas = ui->GetComponent<RectTransform>();
  // Starts empty; the turntable receives this label below as its carNameText.
  engine::ui::TextLabel* name =
      UiBuilder::AddLabel(canvas, "carNameText", "", "", {0.0F, 440.0F}, {800.0F, 100.0F}, 56.0F);
  engine::ui::Button* left = UiBuilder::AddButton(canvas, "LeftBtn", "<", "", UiBuilder::Bottom,
                                                  {-400.0F, 100.0F}, {160.0F, 120.0F});
  engine::ui::Button* right = UiBuilder::AddButton(canvas, "RightBtn", ">", "", UiBuilder::Bottom,
                                                   {400.0F, 100.0F}, {160.0F, 120.0F});
  engine::ui::Button* photo = UiBuilder::AddButton(canvas, "PhotoBtn", "Photo", "", UiBuilder::Bottom,
                                                   {0.0F, 100.0F}, {300.0F, 120.0F});

  // The photographer and the turntable refer to each other, so one link has to wait: spawnCar is
  // filled in further down, once the turntable exists. Without that link CarPhoto finds no car key
  // and keeps no photo.
  auto* photographer = cameraObject->AddComponent<CarPhoto>();
  photographer->targetCamera = camera;
  // The texture's size is also the picture's size, as CarPhoto copies its width and height into
  // the Photo record. It is square, so each side is PhotoSize pixels.
  photographer->renderTexture = std::make_shared<engine::Texture2D>(PhotoSize, PhotoSize);
  photographer->renderTexture->name = "StudioPhoto";
  photographer->photoButton = photo;

  auto* turntable = spawn->AddComponent<SpawnCar>();
  turntable->carPhoto = photographer;
  turntable->carNameText = name;
  turntable->left = left;
  turntable->right = right;
  turntable->carData = CarData::Load();
  // The turntable sits on the spawn object itself and uses that object's transform as the spawn
  // point.
  turntable->spawnPoint = spawn->transform();
  turntable->YRotationSpawnposition = kSpawnYaw;
  photographer->spawnCar = turntable;

  // Comes after the canvas is set up, since the panel's component and both of its parts are
  // attached to it.
  BuildUtilityPanel(canvas);
  // No traffic manager lives here: the toggle shows off and cannot be used.
  ui->AddComponent<GameTrafficToggle>()->_toggle = AddToggle(canvas, "Traffic", {-140.0F, -60.0F});
  engine::GameObject::Create("MemoryCheck")->AddComponent<MemoryCheck>();
}

}  // namespace tarn
