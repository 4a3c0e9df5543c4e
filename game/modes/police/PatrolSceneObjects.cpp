/*
 * Assembles in code the patrol's cars, its HUD and the scene objects that run the mode.
 * RegisterTemplates ties each builder to a resource path, so other code gets these objects through
 * engine::Resources instead of calling a builder. AddTo creates the live part of a scene: the
 * spawners, the mode controller and the UI canvas, which it links to each other before it puts the
 * controller in the initializer's mode list. The builders write references straight into the
 * public fields of the components they add, so a change to those fields has to be followed here.
 * Registration has to come before the first load by path.
 */
#include "game/modes/police/PatrolSceneObjects.h"

#include <array>

#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/modes/HealthComponent.h"
#include "game/modes/career/AdditionalBotSettings.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/modes/career/CareerFinishPanel.h"
#include "game/modes/career/MarkerController.h"
#include "game/modes/police/ChaseModeConfig.h"
#include "game/modes/police/PatrolParts.h"
#include "game/modes/police/PoliceChaseEnemy.h"
#include "game/modes/police/PoliceChaseModeController.h"
#include "game/modes/police/PoliceChaseModeUI.h"
#include "game/modes/police/PoliceChasePoliceSpawner.h"
#include "game/player/CarBlinker.h"
#include "game/scene/hud/PlayerScoreDisplay.h"
#include "game/scene/road/FloatingOriginTracker.h"
#include "game/scene/run/SceneInitializer.h"
#include "game/traffic/ai/AICarController.h"
#include "game/traffic/police/PoliceInterceptorBuilder.h"
#include "game/ui/UiBuilder.h"
#include "game/ui/widgets/ProgressBar.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

