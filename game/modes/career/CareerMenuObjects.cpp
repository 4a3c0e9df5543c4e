/*
 * Creates the career screen's object tree from code and wires the created components into the
 * fields of the view classes. Build makes the root, its controller and the scrolling strip, then
 * calls AddLevel for each column, which in turn calls AddSlot for each reward slot. Control runs
 * strictly from parent to child, because each helper needs the rectangle it attaches to. No career
 * progress is read here.
 */
#include "game/modes/career/CareerMenuObjects.h"

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/modes/CareerMenuController.h"
#include "game/modes/career/RewardView.h"
#include "game/ui/UiBuilder.h"

namespace tarn {

namespace {

using engine::ui::RectTransform;

// Used for the slots and for the two reward icons made in Build, so either icon fits a slot
// without resizing.
constexpr glm::vec2 kSlotSize{120.0F, 120.0F};
constexpr engine::Color kScreen{0.1F, 0.1F, 0.14F, 1.0F};

engine::ui::TextLabel* Label(RectTransform* parent, std::string name, glm::vec2 position, glm::vec2 size) {
  return UiBuilder::AddLabel(parent, std::move(name), "", "", position, size, 28.0F);
}

// Pictures ignore the pointer, so a drag that starts on a column or a slot can reach the viewport
// image behind them.
engine::ui::Image* Picture(RectTransform* rect, const std::string& sprite, glm::vec2 size) {
  auto* image = UiBuilder::AddImage(rect, UiBuilder::Sprite(sprite, size));
  image->SetRaycastTarget(false);
  return image;
}

// Slots step by 130 and are 120 wide, which leaves a gap of 10: stage 0 stands at x 70 and stage 3
// at 70 + 390 = 460.
CareerRewardView* AddSlot(RectTransform* parent, int stage) {
  RectTransform* rect = UiBuilder::Child(parent, "Reward" + std::to_string(stage), UiBuilder::Left,
                                         {70.0F + 130.0F * static_cast<float>(stage), 0.0F}, kSlotSize);
  auto* slot = rect->gameObject()->AddComponent<CareerRewardView>();
  slot->rewardIcon = Picture(rect, "RewardSlot", kSlotSize);
  slot->markerIcon =
      Picture(UiBuilder::Child(rect, "Marker", UiBuilder::TopLeft, {15.0F, -15.0F}, {20.0F, 20.0F}),
              "StageMarker", {20.0F, 20.0F});
  RectTransform* won =
      UiBuilder::Child(rect, "Rewarded", UiBuilder::BottomRight, {-20.0F, 20.0F}, {36.0F, 36.0F});
  slot->rewardedImage = Picture(won, "RewardedMark", {36.0F, 36.0F});

  RectTransform* money = UiBuilder::Stretched(rect, "CurrencyReward");
  auto* currency = money->gameObject()->AddComponent<CurrencyRewardView>();
  currency->_amountText = Label(money, "Amount", {0.0F, -35.0F}, {120.0F, 40.0F});
  RectTransform* car = UiBuilder::Stretched(rect, "CarReward");
  auto* carView = car->gameObject()->AddComponent<SimpleCarRewardView>();
  // The localized label sits on the same object as the text it belongs to; the slot's view keeps
  // the label, not the text.
  carView->text = Label(car, "Text", {0.0F, 0.0F}, {120.0F, 40.0F})
                      ->gameObject()
                      ->AddComponent<engine::ui::LocalizedLabel>();
  RectTransform* part = UiBuilder::Stretched(rect, "PartReward");
  auto* partView = part->gameObject()->AddComponent<CareerAdditionalRewardView>();
  partView->_icon = Picture(UiBuilder::Child(part, "Icon", UiBuilder::Center, {0.0F, 10.0F}, {70.0F, 70.0F}),
                            "PartIcon", {70.0F, 70.0F});
  slot->_availableViews = {currency, carView, partView};
  // The three views cover the same slot area, so they all start inactive; left on, they would draw
  // over each other.
  for (RectTransform* view : {money, car, part}) view->gameObject()->SetActive(false);
  return slot;
}

// Makes one column of fixed size. No position is set because the strip's layout group places its
// children in the order they are added. `level` counts from 0, while the title adds 1, so level 0
// reads "Level 1".
LevelView* AddLevel(RectTransform* strip, int level) {
  RectTransform* rect = engine::ui::AddUIChild(strip, "Level" + std::to_string(level));
  rect->SetSizeDelta({300.0F, 700.0F});
  auto* view = rect->gameObject()->AddComponent<LevelView>();
  view->mainImages.emplace_back(
      Picture(UiBuilder::Stretched(rect, "Background"), "LevelBackground", {300.0F, 700.0F}));
  UiBuilder::AddLabel(rect, "Title", "Level " + std::to_string(level + 1), "", {0.0F, 300.0F},
                      {280.0F, 60.0F});

  RectTransform* locked = UiBuilder::Stretched(rect, "LockedPanel");
  Picture(locked, "LevelLocked", {300.0F, 700.0F});
  view->lockedPanel = locked->gameObject();
  RectTransform* points =
      UiBuilder::Child(rect, "Points", UiBuilder::Center, {0.0F, -280.0F}, {280.0F, 40.0F});
  Picture(points, "LevelPoints", {280.0F, 40.0F});
  view->points = points->gameObject();
  auto* defeated =
      Picture(UiBuilder::Child(rect, "Defeated", UiBuilder::Center, {0.0F, 0.0F}, {200.0F, 80.0F}),
              "LevelDefeated", {200.0F, 80.0F});
  // Only the image component is switched off and its object stays active, so showing the mark
  // takes no more than enabling the image the view holds.
  defeated->SetEnabled(false);
  view->defeated = defeated;

  // The extra panel opens to the right of the level's own column.
  RectTransform* extra =
      UiBuilder::Child(rect, "AdditionalPanel", UiBuilder::Left, {450.0F, 0.0F}, {300.0F, 600.0F});
  Picture(extra, "LevelAdditional", {300.0F, 600.0F});
  view->additionalPanel = extra;
  extra->gameObject()->SetActive(false);  // opened by the strip when it stops on the level
  RectTransform* slots =
      UiBuilder::Child(rect, "Rewards", UiBuilder::Center, {-130.0F, -100.0F}, {540.0F, 130.0F});
  // Slots are appended in stage order, so an index into `rewards` is the stage number.
  for (int stage = 0; stage < CareerMenuObjects::SlotsPerLevel; ++stage)
    view->rewards.emplace_back(AddSlot(slots, stage));
  return view;
}

}  // namespace

CareerMenuController* CareerMenuObjects::Build(RectTransform* canvas) {
  RectTransform* screen = UiBuilder::Stretched(canvas, "CareerMenu");
  auto* group = screen->gameObject()->AddComponent<engine::ui::CanvasGroup>();
  // Alpha alone would only hide the screen: without the next two settings the invisible buttons
  // could still take presses meant for whatever lies behind them.
  group->SetAlpha(0.0F);
  group->SetInteractable(false);
  group->SetBlocksRaycasts(false);
  UiBuilder::AddImage(screen, UiBuilder::Sprite("CareerBackground", UiBuilder::ReferenceResolution))
      ->SetColor(kScreen);
  auto* controller = screen->gameObject()->AddComponent<CareerMenuController>();
  controller->careerGroup = group;

  RectTransform* view =
      UiBuilder::Child(screen, "ScrollView", UiBuilder::Center, {0.0F, 40.0F}, {1800.0F, 760.0F});
  auto* scroll = view->gameObject()->AddComponent<engine::ui::ScrollRect>();
  RectTransform* viewport = UiBuilder::Stretched(view, "Viewport");
  // Gives the pointer something to hit. The columns' pictures have raycasts off, so without this
  // target a drag over them would not reach the scroll view.
  UiBuilder::AddImage(viewport, UiBuilder::Sprite("CareerViewport", {1800.0F, 760.0F}))
      ->SetRaycastTarget(true);
  // The strip is wider than the 1800 viewport; the mask cuts off the columns that lie outside it.
  viewport->gameObject()->AddComponent<engine::ui::RectMask2D>();
  RectTransform* strip = engine::ui::AddUIChild(viewport, "Content");
  // Anchored to the viewport's left edge and stretched over its height, which is why the size
  // delta below has a height of 0. The left pivot makes x 0 the start of the strip, with level 0
  // in view.
  strip->SetAnchorMin({0.0F, 0.0F});
  strip->SetAnchorMax({0.0F, 1.0F});
  strip->SetPivot({0.0F, 0.5F});
  // Ten columns of 300 and nine gaps of 30 take 3270, which leaves 30 spare. The width is fixed
  // here, so it must be changed together with LevelCount, the column width or the spacing.
  strip->SetSizeDelta({3300.0F, 0.0F});
  auto* layout = strip->gameObject()->AddComponent<engine::ui::HorizontalLayoutGroup>();
  layout->SetSpacing(30.0F);
  // The group only positions the columns. With size control or forced expansion on, it could
  // override the 300 by 700 that AddLevel sets or spread the columns apart.
  layout->SetChildControlWidth(false);
  layout->SetChildControlHeight(false);
  layout->SetChildForceExpandWidth(false);
  layout->SetChildForceExpandHeight(false);
  layout->SetChildAlignment(engine::ui::TextAnchor::MiddleLeft);
  scroll->SetContent(strip);
  scroll->SetViewport(viewport);
  scroll->SetHorizontal(true);
  scroll->SetVertical(false);
  controller->scrollRect = scroll;
  controller->contentPanel = strip;
  // Appended in ladder order, so an index into `levelViews` is the level index.
  for (int level = 0; level < LevelCount; ++level)
    controller->levelViews.emplace_back(AddLevel(strip, level));

  controller->settingsData.CompleteRewadIcon = UiBuilder::Sprite("RewardComplete", kSlotSize);
  controller->settingsData.DefaultRewadIcon = UiBuilder::Sprite("RewardDefault", kSlotSize);
  // Anchored to the bottom centre, and the back button to the top left corner, so both keep to
  // their edge when the canvas changes size.
  controller->startRace = UiBuilder::AddButton(screen, "startRace", "Start", "Career_Start", {0.5F, 0.0F},
                                               {0.0F, 110.0F}, {360.0F, 120.0F});
  controller->backButton = UiBuilder::AddButton(screen, "backButton", "Back", "Back", UiBuilder::TopLeft,
                                                {120.0F, -70.0F}, {200.0F, 100.0F});
  return controller;
}

}  // namespace tarn
