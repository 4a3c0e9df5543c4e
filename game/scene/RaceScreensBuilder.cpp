/*
 * Builds the screens of a driving scene in code: the road HUD, the main UI with its pause panel,
 * and the results. Each is a canvas of its own under the same parent, and the sort orders alone
 * decide which covers which. Build runs the three builders and gathers in RaceScreens the
 * components that the scene builder wires up further. The HUD, the pause and the results are built
 * closed: a child object with the visible parts is switched off, while the root with the
 * controlling component stays active. RegisterTemplates is separate from this and registers the
 * builder of the money pop-up under its resource path.
 */
#include "game/scene/RaceScreensBuilder.h"

#include <string>
#include <utility>

#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/scene/drift/MoneyFly.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/PausePanel.h"
#include "game/scene/hud/Tarn_UIButtonSlideAnimation.h"
#include "game/scene/hud/Tarn_UICountAnimation.h"
#include "game/scene/hud/Tarn_UIGameOverPanel.h"
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"
#include "game/ui/UiBuilder.h"

namespace tarn {

namespace {

using engine::GameObject;
using engine::ui::RectTransform;
using engine::ui::TextLabel;

constexpr int kHudOrder = 1;       // over the vehicle canvas
constexpr int kMainUIOrder = 2;    // the pause over the HUD
constexpr int kGameOverOrder = 5;  // the results over everything of the run
constexpr engine::Color kShade{0.0F, 0.0F, 0.0F, 0.6F};
constexpr engine::Color kBadge{0.1F, 0.1F, 0.1F, 0.7F};

// Creates the canvas object of one screen and returns its rect, from which the rest of that screen
// hangs.
RectTransform* CanvasRoot(engine::Transform* parent, const std::string& name, int order) {
  GameObject* root = engine::ui::CreateUIObject(name, parent);
  UiBuilder::AddCanvas(root, order);
  return root->GetComponent<RectTransform>();
}

// A plain tinted area: painted, but with no sprite to name on the screen.
engine::ui::Image* AddShade(RectTransform* rect, engine::Color color) {
  auto* image = rect->gameObject()->AddComponent<engine::ui::Image>();
  image->SetColor(color);
  // A shade takes no pointer input, so a click on it goes on to whatever lies beneath, even under
  // the full-screen shades of the pause and the results.
  image->SetRaycastTarget(false);
  return image;
}

// For numbers and short captions. A label that belongs to a screen edge is placed again by its
// caller with UiBuilder::Place, as the HUD's money and damage are.
TextLabel* AddText(RectTransform* parent, std::string name, std::string text, glm::vec2 position,
                   glm::vec2 size = {240.0F, 60.0F}, float fontSize = 40.0F) {
  return UiBuilder::AddLabel(parent, std::move(name), std::move(text), "", position, size, fontSize);
}

void SetShown(GameObject* go, bool shown) { go->SetActive(shown); }

}  // namespace

// Called at the end of HighwaySceneBuilder::Register, which returns early when the map list is
// missing; the template is then not registered either. The lambda captures nothing, so it does not
// depend on any scene being alive.
void RaceScreensBuilder::RegisterTemplates() {
  engine::Resources::RegisterTemplate(MoneyFlyPath, [] {
    GameObject* root = engine::ui::CreateUIObject("[MoneyFly]");
    UiBuilder::Place(root->GetComponent<RectTransform>(), UiBuilder::Center, {0.0F, 0.0F}, {300.0F, 80.0F});
    root->AddComponent<MoneyFly>();
    AddText(root->GetComponent<RectTransform>(), "MoneyText", "", {0.0F, 0.0F}, {300.0F, 80.0F}, 44.0F);
    return root;
  });
}

// The HUD and the main UI write several results into out themselves, so their return values are
// not needed here; the results screen has just its panel to hand back.
RaceScreens RaceScreensBuilder::Build(engine::Transform* parent) {
  RaceScreens out;
  BuildRoadHud(parent, out);
  BuildMainUI(parent, out);
  out.gameOver = BuildGameOver(parent);
  return out;
}

// The controller is added before the widgets, because the pause button's listener captures it and
// the top menu is stored in it.
MainUIController* RaceScreensBuilder::BuildMainUI(engine::Transform* parent, RaceScreens& out) {
  RectTransform* root = CanvasRoot(parent, "MainUI", kMainUIOrder);
  // The scene builder hands this group and the HUD's to the run controller as _allUI.
  out.mainUIGroup = root->gameObject()->AddComponent<engine::ui::CanvasGroup>();
  // The scene builder uses this component's object as the parent for the car UI and passes it on
  // to several game modes, so it has to stay the root of the canvas.
  auto* mainUI = root->gameObject()->AddComponent<MainUIController>();
  out.mainUI = mainUI;

  engine::ui::Button* pause = UiBuilder::AddButton(root, "PauseButton", "II", "", UiBuilder::TopRight,
                                                   {-80.0F, -80.0F}, {100.0F, 100.0F});
  // Authored, so the controller navigation finds the pause button by its method.
  pause->onClick.AddPersistentListener(mainUI, "OnPaused", [mainUI] { mainUI->OnPaused(); });

  // Closed at load: the top menu hangs above the screen's top edge and is inactive.
  RectTransform* menu = UiBuilder::Child(root, "TopMenu", UiBuilder::Top, {0.0F, 105.0F}, {1200.0F, 210.0F});
  // Measured from its centre the menu is 105 above the top edge, and half its height is 210 / 2 =
  // 105, so its lower edge just meets the edge of the screen. A change of height needs a matching
  // change of offset.
  mainUI->topMenu = AddShade(menu, kShade);
  menu->gameObject()->SetActive(false);

  // Two levels: the components sit on this root, which stays active, and only the child "Panel" is
  // switched. Switching the root instead would deactivate the components along with the picture.
  RectTransform* pauseRoot = UiBuilder::Stretched(root, "PausePanel");
  auto* panel = pauseRoot->gameObject()->AddComponent<PausePanel>();
  auto* behaviour = pauseRoot->gameObject()->AddComponent<BasicPanelBehaviour>();
  RectTransform* shown = UiBuilder::Stretched(pauseRoot, "Panel");
  AddShade(shown, kShade);
  behaviour->_panel = shown->gameObject();
  panel->_panelBehaviour = behaviour;
  UiBuilder::AddLabel(shown, "Title", "Pause", "Pause", {0.0F, 300.0F}, {600.0F, 90.0F}, 64.0F);
  // The four menu buttons share one size and column and differ in height: centres 130 apart with
  // 110 high buttons leave gaps of 20.
  const auto button = [shown](const char* name, const char* text, const char* key, float y) {
    return UiBuilder::AddButton(shown, name, text, key, UiBuilder::Center, {0.0F, y}, {520.0F, 110.0F});
  };
  // Unlike the pause button, these buttons get no listener here; the panel just receives pointers
  // to them.
  panel->_resumeButton = button("ResumeButton", "Resume", "Resume", 150.0F);
  panel->_restartButton = button("RestartButton", "Restart", "Restart", 20.0F);
  panel->_optionsButton = button("OptionsButton", "Settings", "Settings", -110.0F);
  panel->_mainMenuButton = button("MainMenuButton", "Main menu", "MainMenu", -240.0F);
  panel->_closeButton = UiBuilder::AddButton(shown, "CloseButton", "X", "", UiBuilder::TopRight,
                                             {-90.0F, -90.0F}, {110.0F, 110.0F});
  SetShown(shown->gameObject(), false);
  out.pausePanel = panel;
  return mainUI;
}

Tarn_UIGamePlayPanel* RaceScreensBuilder::BuildRoadHud(engine::Transform* parent, RaceScreens& out) {
  RectTransform* root = CanvasRoot(parent, "GameplayPanel", kHudOrder);
  out.hudGroup = root->gameObject()->AddComponent<engine::ui::CanvasGroup>();
  // The HUD only displays, so its group lets clicks and touches through to the vehicle canvas,
  // which lies below it.
  out.hudGroup->SetBlocksRaycasts(false);
  // Filled in before the panel wakes, as the editor would.
  RectTransform* content = UiBuilder::Stretched(root, "Content");
  // Money and badges hang from stats, the damage display directly from content. Hiding stats
  // therefore leaves the damage visible, while hiding content removes everything.
  RectTransform* stats = UiBuilder::Stretched(content, "Stats");

  TextLabel* money = AddText(stats, "Money", "Money 0", {0.0F, 0.0F}, {300.0F, 70.0F}, 56.0F);
  // Replaces the position given to AddText: the label is now anchored to the top of the screen and
  // sits 70 below it.
  UiBuilder::Place(money->rectTransform(), UiBuilder::Top, {0.0F, -70.0F}, {300.0F, 70.0F});

  // The badges slide out to the left, out of their mask and off the screen.
  RectTransform* badges =
      UiBuilder::Child(stats, "Badges", UiBuilder::TopLeft, {200.0F, -220.0F}, {360.0F, 260.0F});
  auto* mask = badges->gameObject()->AddComponent<engine::ui::Mask>();
  // The image added next gives the mask its shape, the 360 by 260 area. It is not drawn itself, so
  // the tint appears only on the two badges inside.
  mask->SetShowMaskGraphic(false);
  AddShade(badges, kBadge);
  // The badges are 100 high with centres at 60 and -60, so they cover 10 to 110 and -110 to -10: a
  // gap of 20 between them, and both within the mask's half height of 130.
  RectTransform* speedBadge =
      UiBuilder::Child(badges, "HighSpeedBadge", UiBuilder::Center, {0.0F, 60.0F}, {320.0F, 100.0F});
  AddShade(speedBadge, kBadge);
  TextLabel* speed = AddText(speedBadge, "HighSpeed", "High speed 0.0 s", {0.0F, 0.0F});
  RectTransform* comboBadge =
      UiBuilder::Child(badges, "ComboBadge", UiBuilder::Center, {0.0F, -60.0F}, {320.0F, 100.0F});
  AddShade(comboBadge, kBadge);
  // The escape takes exactly four hex digits, so the 0 after it is ordinary text and the label
  // reads as a multiplication sign followed by zero.
  TextLabel* combo = AddText(comboBadge, "Combo", "Combo \u00d70", {0.0F, 0.0F});

  RectTransform* damageRect =
      UiBuilder::Child(content, "DamageSlider", UiBuilder::TopRight, {-260.0F, -200.0F}, {360.0F, 40.0F});
  AddShade(damageRect, kBadge);
  auto* slider = damageRect->gameObject()->AddComponent<engine::ui::Slider>();
  // Values given to the slider are in the range 0 to DamageSliderMax, not in the percent that the
  // label beside it shows. It is not interactable because it is a gauge, not a control.
  slider->SetMinValue(0.0F);
  slider->SetMaxValue(DamageSliderMax);
  slider->SetInteractable(false);
  // Anchored at the bar's left end with no width of its own, since the slider drives the fill. Its
  // height of 30 in a bar of 40 leaves a rim of 5 above and below.
  RectTransform* fill = UiBuilder::Child(damageRect, "Fill", {0.0F, 0.5F}, {0.0F, 0.0F}, {0.0F, 30.0F});
  AddShade(fill, engine::Color{0.9F, 0.2F, 0.1F, 1.0F});
  slider->SetFillRect(fill);
  TextLabel* damage = AddText(content, "Damage", "0%", {0.0F, 0.0F}, {200.0F, 60.0F});
  // Same x as the bar and 60 lower: the bar ends at -220 and the 60 high label starts at -230,
  // which leaves a gap of 10.
  UiBuilder::Place(damage->rectTransform(), UiBuilder::TopRight, {-260.0F, -260.0F}, {200.0F, 60.0F});

  // Awakes at once outside a scene's construction: the references go in first there.
  auto* hud = root->gameObject()->AddComponent<Tarn_UIGamePlayPanel>();
  hud->content = content->gameObject();
  hud->_stats = stats->gameObject();
  hud->score = money;
  hud->highSpeed = speed;
  hud->combo = combo;
  hud->damageText = damage;
  hud->damageSlider = slider;
  // Only the content is switched off. The panel component and the canvas group are on the root,
  // which stays active, so the HUD can be opened through the panel.
  SetShown(content->gameObject(), false);
  out.hud = hud;
  return hud;
}

namespace {

// One result line: an icon naming it, a value, and optionally a money count-up with
// its bonus; the line slides in from the left.
struct ResultLine {
  TextLabel* value = nullptr;
  // The money and bonus labels are both null when the line was built without money.
  TextLabel* money = nullptr;
  TextLabel* bonus = nullptr;
};

// The name is the stem of the object names and of the sprite: "Distance" gives DistanceLine,
// DistanceIcon, Distance, DistanceMoney and DistanceBonusMoney. Renaming a line therefore also
// asks for another sprite.
ResultLine AddResultLine(RectTransform* parent, const std::string& name, float y, bool withMoney,
                         Tarn_UIButtonSlideAnimation* after) {
  RectTransform* line =
      UiBuilder::Child(parent, name + "Line", UiBuilder::Center, {0.0F, y}, {1100.0F, 80.0F});
  auto* slide = line->gameObject()->AddComponent<Tarn_UIButtonSlideAnimation>();
  slide->slideFrom = Tarn_UIButtonSlideAnimation::SlideFrom::Left;
  // The three lines built here and the total line all refer to the score line's slide, not to one
  // another, so they hang on one animation instead of forming a chain.
  slide->playWhenThisEnds = after;
  RectTransform* icon =
      UiBuilder::Child(line, name + "Icon", UiBuilder::Center, {-480.0F, 0.0F}, {70.0F, 70.0F});
  UiBuilder::AddImage(icon, UiBuilder::Sprite(name + "Icon", {70.0F, 70.0F}))->SetRaycastTarget(false);
  ResultLine out;
  // The columns are centred at -480 for the icon, -250 for the value, 100 for the money and 350
  // for the bonus. With labels 240 wide the money ends at 220 and the bonus starts at 230, so
  // wider labels would overlap.
  out.value = AddText(line, name, "0", {-250.0F, 0.0F});
  if (!withMoney) return out;
  out.money = AddText(line, name + "Money", "0", {100.0F, 0.0F});
  out.bonus = AddText(line, name + "BonusMoney", "", {350.0F, 0.0F});
  // One count-up on the money label is given both texts, so the bonus label needs no animation of
  // its own.
  auto* counter = out.money->gameObject()->AddComponent<Tarn_UICountAnimation>();
  counter->text = out.money;
  counter->bonusText = out.bonus;
  return out;
}

}  // namespace

// Creates the whole results screen at once, including the parts that only some runs show; those
// start hidden, so the panel has references to all of them from the beginning. The panel component
// is added after the widgets and then filled in.
Tarn_UIGameOverPanel* RaceScreensBuilder::BuildGameOver(engine::Transform* parent) {
  RectTransform* root = CanvasRoot(parent, "GameOverPanel", kGameOverOrder);
  RectTransform* content = UiBuilder::Stretched(root, "Content");
  AddShade(content, kShade);

  TextLabel* title = UiBuilder::AddLabel(content, "Title", "Game over", "GameOverTitle", {0.0F, 400.0F},
                                         {900.0F, 100.0F}, 72.0F);
  RectTransform* lines =
      UiBuilder::Child(content, "Lines", UiBuilder::Center, {0.0F, 60.0F}, {1100.0F, 520.0F});
  RectTransform* scoreLine =
      UiBuilder::Child(lines, "ScoreLine", UiBuilder::Center, {0.0F, 220.0F}, {1100.0F, 80.0F});
  // This slide must exist before the other lines, which refer to it. The score line is put
  // together by hand because AddResultLine does not hand back its slide, and because the score has
  // no money beside it.
  auto* firstSlide = scoreLine->gameObject()->AddComponent<Tarn_UIButtonSlideAnimation>();
  RectTransform* scoreIcon =
      UiBuilder::Child(scoreLine, "ScoreIcon", UiBuilder::Center, {-480.0F, 0.0F}, {70.0F, 70.0F});
  UiBuilder::AddImage(scoreIcon, UiBuilder::Sprite("ScoreIcon", {70.0F, 70.0F}))->SetRaycastTarget(false);
  TextLabel* score = AddText(scoreLine, "Score", "0", {-250.0F, 0.0F});
  // Lines are 110 apart from the score at 220 down to -110; at a height of 80 that leaves gaps of
  // 30.
  const ResultLine distance = AddResultLine(lines, "Distance", 110.0F, true, firstSlide);
  const ResultLine nearMiss = AddResultLine(lines, "NearMiss", 0.0F, true, firstSlide);
  const ResultLine overspeed = AddResultLine(lines, "Overspeed", -110.0F, true, firstSlide);
  RectTransform* totalLine =
      UiBuilder::Child(lines, "TotalLine", UiBuilder::Center, {0.0F, -230.0F}, {1100.0F, 90.0F});
  totalLine->gameObject()->AddComponent<Tarn_UIButtonSlideAnimation>()->playWhenThisEnds = firstSlide;
  RectTransform* totalIcon =
      UiBuilder::Child(totalLine, "MoneyIcon", UiBuilder::Center, {-480.0F, 0.0F}, {70.0F, 70.0F});
  UiBuilder::AddImage(totalIcon, UiBuilder::Sprite("MoneyIcon", {70.0F, 70.0F}))->SetRaycastTarget(false);
  TextLabel* total = AddText(totalLine, "TotalMoney", "0", {100.0F, 0.0F}, {300.0F, 80.0F}, 56.0F);
  // The total has no bonus label, so only the count-up's text is set. It stands at x 100, under
  // the money column of the lines above.
  total->gameObject()->AddComponent<Tarn_UICountAnimation>()->text = total;
  // The puzzle-piece line, switched on only when the puzzle currency is in play, and the
  // finishing-place reward of a competitive race; both hidden in free roam.
  RectTransform* puzzleLine =
      UiBuilder::Child(lines, "PuzzleLine", UiBuilder::Center, {450.0F, 220.0F}, {300.0F, 80.0F});
  RectTransform* puzzleIcon =
      UiBuilder::Child(puzzleLine, "PuzzleIcon", UiBuilder::Center, {-100.0F, 0.0F}, {70.0F, 70.0F});
  UiBuilder::AddImage(puzzleIcon, UiBuilder::Sprite("PuzzleIcon", {70.0F, 70.0F}))->SetRaycastTarget(false);
  // The puzzle parts are hidden one by one: the icon by its object, the two labels by their
  // component, while the line itself stays active. Showing them takes the same two ways;
  // activating a label's object would not bring back its disabled text.
  SetShown(puzzleIcon->gameObject(), false);
  TextLabel* puzzleCaption = AddText(puzzleLine, "PuzzleScore", "+", {-30.0F, 0.0F}, {60.0F, 60.0F});
  puzzleCaption->SetEnabled(false);
  TextLabel* puzzles = AddText(puzzleLine, "Puzzles", "0", {60.0F, 0.0F}, {120.0F, 60.0F});
  puzzles->SetEnabled(false);
  RectTransform* reward =
      UiBuilder::Child(lines, "Reward", UiBuilder::Center, {450.0F, -230.0F}, {300.0F, 80.0F});
  RectTransform* rewardIcon =
      UiBuilder::Child(reward, "RewardIcon", UiBuilder::Center, {-100.0F, 0.0F}, {70.0F, 70.0F});
  UiBuilder::AddImage(rewardIcon, UiBuilder::Sprite("RewardIcon", {70.0F, 70.0F}))->SetRaycastTarget(false);
  TextLabel* rewardMoney = AddText(reward, "RewardMoney", "0", {60.0F, 0.0F}, {160.0F, 60.0F});
  // The reward is hidden as a whole through its parent, so one switch shows the icon and the
  // amount together.
  SetShown(reward->gameObject(), false);
  // The bonus column's heading; shown only when the car has a bonus.
  TextLabel* bonusColumn = AddText(lines, "BonusColumn", "%", {350.0F, 290.0F}, {200.0F, 60.0F});
  // Its x of 350 is that of the bonus labels, and at y 290 with a height of 60 its lower edge of
  // 260 meets the top of the score line.
  SetShown(bonusColumn->gameObject(), false);

  RectTransform* buttons =
      UiBuilder::Child(content, "Buttons", UiBuilder::Center, {0.0F, -390.0F}, {1400.0F, 140.0F});
  // One group over the three buttons lets the panel treat them together.
  auto* group = buttons->gameObject()->AddComponent<engine::ui::CanvasGroup>();
  // A pad's first focus is playing again; back leaves by the main-menu button.
  engine::ui::Button* restart = UiBuilder::AddButton(buttons, "PlayAgainButton", "Restart", "Restart",
                                                     UiBuilder::Center, {-450.0F, 0.0F}, {400.0F, 120.0F});
  engine::ui::Button* ad = UiBuilder::AddButton(buttons, "MultiplyRewardButton", "2X", "", UiBuilder::Center,
                                                {0.0F, 0.0F}, {300.0F, 120.0F});
  engine::ui::Button* mainMenu = UiBuilder::AddButton(buttons, "MainMenuButton", "Main menu", "MainMenu",
                                                      UiBuilder::Center, {450.0F, 0.0F}, {400.0F, 120.0F});

  auto* panel = root->gameObject()->AddComponent<Tarn_UIGameOverPanel>();
  // The name given as a string should follow the method if that is renamed, as with the pause
  // button's. The captured pointer is to a component on the root above the button, so both belong
  // to the same hierarchy.
  mainMenu->onClick.AddPersistentListener(panel, "BackToMainMenu", [panel] { panel->BackToMainMenu(); });
  panel->content = content->gameObject();
  // AddLabel returns the text label, so the localization component has to be fetched from the same
  // object.
  panel->_descriptionLocalizeText = title->gameObject()->GetComponent<engine::ui::LocalizedLabel>();
  panel->totalScore = score;
  panel->totalMoney = total;
  // This field receives the heading of the bonus column, not an amount.
  panel->bonusMoney = bonusColumn;
  panel->totalDistance = distance.value;
  panel->totalDistanceMoney = distance.money;
  panel->totalDistanceBonusMoney = distance.bonus;
  panel->totalNearMiss = nearMiss.value;
  panel->totalNearMissMoney = nearMiss.money;
  panel->totalNearMissBonusMoney = nearMiss.bonus;
  panel->totalOverspeed = overspeed.value;
  panel->totalOverspeedMoney = overspeed.money;
  panel->totalOverspeedBonusMoney = overspeed.bonus;
  // The "+" caption goes into puzzleScoreText; the number itself is in totalPuzzleDirection.
  panel->puzzleScoreText = puzzleCaption;
  panel->totalPuzzleDirection = puzzles;
  panel->PuzzleImage = puzzleIcon->gameObject();
  panel->Reward = reward->gameObject();
  panel->totalRewardDirection = rewardMoney;
  panel->_buttonsGroup = group;
  // The restart and multiply buttons get no listener in this method; the panel receives them as
  // pointers.
  panel->_restartButton = restart;
  panel->_multiplyRewardButton = ad;
  panel->_mainMenuButton = mainMenu;
  // Agrees with the "2X" the button is created with, so change the two together.
  panel->DoubleIndex = 2;
  // AddButton returns only the button, so its caption is looked up beneath it; the argument
  // includes inactive objects in the search.
  panel->DoubleText = ad->gameObject()->GetComponentInChildren<TextLabel>(true);
  // Done last and only to the content, so the panel on the root stays active while the results are
  // closed.
  SetShown(content->gameObject(), false);
  return panel;
}

}  // namespace tarn