namespace {

using engine::GameObject;
using engine::ui::RectTransform;

constexpr int kHudSortingOrder = 4;                 // over the driving HUD, under the pause menu's taps
constexpr glm::vec3 kRacerBody{1.8f, 0.9f, 4.3f};   // m
constexpr float kRacerBodyLift = 0.4f;              // m
constexpr float kWheelRadius = 0.34f;               // m
constexpr float kWheelHeight = 0.5f;                // m above the origin
constexpr float kSuspension = 0.3f;                 // m
constexpr float kWheelBase = 2.7f, kTrack = 1.56f;  // m
constexpr float kRacerBrakeTorque = 1200.0f;        // N·m per wheel
// RegisterTemplates walks this list, so a BotType left out of it gets no racer template there, and
// loading its RacerPath would find nothing registered by this code.
constexpr BotType kRacers[] = {BotType::Angelica, BotType::Lora, BotType::Mike, BotType::Sam,
                               BotType::Sarah,    BotType::Tom,  BotType::Mona, BotType::Lucas,
                               BotType::Sonya,    BotType::Tina};

// The layer is copied from the parent once, at creation. Set a parent's layer before making its
// children, because a later change on the parent does not reach them through here. The position is
// local to the parent.
GameObject* Child(GameObject* parent, const std::string& name, glm::vec3 at = glm::vec3(0.0f)) {
  GameObject* go = GameObject::Create(name);
  go->SetLayer(parent->layer());
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->SetLocalPosition(at);
  return go;
}

// Builds a display-only bar: a back image, a stretched fill image over it, and a slider whose fill
// rect is that image. The slider takes no input and both images are left out of raycasts, so the
// bar does not swallow taps meant for controls beneath it. The sprite names come from the bar's
// name, so "Health" uses "HealthBack" and "HealthFill".
ProgressBar* Bar(RectTransform* parent, const std::string& name, glm::vec2 position, glm::vec2 size) {
  RectTransform* rect = UiBuilder::Child(parent, name, UiBuilder::Center, position, size);
  UiBuilder::AddImage(rect, UiBuilder::Sprite(name + "Back", size))->SetRaycastTarget(false);
  RectTransform* fill = UiBuilder::Stretched(rect, "Fill");
  UiBuilder::AddImage(fill, UiBuilder::Sprite(name + "Fill", size))->SetRaycastTarget(false);
  auto* slider = rect->gameObject()->AddComponent<engine::ui::Slider>();
  slider->SetInteractable(false);
  slider->SetFillRect(fill);
  auto* bar = rect->gameObject()->AddComponent<ProgressBar>();
  bar->_slider = slider;
  return bar;
}

GameObject* UiRoot(const char* name, glm::vec2 size) {
  GameObject* root = engine::ui::CreateUIObject(name);
  root->GetComponent<RectTransform>()->SetSizeDelta(size);
  return root;
}

// The visible bar is a child of a full-screen root, and root and child each carry a ProgressBar.
// Both point at the same slider, so a value set through the root's component moves the child's
// fill.
GameObject* BuildBarTemplate(const char* name, glm::vec2 position) {
  GameObject* root = UiRoot(name, {1920.0F, 1080.0F});
  auto* rect = UiBuilder::Stretch(root->GetComponent<RectTransform>());
  ProgressBar* bar = Bar(rect, name, position, {700.0F, 40.0F});
  // The template's root carries the bar the HUD drives.
  auto* own = root->AddComponent<ProgressBar>();
  own->_slider = bar->_slider;
  return root;
}

// Builds the panel shown during a run and stores in GameplayUI both the moving parts (the
// transforms of score, time and police) and the labels inside them. The label texts given here are
// starting values that stand until the mode writes its own. The root is left active, unlike the
// game-over panel.
GameObject* BuildGameplayUI() {
  GameObject* root = UiRoot("GameplayUI", {1920.0F, 1080.0F});
  auto* rect = UiBuilder::Stretch(root->GetComponent<RectTransform>());
  auto* ui = root->AddComponent<GameplayUI>();
  RectTransform* score =
      UiBuilder::Child(rect, "Score", UiBuilder::TopLeft, {200.0F, -60.0F}, {300.0F, 60.0F});
  ui->score = score->transform();
  ui->scoreText = UiBuilder::AddLabel(score, "ScoreText", "0", "", {0.0F, 0.0F}, {300.0F, 60.0F});
  RectTransform* time = UiBuilder::Child(rect, "Time", UiBuilder::Top, {0.0F, -60.0F}, {300.0F, 60.0F});
  ui->time = time->transform();
  ui->timeText = UiBuilder::AddLabel(time, "TimeText", "00:00:00", "", {0.0F, 0.0F}, {300.0F, 60.0F});
  RectTransform* police =
      UiBuilder::Child(rect, "Police", UiBuilder::TopRight, {-200.0F, -60.0F}, {300.0F, 60.0F});
  ui->police = police->transform();
  ui->policeText = UiBuilder::AddLabel(police, "PoliceText", "0", "", {0.0F, 0.0F}, {300.0F, 60.0F});
  // An empty holder under the police count. Its width of 300 leaves room for the 260 wide entries
  // that BuildPoliceIndicator makes.
  ui->_policeIndicatorsRoot =
      UiBuilder::Child(rect, "PoliceIndicators", UiBuilder::TopRight, {-200.0F, -140.0F}, {300.0F, 200.0F});
  // This path has to match the literal in RegisterTemplates character for character, since no
  // shared constant ties the two together.
  ui->_policeIndicatorPrefab = engine::Resources::LoadTemplate("Prefabs/PoliceChase/UI/PoliceIndicator");
  RectTransform* description =
      UiBuilder::Child(rect, "Description", UiBuilder::Center, {0.0F, 250.0F}, {1200.0F, 80.0F});
  UiBuilder::AddLabel(description, "Label", "Ram the racer until it breaks down, then stop by it",
                      "Patrol_Description", {0.0F, 0.0F}, {1200.0F, 80.0F});
  // The group sits on the parent of the label, so its single alpha fades the whole hint. It starts
  // at 0, which keeps the hint invisible until something raises it.
  auto* group = description->gameObject()->AddComponent<engine::ui::CanvasGroup>();
  group->SetAlpha(0.0F);
  ui->description = group;
  return root;
}

// Builds one panel for both outcomes. The Win and Loose blocks share the same place and size, and
// both start inactive with alpha 0, so whoever shows a result has to activate one block and raise
// its alpha as well as the root's. The three buttons hang on the root rather than on a block,
// which makes them common to both outcomes.
GameObject* BuildGameoverUI() {
  GameObject* root = UiRoot("GameoverUI", {1920.0F, 1080.0F});
  auto* rect = UiBuilder::Stretch(root->GetComponent<RectTransform>());
  auto* panel = root->AddComponent<GameoverPoliceChaseUI>();
  UiBuilder::AddImage(rect, UiBuilder::Sprite("GameoverBackground", {1920.0F, 1080.0F}))
      ->SetColor({0.0F, 0.0F, 0.0F, 0.8F});
  // Alpha 0 alone would leave an invisible full-screen image that still catches taps, so input and
  // raycast blocking are switched off too. Showing the panel means turning all three back on.
  auto* group = root->AddComponent<engine::ui::CanvasGroup>();
  group->SetAlpha(0.0F);
  group->SetInteractable(false);
  group->SetBlocksRaycasts(false);
  panel->canvasGroup = group;
  RectTransform* win = UiBuilder::Child(rect, "Win", UiBuilder::Center, {0.0F, 100.0F}, {1000.0F, 500.0F});
  auto* winGroup = win->gameObject()->AddComponent<engine::ui::CanvasGroup>();
  winGroup->SetAlpha(0.0F);
  panel->winCanvasGroup = winGroup;
  panel->finalPanelSettingsData = FinalPanelSettingsData::Load();
  RectTransform* opponent =
      UiBuilder::Child(win, "WinOpponent", UiBuilder::Right, {-105.0F, 0.0F}, {190.0F, 95.0F});
  panel->winOpponent = UiBuilder::AddImage(opponent, UiBuilder::Sprite("WinOpponent", {190.0F, 95.0F}));
  panel->winOpponent->SetRaycastTarget(false);
  panel->winPanelPlace =
      UiBuilder::Child(win, "WinPanelPlace", UiBuilder::Top, {0.0F, -35.0F}, {1000.0F, 70.0F})->transform();
  panel->timeTextValue = UiBuilder::AddLabel(win, "TimeTextValue", "", "", {0.0F, 150.0F}, {600.0F, 60.0F});
  panel->scoreInGameTextValue =
      UiBuilder::AddLabel(win, "ScoreInGameTextValue", "", "", {0.0F, 70.0F}, {600.0F, 60.0F});
  panel->bonusTextValue = UiBuilder::AddLabel(win, "BonusTextValue", "", "", {0.0F, -10.0F}, {600.0F, 60.0F});
  panel->scoreTextValue = UiBuilder::AddLabel(win, "ScoreTextValue", "", "", {0.0F, -90.0F}, {600.0F, 60.0F});
  win->gameObject()->SetActive(false);
  RectTransform* loose =
      UiBuilder::Child(rect, "Loose", UiBuilder::Center, {0.0F, 100.0F}, {1000.0F, 500.0F});
  auto* looseGroup = loose->gameObject()->AddComponent<engine::ui::CanvasGroup>();
  looseGroup->SetAlpha(0.0F);
  panel->looseCanvasGroup = looseGroup;
  panel->loosePanelPlace = UiBuilder::Stretched(loose, "LoosePanelPlace")->transform();
  loose->gameObject()->SetActive(false);
  // The buttons are centred 350 apart and are 300 wide, which leaves 50 between neighbours. A
  // wider button needs wider offsets below.
  constexpr glm::vec2 kButton{300.0F, 110.0F};
  // Named as the fields that hold them, so a finger (or the runner) finds them by name.
  panel->mainMenu = UiBuilder::AddButton(rect, "mainMenu", "Main menu", "MainMenu", UiBuilder::Bottom,
                                         {-350.0F, 120.0F}, kButton);
  panel->doubleCointButton =
      UiBuilder::AddButton(rect, "doubleCointButton", "x2", "", UiBuilder::Bottom, {0.0F, 120.0F}, kButton);
  panel->restart = UiBuilder::AddButton(rect, "restart", "Restart", "Restart", UiBuilder::Bottom,
                                        {350.0F, 120.0F}, kButton);
  root->SetActive(false);
  return root;
}

// Builds the pointer that leads the player to the racer. The icon, arrow and distance label hang
// under one pointer rect, so moving that rect carries all three along.
// PoliceChaseTargetIndicatorUI holds the icon and the marker data, while UIDistanceIndicator holds
// the rects to place and the text.
GameObject* BuildDistanceIndicator() {
  GameObject* root = UiRoot("DistanceIndicator", {1920.0F, 1080.0F});
  auto* rect = UiBuilder::Stretch(root->GetComponent<RectTransform>());
  auto* ui = root->AddComponent<PoliceChaseTargetIndicatorUI>();
  ui->_targetIconsData = MarkerData::Load();
  RectTransform* area = UiBuilder::Stretched(rect, "PointerArea");
  RectTransform* bottom =
      UiBuilder::Child(rect, "BottomArea", UiBuilder::Bottom, {0.0F, 200.0F}, {1400.0F, 300.0F});
  RectTransform* pointer = UiBuilder::Child(area, "Pointer", UiBuilder::Center, {0.0F, 0.0F}, {90.0F, 90.0F});
  ui->_targetIcon = UiBuilder::AddImage(pointer, UiBuilder::Sprite("RacerIcon", {90.0F, 90.0F}));
  ui->_targetIcon->SetRaycastTarget(false);
  RectTransform* arrow = UiBuilder::Child(pointer, "Arrow", UiBuilder::Top, {0.0F, 20.0F}, {40.0F, 40.0F});
  UiBuilder::AddImage(arrow, UiBuilder::Sprite("RacerArrow", {40.0F, 40.0F}))->SetRaycastTarget(false);
  auto* indicator = root->AddComponent<UIDistanceIndicator>();
  // The stretched area serves both as the indicator's root and as the pointer's area. Both
  // components sit on the template root above it, and BottomArea is a sibling of the area, so
  // neither belongs to the object named as _root.
  indicator->_root = area;
  indicator->_pointerArea = area;
  indicator->_bottomArea = bottom;
  indicator->_pointer = pointer;
  indicator->_pointerArrow = arrow;
  indicator->_distanceText =
      UiBuilder::AddLabel(pointer, "Distance", "", "", {0.0F, -60.0F}, {160.0F, 40.0F});
  ui->_distanceIndicator = indicator;
  return root;
}

// Unlike the other HUD roots, this one is not stretched: it keeps its own 260 by 24 size because
// it is an entry to be placed inside a list. As in BuildBarTemplate, the root's ProgressBar shares
// the slider of the bar inside it.
GameObject* BuildPoliceIndicator() {
  GameObject* root = UiRoot("PoliceIndicator", {260.0F, 24.0F});
  auto* rect = root->GetComponent<RectTransform>();
  ProgressBar* bar = Bar(rect, "Lifetime", {0.0F, 0.0F}, {260.0F, 24.0F});
  auto* own = root->AddComponent<ProgressBar>();
  own->_slider = bar->_slider;
  return root;
}

}  // namespace

