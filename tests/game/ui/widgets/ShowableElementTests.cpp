/*
 * Checks a show/hide state machine on its own and then in a panel that slides between two layouts.
 * ManualElement keeps the completion callbacks instead of running them, so a test decides when a
 * motion ends, while RetractableUIElement moves as Frames advances the clock. State events, hook
 * calls and user callbacks go into one list, log_, which makes their relative order part of the
 * comparison. Tests clear that list after the set-up where needed, because creating an element can
 * already announce a state.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/widgets/ShowableElement.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::ui::RectTransform;
using ::testing::ElementsAre;

// There is no default label, so a compiler that checks enum switches can point at a newly added
// state; the final return covers values outside the listed ones.
std::string Name(ShowableState s) {
  switch (s) {
    case ShowableState::None:
      return "None";
    case ShowableState::Showing:
      return "Showing";
    case ShowableState::Shown:
      return "Shown";
    case ShowableState::Hiding:
      return "Hiding";
    case ShowableState::Hidden:
      return "Hidden";
  }
  return "?";
}

// Records what the state machine asks of it and finishes a motion only when told.
class ManualElement : public ShowableElement {
 public:
  std::vector<std::string>* log = nullptr;
  Callback pendingShow, pendingHide;

 protected:
  void BeginShowing(Callback done) override {
    Write("BeginShowing");
    pendingShow = std::move(done);
  }
  void BeginHiding(Callback done) override {
    Write("BeginHiding");
    pendingHide = std::move(done);
  }
  // The state is read inside the hook, so the entry also shows that the state had already changed
  // when the hook ran.
  void ShownImmediately() override { Write("ShownImmediately@" + Name(State())); }
  void HiddenImmediately() override { Write("HiddenImmediately@" + Name(State())); }

 private:
  void Write(const std::string& line) {
    if (log != nullptr) log->push_back(line);
  }
};

class ShowableElementTest : public test::AppFixture {
 protected:
  // An element created with `initial` as its authored state; every event and call
  // from its creation on goes to `log`.
  ManualElement* Make(ShowableState initial) {
    engine::World& world = app().world();
    world.BeginConstruction();
    auto* element = engine::GameObject::Create("Panel")->AddComponent<ManualElement>();
    // The initial state, the log and the subscription are in place before EndConstruction, where
    // the element announces its initial state; set up later, they would miss that event.
    element->_initialState = initial;
    element->log = &log_;
    subscriptions_.push_back(
        element->OnStateChanged.Subscribe([this](ShowableState s) { log_.push_back("event:" + Name(s)); }));
    world.EndConstruction();
    return element;
  }
  std::function<void()> Note(const std::string& line) {
    return [this, line] { log_.push_back(line); };
  }

  std::vector<std::string> log_;
  std::vector<engine::Subscription> subscriptions_;
};

TEST_F(ShowableElementTest, CreationAnnouncesOnlyTheMeaningfulInitialStates) {
  struct Case {
    ShowableState initial;
    ShowableState state;
    std::vector<std::string> log;
  };
  // A half-finished motion cannot be an initial state: Showing and Hiding fall back to None,
  // without an event or a hook call.
  const std::vector<Case> cases = {
      {ShowableState::Hidden, ShowableState::Hidden, {"event:Hidden", "HiddenImmediately@Hidden"}},
      {ShowableState::Shown, ShowableState::Shown, {"event:Shown", "ShownImmediately@Shown"}},
      {ShowableState::Showing, ShowableState::None, {}},
      {ShowableState::Hiding, ShowableState::None, {}},
      {ShowableState::None, ShowableState::None, {}},
  };
  for (const Case& c : cases) {
    log_.clear();
    ManualElement* element = Make(c.initial);
    EXPECT_EQ(element->State(), c.state) << Name(c.initial);
    EXPECT_EQ(log_, c.log) << Name(c.initial);
  }

  // An element left in None still shows on a switch.
  log_.clear();
  ManualElement* unannounced = Make(ShowableState::Showing);
  unannounced->SwitchState();
  EXPECT_THAT(log_, ElementsAre("event:Showing", "BeginShowing"));
}

TEST_F(ShowableElementTest, ShowReportsCompletionOnceTheMotionEndsAndAtOnceWhenAlreadyUnderWay) {
  ManualElement* element = Make(ShowableState::Hidden);
  log_.clear();

  element->Show(Note("first done"));
  EXPECT_THAT(log_, ElementsAre("event:Showing", "BeginShowing"));
  EXPECT_EQ(element->State(), ShowableState::Showing);

  log_.clear();
  element->Show(Note("second done"));  // still moving: no event, callback at once
  EXPECT_THAT(log_, ElementsAre("second done"));

  log_.clear();
  // Ending the motion by hand runs the first callback only; the second already ran when Show was
  // called, and it was neither queued nor put in place of the first.
  element->pendingShow();
  EXPECT_THAT(log_, ElementsAre("event:Shown", "first done"));
  EXPECT_EQ(element->State(), ShowableState::Shown);

  log_.clear();
  element->Show(Note("third done"));
  EXPECT_THAT(log_, ElementsAre("third done"));

  // Hiding mirrors it.
  log_.clear();
  element->Hide(Note("hidden"));
  element->Hide(Note("again"));
  element->pendingHide();
  EXPECT_THAT(log_, ElementsAre("event:Hiding", "BeginHiding", "again", "event:Hidden", "hidden"));
}

TEST_F(ShowableElementTest, SwitchStateGoesTheOtherWayFromEveryState) {
  struct Case {
    ShowableState from;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {ShowableState::None, {"event:Showing", "BeginShowing"}},
      {ShowableState::Hidden, {"event:Showing", "BeginShowing"}},
      {ShowableState::Hiding, {"event:Showing", "BeginShowing"}},
      {ShowableState::Showing, {"event:Hiding", "BeginHiding"}},
      {ShowableState::Shown, {"event:Hiding", "BeginHiding"}},
  };
  ManualElement* element = Make(ShowableState::Hidden);
  for (const Case& c : cases) {
    // SetState sets and announces the state without starting a motion, so its event is cleared
    // before the switch that is being checked. The same element goes through all rows.
    element->SetState(c.from);
    log_.clear();
    element->SwitchState();
    EXPECT_EQ(log_, c.log) << Name(c.from);
  }
}

TEST_F(ShowableElementTest, ImmediateOperationsAnnounceEvenWhenNothingChanges) {
  ManualElement* element = Make(ShowableState::Shown);
  log_.clear();
  // Each immediate call adds two entries, first the event and then the hook, even when the state
  // stays the same; SetState adds its event alone, which makes seven.
  element->ShowImmediate();
  element->HideImmediate();
  element->HideImmediate();
  element->SetState(ShowableState::Showing);  // announced, nothing moves
  EXPECT_THAT(log_,
              ElementsAre("event:Shown", "ShownImmediately@Shown", "event:Hidden", "HiddenImmediately@Hidden",
                          "event:Hidden", "HiddenImmediately@Hidden", "event:Showing"));
}

// ---- the sliding panel ----

struct Layout {
  glm::vec2 anchorMin, anchorMax, sizeDelta, anchoredPosition;
};

void ExpectLayout(const RectTransform& rect, const Layout& want, const std::string& where) {
  constexpr float kTol = 1e-3F;
  EXPECT_NEAR(rect.anchorMin().x, want.anchorMin.x, kTol) << where;
  EXPECT_NEAR(rect.anchorMin().y, want.anchorMin.y, kTol) << where;
  EXPECT_NEAR(rect.anchorMax().x, want.anchorMax.x, kTol) << where;
  EXPECT_NEAR(rect.anchorMax().y, want.anchorMax.y, kTol) << where;
  EXPECT_NEAR(rect.sizeDelta().x, want.sizeDelta.x, kTol) << where;
  EXPECT_NEAR(rect.sizeDelta().y, want.sizeDelta.y, kTol) << where;
  EXPECT_NEAR(rect.anchoredPosition().x, want.anchoredPosition.x, kTol) << where;
  EXPECT_NEAR(rect.anchoredPosition().y, want.anchoredPosition.y, kTol) << where;
}

// Mixes each field linearly, from a at t = 0 to b at t = 1. Half way between hidden and shown
// gives anchorMin.y -0.15, anchorMax.y 0.15, sizeDelta (-20, 5) and anchoredPosition.y 7.5.
Layout Mix(const Layout& a, const Layout& b, float t) {
  return {a.anchorMin + (b.anchorMin - a.anchorMin) * t, a.anchorMax + (b.anchorMax - a.anchorMax) * t,
          a.sizeDelta + (b.sizeDelta - a.sizeDelta) * t,
          a.anchoredPosition + (b.anchoredPosition - a.anchoredPosition) * t};
}

class RetractableUIElementTest : public ShowableElementTest {
 protected:
  // One frame is an eighth of the 0.4 s show and a quarter of the 0.2 s hide, so four frames are
  // half a show or a whole hide.
  static constexpr float kDt = 0.05F;
  // The two layouts differ in each of the four fields, so a field the slide left out would show
  // up. The hidden anchors run from -0.3 to 0 in height, below the root's bottom edge.
  const Layout shown{{0.0F, 0.0F}, {1.0F, 0.3F}, {-40.0F, 0.0F}, {0.0F, 20.0F}};
  const Layout hidden{{0.0F, -0.3F}, {1.0F, 0.0F}, {0.0F, 10.0F}, {0.0F, -5.0F}};

  RetractableUIElementTest() {
    engine::Screen::SetResolution(1920, 1080, true);
    engine::GameObject* canvasObject = engine::ui::CreateUIObject("Canvas");
    canvasObject->AddComponent<engine::ui::Canvas>();
    root = canvasObject->GetComponent<RectTransform>();
    // The reference rectangles must exist before the element is built, since it takes the hidden
    // layout as soon as construction ends.
    showRef = Reference("ShownLayout", shown);
    hideRef = Reference("HiddenLayout", hidden);

    engine::World& world = app().world();
    world.BeginConstruction();
    panel = engine::ui::AddUIChild(root, "Drawer");
    element = panel->gameObject()->AddComponent<RetractableUIElement>();
    element->_rectTransform = panel;
    element->_showOptions.position = showRef;
    element->_showOptions.duration = 0.4F;
    element->_hideOptions.position = hideRef;
    element->_hideOptions.duration = 0.2F;
    subscriptions_.push_back(
        element->OnStateChanged.Subscribe([this](ShowableState s) { log_.push_back("event:" + Name(s)); }));
    world.EndConstruction();
  }

  RectTransform* Reference(const std::string& name, const Layout& layout) {
    RectTransform* rect = engine::ui::AddUIChild(root, name);
    rect->SetAnchorMin(layout.anchorMin);
    rect->SetAnchorMax(layout.anchorMax);
    rect->SetSizeDelta(layout.sizeDelta);
    rect->SetAnchoredPosition(layout.anchoredPosition);
    return rect;
  }

  RectTransform* root = nullptr;
  RectTransform* showRef = nullptr;
  RectTransform* hideRef = nullptr;
  RectTransform* panel = nullptr;
  RetractableUIElement* element = nullptr;
};

TEST_F(RetractableUIElementTest, SlidesToTheShownLayoutOnScaledTimeAndThenReports) {
  ExpectLayout(*panel, hidden, "created hidden");
  EXPECT_THAT(log_, ElementsAre("event:Hidden"));
  log_.clear();

  element->Show(Note("shown"));
  Frames(4, kDt);
  ExpectLayout(*panel, Mix(hidden, shown, 0.5F), "half way, linear");

  // A paused game holds the panel where it is.
  engine::Time::SetTimeScale(0.0F);
  // Twenty frames are 1 s of unscaled time, more than the whole show, so a slide on unscaled time
  // would have finished.
  Frames(20, kDt);
  ExpectLayout(*panel, Mix(hidden, shown, 0.5F), "time stopped");
  EXPECT_THAT(log_, ElementsAre("event:Showing"));

  engine::Time::SetTimeScale(1.0F);
  // Four frames would complete the remaining 0.2 s; the fifth leaves room for rounding in the
  // summed frame times.
  Frames(5, kDt);
  ExpectLayout(*panel, shown, "arrived");
  EXPECT_THAT(log_, ElementsAre("event:Showing", "event:Shown", "shown"));

  element->HideImmediate();
  ExpectLayout(*panel, hidden, "hidden at once");
}

TEST_F(RetractableUIElementTest, HidingMidwayTurnsBackFromWhereItIsAndDropsTheShowCallback) {
  log_.clear();
  element->Show(Note("shown"));
  Frames(4, kDt);
  const Layout midway = Mix(hidden, shown, 0.5F);
  ExpectLayout(*panel, midway, "half way");

  // The hide starts from the current layout and takes its full 0.2 s. After two frames anchorMin.y
  // is half way from -0.15 to -0.3, at -0.225. The show's callback must not run any more, which
  // the final log confirms by holding no "shown" entry.
  element->Hide(Note("hidden"));
  Frames(2, kDt);  // half of the 0.2 s hide, from the midway layout
  ExpectLayout(*panel, Mix(midway, hidden, 0.5F), "turning back");
  Frames(4, kDt);
  ExpectLayout(*panel, hidden, "back");
  EXPECT_THAT(log_, ElementsAre("event:Showing", "event:Hiding", "event:Hidden", "hidden"));
}

}  // namespace
}  // namespace tarn
