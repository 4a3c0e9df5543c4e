/*
 * Drives controller and keyboard navigation through a running application: virtual input goes in,
 * frames are ticked, and the tests read back the focused object, the recorded clicks or the state
 * of the focus frame. Boot has to run before a test touches canvas or navigation, which are null
 * until then. Buttons made by Add append their own name to clicks, so one vector shows both which
 * button was pressed and how often. The table tests run their rows against one booted application,
 * so a row clears away or restores what would disturb the next one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/input/DeviceProfile.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "game/ui/UiBuilder.h"
#include "game/ui/input/ControllerNavigation.h"
#include "game/ui/input/InputInstall.h"
#include "game/ui/input/NavigableClickTarget.h"
#include "game/ui/input/UIFocusFrame.h"
#include "game/ui/widgets/ClickReceiver.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::KeyCode;
using engine::VirtualInput;
using engine::ui::Button;
using engine::ui::RectTransform;

constexpr int kPad = 0;
constexpr float kDt = 0.02F;

// One empty scene with an event system and an overlay canvas the size of the screen;
// a pad plugged in at start unless the test asks for a keyboard.
class NavigationTest : public test::AppFixture {
 protected:
  // Called by the tests rather than from SetUp, so that each can choose pad or keyboard. The
  // device profile, the pad, the scene and the input hooks are put in place before Start, and the
  // objects are created after it. Nothing here creates the ControllerNavigation object: it is
  // looked up by name at the end and used at once, so it has to exist by then.
  void Boot(bool pad = true) {
    engine::DeviceProfile::Set(pad ? engine::DeviceProfileData::AndroidTv()
                                   : engine::DeviceProfileData::Desktop());
    if (pad) input.ConnectPad(kPad, "Tarn Pad", engine::At::Startup());
    engine::SceneManager::RegisterScene(0, "Screen", [] {});
    InstallInputHooks(app());
    app().Start(0);
    engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    engine::GameObject* root = engine::ui::CreateUIObject("Screen");
    UiBuilder::AddCanvas(root, 0);
    canvas = root->GetComponent<RectTransform>();
    navigation = engine::GameObject::Find("ControllerNavigation")->GetComponent<ControllerNavigation>();
  }
  // The listener copies the name, since the argument may be a temporary that is gone long before a
  // click arrives. Positions are offsets from the parent's centre, and without a parent the button
  // goes straight onto the canvas.
  Button* Add(const std::string& name, glm::vec2 position, glm::vec2 size = {200.0F, 100.0F},
              RectTransform* parent = nullptr) {
    Button* b = UiBuilder::AddButton(parent != nullptr ? parent : canvas, name, name, "", UiBuilder::Center,
                                     position, size);
    b->onClick.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  // Gives "(none)" both when there is no event system and when nothing is selected, so a test can
  // compare names without checking for null.
  static std::string Focused() {
    const auto* events = engine::ui::EventSystem::current();
    const engine::GameObject* go = events != nullptr ? events->currentSelectedGameObject() : nullptr;
    return go != nullptr ? go->name() : std::string("(none)");
  }
  // The button is held for one frame and three are ticked, which leaves frames after the press for
  // its release and for its effects to show.
  void Pad(int button) {
    input.HoldPadButton(kPad, button, 1);
    Frames(3, kDt);
  }
  void Key(KeyCode key) {
    input.Tap(key);
    Frames(3, kDt);
  }
  // Lets the navigation validate and pick.
  void Settle() { Frames(20, kDt); }

  VirtualInput input;
  RectTransform* canvas = nullptr;
  ControllerNavigation* navigation = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(NavigationTest, TheDefaultFocusPrefersPlayButtonsAndLeavesAdsAndBackButtonsLast) {
  struct Case {
    std::vector<std::string> names;  // the first one sits at the screen's centre
    const char* focus;
  };
  // Names outweigh position: in the first row Close sits at 0, PlayBtn at 300 and WatchX2 at 600,
  // yet PlayBtn gets the focus. PlayerName shows that starting with "Play" is not enough, because
  // it loses to PlayBtn from the centre, though it still beats Close. With only Close and WatchX2
  // present the latter wins, so back buttons rank below ads, and a lone Close is still focused
  // rather than nothing.
  const Case cases[] = {
      {{"Close", "PlayBtn", "WatchX2"}, "PlayBtn"},
      {{"PlayerName", "PlayBtn"}, "PlayBtn"},
      {{"PlayerName", "Close"}, "PlayerName"},
      {{"Close", "WatchX2"}, "WatchX2"},
      {{"RewardBtn", "Skip"}, "RewardBtn"},
      {{"Close"}, "Close"},
      {{"Shop", "ResumeBtn"}, "ResumeBtn"},
      {{"Shop", "ClaimReward"}, "ClaimReward"},
      {{"Shop", "RaceNow"}, "RaceNow"},
  };
  Boot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focus);
    engine::ui::RectTransform* screen = UiBuilder::Stretched(canvas, "Page");
    float x = 0.0F;
    for (const std::string& name : c.names) {
      Add(name, {x, 0.0F}, {200.0F, 100.0F}, screen);
      x += 300.0F;
    }
    Settle();
    EXPECT_EQ(Focused(), c.focus);
    // The page goes before the next row is built, and the frames after it let the navigation drop
    // the dead focus. Otherwise the old buttons would compete with the new ones.
    engine::Destroy(screen->gameObject());
    Settle();
  }
}

TEST_F(NavigationTest, BackPressesTheBestCloseButtonAndABlockerWithItsOwnCanvasOutranksAll) {
  struct Case {
    const char* name;
    std::vector<std::string> buttons;
    bool blocker;  // a "Blocker" shade with its own canvas behind them
    // Empty when the press should click nothing.
    const char* pressed;
  };
  // The buttons stand at -200 and 200, equally far from the centre, and in the first, third and
  // fourth rows the expected one is built second, so neither distance nor build order explains the
  // result. "Background" begins with "Back" but must not count as a back button.
  const Case cases[] = {
      {"close over skip", {"Skip", "Close"}, false, "Close"},
      {"skip alone", {"Skip", "Shop"}, false, "Skip"},
      {"cancel over later", {"Later", "CancelBtn"}, false, "CancelBtn"},
      {"back, not background", {"Background", "Skip"}, false, "Skip"},
      {"a blocker outranks all", {"Skip", "Close"}, true, "Blocker"},
      {"nothing back-like", {"Shop"}, false, ""},
  };
  Boot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::ui::RectTransform* screen = UiBuilder::Stretched(canvas, "Page");
    if (c.blocker) {
      // The shade covers the screen's corners; its pop-up sits in the middle.
      engine::ui::RectTransform* shade = UiBuilder::Stretched(screen, "Blocker");
      auto* own = shade->gameObject()->AddComponent<engine::ui::Canvas>();
      own->SetOverrideSorting(true);
      own->SetSortingOrder(1);
      shade->gameObject()->AddComponent<engine::ui::GraphicRaycaster>();
      UiBuilder::AddImage(shade, UiBuilder::Sprite("Shade", {10.0F, 10.0F}));
      auto* b = shade->gameObject()->AddComponent<Button>();
      b->onClick.AddListener([this] { clicks.emplace_back("Blocker"); });
      // The pop-up sorts at 2, above the shade's 1, so its buttons stay uncovered and Close is a
      // real candidate. The shade wins by rank and not because it hides the others. At 900 by 300
      // the pop-up leaves the shade's outer area free.
      engine::ui::RectTransform* popup =
          UiBuilder::Child(screen, "PopUp", UiBuilder::Center, {0, 0}, {900, 300});
      auto* popupCanvas = popup->gameObject()->AddComponent<engine::ui::Canvas>();
      popupCanvas->SetOverrideSorting(true);
      popupCanvas->SetSortingOrder(2);
      popup->gameObject()->AddComponent<engine::ui::GraphicRaycaster>();
      screen = popup;
    }
    float x = -200.0F;
    for (const std::string& name : c.buttons) {
      Add(name, {x, 0.0F}, {200.0F, 100.0F}, screen);
      x += 400.0F;
    }
    Settle();
    clicks.clear();
    Pad(ControllerNavigation::GamepadBack);
    if (*c.pressed == '\0') {
      EXPECT_TRUE(clicks.empty());
    } else {
      // Comparing the whole vector also rules out a second click from the same press.
      EXPECT_EQ(clicks, std::vector<std::string>{c.pressed});
    }
    // Found by name because screen may point at the pop-up by now; destroying that alone would
    // leave the shade in place for the next row.
    engine::Destroy(engine::GameObject::Find("Page"));
    Settle();
  }
}

TEST_F(NavigationTest, BackLikeListenersRankAsBackButtons) {
  Boot();
  Button* shop = Add("Shop", {-300.0F, 0.0F});
  Button* done = Add("Done", {300.0F, 0.0F});
  // Neither button's name marks it as a way back, so the rank has to come from the listener's
  // method name: HidePanel gives Done a priority of 2, while OpenShop leaves Shop at 0. Both stand
  // 300 from the centre, so the focus on Shop below cannot be due to distance.
  shop->onClick.AddPersistentListener(shop, "OpenShop", [] {});
  done->onClick.AddPersistentListener(done, "HidePanel", [] {});
  EXPECT_EQ(ControllerNavigation::BackPriority(*done), 2);
  EXPECT_EQ(ControllerNavigation::BackPriority(*shop), 0);
  Settle();
  EXPECT_EQ(Focused(), "Shop") << "a back-like button is focused last";
  Pad(ControllerNavigation::GamepadBack);
  EXPECT_EQ(clicks, std::vector<std::string>{"Done"});
}

TEST_F(NavigationTest, ReachabilityFollowsAlphaCoverAndHitAreas) {
  Boot();
  struct Case {
    float alpha;
    bool reachable;
  };
  // The cutoff itself counts as invisible: 0.01 is out of reach just like 0.005, while 0.02 can be
  // focused.
  for (const Case c : {Case{0.005F, false}, Case{0.02F, true}, Case{0.01F, false}}) {
    SCOPED_TRACE(c.alpha);
    engine::ui::RectTransform* page = UiBuilder::Stretched(canvas, "Page");
    page->gameObject()->AddComponent<engine::ui::CanvasGroup>()->SetAlpha(c.alpha);
    Add("Faded", {0.0F, 0.0F}, {200.0F, 100.0F}, page);
    Settle();
    EXPECT_EQ(Focused(), c.reachable ? "Faded" : "(none)");
    engine::Destroy(page->gameObject());
    Settle();
  }

  // A button under a shade drawn over it cannot be reached; a click receiver made
  // navigable can, and A reaches its own handler.
  Add("Covered", {-300.0F, 0.0F});
  // At 400 by 300 around the same point, the shade covers the whole 200 by 100 button, and as a
  // later sibling it is drawn on top. It spans -500 to -100 across, well clear of the receiver,
  // which starts at 200.
  engine::ui::RectTransform* shade =
      UiBuilder::Child(canvas, "Shade", UiBuilder::Center, {-300, 0}, {400, 300});
  UiBuilder::AddImage(shade, UiBuilder::Sprite("Shade", {4.0F, 4.0F}));
  engine::ui::RectTransform* area =
      UiBuilder::Child(canvas, "Receiver", UiBuilder::Center, {300, 0}, {200, 100});
  UiBuilder::AddImage(area, UiBuilder::Sprite("Receiver", {4.0F, 4.0F}));
  int areaClicks = 0;
  area->gameObject()->AddComponent<ClickReceiver>()->OnClikc = [&areaClicks](engine::ui::PointerEventData&) {
    ++areaClicks;
  };
  // Called twice on purpose: a second call must not add another Selectable to the object.
  NavigableClickTarget::Ensure(area->gameObject());
  NavigableClickTarget::Ensure(area->gameObject());
  EXPECT_EQ(area->gameObject()->GetComponents<engine::ui::Selectable>().size(), 1U) << "added once";
  Settle();
  EXPECT_EQ(Focused(), "Receiver");
  Pad(ControllerNavigation::StartButton - 10);  // A
  EXPECT_EQ(areaClicks, 1);
  // Left points straight at the covered button, the only other control on the screen, so a focus
  // that stays put shows that moves respect covers as well as the first pick does. The axis
  // returns to zero so that the direction does not stay held.
  input.SetPadAxis(kPad, engine::PadAxis::DPadX, -1.0F);
  Frames(3, kDt);
  input.SetPadAxis(kPad, engine::PadAxis::DPadX, 0.0F);
  Frames(3, kDt);
  EXPECT_EQ(Focused(), "Receiver") << "the covered button is out of reach";
  EXPECT_TRUE(clicks.empty());
}

TEST_F(NavigationTest, HoldingADirectionMovesAtOnceAfterTheDelayThenAtTheRepeatRate) {
  Boot();
  // Twelve buttons 160 apart run from -880 to 880. Item5 at -80 and Item6 at 80 are equally near
  // the centre, so the starting name is read back and not assumed. Even from Item6 there are five
  // more to the right, enough for the four moves checked below.
  for (int i = 0; i < 12; ++i)
    Add("Item" + std::to_string(i), {-880.0F + static_cast<float>(i) * 160.0F, 0.0F}, {120, 80});
  Settle();
  // The default is the control nearest the centre.
  const std::string start = Focused();
  ASSERT_NE(start, "(none)");
  std::vector<float> moves;
  std::string last = start;
  input.SetPadAxis(kPad, engine::PadAxis::DPadX, 1.0F);
  const float t0 = engine::Time::unscaledTime();
  for (int frame = 0; frame < 40; ++frame) {  // 0.8 s
    Tick(kDt);
    if (Focused() != last) {
      last = Focused();
      moves.push_back(engine::Time::unscaledTime() - t0);
    }
  }
  input.SetPadAxis(kPad, engine::PadAxis::DPadX, 0.0F);
  ASSERT_GE(moves.size(), 4U) << "started at " << start;
  // Two frames are 0.04 s and the limit is 0.05 s, so the first move must show within two frames
  // of the push.
  EXPECT_LE(moves[0], 2.5F * kDt) << "at once";
  // Moves are noticed only at the end of a frame, so each gap may be off by one frame; the extra
  // one percent absorbs float rounding in the summed times.
  EXPECT_NEAR(moves[1] - moves[0], ControllerNavigation::MoveRepeatDelay, kDt * 1.01F);
  EXPECT_NEAR(moves[2] - moves[1], ControllerNavigation::MoveRepeatInterval, kDt * 1.01F);
  EXPECT_NEAR(moves[3] - moves[2], ControllerNavigation::MoveRepeatInterval, kDt * 1.01F);

  // Released and pressed again: at once.
  Frames(2, kDt);
  const std::string before = Focused();
  // Pushes left this time, so there is a neighbour to move to even if the long hold ran to the
  // last button.
  input.SetPadAxis(kPad, engine::PadAxis::DPadX, -1.0F);
  Frames(2, kDt);
  input.SetPadAxis(kPad, engine::PadAxis::DPadX, 0.0F);
  EXPECT_NE(Focused(), before);
}

TEST_F(NavigationTest, MovesPickTheBestPlacedControlAndADiagonalTakesTheLargerAxis) {
  Boot(false);
  Add("Centre", {0.0F, 0.0F});
  Add("Right", {400.0F, 0.0F});
  Add("FarRight", {800.0F, 0.0F});
  Add("UpRight", {300.0F, 300.0F});
  Add("Down", {0.0F, -300.0F});
  Settle();
  Key(KeyCode::RightArrow);  // the first press only reveals the frame
  ASSERT_EQ(Focused(), "Centre");
  struct Case {
    KeyCode key;
    const char* from;
    const char* to;
  };
  // The rows form one walk: each starts where the one before it ended, and the ASSERT stops the
  // test once the chain breaks. The first prefers Right, 400 straight ahead, to UpRight, which is
  // only 300 across but also 300 up. Down from UpRight takes Right, 100 to the side, over Centre,
  // 300 to the side. The last row has nothing below, so the focus stays.
  for (const Case& c :
       {Case{KeyCode::RightArrow, "Centre", "Right"}, Case{KeyCode::RightArrow, "Right", "FarRight"},
        Case{KeyCode::LeftArrow, "FarRight", "Right"}, Case{KeyCode::UpArrow, "Right", "UpRight"},
        Case{KeyCode::DownArrow, "UpRight", "Right"}, Case{KeyCode::LeftArrow, "Right", "Centre"},
        Case{KeyCode::DownArrow, "Centre", "Down"}, Case{KeyCode::DownArrow, "Down", "Down"}}) {
    SCOPED_TRACE(c.to);
    ASSERT_EQ(Focused(), c.from);
    Key(c.key);
    EXPECT_EQ(Focused(), c.to);
  }
}

TEST_F(NavigationTest, SlidersStepByATenthAndListsScrollWhenNothingLiesThatWay) {
  Boot(false);
  engine::ui::RectTransform* row =
      UiBuilder::Child(canvas, "SliderRow", UiBuilder::Center, {0, 300}, {400, 60});
  UiBuilder::AddImage(row, UiBuilder::Sprite("Track", {4.0F, 4.0F}));
  auto* slider = row->gameObject()->AddComponent<engine::ui::Slider>();
  slider->SetMinValue(0.0F);
  slider->SetMaxValue(2.0F);
  slider->SetValue(1.0F);
  Add("Below", {0.0F, 100.0F});
  Settle();
  Key(KeyCode::UpArrow);  // reveal
  // Selected by hand, since Below is nearer the centre and the test needs the slider to have the
  // focus.
  engine::ui::EventSystem::current()->SetSelectedGameObject(row->gameObject());
  // The range is 0 to 2, so a tenth is 0.2: one step right gives 1.2, and two steps left give 1.0
  // and then 0.8.
  Key(KeyCode::RightArrow);
  EXPECT_FLOAT_EQ(slider->value(), 1.2F);
  Key(KeyCode::LeftArrow);
  Key(KeyCode::LeftArrow);
  EXPECT_FLOAT_EQ(slider->value(), 0.8F);
  slider->SetWholeNumbers(true);
  slider->SetValue(1.0F);
  // With whole numbers a press has to move a full unit, from 1 to 2, as a step of 0.2 could not
  // reach another whole value.
  Key(KeyCode::RightArrow);
  EXPECT_FLOAT_EQ(slider->value(), 2.0F);
  Key(KeyCode::DownArrow);
  EXPECT_EQ(Focused(), "Below") << "up and down leave a horizontal slider";
  engine::Destroy(row->gameObject());
  engine::Destroy(engine::GameObject::Find("Below"));
  Settle();

  // A list of ten rows, three shown: moves walk it, and past its end it scrolls.
  engine::ui::RectTransform* view = UiBuilder::Child(canvas, "List", UiBuilder::Center, {0, 0}, {400, 300});
  UiBuilder::AddImage(view, UiBuilder::Sprite("ListBack", {4.0F, 4.0F}));
  auto* scroll = view->gameObject()->AddComponent<engine::ui::ScrollRect>();
  engine::ui::RectTransform* content = UiBuilder::Child(view, "Content", UiBuilder::Top, {0, 0}, {400, 1000});
  // With the pivot on its top edge, the content lies at 0 when scrolled to the top, and its y
  // grows as later rows come up. That is why the last check looks for a positive y.
  content->SetPivot({0.5F, 1.0F});
  content->SetAnchoredPosition({0.0F, 0.0F});
  scroll->SetContent(content);
  scroll->SetViewport(view);
  scroll->SetHorizontal(false);
  scroll->SetMovementType(engine::ui::ScrollRect::MovementType::Clamped);
  for (int i = 0; i < 10; ++i) {
    Button* item = UiBuilder::AddButton(content, "Row" + std::to_string(i), "Row", "", UiBuilder::Top,
                                        {0.0F, -50.0F - 100.0F * static_cast<float>(i)}, {380.0F, 90.0F});
    (void)item;
  }
  Frames(3, kDt);
  // Rows are 100 apart in a view 300 high, so Row2 is the last one shown and the next move down
  // has to leave the visible part.
  engine::ui::EventSystem::current()->SetSelectedGameObject(engine::GameObject::Find("Row2"));
  Frames(2, kDt);
  Key(KeyCode::DownArrow);
  EXPECT_EQ(Focused(), "Row3") << "a row scrolled out of view is reachable";
  EXPECT_GT(content->anchoredPosition().y, 0.5F) << "and focusing it scrolls it into view";
}

TEST_F(NavigationTest, AFocusTurnedNonInteractableIsKeptForItsGracePeriod) {
  Boot();
  engine::ui::RectTransform* group = UiBuilder::Stretched(canvas, "Group");
  auto* canvasGroup = group->gameObject()->AddComponent<engine::ui::CanvasGroup>();
  Button* a = Add("PlayBtn", {0.0F, 0.0F}, {200.0F, 100.0F}, group);
  Add("Other", {400.0F, 0.0F});
  Settle();
  ASSERT_EQ(Focused(), "PlayBtn");
  struct Case {
    const char* name;
    bool disableComponent;  // else its group stops interaction
    float grace;
  };
  // Two ways of going dead have two different grace periods: a group that stops interaction gets
  // DisabledGracePeriod, a disabled component LoadingGracePeriod. Other lies outside the group, so
  // it stays usable in both rows.
  for (const Case& c : {Case{"not interactable", false, ControllerNavigation::DisabledGracePeriod},
                        Case{"component disabled", true, ControllerNavigation::LoadingGracePeriod}}) {
    SCOPED_TRACE(c.name);
    if (c.disableComponent) {
      a->SetEnabled(false);
    } else {
      canvasGroup->SetInteractable(false);
    }
    // Checked once every validation interval, so the grace ends up to one interval late.
    Seconds(c.grace - 0.05F, kDt);
    EXPECT_EQ(Focused(), "PlayBtn");
    Seconds(2.0F * ControllerNavigation::ValidationInterval + 0.1F, kDt);
    EXPECT_EQ(Focused(), "Other");
    // Both switches are put back whichever one the row used, and the focus is returned to PlayBtn
    // so that the next row starts as this one did.
    a->SetEnabled(true);
    canvasGroup->SetInteractable(true);
    engine::ui::EventSystem::current()->SetSelectedGameObject(a->gameObject());
    Settle();
  }
}

TEST_F(NavigationTest, TheFrameSurroundsTheFocusWithBarsThatScaleWithTheScreen) {
  // Thickness is the argument divided by 216 with a floor of 2: 2160 gives 10 and 1080 gives 5,
  // while 240 would give about 1.1 and is raised to 2.
  EXPECT_FLOAT_EQ(UIFocusFrame::BarThickness(2160.0F), 10.0F);
  EXPECT_FLOAT_EQ(UIFocusFrame::BarThickness(1080.0F), 5.0F);
  EXPECT_FLOAT_EQ(UIFocusFrame::BarThickness(240.0F), 2.0F);
  EXPECT_FLOAT_EQ(UIFocusFrame::BarThickness(100.0F), 2.0F);
  Boot();
  Add("PlayBtn", {0.0F, 0.0F}, {200.0F, 100.0F});
  Settle();
  UIFocusFrame* frame = navigation->frame();
  ASSERT_TRUE(frame->visible());
  EXPECT_EQ(frame->target(), engine::GameObject::Find("PlayBtn"));
  const engine::Rect r = frame->lastRect();
  // The button is centred on a 1920 by 1080 screen, so its left edge is 960 - 100 = 860 and its
  // bottom edge 540 - 50 = 490.
  EXPECT_FLOAT_EQ(r.x, 860.0F);
  EXPECT_FLOAT_EQ(r.y, 490.0F);
  EXPECT_FLOAT_EQ(r.width, 200.0F);
  EXPECT_FLOAT_EQ(r.height, 100.0F);
  std::array<glm::vec3, 4> corners{};
  frame->bar(0)->GetWorldCorners(corners);  // bottom
  // Corner 0 is the bottom left and corner 2 the top right. Bars are 5 thick here and lie outside
  // the button: the bottom one runs from 860 - 5 to 1060 + 5 and so fills the lower corners, while
  // the right one starts at 1060 and ends level with the button's top, 590.
  EXPECT_FLOAT_EQ(corners[0].x, 855.0F);
  EXPECT_FLOAT_EQ(corners[0].y, 485.0F);
  EXPECT_FLOAT_EQ(corners[2].x, 1065.0F);
  frame->bar(3)->GetWorldCorners(corners);  // right
  EXPECT_FLOAT_EQ(corners[0].x, 1060.0F);
  EXPECT_FLOAT_EQ(corners[2].y, 590.0F);

  // A mouse click hides it; the next direction only shows it again.
  input.MoveMouse({100.0F, 100.0F});
  // The pointer is away from the button, so the click itself hides the frame, whatever it lands
  // on.
  input.PressMouse(0);
  Frames(2, kDt);
  input.ReleaseMouse(0);
  Frames(2, kDt);
  EXPECT_FALSE(frame->visible());
}

TEST_F(NavigationTest, SubmitClicksOnlyOnceTheFrameIsShownAndNeverStartsEditingByFocus) {
  Boot(false);
  Add("PlayBtn", {0.0F, 200.0F});
  engine::ui::RectTransform* fieldRect =
      UiBuilder::Child(canvas, "Name", UiBuilder::Center, {0, -200}, {400, 80});
  UiBuilder::AddImage(fieldRect, UiBuilder::Sprite("Field", {4.0F, 4.0F}));
  auto* field = fieldRect->gameObject()->AddComponent<engine::ui::TextInputField>();
  Settle();
  EXPECT_FALSE(navigation->frame()->visible()) << "a keyboard player has not navigated yet";
  Key(KeyCode::Return);
  EXPECT_TRUE(clicks.empty()) << "the first press only reveals the focus";
  EXPECT_TRUE(navigation->frame()->visible());
  Key(KeyCode::Return);
  EXPECT_EQ(clicks, std::vector<std::string>{"PlayBtn"});
  // Ticked by hand instead of through Key, so the field is checked as soon as it has the focus and
  // again three frames later. Editing that began with a delay would be caught too.
  input.Tap(KeyCode::DownArrow);
  Tick(kDt);
  Tick(kDt);
  EXPECT_EQ(Focused(), "Name");
  EXPECT_FALSE(field->isFocused()) << "focused";
  Frames(3, kDt);
  EXPECT_FALSE(field->isFocused()) << "focusing a field does not start editing";
  Key(KeyCode::Return);
  Frames(2, kDt);
  EXPECT_TRUE(field->isFocused()) << "submit does";
  Key(KeyCode::JoystickButton1);
  EXPECT_FALSE(field->isFocused()) << "joystick button 1 ends editing";
  EXPECT_EQ(Focused(), "Name") << "and the navigation goes on from the field";
}

}  // namespace
}  // namespace tarn