std::string PatrolSceneObjects::RacerPath(BotType type) { return RacerPathPrefix + ToString(type); }

// Builds a whole racer in dependency order: body and collider, driver, wheels, health with its
// bar, damage effects, and last the enemy controller, which only collects references to the parts
// made before it. Nothing here sets lanes, driver configuration or maximum health;
// PoliceChaseEnemyController::Initialize supplies those at each spawn.
GameObject* PatrolSceneObjects::BuildRacer(BotType type) {
  const int layer = engine::LayerMask::NameToLayer("BotCar");
  GameObject* root = GameObject::Create("Racer" + ToString(type));
  root->SetLayer(layer);
  auto* body = root->AddComponent<engine::Rigidbody>();
  body->SetMass(1400.0f);
  auto* box = root->AddComponent<engine::BoxCollider>();
  // The body box is raised clear of the road. Its centre is at 0.4 + 0.9 / 2 = 0.85 m, so it spans
  // 0.4 m to 1.3 m above the origin. The visible shell below uses the same centre and size and has
  // to change together with it.
  box->SetCenter({0.0f, kRacerBodyLift + kRacerBody.y * 0.5f, 0.0f});
  box->SetSize(kRacerBody);
  root->AddComponent<FloatingOriginTracker>()->Rigidbody = body;
  // The lane traffic takes a bot only with a network view.
  root->AddComponent<platform::mp::NetworkView>();
  GameObject* shell = Child(root, "Body", {0.0f, kRacerBodyLift + kRacerBody.y * 0.5f, 0.0f});
  shell->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::CreateBoxMesh("RacerBody", kRacerBody));
  shell->AddComponent<engine::MeshRenderer>();

  auto* driver = root->AddComponent<AICarController>();
  driver->rb = body;
  // The racer's own layer, BotCar, is not in this mask.
  driver->trafficLayer = engine::LayerMask::GetMask({"TrafficCar", "Kestro_Vehicle"});
  // A centre of mass below the car's origin makes it harder to tip over when it is rammed or turns
  // sharply.
  driver->centerOfMass = {0.0f, -0.3f, 0.0f};
  // A broken racer brakes as hard as it can; short of locking its wheels it stops in its lane.
  driver->maxBrakeTorque = kRacerBrakeTorque;
  body->SetAngularDrag(1.0f);
  driver->additionalBotSettings =
      engine::Resources::Load<AdditionalBotSettings>(AdditionalBotSettings::AssetPath);
  // Half the track and half the wheelbase, so the wheels stand at x = ±0.78 m and z = ±1.35 m
  // around the origin.
  const float x = kTrack * 0.5f, z = kWheelBase * 0.5f;
  const std::array<glm::vec3, 4> places{glm::vec3(-x, kWheelHeight, z), glm::vec3(x, kWheelHeight, z),
                                        glm::vec3(-x, kWheelHeight, -z), glm::vec3(x, kWheelHeight, -z)};
  // The order front left, front right, rear left, rear right is shared by places, names, wheels
  // and meshes, and the axles below pick from it by index. Reordering one array means reordering
  // them all.
  const std::array<const char*, 4> names{"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
  std::array<engine::WheelCollider*, 4> wheels{};
  std::array<engine::Transform*, 4> meshes{};
  // One tyre mesh is shared by all four wheels: 0.22 m wide and 2 × 0.34 = 0.68 m in height and
  // length, matching the collider radius.
  const engine::MeshPtr tyre =
      engine::CreateBoxMesh("RacerWheel", {0.22f, 2.0f * kWheelRadius, 2.0f * kWheelRadius});
  for (std::size_t i = 0; i < 4; ++i) {
    wheels[i] = Child(root, names[i], places[i])->AddComponent<engine::WheelCollider>();
    wheels[i]->radius = kWheelRadius;
    wheels[i]->suspensionDistance = kSuspension;
    wheels[i]->sidewaysFriction.stiffness = 2.0f;
    // The visible wheel is a sibling of its collider rather than a child, so it can be moved and
    // turned without moving the collider.
    GameObject* mesh = Child(root, std::string(names[i]) + "Mesh", places[i]);
    mesh->AddComponent<engine::MeshFilter>()->SetSharedMesh(tyre);
    mesh->AddComponent<engine::MeshRenderer>();
    meshes[i] = mesh->transform();
  }
  // The front axle steers and the rear one drives; the flags not set here keep their defaults.
  AxleInfo front, rear;
  front.leftWheel = wheels[0];
  front.rightWheel = wheels[1];
  front.leftWheelMesh = meshes[0];
  front.rightWheelMesh = meshes[1];
  front.steering = true;
  rear.leftWheel = wheels[2];
  rear.rightWheel = wheels[3];
  rear.leftWheelMesh = meshes[2];
  rear.rightWheelMesh = meshes[3];
  rear.motor = true;
  driver->axles = {front, rear};

  auto* health = root->AddComponent<HealthComponent>();
  // The health bar floats over the car in the world.
  GameObject* barRoot = engine::ui::CreateUIObject("HealthBar", root->transform());
  barRoot->transform()->SetLocalPosition({0.0f, 2.2f, 0.0f});
  // The bar is laid out in UI units and scaled to metres: 200 by 24 units at 0.01 becomes 2 m by
  // 0.24 m. At 2.2 m up it hangs 0.9 m above the top of the body.
  barRoot->transform()->SetLocalScale(glm::vec3(0.01f));
  UiBuilder::AddCanvas(barRoot, 0)->SetRenderMode(engine::ui::RenderMode::WorldSpace);
  ProgressBar* progress =
      Bar(barRoot->GetComponent<RectTransform>(), "Health", {0.0F, 0.0F}, {200.0F, 24.0F});
  auto* bar = barRoot->AddComponent<HealthBar>();
  bar->_health = health;
  bar->_progressBar = progress;
  // Hidden until PoliceChaseEnemyController::SetHealthViewState(true) activates this object.
  barRoot->SetActive(false);

  // Places the smoke over the front of the car: 4.3 × 0.4 = 1.72 m ahead of the centre, inside the
  // 2.15 m half length.
  GameObject* smoke = Child(root, "DamageSmoke", {0.0f, 1.0f, kRacerBody.z * 0.4f});
  auto* particles = smoke->AddComponent<engine::ParticleSystem>();
  auto* effects = root->AddComponent<PoliceChaseEnemyDamageEffects>();
  effects->_healthComponent = health;
  effects->_particleSystem = particles;
  // Only emission is put under health control here. The size and colour lists stay empty, so
  // UpdateEffects just starts and stops the smoke around SmokeBelow.
  effects->_controllEmission = true;
  effects->_minHealthPercentToEmmit = SmokeBelow;

  auto* enemy = root->AddComponent<PoliceChaseEnemyController>();
  enemy->_carController = driver;
  enemy->_health = health;
  enemy->_healthBar = bar;
  return root;
}

