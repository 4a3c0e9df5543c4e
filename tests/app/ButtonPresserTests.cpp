/*
 * Checks a presser that works through a list of control names, finding each on the screen, tapping
 * it and waiting for an answer before it goes on. The fixture lays out one canvas whose controls
 * each stand for one outcome. A button's listener records its caption and the time, and normally
 * changes a counter label, so the press can be seen on the screen. A test plays a frame, then
 * calls AfterFrame, and repeats this until the presser is done or has failed; it then compares the
 * recorded clicks with the presser's error and the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ButtonPresser.h"
#include "engine/core/Debug.h"
#include "engine/input/InterfaceInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenView.h"
#include "engine/ui/Text.h"
#include "tarn_test/AppFixture.h"

namespace tarn::app {
namespace {

using engine::GameObject;
using engine::ui::RectTransform;

// A tab of a screen: takes taps by its click handler alone, not a Selectable; a tap
// selects it.
class TestTab : public engine::Component,
                public engine::ui::IPointerClickHandler,
                public engine::ui::IScreenViewDescribed {
 public:
  int clicks = 0;
  // The first tap also turns ScreenSelected true, a change of the screen by which the press counts
  // as answered.
  void OnPointerClick(engine::ui::PointerEventData&) override { ++clicks; }
  std::string ScreenKind() const override { return "Tab"; }
  bool ScreenSelected() const override { return clicks > 0; }
};

// A developer overlay drawn by the immediate-mode interface over the canvas.
class TestOverlay : public engine::Component, public engine::IGuiDrawer {
 public:
  void OnGUI() override {
    namespace gui = engine::ui;
    if (gui::Gui::Button({0, 0, 200, 40}, "Play")) ++plays;
    // The toggle hands back its new state, so it has to be stored or the press would be lost by
    // the next draw.
    debug = gui::Gui::Toggle({0, 50, 200, 40}, debug, "Debug");
    gui::Gui::Label({0, 100, 200, 40}, "FPS 60");
    gui::Gui::Label({0, 150, 200, 40}, "Plays " + std::to_string(plays));  // a press shows
    gui::Gui::Button({300, 0, 100, 40}, "Beneath");
    // Spans x 250 to 450 and y 0 to 100, and so covers the whole of Beneath, which lies at x 300
    // to 400 and y 0 to 40.
    gui::Gui::Window(
        5, {250, 0, 200, 100}, [](int) {}, "Stats");
  }
  int plays = 0;
  bool debug = false;
};

// A canvas on the 1920 x 1080 screen with a control for each way a press can fail.
class ButtonPresserTest : public test::AppFixture {
 protected:
  void SetUp() override {
    GameObject* events = GameObject::Create("EventSystem");
    events->AddComponent<engine::ui::EventSystem>();
    events->AddComponent<engine::ui::StandaloneInputModule>();
    engine::FeedInterfaceFromInput(app());
    GameObject* root = engine::ui::CreateUIObject("Canvas");
    root->AddComponent<engine::ui::Canvas>();
    root->AddComponent<engine::ui::GraphicRaycaster>();
    canvas = root->GetComponent<RectTransform>();

    play = AddButton(canvas, "PlayBtn", "Play", {-600.0F, 300.0F});
    AddButton(canvas, "LockedBtn", "Locked", {-300.0F, 300.0F})->SetInteractable(false);
    RectTransform* hidden = engine::ui::AddUIChild(canvas, "HiddenPanel");
    AddButton(hidden, "HiddenBtn", "Hidden", {0.0F, 300.0F});
    // Only the panel is switched off; the button inside stays active itself, so the case depends
    // on looking at its parents.
    hidden->gameObject()->SetActive(false);
    // Offsets are from the middle, where the edge of a 1920 wide screen is 960 away, so 3000 is
    // far outside.
    AddButton(canvas, "FarBtn", "Far", {3000.0F, 0.0F});
    AddButton(canvas, "UnderBtn", "Under", {300.0F, 0.0F});
    // Same centre as UnderBtn and larger: it reaches from x 100 to 500 and y -200 to 200, which
    // hides that button and touches none of the others. Controls added later must keep out of this
    // area.
    RectTransform* overlay = engine::ui::AddUIChild(canvas, "Overlay");  // drawn after: on top
    overlay->SetAnchoredPosition({300.0F, 0.0F});
    overlay->SetSizeDelta({400.0F, 400.0F});
    overlay->gameObject()->AddComponent<engine::ui::Image>();
    later = AddButton(canvas, "LaterBtn", "Later", {600.0F, -300.0F});
    // Stays off until a test switches it on, to stand for a screen that opens in the middle of a
    // run.
    later->gameObject()->SetActive(false);
    AddButton(canvas, "CommaBtn", "15,000", {-600.0F, -300.0F});
    // Ignores every tap, as a control under a cool-down that never ends.
    stuck = AddButton(canvas, "StuckBtn", "Stuck", {0.0F, -300.0F}, false);
    RectTransform* tabRect = engine::ui::AddUIChild(canvas, "GraphicsTab");
    tabRect->SetAnchoredPosition({-600.0F, 0.0F});
    tabRect->SetSizeDelta({200.0F, 100.0F});
    tabRect->gameObject()->AddComponent<engine::ui::Image>();
    tab = tabRect->gameObject()->AddComponent<TestTab>();
    RectTransform* money = engine::ui::AddUIChild(canvas, "MoneyLabel");
    money->SetAnchoredPosition({0.0F, -450.0F});
    money->gameObject()->AddComponent<engine::ui::TextLabel>()->SetText("Money");
    RectTransform* listRect = engine::ui::AddUIChild(canvas, "LanguageDropdown");
    listRect->SetAnchoredPosition({600.0F, 300.0F});
    listRect->SetSizeDelta({200.0F, 100.0F});
    listRect->gameObject()->AddComponent<engine::ui::Image>();
    languages = listRect->gameObject()->AddComponent<engine::ui::Dropdown>();
    // Options count from 0, so Deutsch is value 1; it can be found only while the list is open.
    languages->AddOptions(std::vector<std::string>{"English", "Deutsch"});
    RectTransform* count = engine::ui::AddUIChild(canvas, "Count");
    count->SetAnchoredPosition({0.0F, 450.0F});
    counter = count->gameObject()->AddComponent<engine::ui::TextLabel>();
    Tick();
  }

  // A press of an answering button shows on the screen: the count of presses changes.
  engine::ui::Button* AddButton(RectTransform* parent, std::string name, const std::string& caption,
                                glm::vec2 at, bool answers = true) {
    RectTransform* rect = engine::ui::AddUIChild(parent, std::move(name));
    rect->SetAnchoredPosition(at);
    rect->SetSizeDelta({200.0F, 100.0F});
    rect->gameObject()->AddComponent<engine::ui::Image>();
    auto* button = rect->gameObject()->AddComponent<engine::ui::Button>();
    RectTransform* label = engine::ui::AddUIChild(rect, "Label");
    auto* text = label->gameObject()->AddComponent<engine::ui::TextLabel>();
    text->SetText(caption);
    // The caption lets taps through, so the button's own image receives them.
    text->SetRaycastTarget(false);
    // The caption and the flag are captured by value because the listener outlives this call.
    button->onClick.AddListener([this, caption, answers] {
      // The caption is recorded, not the object's name, so a press by "PlayBtn" appears here as
      // "Play".
      clicks.push_back(caption);
      clickTimes.push_back(app().time().unscaledTime);
      // Without this the click is still recorded, but the screen stays the same, which is the case
      // the stuck button needs.
      if (answers) counter->SetText("Pressed " + std::to_string(clicks.size()));
    });
    return button;
  }

  // Plays frames with the presser until it is done or failed, at most `frames`.
  void Run(ButtonPresser& presser, int frames = 400) {
    // Running out of frames is not reported here, so callers must check done() or failed()
    // afterwards.
    for (int i = 0; i < frames && !presser.done() && !presser.failed(); ++i) {
      Tick();
      // After the tick, so the presser judges the screen as this frame left it; its tap is handled
      // in a later frame.
      presser.AfterFrame();
    }
  }

  RectTransform* canvas = nullptr;
  engine::ui::Button* stuck = nullptr;
  TestTab* tab = nullptr;
  engine::ui::Dropdown* languages = nullptr;
  engine::ui::TextLabel* counter = nullptr;
  // Grows together with clicks: entry i is the time of click i.
  std::vector<double> clickTimes;
  engine::ui::Button* play = nullptr;
  engine::ui::Button* later = nullptr;
  std::vector<std::string> clicks;
};

// Find is asked directly, without a presser, so nothing is tapped and the rows cannot affect one
// another.
TEST_F(ButtonPresserTest, AControlIsPressableOnlyWhenOnScreenInteractableAndUncovered) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Play", ""},                                               // by its caption
      {"PlayBtn", ""},                                            // by its object's name
      {"15,000", ""},                                             // a caption with a comma
      {"GraphicsTab", ""},                                        // a click handler, not a Selectable
      {"Locked", "not pressable (not interactable)"},             //
      {"Hidden", "not on screen"},                                // under an inactive panel
      {"Far", "not on screen"},                                   // its centre beyond the screen's edge
      {"Under", "not pressable (covered by 'Overlay')"},          //
      {"Nope", "not on screen"},                                  // no such control
      {"Label", "not on screen"},                                 // a control's label is its caption
      {"Money", "not pressable (a label, which takes no taps)"},  // on screen, but no control
      {"Deutsch", "not on screen"},                               // the drop-down is closed
  };
  for (const auto& [name, problem] : cases) EXPECT_EQ(ButtonPresser::Find(name).problem, problem) << name;
}

// Two controls are called Play, one in the overlay and one on the canvas. The caption must reach
// the overlay's, and the canvas's stays reachable by its object name.
TEST_F(ButtonPresserTest, ImmediateModeControlsArePressedByCaptionBeforeTheCanvas) {
  auto* overlay = GameObject::Create("Overlay")->AddComponent<TestOverlay>();
  Tick();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Play", ""},  // drawn over the canvas, it comes first
      {"Debug", ""},
      {"FPS 60", "not pressable (a label, which takes no taps)"},
      {"Beneath", "not pressable (covered by 'Stats')"},
      {"PlayBtn", ""},  // the canvas's by its object's name
  };
  for (const auto& [name, problem] : cases) EXPECT_EQ(ButtonPresser::Find(name).problem, problem) << name;
  EXPECT_TRUE(ButtonPresser::Find("Play").gui);
  // An immediate-mode control has no object behind it, so the result carries the gui flag and a
  // null control.
  EXPECT_EQ(ButtonPresser::Find("Play").control, nullptr);
  EXPECT_FALSE(ButtonPresser::Find("PlayBtn").gui);

  ButtonPresser presser(app(), {"Play", "Debug", "PlayBtn"});
  Run(presser);
  EXPECT_TRUE(presser.done()) << presser.error().value_or("");
  EXPECT_EQ(overlay->plays, 1);
  EXPECT_TRUE(overlay->debug);
  // One entry only: the press by caption went to the overlay and was counted in plays, the one by
  // name came here.
  EXPECT_EQ(clicks, (std::vector<std::string>{"Play"})) << "the canvas's Play, by its name only";
  EXPECT_EQ(log().Count("[Runner] pressed Debug"), 1U);
}

TEST_F(ButtonPresserTest, NamesArePressedInTurnByTapsAtAHumanPaceAndLogged) {
  ButtonPresser presser(app(), {"Play", "Later", "PlayBtn", "15,000"});
  // Written out instead of calling Run because the screen has to change on the way, at frame 30.
  // Until then the presser must wait for Later, neither failing nor skipping it.
  for (int i = 0; i < 300 && !presser.done(); ++i) {
    if (i == 30) later->gameObject()->SetActive(true);  // a screen that opens later
    Tick();
    presser.AfterFrame();
  }
  EXPECT_TRUE(presser.done());
  EXPECT_FALSE(presser.failed()) << *presser.error();
  // Play stands twice because the listener records captions, and both "Play" and "PlayBtn" lead to
  // the same button.
  EXPECT_EQ(clicks, (std::vector<std::string>{"Play", "Later", "Play", "15,000"}));
  // Starts at 1 because each press is compared with the one before; the small allowance covers
  // rounding in the summed frame times.
  for (std::size_t i = 1; i < clickTimes.size(); ++i)
    EXPECT_GE(clickTimes[i] - clickTimes[i - 1], ButtonPresser::MinInterval - 1e-6) << "press " << i;
  // The log uses the name that was asked for. One match each also means that whole messages are
  // counted, as the PlayBtn line begins with the text of the other.
  EXPECT_EQ(log().Count("[Runner] pressed Play"), 1U);
  EXPECT_EQ(log().Count("[Runner] pressed PlayBtn"), 1U);
}

TEST_F(ButtonPresserTest, ATabAndAnOpenListsOptionAreTappedAsAFingerWould) {
  // The order matters: Deutsch appears only once the drop-down has been opened by the press before
  // it.
  ButtonPresser presser(app(), {"GraphicsTab", "LanguageDropdown", "Deutsch"});
  Run(presser);
  EXPECT_TRUE(presser.done()) << presser.error().value_or("");
  EXPECT_EQ(tab->clicks, 1);
  EXPECT_EQ(languages->value(), 1);
  // Choosing an option closes the list again, so the last tap landed on the option and not on the
  // closed control.
  EXPECT_FALSE(languages->IsExpanded());
}

TEST_F(ButtonPresserTest, APressThatChangesNothingIsPressedOnceMoreThenReported) {
  ButtonPresser presser(app(), {"Stuck", "Play"});
  Run(presser);
  // Fatal, because the next line reads the error, which is empty unless the presser has failed.
  ASSERT_TRUE(presser.failed());
  EXPECT_EQ(*presser.error(), "tarn: 'Stuck' did not respond");
  // Two taps and then the end: Play, next in the list, is not tried after a failure.
  EXPECT_EQ(clicks, (std::vector<std::string>{"Stuck", "Stuck"}));
  ASSERT_EQ(clickTimes.size(), 2U);
  EXPECT_GE(clickTimes[1] - clickTimes[0], ButtonPresser::MinInterval - 1e-6);
}

TEST_F(ButtonPresserTest, APressWhoseHandlerLogsARefusalWasAnswered) {
  // The screen stays the same, but the game said why: the press is not repeated.
  stuck->onClick.AddListener([] { engine::Debug::Log("Not now: the prompt was shown"); });
  // The fixture's own listener still runs and records the click, so a repeated press would show as
  // a second Stuck.
  ButtonPresser presser(app(), {"Stuck", "Play"});
  Run(presser);
  EXPECT_TRUE(presser.done()) << presser.error().value_or("");
  EXPECT_EQ(clicks, (std::vector<std::string>{"Stuck", "Play"}));
}

TEST_F(ButtonPresserTest, AControlNotPressableWithinTheWaitFailsTheRunWithItsReason) {
  // The last argument is how long to wait for each control, in seconds, here cut to one to keep
  // the test short.
  ButtonPresser presser(app(), {"Play", "Locked", "Play"}, 1.0);
  int frames = 0;
  for (; frames < 200 && !presser.failed(); ++frames) {
    Tick();
    presser.AfterFrame();
  }
  ASSERT_TRUE(presser.failed());
  EXPECT_EQ(*presser.error(), "tarn: cannot press 'Locked': not pressable (not interactable)");
  // Play's answer is awaited for MinInterval, then Locked gets its second.
  EXPECT_GE(frames, 90) << "it waited its second";
  // The upper bound catches a wait that starts over or runs on; the lower one catches giving up
  // early.
  EXPECT_LE(frames, 96);
  // Only names that were really pressed are listed; the second Play comes after the failure and is
  // not reached.
  EXPECT_EQ(presser.pressed(), (std::vector<std::string>{"Play"}));

  ButtonPresser early(app(), {"Nope"});
  Tick();
  early.AfterFrame();
  // Ends the wait at once and reports the reason last seen, so a run that stops early still says
  // which control it was waiting for.
  early.GiveUp();  // the run ended first
  EXPECT_EQ(*early.error(), "tarn: cannot press 'Nope': not on screen");
}

}  // namespace
}  // namespace tarn::app
