/*
 * Registers a scene builder for the drift maps and assembles such a scene on top of the ordinary
 * highway scene. Build lets HighwaySceneBuilder create the road, removes the road panels, then
 * adds walls, the DriftManager, its HUD and the result panel. The order matters: the HUD builder
 * fills in the manager's text and menu references, and the result panel needs the finished list of
 * HUD canvases. Components are joined by direct references, apart from the walls, which
 * DriftCollision recognises by their tag.
 */
#include "game/scene/drift/DriftSceneBuilder.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/json/JsonUtility.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/base/TraceData.h"
#include "game/scene/HighwaySceneBuilder.h"
#include "game/scene/drift/DriftGameOverPanel.h"
#include "game/scene/drift/DriftManager.h"
#include "game/scene/hud/CarUiManager.h"
#include "game/scene/hud/Tarn_UIButtonSlideAnimation.h"
#include "game/scene/hud/Tarn_UICountAnimation.h"
#include "game/scene/hud/Tarn_UIGameOverPanel.h"
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"
#include "game/vehicle/hud/Kestro_UIManager.h"

namespace tarn {

namespace {

using engine::GameObject;
using Slide = Tarn_UIButtonSlideAnimation;

engine::ui::Canvas* MakeCanvas(const std::string& name, GameObject* parent, int order) {
  GameObject* root = engine::ui::CreateUIObject(name, parent->transform());
  auto* canvas = root->AddComponent<engine::ui::Canvas>();
  canvas->SetRenderMode(engine::ui::RenderMode::ScreenSpaceOverlay);
  canvas->SetSortingOrder(order);
  return canvas;
}

engine::ui::TextLabel* Label(const std::string& name, engine::Transform* parent, const std::string& text,
                             glm::vec2 at) {
  GameObject* go = engine::ui::CreateUIObject(name, parent);
  go->GetComponent<engine::ui::RectTransform>()->SetAnchoredPosition(at);
  auto* label = go->AddComponent<engine::ui::TextLabel>();
  label->SetText(text);
  return label;
}

engine::ui::Button* MakeButton(const std::string& name, engine::Transform* parent, const std::string& text,
                               glm::vec2 at) {
  GameObject* go = engine::ui::CreateUIObject(name, parent);
  go->GetComponent<engine::ui::RectTransform>()->SetAnchoredPosition(at);
  go->GetComponent<engine::ui::RectTransform>()->SetSizeDelta({220.0f, 80.0f});
  auto* image = go->AddComponent<engine::ui::Image>();
  auto* button = go->AddComponent<engine::ui::Button>();
  // The image has to exist first, as it is the graphic the button is given to work on.
  button->SetTargetGraphic(image);
  Label(name + "Text", go->transform(), text, {0.0f, 0.0f});
  return button;
}

// A result line that slides in from the left and, when it is a number, counts up.
engine::ui::TextLabel* ResultLine(const std::string& name, engine::Transform* parent, float y, bool counts,
                                  Slide* after) {
  GameObject* row = engine::ui::CreateUIObject(name + "Row", parent);
  row->GetComponent<engine::ui::RectTransform>()->SetAnchoredPosition({0.0f, y});
  auto* slide = row->AddComponent<Slide>();
  // Links the row to the slide of the row above it; the first row passes null and so has no
  // predecessor.
  slide->playWhenThisEnds = after;
  // The value is a child of the row that carries the slide, which is why callers reach that slide
  // through GetComponentInParent on the returned label.
  engine::ui::TextLabel* value = Label(name, row->transform(), "0", {0.0f, 0.0f});
  if (counts) value->gameObject()->AddComponent<Tarn_UICountAnimation>();
  return value;
}

// Walls along both edges of the road, the whole length of it.
void BuildWalls(GameObject* scene) {
  constexpr float start = HighwaySceneBuilder::RoadStart, end = HighwaySceneBuilder::RoadEnd;
  // Half the thickness is added so that the inner face, not the middle, lies on the road's edge:
  // with a road 10 m wide and a wall 1 m thick the centre is at 5.5 and the face at 5.0.
  const float x = HighwaySceneBuilder::RoadWidth * 0.5f + DriftSceneBuilder::WallThickness * 0.5f;
  for (float side : {-1.0f, 1.0f}) {
    GameObject* wall = GameObject::Create(side < 0.0f ? "WallLeft" : "WallRight");
    wall->transform()->SetParent(scene->transform(), false);
    // Half the height lifts the wall so that its foot is at 0 in the scene's space; halfway
    // between start and end centres a box that is end - start long.
    wall->transform()->SetLocalPosition(
        {side * x, DriftSceneBuilder::WallHeight * 0.5f, (start + end) * 0.5f});
    // Must match DriftCollision::cornerTag, or touching the wall no longer costs the running
    // points.
    wall->SetTag("Wall");
    // The wall consists of a collider alone, with no renderer added here, so it stops the car
    // without being drawn.
    wall->AddComponent<engine::BoxCollider>()->SetSize(
        {DriftSceneBuilder::WallThickness, DriftSceneBuilder::WallHeight, end - start});
  }
}

// The drift HUD: the money so far, the banked total and, while a drift lasts, its
// running score and multiplier.
engine::ui::Canvas* BuildDriftHud(GameObject* scene, DriftManager* drift) {
  engine::ui::Canvas* canvas = MakeCanvas("DriftHud", scene, 10);
  engine::Transform* root = canvas->transform();
  auto* money = root->gameObject()->AddComponent<DriftMoneyPanel>();
  money->_moneyText = Label("DriftMoney", root, "0", {-600.0f, 480.0f});
  drift->totalDriftScoreText = Label("TotalDriftScore", root, "", {600.0f, 480.0f});
  GameObject* menu = engine::ui::CreateUIObject("DriftScoreMenu", root);
  menu->GetComponent<engine::ui::RectTransform>()->SetAnchoredPosition({0.0f, 380.0f});
  drift->driftScoreText = Label("DriftScore", menu->transform(), "0", {0.0f, 0.0f});
  drift->driftFactorText = Label("DriftFactor", menu->transform(), "x1", {0.0f, -60.0f});
  // Starts hidden because DriftManager::DriftUpdate takes a hidden menu as the sign that a drift
  // is new and starts the multiplier when it shows it.
  menu->SetActive(false);
  drift->driftScoreMenu = menu;
  GameObject* slider = engine::ui::CreateUIObject("DelaySlider", root);
  // DriftManager::Start switches this image off in scoring mode, the mode Build selects.
  drift->delaySliderImage = slider->AddComponent<engine::ui::Image>();
  return canvas;
}

void BuildResultPanel(GameObject* scene, const std::vector<engine::Ref<engine::ui::Canvas>>& hud) {
  // Sorting order 30 puts the results above the drift HUD, which uses 10.
  engine::ui::Canvas* canvas = MakeCanvas("DriftGameOverCanvas", scene, 30);
  GameObject* root = canvas->gameObject();
  root->AddComponent<engine::ui::GraphicRaycaster>();  // its buttons take taps
  GameObject* content = engine::ui::CreateUIObject("DriftResults", root->transform());
  // A shade over the whole screen: the HUD's buttons (the pause button among them) stay
  // out of reach of taps and of a pad's focus while the results are up.
  auto* area = content->GetComponent<engine::ui::RectTransform>();
  // Anchors on opposite corners with no extra size make the area follow its parent's size at any
  // resolution.
  area->SetAnchorMin({0.0f, 0.0f});
  area->SetAnchorMax({1.0f, 1.0f});
  area->SetSizeDelta({0.0f, 0.0f});
  content->AddComponent<engine::ui::Image>()->SetColor(engine::Color{0.0f, 0.0f, 0.0f, 0.6f});
  engine::Transform* at = content->transform();

  // The component goes on the canvas root rather than on the content, so hiding the content does
  // not deactivate it and it can collect money during the run.
  auto* panel = root->AddComponent<DriftGameOverPanel>();
  panel->panel = content;
  panel->canvases = hud;
  panel->driftMoneyText = ResultLine("DriftMoneyResult", at, 200.0f, true, nullptr);
  // `previous` carries the slide from row to row, giving the chain drift money, multiplier, time,
  // total. A row inserted between them has to take over this link and pass on its own.
  Slide* previous = panel->driftMoneyText->GetComponentInParent<Slide>();
  GameObject* bonus = engine::ui::CreateUIObject("BonusColumn", at);
  panel->bonusMoney = bonus;
  panel->driftBonusMoneyText = Label("DriftBonusMoney", bonus->transform(), "", {300.0f, 200.0f});
  bonus->SetActive(false);
  // The multiplier and the time are set as finished text, so unlike the two money rows they get no
  // count animation.
  panel->driftFactorText = ResultLine("DriftFactorResult", at, 120.0f, false, previous);
  previous = panel->driftFactorText->GetComponentInParent<Slide>();
  panel->driftTimeText = ResultLine("DriftTimeResult", at, 40.0f, false, previous);
  previous = panel->driftTimeText->GetComponentInParent<Slide>();
  panel->totalMoneyText = ResultLine("TotalMoneyResult", at, -60.0f, true, previous);
  panel->mainMenuButton = MakeButton("MainMenuButton", at, "Menu", {-260.0f, -220.0f});
  // Back leaves by the main-menu button; a pad's first focus is playing again.
  panel->mainMenuButton->onClick.AddPersistentListener(panel, "BackToMainMenu",
                                                       [panel] { panel->BackToMainMenu(); });
  panel->restartButton = MakeButton("PlayAgainButton", at, "Restart", {0.0f, -220.0f});
  panel->doubleButton = MakeButton("DoubleButton", at, "2X", {260.0f, -220.0f});
  panel->DoubleIndex = 2;
  // Hidden only after all children are in place; the root stays active.
  content->SetActive(false);
}

}  // namespace

void DriftSceneBuilder::Register() {
  // Without the map list nothing can be registered, so the failure is logged and the method ends.
  const auto traces = engine::Resources::Load<TraceData>(TraceData::AssetPath);
  if (!traces) {
    engine::Debug::LogError("[DriftSceneBuilder] no map list: no drift scene is registered");
    return;
  }
  for (const TraceSettings& trace : traces->Traces) {
    // Skips maps of other types and those with a negative scene index, which have no place to be
    // registered at.
    if (trace.TraceType != TraceType::Drift || trace.SceneIndex < 0) continue;
    const TraceName map = trace.TraceName;
    // The lambda keeps its own copy of the map name, since it runs after this loop and its `trace`
    // reference are gone.
    engine::SceneManager::RegisterScene(trace.SceneIndex, HighwaySceneBuilder::SceneName(map),
                                        [map] { Build(map); });
  }
}

void DriftSceneBuilder::Build(TraceName map) {
  HighwaySceneBuilder::Build(map);
  // Finds the scene root by the name the highway builder shares with Register. If it is absent,
  // Build stops before any drift part is added.
  GameObject* scene = GameObject::Find(HighwaySceneBuilder::SceneName(map));
  if (scene == nullptr) {
    engine::Debug::LogError("[DriftSceneBuilder] the driving scene of " + ToString(map) + " was not built");
    return;
  }
  // Drift maps have no road HUD and no crash-out panel.
  for (auto* road : engine::FindObjectsOfType<Tarn_UIGamePlayPanel>(true))
    engine::DestroyImmediate(road->gameObject());
  // Removed at once rather than at the end of the frame, so the steps below already work on a
  // scene without these panels.
  for (auto* over : engine::FindObjectsOfType<Tarn_UIGameOverPanel>(true))
    engine::DestroyImmediate(over->gameObject());
  if (CarUiManager* hud = engine::FindObjectOfType<CarUiManager>(true)) hud->DriftTrace = true;

  BuildWalls(scene);
  GameObject* holder = GameObject::Create("DriftManager");
  holder->transform()->SetParent(scene->transform(), false);
  auto* drift = holder->AddComponent<DriftManager>();
  // Mode 0 turns scoring on; with another value slides would be detected but never scored or
  // banked.
  drift->driftMode = 0;
  std::vector<engine::Ref<engine::ui::Canvas>> hud{BuildDriftHud(scene, drift)};
  // The scene is still under construction: the vehicle canvas has not registered yet.
  if (const Kestro_UIManager* vehicle = engine::FindObjectOfType<Kestro_UIManager>(true))
    hud.emplace_back(vehicle->GetComponentInParent<engine::ui::Canvas>(true));
  // Comes last because the panel copies the canvas list: a canvas added to `hud` afterwards would
  // not be among those it switches off.
  BuildResultPanel(scene, hud);
}

}  // namespace tarn