// Turns the standard police interceptor into an ally by adding the patrol's controller and a
// blinker to its root. The car itself comes from PoliceInterceptorBuilder, so a change there
// reaches the allies too.
GameObject* PatrolSceneObjects::BuildAlly() {
  PoliceInterceptorParts parts = PoliceInterceptorBuilder::Build();
  auto* ally = parts.root->AddComponent<PoliceChaseInterceptorController>();
  ally->_carController = parts.controller;
  auto* blinker = parts.root->AddComponent<CarBlinker>();
  // Cleared first so that the list holds just the renderers found on this car. They are collected
  // after the build, so parts added to the car later would not blink.
  blinker->_meshes.clear();
  for (engine::MeshRenderer* mesh : parts.root->GetComponentsInChildren<engine::MeshRenderer>(true))
    blinker->_meshes.emplace_back(mesh);
  ally->_blinker = blinker;
  return parts.root;
}

// Hands over builders, not finished objects. The racer lambdas capture the type by value because
// the loop variable is gone by the time a later load could run them.
void PatrolSceneObjects::RegisterTemplates() {
  for (BotType type : kRacers)
    engine::Resources::RegisterTemplate(RacerPath(type), [type] { return BuildRacer(type); });
  engine::Resources::RegisterTemplate(AllyPath, [] { return BuildAlly(); });
  // The same literal path as in BuildGameplayUI, which loads this template while it builds its
  // panel.
  engine::Resources::RegisterTemplate("Prefabs/PoliceChase/UI/PoliceIndicator",
                                      [] { return BuildPoliceIndicator(); });
  engine::Resources::RegisterTemplate(PoliceSpawnUIController::_progressBarPath, [] {
    return BuildBarTemplate("ProgressBar", {0.0F, 300.0F});
  });
  engine::Resources::RegisterTemplate(PoliceSpawnUIController::_looseTimerPath, [] {
    return BuildBarTemplate("LooseTimer", {0.0F, 380.0F});
  });
  engine::Resources::RegisterTemplate(PoliceSpawnUIController::_gameOverPanelPath,
                                      [] { return BuildGameoverUI(); });
  engine::Resources::RegisterTemplate(PoliceSpawnUIController::_gameplayPanelPath,
                                      [] { return BuildGameplayUI(); });
  engine::Resources::RegisterTemplate(PoliceSpawnUIController::_distanceIndicatorPath,
                                      [] { return BuildDistanceIndicator(); });
}

