// The career's interface templates, laid out as the engine's editor would: the race
// HUD with its rows and markers, the result panel and the win and lose content of
// every bot character.
#include <string>

#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/modes/career/CareerFinishPanel.h"
#include "game/modes/career/CareerView.h"
#include "game/modes/career/MarkerController.h"
#include "game/modes/career/RewardView.h"
#include "game/ui/UiBuilder.h"
#include "game/ui/widgets/Desaturate.h"

namespace tarn {

namespace {

using engine::GameObject;
using engine::ui::CanvasGroup;
using engine::ui::RectTransform;

constexpr glm::vec2 kButtonSize{300.0F, 110.0F};
constexpr int kStagesShown = 4;  // lose markers: one per stage of a level

// RegisterTemplates stores the builders under these paths and BuildCareerView loads them by the
// same constants, so a path changed here changes on both sides.
constexpr const char* kPlayerMarkerPath = "Career/PlayerSliderMarker";
constexpr const char* kEnemyMarkerPath = "Career/EnemySliderMarker";
constexpr std::string_view kRowPath = CareerView::RowPath;
constexpr std::string_view kPointerPath = CareerView::PointerPath;

// Each bot listed here gets a win template, a lose template and an entry in the panel settings. A
// bot left out has none of the three.
constexpr BotType kBots[] = {BotType::Angelica, BotType::Lora, BotType::Mike,  BotType::Sam,   BotType::Sarah,
                             BotType::Tom,      BotType::Mona, BotType::Lucas, BotType::Sonya, BotType::Tina};

// The settings entries and the template registration both call these two functions, so the path
// kept for a bot is the one its content is registered under.
std::string WinPath(BotType type) { return "Career/FinalPanel/Win_" + ToString(type); }
std::string LosePath(BotType type) { return "Career/FinalPanel/Lose_" + ToString(type); }

// The object stays active and is hidden by alpha alone. The alpha has to be exactly zero, because
// CareerView starts a fade-in only for a group that reads 0. Input is off as well, so an unseen
// panel takes no touches from what lies beneath it.
CanvasGroup* HiddenGroup(RectTransform* rect) {
  auto* group = rect->gameObject()->AddComponent<CanvasGroup>();
  group->SetAlpha(0.0F);
  group->SetInteractable(false);
  group->SetBlocksRaycasts(false);
  return group;
}

// The key comes last here so that labels without a fixed caption can leave it out; AddLabel itself
// takes it before the position and size.
engine::ui::TextLabel* Label(RectTransform* parent, std::string name, std::string text, glm::vec2 position,
                             glm::vec2 size, std::string key = {}) {
  return UiBuilder::AddLabel(parent, std::move(name), std::move(text), std::move(key), position, size);
}

// A button named as the field that holds it, so a finger (or the runner) finds it by name.
engine::ui::Button* NamedButton(RectTransform* parent, const char* field, const char* caption,
                                const char* key, glm::vec2 position) {
  return UiBuilder::AddButton(parent, field, caption, key, UiBuilder::Center, position, kButtonSize);
}

// The name serves both as object name and as sprite name. The RectTransform has to be on the root,
// since CareerView::MakeMarker looks for it there and drops an instance without one.
GameObject* BuildSliderMarker(const char* name) {
  GameObject* root = engine::ui::CreateUIObject(name);
  auto* rect = root->GetComponent<RectTransform>();
  rect->SetSizeDelta({40.0F, 40.0F});
  UiBuilder::AddImage(rect, UiBuilder::Sprite(name, {40.0F, 40.0F}))->SetRaycastTarget(false);
  return root;
}

// PlayerPositionItem sits on the root because CareerView::SetPlayersPositionList asks the
// instantiated root for it. The row's fields are filled here, so SetData needs no lookup by name.
GameObject* BuildRow() {
  GameObject* root = engine::ui::CreateUIObject("PlayerPositionItem");
  auto* rect = root->GetComponent<RectTransform>();
  rect->SetSizeDelta({520.0F, 60.0F});
  // The preferred size repeats the rect's size, so the row measures 520 by 60 whether a layout
  // group controls its children or leaves their size alone. Change both together.
  auto* layout = root->AddComponent<engine::ui::LayoutElement>();
  layout->SetPreferredWidth(520.0F);
  layout->SetPreferredHeight(60.0F);
  auto* item = root->AddComponent<PlayerPositionItem>();
  item->parent = UiBuilder::AddImage(rect, UiBuilder::Sprite("RowBackground", {520.0F, 60.0F}));
  item->parent->SetRaycastTarget(false);
  RectTransform* iconRect = UiBuilder::Child(rect, "Icon", {0.0F, 0.5F}, {30.0F, 0.0F}, {50.0F, 50.0F});
  item->icon = UiBuilder::AddImage(iconRect, UiBuilder::Sprite("RowIcon", {50.0F, 50.0F}));
  item->icon->SetRaycastTarget(false);
  item->positionText = Label(rect, "Position", "1", {-220.0F, 0.0F}, {60.0F, 60.0F});
  item->nameText = Label(rect, "Name", "", {-20.0F, 0.0F}, {300.0F, 60.0F});
  item->distanceText = Label(rect, "Distance", "", {190.0F, 0.0F}, {160.0F, 60.0F});
  return root;
}

// Builds three levels: the root with the marker view, the pointer with its canvas group, and under
// it the icon and the arrow's holder. One group over both pictures lets them fade as one.
GameObject* BuildPointer() {
  GameObject* root = engine::ui::CreateUIObject("PlayerMarkerView");
  auto* rect = root->GetComponent<RectTransform>();
  rect->SetSizeDelta({90.0F, 90.0F});
  auto* view = root->AddComponent<PlayerMarkerView>();
  RectTransform* pointerRect = UiBuilder::Stretched(rect, "PointerIcon");
  auto* pointer = pointerRect->gameObject()->AddComponent<PointerIcon>();
  pointer->canvasGroup = pointerRect->gameObject()->AddComponent<CanvasGroup>();
  pointer->canvasGroup->SetBlocksRaycasts(false);
  pointer->iconImage = UiBuilder::AddImage(UiBuilder::Stretched(pointerRect, "Icon"),
                                           UiBuilder::Sprite("OpponentIcon", {90.0F, 90.0F}));
  pointer->iconImage->SetRaycastTarget(false);
  // The arrow hangs at the top of this stretched rect, 20 units further up, so turning the rect
  // swings the arrow around the icon. The icon is a sibling, not a child, and therefore stays
  // upright.
  RectTransform* turned = UiBuilder::Stretched(pointerRect, "Rotation");
  pointer->rottationObject = turned->transform();
  pointer->arrowImage =
      UiBuilder::AddImage(UiBuilder::Child(turned, "Arrow", UiBuilder::Top, {0.0F, 20.0F}, {40.0F, 40.0F}),
                          UiBuilder::Sprite("OpponentArrow", {40.0F, 40.0F}));
  pointer->arrowImage->SetRaycastTarget(false);
  view->icon = pointer;
  return root;
}

// Assembles the HUD and fills the fields CareerView works with. The slider, the position list and
// the objective each get a hidden group of their own, so CareerView can fade them in separately.
// Marker, row and pointer templates are loaded here and must already be registered when this runs.
GameObject* BuildCareerView() {
  GameObject* root = engine::ui::CreateUIObject("CareerView");
  auto* rootRect = UiBuilder::Stretch(root->GetComponent<RectTransform>());
  auto* view = root->AddComponent<CareerView>();
  RectTransform* content = UiBuilder::Stretched(rootRect, "Content");
  view->_content = content->gameObject();

  RectTransform* sliderRect =
      UiBuilder::Child(content, "SliderPanel", UiBuilder::Top, {0.0F, -60.0F}, {900.0F, 60.0F});
  view->sliderPanel = HiddenGroup(sliderRect);
  RectTransform* bar = UiBuilder::Stretched(sliderRect, "FinishSlider");
  UiBuilder::AddImage(bar, UiBuilder::Sprite("ProgressBar", {900.0F, 20.0F}))->SetRaycastTarget(false);
  RectTransform* fill = UiBuilder::Stretched(bar, "Fill");
  UiBuilder::AddImage(fill, UiBuilder::Sprite("ProgressFill", {900.0F, 20.0F}))->SetRaycastTarget(false);
  auto* slider = bar->gameObject()->AddComponent<engine::ui::Slider>();
  // The bar only displays progress: CareerView::SetSliderValue sets it, and the player must not be
  // able to drag it.
  slider->SetInteractable(false);
  slider->SetFillRect(fill);
  view->finishSlider = slider;
  // The markers' container fills the same panel as the bar, so a fraction means the same place on
  // both. On the 900 wide panel a marker anchored at 0.25 lies 225 units from the left edge, where
  // a quarter-full bar ends.
  view->markersContainer = UiBuilder::Stretched(sliderRect, "Markers");
  view->playerMarkerPrefab = engine::Resources::LoadTemplate(kPlayerMarkerPath);
  view->enemyMarkerPrefab = engine::Resources::LoadTemplate(kEnemyMarkerPath);

  RectTransform* list = UiBuilder::Child(content, "PlayersPositionPanel", UiBuilder::TopLeft,
                                         {300.0F, -260.0F}, {540.0F, 300.0F});
  view->playersPositionPanel = HiddenGroup(list);
  view->yourPosition = Label(list, "YourPosition", "", {0.0F, 120.0F}, {200.0F, 60.0F});
  RectTransform* grid = UiBuilder::Child(list, "Grid", UiBuilder::Center, {0.0F, -30.0F}, {540.0F, 200.0F});
  auto* layout = grid->gameObject()->AddComponent<engine::ui::VerticalLayoutGroup>();
  // With control and forced expansion off, the group only stacks the rows and leaves each at the
  // size BuildRow gave it.
  layout->SetChildControlWidth(false);
  layout->SetChildControlHeight(false);
  layout->SetChildForceExpandWidth(false);
  layout->SetChildForceExpandHeight(false);
  view->gridParent = grid->transform();
  view->itemPrefab = engine::Resources::LoadTemplate(kRowPath);

  // CareerView::SetFinishPanel writes both lines of this panel and fades it in; HideFinishPanel
  // fades it out again.
  RectTransform* objective =
      UiBuilder::Child(content, "FinishPanel", UiBuilder::Center, {0.0F, 200.0F}, {1000.0F, 240.0F});
  view->finishPanel = HiddenGroup(objective);
  view->FinishTextDescription =
      Label(objective, "FinishTextDescription", "", {0.0F, 50.0F}, {1000.0F, 80.0F});
  view->finishRacePosition = Label(objective, "FinishRacePosition", "", {0.0F, -50.0F}, {1000.0F, 80.0F});

  // Covers the whole content area rather than a small panel, which gives the pointers the full
  // screen area to move in.
  RectTransform* markers = UiBuilder::Stretched(content, "MarkerController");
  auto* controller = markers->gameObject()->AddComponent<MarkerController>();
  controller->markerData = MarkerData::Load();
  controller->markerPrefab = engine::Resources::LoadTemplate(kPointerPath);
  view->markerController = controller;

  // Added to the root and not to the content object, so switching the content off leaves this
  // component's object active.
  view->careerFinishPanel = root->AddComponent<CareerFinishPanel>();
  return root;
}

// The win content: the bot's name while the level goes on, the beaten mark after it.
GameObject* BuildWinContent(BotType type) {
  GameObject* root = engine::ui::CreateUIObject("Win_" + ToString(type));
  auto* rect = UiBuilder::Stretch(root->GetComponent<RectTransform>());
  auto* view = root->AddComponent<FinalPanelWinView>();
  RectTransform* portrait =
      UiBuilder::Child(rect, "Portrait", UiBuilder::Center, {0.0F, 60.0F}, {300.0F, 300.0F});
  UiBuilder::AddImage(portrait, UiBuilder::Sprite("Portrait_" + ToString(type), {300.0F, 300.0F}))
      ->SetRaycastTarget(false);
  // The effect is placed on the portrait alone, so the name and the beaten mark keep their
  // colours.
  auto* grey = portrait->gameObject()->AddComponent<Desaturate>();
  view->desaturate = grey;
  // The bot's name is both the caption and the localization key. The field holds the label's
  // object, not its text, so the whole label can be switched on and off.
  view->nameText =
      Label(rect, "Name", ToString(type), {0.0F, -120.0F}, {400.0F, 60.0F}, ToString(type))->gameObject();
  // Shares its position with the name label, so the two would overlap if both were active. It
  // starts inactive, which leaves the name showing.
  RectTransform* complete =
      UiBuilder::Child(rect, "Complete", UiBuilder::Center, {0.0F, -120.0F}, {200.0F, 80.0F});
  UiBuilder::AddImage(complete, UiBuilder::Sprite("Defeated", {200.0F, 80.0F}))->SetRaycastTarget(false);
  view->completeImage = complete->gameObject();
  complete->gameObject()->SetActive(false);
  return root;
}

// Like the win content it stretches to its parent and shows the same portrait sprite, but without
// the grey effect, name or beaten mark. In their place it has a row of stage markers, handed to
// the view in order from left to right.
GameObject* BuildLoseContent(BotType type) {
  GameObject* root = engine::ui::CreateUIObject("Lose_" + ToString(type));
  auto* rect = UiBuilder::Stretch(root->GetComponent<RectTransform>());
  auto* view = root->AddComponent<FinalPanelLoseView>();
  UiBuilder::AddImage(UiBuilder::Child(rect, "Portrait", UiBuilder::Center, {0.0F, 60.0F}, {300.0F, 300.0F}),
                      UiBuilder::Sprite("Portrait_" + ToString(type), {300.0F, 300.0F}))
      ->SetRaycastTarget(false);
  // The markers stand 60 apart and are centred for four: x is -90, -30, 30 and 90. Another count
  // needs another starting offset, or the row sits off centre.
  for (int i = 0; i < kStagesShown; ++i) {
    RectTransform* marker =
        UiBuilder::Child(rect, "Marker" + std::to_string(i), UiBuilder::Center,
                         {-90.0F + 60.0F * static_cast<float>(i), -140.0F}, {40.0F, 40.0F});
    auto* image = UiBuilder::AddImage(marker, UiBuilder::Sprite("StageMarker", {40.0F, 40.0F}));
    image->SetRaycastTarget(false);
    view->markers.emplace_back(image);
  }
  return root;
}

// Builds one panel for both outcomes and fills the fields of CareerFinishPanelView. WinGroup is
// the parent of everything, including the lose part, so it has to be visible for either result.
// Below it the car reward, the win part and the lose part each have a hidden group, which lets
// them be shown one at a time.
GameObject* BuildFinishPanel() {
  GameObject* root = engine::ui::CreateUIObject("CareerFinishPanel");
  auto* canvas = UiBuilder::AddCanvas(root, 20);
  auto* rootRect = root->GetComponent<RectTransform>();
  (void)canvas;
  auto* view = root->AddComponent<CareerFinishPanelView>();
  view->finalPanelSettingsData = FinalPanelSettingsData::Load();

  RectTransform* win = UiBuilder::Stretched(rootRect, "WinGroup");
  view->winGroup = HiddenGroup(win);
  // The shade is put on the group's own rect, so it lies behind all the parts nested in it and
  // serves a win and a defeat alike.
  UiBuilder::AddImage(win, UiBuilder::Sprite("ResultShade", UiBuilder::ReferenceResolution));

  RectTransform* reward = UiBuilder::Stretched(win, "ShowCarWin");
  view->showCarWin = HiddenGroup(reward);
  RectTransform* picture =
      UiBuilder::Child(reward, "CarImage", UiBuilder::Center, {0.0F, 80.0F}, {700.0F, 350.0F});
  // The picture has the size of the reward car sprites that FinalPanelSettingsData::Load creates,
  // 700 by 350, so a bot's car can replace the placeholder without being stretched.
  view->carImage = UiBuilder::AddImage(picture, UiBuilder::Sprite("RewardCar", {700.0F, 350.0F}));
  view->carImage->SetRaycastTarget(false);
  view->claimRewardButton = NamedButton(reward, "claimRewardButton", "Claim", "Claim", {0.0F, -250.0F});

  RectTransform* winPart = UiBuilder::Stretched(win, "MainWinPanel");
  view->mainWinPanel = HiddenGroup(winPart);
  view->titleText = Label(winPart, "Title", "Victory", {0.0F, 420.0F}, {900.0F, 100.0F}, "Career_Win_Title");
  // An empty holder, since the content differs from bot to bot. The win templates stretch to their
  // parent, so content put here takes the 700 by 500 of this rect.
  view->winPanelPlace =
      UiBuilder::Child(winPart, "WinPanelPlace", UiBuilder::Center, {0.0F, 100.0F}, {700.0F, 500.0F})
          ->transform();
  view->stageValueText = Label(winPart, "StageValue", "", {-200.0F, -220.0F}, {300.0F, 70.0F});
  view->rewardValueText = Label(winPart, "RewardValue", "", {200.0F, -220.0F}, {300.0F, 70.0F});
  RectTransform* tuningRect =
      UiBuilder::Child(winPart, "TuningReward", UiBuilder::Center, {0.0F, -300.0F}, {400.0F, 80.0F});
  auto* tuning = tuningRect->gameObject()->AddComponent<FinishPanelTuningRewardView>();
  tuning->_categoryLabel = Label(tuningRect, "Category", "", {0.0F, 0.0F}, {300.0F, 60.0F});
  // One part view is built, so the tuning view's list has a single entry.
  RectTransform* partRect =
      UiBuilder::Child(tuningRect, "Part", UiBuilder::Center, {-180.0F, 0.0F}, {70.0F, 70.0F});
  auto* part = partRect->gameObject()->AddComponent<CareerAdditionalRewardView>();
  part->_icon = UiBuilder::AddImage(partRect, UiBuilder::Sprite("PartIcon", {70.0F, 70.0F}));
  tuning->_views.emplace_back(part);
  view->tuningRewardView = tuning;
  view->nextLevelButton = NamedButton(winPart, "nextLevelButton", "Next", "Career_Next", {350.0F, -420.0F});
  view->choseCarButton =
      NamedButton(winPart, "choseCarButton", "Choose car", "Career_ChooseCar", {0.0F, -420.0F});
  view->returnInMenuButton =
      NamedButton(winPart, "returnInMenuButton", "Menu", "Career_Menu", {-350.0F, -420.0F});

  RectTransform* losePart = UiBuilder::Stretched(win, "MainLosePanel");
  view->mainLosePanel = HiddenGroup(losePart);
  Label(losePart, "Title", "Defeat", {0.0F, 420.0F}, {900.0F, 100.0F}, "Career_Lose_Title");
  // The counterpart of the win holder for the lose templates, with the same position and size, so
  // both kinds of content appear at the same spot.
  view->finalPanelPlace =
      UiBuilder::Child(losePart, "FinalPanelPlace", UiBuilder::Center, {0.0F, 100.0F}, {700.0F, 500.0F})
          ->transform();
  view->restartButton = NamedButton(losePart, "restartButton", "Retry", "Career_Retry", {200.0F, -420.0F});
  view->inMenuButton = NamedButton(losePart, "inMenuButton", "Menu", "Career_Menu", {-200.0F, -420.0F});

  // Only the show sequence turns buttons on.
  for (const engine::Ref<engine::ui::Button>& button :
       {view->claimRewardButton, view->nextLevelButton, view->choseCarButton, view->returnInMenuButton,
        view->restartButton, view->inMenuButton})
    button->gameObject()->SetActive(false);
  // Switched off along with the buttons, because its category label is blank and its icon a
  // placeholder until a reward is put in.
  tuningRect->gameObject()->SetActive(false);
  return root;
}

}  // namespace

// The first call builds the data and registers it under AssetPath; later calls find it there and
// return the same object, so all holders share one copy. A change made through one of them is seen
// by the others.
std::shared_ptr<FinalPanelSettingsData> FinalPanelSettingsData::Load() {
  if (auto held = engine::Resources::Find<FinalPanelSettingsData>(AssetPath)) return held;
  auto data = std::make_shared<FinalPanelSettingsData>();
  // Each entry pairs the bot with its win path, lose path and reward car sprite. The paths are
  // only strings at this point; the templates behind them come from
  // CareerFinishPanelView::RegisterTemplates.
  for (BotType type : kBots)
    data->careerFinishData.push_back(
        {type, WinPath(type), LosePath(type),
         engine::Sprite::Create("Career/RewardCar_" + ToString(type), 700, 350)});
  engine::Resources::Register<FinalPanelSettingsData>(std::string(AssetPath), data);
  return data;
}

// Registers the small templates before the HUD that loads them in BuildCareerView. Keep that
// order, so the HUD's builder finds them whenever it runs.
void CareerView::RegisterTemplates() {
  engine::Resources::RegisterTemplate(kPlayerMarkerPath,
                                      [] { return BuildSliderMarker("PlayerSliderMarker"); });
  engine::Resources::RegisterTemplate(kEnemyMarkerPath,
                                      [] { return BuildSliderMarker("EnemySliderMarker"); });
  engine::Resources::RegisterTemplate(std::string(kRowPath), BuildRow);
  engine::Resources::RegisterTemplate(std::string(kPointerPath), BuildPointer);
  engine::Resources::RegisterTemplate(std::string(TemplatePath), BuildCareerView);
}

// Ten bots with two templates each, plus the panel, make 21 registrations.
void CareerFinishPanelView::RegisterTemplates() {
  for (BotType type : kBots) {
    // The bot is captured by value because the builder can run after the loop variable is gone.
    engine::Resources::RegisterTemplate(WinPath(type), [type] { return BuildWinContent(type); });
    engine::Resources::RegisterTemplate(LosePath(type), [type] { return BuildLoseContent(type); });
  }
  engine::Resources::RegisterTemplate(std::string(CareerFinishPanel::PanelPath), BuildFinishPanel);
}

}  // namespace tarn
