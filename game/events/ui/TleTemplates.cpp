/*
 * Builds the object trees of the event screens in code and registers the builders under resource
 * paths. Each builder creates a root, adds the component that runs it and stores the child parts
 * in that component's fields, so the controllers find their labels, bars and buttons without
 * searching. Parts made later, such as leaderboard rows or pop-ups, are passed on as paths, so
 * RegisterTemplates has to run before those paths are loaded. BuildMenu differs: it builds the
 * schedule, the badges and the open button straight into an existing menu.
 */
#include "game/events/ui/TleTemplates.h"

#include "engine/core/Resources.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/events/TleScheduleUI.h"
#include "game/events/modes/CollectionTLEModeController.h"
#include "game/events/modes/RaceTLEPlayer.h"
#include "game/events/ui/FinishPanel.h"
#include "game/events/ui/RaceTLEUIController.h"
#include "game/events/ui/TLEBadgeController.h"
#include "game/events/ui/TleSchedulePanels.h"
#include "game/events/ui/TleScrollController.h"
#include "game/events/ui/TleUIPopUp.h"
#include "game/scene/hud/RaceLeaderboardController.h"
#include "game/scene/road/FloatingOriginTracker.h"
#include "game/ui/UiBuilder.h"

namespace tarn {

namespace {

using engine::GameObject;
using engine::ui::Button;
using engine::ui::CanvasGroup;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::RichText;

constexpr glm::vec2 kButtonSize{300.0F, 110.0F};
constexpr float kRoadWidth = 16.0F;  // m the gate spans
constexpr float kGateHeight = 6.0F;  // m
constexpr int kPopUpSortingOrder = 40;
// The order sets the order of the cards and of the schedule's pop-up list. BuildMenu centres its
// cards for exactly five entries, so a change in the count needs a change there too.
constexpr TLEType kEvents[] = {TLEType::Halloween, TLEType::SakuraSpirit, TLEType::Christmas,
                               TLEType::RetroWave, TLEType::MiamiHeatwave};

// An alpha of 0 is for parts that a controller fades in later; the object itself stays active
// unless the builder also switches it off.
CanvasGroup* Group(RectTransform* rect, float alpha = 1.0F) {
  auto* group = rect->gameObject()->AddComponent<CanvasGroup>();
  group->SetAlpha(alpha);
  return group;
}

// Moves the key behind the layout arguments, so that labels without one can leave it out. AddLabel
// expects it before the position.
RichText* Label(RectTransform* parent, std::string name, std::string text, glm::vec2 position, glm::vec2 size,
                std::string key = {}) {
  return UiBuilder::AddLabel(parent, std::move(name), std::move(text), std::move(key), position, size);
}

Button* NamedButton(RectTransform* parent, const char* name, const char* caption, glm::vec2 anchor,
                    glm::vec2 position, glm::vec2 size = kButtonSize) {
  return UiBuilder::AddButton(parent, name, caption, {}, anchor, position, size);
}

// A display bar: a background image with a stretched child that the slider resizes as its fill. It
// ignores input, and neither image takes raycasts, so it does not catch clicks meant for something
// else. The value range is left to the owner; TleScrollController sets 0 to 1.
engine::ui::Slider* Bar(RectTransform* parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
                        glm::vec2 size) {
  RectTransform* bar = UiBuilder::Child(parent, name, anchor, position, size);
  UiBuilder::AddImage(bar, UiBuilder::Sprite("ProgressBar", size))->SetRaycastTarget(false);
  RectTransform* fill = UiBuilder::Stretched(bar, "Fill");
  UiBuilder::AddImage(fill, UiBuilder::Sprite("ProgressFill", size))->SetRaycastTarget(false);
  auto* slider = bar->gameObject()->AddComponent<engine::ui::Slider>();
  slider->SetInteractable(false);
  slider->SetFillRect(fill);
  return slider;
}

// ---- the race ----

GameObject* BuildCheckpoint() {
  // One gate serves for all checkpoints. The two posts and the banner go into _finishObjects so
  // that Checkpoint can switch the arch as a group, while the line stays out of that list.
  GameObject* root = GameObject::Create("Checkpoint");
  auto* checkpoint = root->AddComponent<Checkpoint>();
  root->AddComponent<FloatingOriginTracker>();
  // The line across the road, and the finish arch shown on the last gate only.
  GameObject* line = GameObject::Create("Line");
  line->transform()->SetParent(root->transform(), false);
  line->transform()->SetLocalScale({kRoadWidth, 0.05F, 1.0F});
  // The posts stand at x = -8 and 8, the ends of the 16 m line, and their origins sit at 3 m, half
  // the gate height. The banner goes to the full 6 m.
  for (const auto& [name, x] :
       {std::pair{"FinishPostLeft", -kRoadWidth * 0.5F}, std::pair{"FinishPostRight", kRoadWidth * 0.5F}}) {
    GameObject* post = GameObject::Create(name);
    post->transform()->SetParent(root->transform(), false);
    post->transform()->SetLocalPosition({x, kGateHeight * 0.5F, 0.0F});
    checkpoint->_finishObjects.emplace_back(post);
  }
  GameObject* banner = GameObject::Create("FinishBanner");
  banner->transform()->SetParent(root->transform(), false);
  banner->transform()->SetLocalPosition({0.0F, kGateHeight, 0.0F});
  checkpoint->_finishObjects.emplace_back(banner);
  return root;
}

// A mark for the race progress bar, loaded through CheckpointMarkPath. Its own rect is the _root
// of the element.
GameObject* BuildMark() {
  GameObject* root = engine::ui::CreateUIObject("CheckpointMark");
  auto* rect = root->GetComponent<RectTransform>();
  rect->SetSizeDelta({16.0F, 40.0F});
  UiBuilder::AddImage(rect, UiBuilder::Sprite("CheckpointMark", {16.0F, 40.0F}))->SetRaycastTarget(false);
  root->AddComponent<RaceProgressBarElement>()->_root = rect;
  return root;
}

GameObject* BuildOpponentIcon() {
  GameObject* root = engine::ui::CreateUIObject("OpponentIcon");
  auto* rect = root->GetComponent<RectTransform>();
  rect->SetSizeDelta({40.0F, 40.0F});
  // Two components share this object and both have a _root, but of different kinds: the element's
  // is the rect, while the icon's is the element. The element must therefore exist before the icon
  // is wired.
  auto* element = root->AddComponent<RaceProgressBarElement>();
  element->_root = rect;
  auto* icon = root->AddComponent<PlayerRaceProgressBarElement>();
  icon->_root = element;
  icon->_icon = UiBuilder::AddImage(rect, UiBuilder::Sprite("OpponentIcon", {40.0F, 40.0F}));
  icon->_icon->SetRaycastTarget(false);
  return root;
}

GameObject* BuildLeaderboardRow() {
  GameObject* root = engine::ui::CreateUIObject("LeaderboardRow");
  auto* rect = root->GetComponent<RectTransform>();
  // Both anchors and the pivot sit at the top left, so a row's position is measured from that
  // corner of its parent. It matches the Rows holder in BuildGameplayUI, where a row at y = -50
  // lies directly below one at y = 0.
  rect->SetAnchorMin({0.0F, 1.0F});
  rect->SetAnchorMax({0.0F, 1.0F});
  rect->SetPivot({0.0F, 1.0F});
  rect->SetSizeDelta({420.0F, 50.0F});
  auto* row = root->AddComponent<RaceLeaderboardElement>();
  row->_background = UiBuilder::AddImage(rect, UiBuilder::Sprite("RowBackground", {420.0F, 50.0F}));
  row->_background->SetRaycastTarget(false);
  row->_canvasGroup = Group(rect);
  row->_positionText = Label(rect, "Position", "1", {-180.0F, 0.0F}, {50.0F, 50.0F});
  row->_nameText = Label(rect, "Name", "", {-20.0F, 0.0F}, {240.0F, 50.0F});
  row->_distanceText = Label(rect, "Distance", "", {150.0F, 0.0F}, {120.0F, 50.0F});
  // The overlay for a row that is out. It starts hidden and is handed over as
  // _inactiveStateObject, so the row can show it without touching its texts.
  RectTransform* out = UiBuilder::Stretched(rect, "Out");
  UiBuilder::AddImage(out, UiBuilder::Sprite("RowOut", {420.0F, 50.0F}))->SetRaycastTarget(false);
  out->gameObject()->SetActive(false);
  row->_inactiveStateObject = out->gameObject();
  return root;
}

GameObject* BuildGameplayUI() {
  GameObject* root = engine::ui::CreateUIObject("RaceGameplayUI");
  auto* rootRect = UiBuilder::Stretch(root->GetComponent<RectTransform>());
  auto* hud = root->AddComponent<RaceTLEGameplayUI>();
  hud->_canvasGroup = Group(rootRect);
  // The HUD component sits on the root while _root points to this child. Switching Content off
  // hides the display but leaves the object with RaceTLEGameplayUI active.
  RectTransform* content = UiBuilder::Stretched(rootRect, "Content");
  hud->_root = content->gameObject();
  // The bar's marks and icons are given as template paths, not as objects, since their number is
  // not fixed here. Both paths are registered in RegisterTemplates.
  hud->_checkpointElement = TleTemplates::CheckpointMarkPath;
  hud->_playerElement = TleTemplates::OpponentIconPath;

  RectTransform* countdownRect =
      UiBuilder::Child(content, "Countdown", UiBuilder::Center, {0.0F, 0.0F}, {300.0F, 300.0F});
  auto* countdown = countdownRect->gameObject()->AddComponent<UICountdownController>();
  // The countdown is hidden in three ways: alpha 0, an inactive number and an inactive parent. The
  // number is seen only after all three are undone.
  countdown->_canvasGroup = Group(countdownRect, 0.0F);
  countdown->_text = Label(countdownRect, "Number", "3", {0.0F, 0.0F}, {300.0F, 300.0F});
  countdown->_text->gameObject()->SetActive(false);
  countdownRect->gameObject()->SetActive(false);
  hud->_uiCountdown = countdown;

  RectTransform* barRect =
      UiBuilder::Child(content, "RaceProgress", UiBuilder::Top, {0.0F, -60.0F}, {900.0F, 60.0F});
  auto* bar = barRect->gameObject()->AddComponent<RaceProgressBar>();
  bar->_canvasGroup = Group(barRect, 0.0F);
  bar->_progressBar = Bar(barRect, "Bar", UiBuilder::Center, {0.0F, 0.0F}, {900.0F, 20.0F});
  // The holder has the bar's width of 900 and its pivot on the left edge, so x = 0 is the start of
  // the bar and x = 900 its end; half of the race, for example, lies at x = 450.
  RectTransform* marks =
      UiBuilder::Child(barRect, "Elements", UiBuilder::Left, {0.0F, 0.0F}, {900.0F, 60.0F});
  marks->SetPivot({0.0F, 0.5F});
  bar->_elementsRoot = marks;
  barRect->gameObject()->SetActive(false);
  hud->_progressBar = bar;

  RectTransform* boardRect =
      UiBuilder::Child(content, "RaceLeaderboard", UiBuilder::TopLeft, {240.0F, -200.0F}, {440.0F, 300.0F});
  auto* view = boardRect->gameObject()->AddComponent<RaceLeaderboardView>();
  // Unlike the countdown and the progress bar, the leaderboard is hidden by alpha alone and its
  // object stays active.
  view->_canvasGroup = Group(boardRect, 0.0F);
  view->_playerPositionText = Label(boardRect, "PlayerPosition", "", {0.0F, 170.0F}, {200.0F, 50.0F});
  // A holder without height, fixed by its top left corner. Rows placed in it hang downwards from y
  // = 0.
  RectTransform* rows = UiBuilder::Child(boardRect, "Rows", UiBuilder::TopLeft, {0.0F, 0.0F}, {420.0F, 0.0F});
  rows->SetPivot({0.0F, 1.0F});
  view->_elementsRoot = rows;
  view->_elementTemplate = TleTemplates::LeaderboardRowPath;
  // Nearly the yellow of the points text in TleScrollController, FFC508: C5 is 197 / 255 = 0.77
  // and 08 is 8 / 255 = 0.03.
  view->_playerElementVisualSettings.backgroundColor = {1.0F, 0.77F, 0.03F, 1.0F};
  // The controller and its view share one object. The HUD is given the controller, which reaches
  // the labels and rows through _view.
  auto* board = boardRect->gameObject()->AddComponent<RaceLeaderboardController>();
  board->_view = view;
  hud->_leaderboardController = board;
  return root;
}

// A reward track of TrackSteps steps, each a segment and an item.
TleScrollController* BuildTrack(RectTransform* parent, glm::vec2 position) {
  // Used by both result panels and by the event pop-ups, so a change here shows in each of them.
  // The track is built without thresholds or points; its texts stay empty until
  // TleScrollController::Initialize fills them.
  RectTransform* rect =
      UiBuilder::Child(parent, "RewardTrack", UiBuilder::Center, position, {1100.0F, 180.0F});
  auto* track = rect->gameObject()->AddComponent<TleScrollController>();
  track->claimedPointsText = Label(rect, "Points", "", {0.0F, 70.0F}, {400.0F, 50.0F});
  constexpr float kStepWidth = 200.0F;
  for (int i = 0; i < TleTemplates::TrackSteps; ++i) {
    // Centres the steps around x = 0 for odd and even counts. Five steps would stand at -400,
    // -200, 0, 200 and 400, four at -300, -100, 100 and 300. The half is a float, so an even count
    // is not rounded.
    const float x = (static_cast<float>(i) - (TleTemplates::TrackSteps - 1) * 0.5F) * kStepWidth;
    // One bar and one item are added in each pass, which keeps both lists in step with the
    // thresholds by index. A bar is 190 wide in a slot of 200, which leaves a gap of 10 between
    // neighbours.
    track->sliders.emplace_back(Bar(rect, "Segment" + std::to_string(i + 1), UiBuilder::Center, {x, 20.0F},
                                    {kStepWidth - 10.0F, 16.0F}));
    RectTransform* itemRect = UiBuilder::Child(rect, "Step" + std::to_string(i + 1), UiBuilder::Center,
                                               {x, -40.0F}, {120.0F, 90.0F});
    auto* item = itemRect->gameObject()->AddComponent<TleScrollItem>();
    item->background = UiBuilder::AddImage(itemRect, UiBuilder::Sprite("StepBackground", {120.0F, 90.0F}));
    item->background->SetRaycastTarget(false);
    // Only stored here; SetCompleted puts it on the background when the step is reached.
    item->completeImage = UiBuilder::Sprite("StepComplete", {120.0F, 90.0F});
    item->ScoreText = Label(itemRect, "Score", "", {0.0F, 30.0F}, {120.0F, 30.0F});
    RectTransform* picture =
        UiBuilder::Child(itemRect, "Item", UiBuilder::Center, {0.0F, 0.0F}, {48.0F, 48.0F});
    // This picture is the default. It remains on car steps and wherever no picture name is found
    // for the reward.
    item->ItemImage = UiBuilder::AddImage(picture, UiBuilder::Sprite("EventReward", {48.0F, 48.0F}));
    item->ItemImage->SetRaycastTarget(false);
    item->ItemText = Label(itemRect, "Count", "", {0.0F, -30.0F}, {120.0F, 30.0F});
    // The tick of a reached step. It goes into LockImage, which SetCompleted switches on, so it
    // has to start inactive.
    RectTransform* lock =
        UiBuilder::Child(itemRect, "Reached", UiBuilder::TopRight, {-10.0F, -10.0F}, {24.0F, 24.0F});
    UiBuilder::AddImage(lock, UiBuilder::Sprite("Tick", {24.0F, 24.0F}))->SetRaycastTarget(false);
    lock->gameObject()->SetActive(false);
    item->LockImage = lock->gameObject();
    track->tleScrollItems.emplace_back(item);
  }
  // The car panel lies above the steps, invisible and inactive. CarCelebration activates it before
  // fading, and the track hides it again when it is enabled or stopped.
  RectTransform* car =
      UiBuilder::Child(rect, "CarReward", UiBuilder::Center, {0.0F, 160.0F}, {600.0F, 300.0F});
  UiBuilder::AddImage(car, UiBuilder::Sprite("EventCarReward", {600.0F, 300.0F}))->SetRaycastTarget(false);
  track->_carRewardPanel = Group(car, 0.0F);
  car->gameObject()->SetActive(false);
  RectTransform* tuning =
      UiBuilder::Child(rect, "TuningReward", UiBuilder::Center, {0.0F, 160.0F}, {400.0F, 240.0F});
  // The card component sits on the very object it shows and hides. It is inactive from the start,
  // so the track has to call Show through _tuningReward to wake it.
  auto* card = tuning->gameObject()->AddComponent<TuningRewardView>();
  card->_canvasGroup = Group(tuning, 0.0F);
  card->_icon = UiBuilder::AddImage(tuning, UiBuilder::Sprite("TuningReward", {400.0F, 200.0F}));
  card->_icon->SetRaycastTarget(false);
  card->_categoryName = Label(tuning, "Category", "", {0.0F, -100.0F}, {400.0F, 40.0F});
  tuning->gameObject()->SetActive(false);
  track->_tuningReward = card;
  return track;
}

// The shared result panel under `rootRect`: title, points, reward track and buttons.
FinishPanel* BuildSharedPanel(RectTransform* rootRect, const char* title) {
  // Common part of the race and collection results. It knows nothing of either mode: the callers
  // put their own component on the root, add their rows or labels to the returned panel and keep a
  // reference to it.
  RectTransform* panelRect = UiBuilder::Stretched(rootRect, "FinishPanel");
  UiBuilder::AddImage(panelRect, UiBuilder::Sprite("FinishPanel", {1920.0F, 1080.0F}));
  auto* panel = panelRect->gameObject()->AddComponent<FinishPanel>();
  panel->_canvasGroup = Group(panelRect, 0.0F);
  Label(panelRect, "Title", title, {0.0F, 450.0F}, {800.0F, 80.0F});
  panel->_earnedPointsText = Label(panelRect, "EarnedPoints", "0", {0.0F, 380.0F}, {400.0F, 60.0F});
  panel->_eventProgress = BuildTrack(panelRect, {0.0F, -60.0F});
  RectTransform* buttons =
      UiBuilder::Child(panelRect, "Buttons", UiBuilder::Bottom, {0.0F, 120.0F}, {1200.0F, 140.0F});
  auto* buttonsGroup = Group(buttons);
  // The buttons are visible with the panel but do not react until _buttonsGroup is made
  // interactable, so whoever runs the panel decides when the player may leave.
  buttonsGroup->SetInteractable(false);
  panel->_buttonsGroup = buttonsGroup;
  panel->_returnInMenuButton =
      NamedButton(buttons, "returnInMenuButton", "Menu", UiBuilder::Center, {-400.0F, 0.0F});
  panel->_multiplyRewardButton =
      NamedButton(buttons, "multiplyRewardButton", "x2", UiBuilder::Center, {0.0F, 0.0F});
  panel->_continueButton = NamedButton(buttons, "continueButton", "Again", UiBuilder::Center, {400.0F, 0.0F});
  return panel;
}

GameObject* BuildFinishPanel() {
  GameObject* root = engine::ui::CreateUIObject("RaceFinishPanel");
  auto* rootRect = UiBuilder::Stretch(root->GetComponent<RectTransform>());
  auto* race = root->AddComponent<RaceFinishPanel>();
  FinishPanel* panel = BuildSharedPanel(rootRect, "Race over");
  auto* panelRect = panel->GetComponent<RectTransform>();
  // Places are stacked downwards from y = 280 in steps of 70: 280, 210, 140 and so on. Rows are 60
  // high, which leaves 10 between them. More rows reach down towards the track, which is centred
  // at y = -60.
  for (int i = 0; i < TleTemplates::PositionRows; ++i) {
    RectTransform* rowRect =
        UiBuilder::Child(panelRect, "Position" + std::to_string(i + 1), UiBuilder::Center,
                         {0.0F, 280.0F - 70.0F * static_cast<float>(i)}, {600.0F, 60.0F});
    auto* row = rowRect->gameObject()->AddComponent<RacePlayerPositionElement>();
    // Each row gets both backgrounds, one for the player and one for the others, and neither is
    // switched off here. The row as a whole is inactive, so the choice between them has to be made
    // before it is shown.
    RectTransform* mine = UiBuilder::Stretched(rowRect, "PlayerView");
    UiBuilder::AddImage(mine, UiBuilder::Sprite("PlayerRow", {600.0F, 60.0F}))->SetRaycastTarget(false);
    RectTransform* other = UiBuilder::Stretched(rowRect, "NonPlayerView");
    UiBuilder::AddImage(other, UiBuilder::Sprite("Row", {600.0F, 60.0F}))->SetRaycastTarget(false);
    row->_playerView = mine->gameObject();
    row->_nonPlayerView = other->gameObject();
    row->_positionText = Label(rowRect, "Place", "", {-250.0F, 0.0F}, {60.0F, 60.0F});
    row->_nameText = Label(rowRect, "Name", "", {0.0F, 0.0F}, {400.0F, 60.0F});
    rowRect->gameObject()->SetActive(false);
    race->_positionElements.emplace_back(row);
  }
  // Set last, once the shared panel and the rows exist; the race component drives the common part
  // through it.
  race->_basePanel = panel;
  return root;
}

GameObject* BuildCollectionFinalPanel() {
  GameObject* root = engine::ui::CreateUIObject("CollectionFinalPanel");
  auto* rootRect = UiBuilder::Stretch(root->GetComponent<RectTransform>());
  auto* collection = root->AddComponent<CollectionTLEFinalPanel>();
  FinishPanel* panel = BuildSharedPanel(rootRect, "Time over");
  auto* panelRect = panel->GetComponent<RectTransform>();
  // These labels use the heights 280 and 210, the space that the race result gives to its first
  // two places. The two panels are separate templates, so they do not meet.
  collection->_collectedItemsCount = Label(panelRect, "CollectedItems", "", {0.0F, 280.0F}, {800.0F, 60.0F});
  collection->_scorePerItemText = Label(panelRect, "ScorePerItem", "", {0.0F, 210.0F}, {800.0F, 60.0F});
  collection->_itemsCountColor = {1.0F, 0.55F, 0.0F, 1.0F};
  collection->_pointsPerItemColor = {1.0F, 0.85F, 0.2F, 1.0F};
  collection->_mainPanel = panel;
  return root;
}

// ---- the menu's templates ----

GameObject* BuildPopUp(TLEType type) {
  // The events share one layout and differ in eventId, the root's name and the title. The pop-up
  // brings its own canvas, so its sorting order does not depend on the place it is attached to.
  GameObject* root = engine::ui::CreateUIObject("TlePopUp_" + ToString(type));
  UiBuilder::AddCanvas(root, kPopUpSortingOrder);
  auto* rootRect = UiBuilder::Stretch(root->GetComponent<RectTransform>());
  UiBuilder::AddImage(rootRect, UiBuilder::Sprite("PopUpShade", {1920.0F, 1080.0F}));
  auto* popUp = root->AddComponent<TleUIPopUp>();
  popUp->eventId = type;

  RectTransform* top =
      UiBuilder::Child(rootRect, "TopPanel", UiBuilder::Top, {0.0F, -70.0F}, {1900.0F, 140.0F});
  // The event's name serves as both the text and the key of the title.
  Label(top, "Title", ToString(type), {0.0F, 0.0F}, {800.0F, 80.0F}, ToString(type));
  popUp->topPanelController.back =
      NamedButton(top, "back", "Back", UiBuilder::Left, {130.0F, 0.0F}, {200.0F, 100.0F});

  RectTransform* centre =
      UiBuilder::Child(rootRect, "CenterPanel", UiBuilder::Center, {0.0F, 140.0F}, {900.0F, 420.0F});
  RectTransform* header = UiBuilder::Child(centre, "Header", UiBuilder::Top, {0.0F, -30.0F}, {900.0F, 60.0F});
  Label(header, "Label", "Rewards", {0.0F, 0.0F}, {900.0F, 60.0F});
  popUp->centerPanelController.Header = header->gameObject();
  RectTransform* content =
      UiBuilder::Child(centre, "Content", UiBuilder::Center, {0.0F, -20.0F}, {900.0F, 300.0F});
  popUp->centerPanelController.content = content->gameObject();
  auto* positions = content->gameObject()->AddComponent<TlePositionUI>();
  // Builds one hidden reward line and adds it to the position list. The kind is stored with it, so
  // TlePositionUI can tell race lines from the collection line. The references it captures are
  // locals of this function, so the lambda must not outlive it.
  auto row = [&](const std::string& name, TLEEventType kind, float y) {
    RectTransform* rect = UiBuilder::Child(content, name, UiBuilder::Center, {0.0F, y}, {800.0F, 56.0F});
    auto* item = rect->gameObject()->AddComponent<TlePositionItemUI>();
    item->tLEEventType = kind;
    item->description = Label(rect, "Description", "", {-200.0F, 0.0F}, {380.0F, 56.0F});
    item->winPointDescription = Label(rect, "Points", "", {200.0F, 0.0F}, {380.0F, 56.0F});
    rect->gameObject()->SetActive(false);
    positions->tlePositionItemUIs.emplace_back(item);
  };
  for (int i = 0; i < TleTemplates::PositionRows; ++i)
    row("RaceRow" + std::to_string(i + 1), TLEEventType::Race, 100.0F - 62.0F * static_cast<float>(i));
  row("CollectionRow", TLEEventType::Collection, 0.0F);
  popUp->centerPanelController.tlePositionUI = positions;
  RectTransform* ads =
      UiBuilder::Child(centre, "AdsDescription", UiBuilder::Bottom, {0.0F, 20.0F}, {900.0F, 40.0F});
  Label(ads, "Label", "Watch an ad for bonus points", {0.0F, 0.0F}, {900.0F, 40.0F});
  popUp->centerPanelController.adsDescriptions = ads->gameObject();

  RectTransform* bottom =
      UiBuilder::Child(rootRect, "BottomPanel", UiBuilder::Bottom, {0.0F, 230.0F}, {1800.0F, 420.0F});
  popUp->bottomPanelController.tleScrollController = BuildTrack(bottom, {0.0F, 80.0F});
  popUp->bottomPanelController.startButton =
      NamedButton(bottom, "startButton", "Start", UiBuilder::Bottom, {0.0F, 70.0F});
  RectTransform* bonus =
      UiBuilder::Child(bottom, "BonusContent", UiBuilder::BottomRight, {-260.0F, 70.0F}, {420.0F, 120.0F});
  popUp->bottomPanelController.bonusContentPanel = bonus->gameObject();
  // The button has an empty caption and gets a separate label instead, which is stored so that its
  // text can change. The label is a child of the button and so disappears with it.
  Button* adButton =
      NamedButton(bonus, "ADSBonusButton", "", UiBuilder::Center, {0.0F, 0.0F}, {400.0F, 110.0F});
  popUp->bottomPanelController.ADSBonusButton = adButton;
  popUp->bottomPanelController.ADSBonusButtonText =
      Label(adButton->GetComponent<RectTransform>(), "Text", "", {0.0F, 0.0F}, {380.0F, 100.0F});
  popUp->bottomPanelController.ADSBonusText = Label(bonus, "BonusText", "", {0.0F, 80.0F}, {400.0F, 40.0F});
  // Only the button starts hidden; the bonus panel and its text stay active.
  adButton->gameObject()->SetActive(false);
  return root;
}

GameObject* BuildBadge() {
  GameObject* root = engine::ui::CreateUIObject("TLEBadge");
  auto* rect = root->GetComponent<RectTransform>();
  rect->SetSizeDelta({280.0F, 140.0F});
  auto* badge = root->AddComponent<TLEBadgeItem>();
  badge->badgeIcon = UiBuilder::AddImage(rect, UiBuilder::Sprite("EventBadge", {280.0F, 140.0F}));
  auto* button = root->AddComponent<Button>();
  // The icon is also the graphic the button reacts with, so it must be created before the button
  // is wired.
  button->SetTargetGraphic(badge->badgeIcon.Get());
  badge->button = button;
  RectTransform* timerRect =
      UiBuilder::Child(rect, "Timer", UiBuilder::Bottom, {0.0F, 24.0F}, {260.0F, 40.0F});
  auto* timer = timerRect->gameObject()->AddComponent<TLETimerUI>();
  timer->_useCompactFormat = true;
  timer->_text = Label(timerRect, "Label", "", {0.0F, 0.0F}, {260.0F, 40.0F});
  badge->timerUI = timer;
  // The badge is delivered inactive, so whoever creates one has to turn it on after setting it up.
  root->SetActive(false);
  return root;
}

}  // namespace

// The one place that forms a pop-up's path. RegisterTemplates and BuildMenu both use it, so the
// registered path and the one in the schedule's list cannot drift apart.
std::string TleTemplates::PopUpPath(TLEType type) { return "UI/TLE/PopUp_" + ToString(type); }

// Hands over builders rather than finished objects, so the work is left to the resource system.
// The HUD and the badge row refer to some of these paths, and an entry dropped here would leave
// them without their parts.
void TleTemplates::RegisterTemplates() {
  engine::Resources::RegisterTemplate(CheckpointPath, [] { return BuildCheckpoint(); });
  engine::Resources::RegisterTemplate(CheckpointMarkPath, [] { return BuildMark(); });
  engine::Resources::RegisterTemplate(OpponentIconPath, [] { return BuildOpponentIcon(); });
  engine::Resources::RegisterTemplate(LeaderboardRowPath, [] { return BuildLeaderboardRow(); });
  engine::Resources::RegisterTemplate(GameplayUIPath, [] { return BuildGameplayUI(); });
  engine::Resources::RegisterTemplate(FinishPanelPath, [] { return BuildFinishPanel(); });
  engine::Resources::RegisterTemplate(CollectionFinalPanelPath, [] { return BuildCollectionFinalPanel(); });
  engine::Resources::RegisterTemplate(BadgePath, [] { return BuildBadge(); });
  // The type is captured by value because the builder can run long after the loop variable is
  // gone.
  for (const TLEType type : kEvents)
    engine::Resources::RegisterTemplate(PopUpPath(type), [type] { return BuildPopUp(type); });
}

TleScheduleUI* TleTemplates::BuildMenu(RectTransform* canvas, RectTransform* mainPanel,
                                       RectTransform* modesRow) {
  // The schedule screen: a top bar with its back button and one card per event.
  RectTransform* screen = UiBuilder::Stretched(canvas, "TleSchedule");
  // TleScheduleUI sits on the screen object while the visible parts are children of Background.
  // Switching that child off hides the schedule without disabling its component, and the menu
  // starts in that state.
  auto* schedule = screen->gameObject()->AddComponent<TleScheduleUI>();
  schedule->canvasGroup = Group(screen, 0.0F);
  RectTransform* body = UiBuilder::Stretched(screen, "Background");
  UiBuilder::AddImage(body, UiBuilder::Sprite("ScheduleBackground", {1920.0F, 1080.0F}));
  schedule->background = body->gameObject();
  RectTransform* topRect =
      UiBuilder::Child(body, "TopPanel", UiBuilder::Top, {0.0F, -70.0F}, {1900.0F, 140.0F});
  auto* top = topRect->gameObject()->AddComponent<TleScheduleTopPanel>();
  Label(topRect, "Title", "Events", {0.0F, 0.0F}, {600.0F, 80.0F}, "Event");
  top->backButton =
      NamedButton(topRect, "backButton", "Back", UiBuilder::Left, {130.0F, 0.0F}, {200.0F, 100.0F});
  schedule->topPanel = top;
  RectTransform* centreRect =
      UiBuilder::Child(body, "CenterPanel", UiBuilder::Center, {0.0F, -60.0F}, {1800.0F, 700.0F});
  auto* centre = centreRect->gameObject()->AddComponent<TleScheduleCenterPanel>();
  schedule->centerPanel = centre;
  constexpr float kCardWidth = 340.0F;
  int index = 0;
  for (const TLEType type : kEvents) {
    // The 2.0 is the middle index of five cards, giving x = -680, -340, 0, 340 and 680. Six cards
    // would need 2.5. A card is 320 wide, so the outer edges reach 840 and fit the panel's half
    // width of 900.
    const float x = (static_cast<float>(index++) - 2.0F) * kCardWidth;
    RectTransform* cardRect = UiBuilder::Child(centreRect, "Card_" + ToString(type), UiBuilder::Center,
                                               {x, 0.0F}, {kCardWidth - 20.0F, 600.0F});
    // One image serves as the face of the card and as the graphic of its button, so the whole card
    // can be pressed.
    Image* image =
        UiBuilder::AddImage(cardRect, UiBuilder::Sprite("EventCard", {kCardWidth - 20.0F, 600.0F}));
    auto* button = cardRect->gameObject()->AddComponent<Button>();
    button->SetTargetGraphic(image);
    auto* card = cardRect->gameObject()->AddComponent<TleDayScheduleItem>();
    card->targerEventId = type;
    card->click = button;
    card->tleName = Label(cardRect, "Name", ToString(type), {0.0F, 240.0F}, {300.0F, 60.0F});
    card->tleDays = Label(cardRect, "Days", "", {0.0F, 160.0F}, {300.0F, 60.0F});
    card->tleEventProgress = Label(cardRect, "Progress", "0%", {0.0F, 0.0F}, {300.0F, 60.0F});
    card->tleDaysForComplete = Label(cardRect, "Countdown", "", {0.0F, -160.0F}, {300.0F, 60.0F});
    // Covers the card but takes no raycasts, so it does not catch the clicks meant for the button
    // below. It is active from the start.
    RectTransform* blocker = UiBuilder::Stretched(cardRect, "Blocker");
    UiBuilder::AddImage(blocker, UiBuilder::Sprite("CardBlocker", {kCardWidth - 20.0F, 600.0F}))
        ->SetRaycastTarget(false);
    card->blocker = blocker->gameObject();
    centre->tleDayScheduleItems.emplace_back(card);
  }
  // Paths only, in the same order as the cards; the pop-ups themselves are not built here.
  for (const TLEType type : kEvents) schedule->popUps.push_back(PopUpPath(type));
  body->gameObject()->SetActive(false);

  // The badge row of today's events, top left of the main panel.
  RectTransform* badgeRect =
      UiBuilder::Child(mainPanel, "TLEBadges", UiBuilder::TopLeft, {200.0F, -260.0F}, {300.0F, 150.0F});
  auto* scroll = badgeRect->gameObject()->AddComponent<engine::ui::ScrollRect>();
  RectTransform* content = UiBuilder::Stretched(badgeRect, "Content");
  auto* badges = badgeRect->gameObject()->AddComponent<TLEBadgeController>();
  // The controller receives the parent for the badges and the path of their template, so the row
  // starts empty. The carousel sits on the same object and gets the scroll view.
  badges->content = content->transform();
  badges->badgeTemplate = BadgePath;
  auto* carousel = badgeRect->gameObject()->AddComponent<TLEBadgeCarousel>();
  carousel->scrollRect = scroll;
  badges->carousel = carousel;

  // The modes screen's way in.
  if (modesRow != nullptr) {
    // The opener sits on the slot, with the button as its child, and holds the schedule directly.
    // The slot carries the aspect ratio fitter. Of the three parents passed in, only modesRow is
    // tested for null; without it the schedule and badges are still built, just without this
    // button.
    RectTransform* slot =
        UiBuilder::Child(modesRow, "TLE_OpenButtonSlot", UiBuilder::Center, {0.0F, 0.0F}, {260.0F, 260.0F});
    auto* opener = slot->gameObject()->AddComponent<TLE_OpenButton>();
    Button* open =
        NamedButton(slot, "TLE_OpenButton", "Events", UiBuilder::Center, {0.0F, 0.0F}, {260.0F, 260.0F});
    opener->button = open;
    opener->rectTransform = slot;
    opener->aspectRatioFitter = slot->gameObject()->AddComponent<engine::ui::AspectRatioFitter>();
    opener->_tleScheduleUI = schedule;
  }
  return schedule;
}

}  // namespace tarn