// Creates the components first and links them afterwards, because the mode controller and the
// police spawner refer to each other and neither can be complete before both exist. The returned
// controller is the same one that was added to the initializer's modes.
PoliceChaseModeController* PatrolSceneObjects::AddTo(GameObject* scene, SceneInitializer& initializer) {
  GameObject* patrol = Child(scene, "Patrol");
  auto* provider = patrol->AddComponent<PoliceChaseModeConfigsProvider>();
  // The configuration assets are loaded before the provider is handed to the police spawner and
  // the controller.
  provider->LoadAssets();
  auto* enemies = Child(patrol, "PoliceChaseEnemySpawner")->AddComponent<PoliceChaseEnemySpawner>();
  auto* pickups = Child(patrol, "PoliceChasePickupsController")->AddComponent<PoliceChasePickupsController>();
  auto* police = Child(patrol, "PoliceChasePoliceSpawner")->AddComponent<PoliceChasePoliceSpawner>();
  // The allies drive in the chase's default styles.
  police->_presets = ChaseModeConfig::Load(ChaseModeConfig::DefaultPath)->DefaultBehaviourPresets();

  // The canvas hangs on the scene, not on the Patrol object, so switching off Patrol alone does
  // not hide the HUD.
  GameObject* canvas = engine::ui::CreateUIObject("PatrolCanvas", scene->transform());
  UiBuilder::AddCanvas(canvas, kHudSortingOrder);
  // A stretched child given to PoliceChaseModeUI as its root, which keeps the panels apart from
  // the components on the canvas itself.
  RectTransform* root = UiBuilder::Stretched(canvas->GetComponent<RectTransform>(), "PatrolUIRoot");
  auto* loader = canvas->AddComponent<PoliceSpawnUIController>();
  auto* ui = canvas->AddComponent<PoliceChaseModeUI>();
  ui->_uiRoot = root;
  ui->_uiSpawnController = loader;

  auto* controller = patrol->AddComponent<PoliceChaseModeController>();
  controller->_settings = PoliceChaseModeSettings::Load();
  controller->_configsProvider = provider;
  controller->_enemySpawner = enemies;
  controller->_policeSpawner = police;
  controller->_uiController = ui;
  // The back link from the spawner to its controller, possible only now that the controller
  // exists.
  police->_controller = controller;
  police->_configsProvider = provider;
  police->_pickupsController = pickups;
  initializer._modes.emplace_back(controller);
  return controller;
}

}  // namespace tarn
