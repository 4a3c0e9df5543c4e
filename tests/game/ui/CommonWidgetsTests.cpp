/*
 * Checks small UI widgets, sound helpers and utility functions, each by driving the real object
 * and reading its visible result. Most tests build their objects through the fixture's Build
 * batch, wire the fields inside it, then call the widget and inspect the toggle, slider, text,
 * source or active flags it changed. Two recording subclasses stand in for visuals, so that the
 * order and kind of requests can be compared as lists of strings. Time-based widgets run on a
 * clock set by hand or on fixed-length frames, which makes their timing exact.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <list>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/ui/ClickSound.h"
#include "game/ui/Extensions.h"
#include "game/ui/SoundsLoader.h"
#include "game/ui/input/UiClickThrottle.h"
#include "game/ui/settings/ToggleController.h"
#include "game/ui/widgets/ProgressBar.h"
#include "game/ui/widgets/ShowableElement.h"
#include "game/ui/widgets/SmoothUIController.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class CommonWidgetsTest : public test::AppFixture {
 protected:
  // Objects made inside one batch, so their editor-set fields are in place before
  // Awake and OnEnable.
  template <class Fn>
  void Build(Fn&& fn) {
    // Whatever Awake or OnEnable sets up exists only after EndConstruction, so fn should just
    // create and wire, and results are checked once Build has returned.
    app().world().BeginConstruction();
    fn();
    app().world().EndConstruction();
  }
};

// ---- toggle controller ----

class RecordingVisual : public ToggleVisualStateController {
 public:
  // Must be set before the first state call, since neither override checks it for null. It points
  // at the fixture's log, so looks and events land in one ordered list.
  std::vector<std::string>* log = nullptr;
  // The prefixes tell the two entry points apart: "look:" means the state was set at once,
  // "animate:" means a change was requested.
  void SetState(bool isOn) override { log->push_back(std::string("look:") + (isOn ? "on" : "off")); }
  void ChangeState(bool isOn) override { log->push_back(std::string("animate:") + (isOn ? "on" : "off")); }
};

// Wires a toggle, a recording visual and the controller on one object. The visual and the event
// subscriber write to the same log, so a test can also check that the look comes before the event.
class ToggleControllerTest : public CommonWidgetsTest {
 protected:
  ToggleControllerTest() {
    Build([&] {
      GameObject* go = engine::ui::CreateUIObject("SkinToggle");
      toggle = go->AddComponent<engine::ui::Toggle>();
      visual = go->AddComponent<RecordingVisual>();
      // The log is already constructed here, because members are initialised before the
      // constructor body runs.
      visual->log = &log;
      controller = go->AddComponent<ToggleController>();
      controller->_toggle = toggle;
      controller->_visualStateController = visual;
    });
    // Subscribing after Build keeps events raised during enabling out of the log. A "stranger:"
    // entry would mean that the event named some controller other than the one under test.
    sub = controller->OnValueChanged.Subscribe([this](ToggleController* who, bool isOn) {
      log.push_back(std::string(who == controller ? "event:" : "stranger:") + (isOn ? "on" : "off"));
    });
  }

  engine::ui::Toggle* toggle = nullptr;
  RecordingVisual* visual = nullptr;
  ToggleController* controller = nullptr;
  std::vector<std::string> log;
  // Declared after the log, so it is destroyed first, while the log that the callback writes to
  // still exists.
  engine::Subscription sub;
};

// Each row is one way to change the toggle, with the toggle value and the log expected afterwards.
// The value, the look and the event move independently: CallChangeState(true) reports "event:on"
// while the toggle stays off, and SetVisualState(true) alters just the look.
TEST_F(ToggleControllerTest, EachOperationMovesTheValueTheLookAndTheEventAsItsNameSays) {
  struct Case {
    std::string name;
    std::function<void()> act;
    bool toggleOnAfter;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"player taps", [&] { toggle->SetIsOn(true); }, true, {"animate:on", "event:on"}},
      {"SetStateWithoutNotify", [&] { controller->SetStateWithoutNotify(true); }, true, {"look:on"}},
      {"SetState", [&] { controller->SetState(true); }, true, {"look:on", "event:on"}},
      {"CallChangeState", [&] { controller->CallChangeState(true); }, false, {"event:on"}},
      {"ChangeState to a value the toggle lacks", [&] { controller->ChangeState(true); }, false, {}},
      {"ChangeState to the value it holds", [&] { controller->ChangeState(false); }, false, {"animate:off"}},
      {"SetVisualState", [&] { controller->SetVisualState(true); }, false, {"look:on"}},
      {"ChangeVisualState", [&] { controller->ChangeVisualState(true); }, false, {"animate:on"}},
  };
  for (const Case& c : cases) {
    // Rows share one toggle, so it goes back to off before the log is cleared. After a row that
    // left it on, SetIsOn(true) would otherwise be no change, and the two ChangeState rows rely on
    // the toggle holding false.
    toggle->SetIsOnWithoutNotify(false);
    log.clear();
    c.act();
    EXPECT_EQ(toggle->isOn(), c.toggleOnAfter) << c.name;
    EXPECT_EQ(log, c.log) << c.name;
  }
}

TEST_F(ToggleControllerTest, ListensToItsToggleOnlyWhileActive) {
  controller->SetEnabled(false);
  // The toggle really turns on here although nothing is logged, so the later SetIsOn(false) is a
  // true change and must be heard.
  toggle->SetIsOn(true);
  EXPECT_THAT(log, IsEmpty());

  // The extra off and on would leave two listeners if disabling did not remove the first, and the
  // log would then hold each entry twice.
  controller->SetEnabled(true);
  controller->SetEnabled(false);
  controller->SetEnabled(true);
  toggle->SetIsOn(false);
  EXPECT_THAT(log, ElementsAre("animate:off", "event:off")) << "one listener however often it was enabled";

  // Without a visual the value and the event still work.
  controller->_visualStateController = nullptr;
  log.clear();
  // The toggle is off at this point, so SetState(true) and the following tap are both real
  // changes. With no visual, just the two event entries remain.
  controller->SetState(true);
  toggle->SetIsOn(false);
  EXPECT_THAT(log, ElementsAre("event:on", "event:off"));
}

// A showable element that records the requests instead of moving.
class RecordingShowable : public ShowableElement {
 public:
  // Requests in the order they arrived, by the name of the override that received them.
  std::vector<std::string> calls;

 protected:
  // The callback is dropped, so no animation ever reports that it finished. That is why the test
  // can still read Showing or Hiding after an animated request.
  void BeginShowing(Callback) override { calls.emplace_back("BeginShowing"); }
  void BeginHiding(Callback) override { calls.emplace_back("BeginHiding"); }
  void ShownImmediately() override { calls.emplace_back("ShownImmediately"); }
  void HiddenImmediately() override { calls.emplace_back("HiddenImmediately"); }
};

TEST_F(CommonWidgetsTest, RetractableVisualShowsAndHidesItsElement) {
  RecordingShowable* element = nullptr;
  RetractableToggleVisualController* visual = nullptr;
  Build([&] {
    element = GameObject::Create("Check")->AddComponent<RecordingShowable>();
    visual = GameObject::Create("Visual")->AddComponent<RetractableToggleVisualController>();
    visual->_retractable = element;
  });
  // Drops whatever was requested while the objects were being enabled, so the final list holds
  // just the four calls below.
  element->calls.clear();

  // SetState is expected to jump straight to Shown or Hidden, while ChangeState passes through the
  // animated Showing or Hiding. The four calls cover both directions of each.
  visual->SetState(true);
  EXPECT_EQ(element->State(), ShowableState::Shown);
  visual->ChangeState(false);
  EXPECT_EQ(element->State(), ShowableState::Hiding);
  visual->ChangeState(true);
  EXPECT_EQ(element->State(), ShowableState::Showing);
  visual->SetState(false);
  EXPECT_EQ(element->State(), ShowableState::Hidden);
  EXPECT_THAT(element->calls,
              ElementsAre("ShownImmediately", "BeginHiding", "BeginShowing", "HiddenImmediately"));

  visual->_retractable = nullptr;
  visual->ChangeState(true);  // nothing to show: no effect
  EXPECT_EQ(element->State(), ShowableState::Hidden);
}

// ---- progress ----

TEST_F(CommonWidgetsTest, ProgressBarIsAPlainZeroToOneReadOut) {
  // The slider is set up with values the bar must override: a range of 5 to 10, whole numbers and
  // a value of 7. All of it happens inside the batch, so the bar finds its slider already assigned
  // when it wakes.
  engine::ui::Slider* slider = nullptr;
  ProgressBar* bar = nullptr;
  Build([&] {
    GameObject* go = engine::ui::CreateUIObject("Progress");
    slider = go->AddComponent<engine::ui::Slider>();
    // Authored as a draggable whole-number slider; the bar takes that away.
    slider->SetMinValue(5.0F);
    slider->SetMaxValue(10.0F);
    slider->SetWholeNumbers(true);
    slider->SetValue(7.0F);
    bar = go->AddComponent<ProgressBar>();
    bar->_slider = slider;
  });
  EXPECT_FALSE(slider->interactable());
  EXPECT_EQ(slider->transition(), engine::ui::Selectable::Transition::None);
  EXPECT_FALSE(slider->wholeNumbers());
  EXPECT_EQ(slider->minValue(), 0.0F);
  EXPECT_EQ(slider->maxValue(), 1.0F);
  EXPECT_EQ(slider->value(), 0.0F);

  // Values inside the range pass unchanged, and those outside are clamped: 1.5 shows 1 and -0.5
  // shows 0. The 0.999 row would be rounded to 1 if whole numbers were still on.
  const std::vector<std::pair<float, float>> cases = {
      {0.25F, 0.25F}, {1.5F, 1.0F}, {-0.5F, 0.0F}, {0.999F, 0.999F}};
  for (const auto& [given, shown] : cases) {
    bar->UpdateValue(given);
    EXPECT_FLOAT_EQ(slider->value(), shown) << given;
  }
}

TEST_F(CommonWidgetsTest, ProgressFillerShowsValueOverMaximumAndFillsByTheirRatio) {
  engine::ui::Image* fill = nullptr;
  engine::ui::TextLabel* counter = nullptr;
  ProgressFiller* filler = nullptr;
  Build([&] {
    fill = engine::ui::CreateUIObject("Fill")->AddComponent<engine::ui::Image>();
    counter = engine::ui::CreateUIObject("Counter")->AddComponent<engine::ui::TextLabel>();
    filler = GameObject::Create("Filler")->AddComponent<ProgressFiller>();
    filler->_fillBar = fill;
    filler->_progressCounter = counter;
  });
  struct Case {
    float value, max;
    std::string text;
    float fill;
  };
  // The fill is value divided by maximum, so 2.5 of 4 gives 0.625. The text prints numbers without
  // trailing zeros, "3/10" and not "3.0/10". The 0 of 5 row stays last because a later check
  // expects the counter to still read "0/5".
  const std::vector<Case> cases = {
      {3, 10, "3/10", 0.3F}, {2.5F, 4, "2.5/4", 0.625F}, {12, 12, "12/12", 1.0F}, {0, 5, "0/5", 0.0F}};
  for (const Case& c : cases) {
    filler->UpdateFiller(c.value, c.max);
    EXPECT_EQ(counter->text(), c.text);
    EXPECT_FLOAT_EQ(fill->fillAmount(), c.fill) << c.text;
  }

  // Either part may be missing.
  filler->_progressCounter = nullptr;
  // The bar moves to 1/4 = 0.25 while the detached counter keeps its last text, which shows that
  // the two parts are updated independently.
  filler->UpdateFiller(1, 4);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.25F);
  EXPECT_EQ(counter->text(), "0/5");
  filler->_fillBar = nullptr;
  // With both parts gone there is nothing to read back; the call just has to return.
  filler->UpdateFiller(2, 4);
}

// ---- click throttle ----

TEST_F(CommonWidgetsTest, ClickThrottleLetsOneClickThroughPerWindowOfUnscaledTime) {
  struct Step {
    double unscaledTime;
    bool plays;
  };
  // Each time is measured from the last click that played. The click at 0.1 passes because the
  // refusal at 0.05 did not restart the window from 0. After that, 0.17 is 0.07 later and refused,
  // while 0.19 is 0.09 later and plays. Going back to 0.02 plays and restarts the window there, so
  // 0.05, only 0.03 later, is refused.
  const std::vector<Step> steps = {
      {0.0, true},    // the first call always plays
      {0.05, false},  // refused, and the window does not move
      {0.1, true},    //
      {0.17, false},  //
      {0.19, true},   //
      {0.02, true},   // the clock went back
      {0.05, false},  //
  };
  for (const Step& s : steps) {
    app().time().unscaledTime = s.unscaledTime;
    EXPECT_EQ(UiClickThrottle::TryPlay(), s.plays) << "at " << s.unscaledTime;
  }
  // The time scale has no say.
  engine::Time::SetTimeScale(0.0F);
  // The last click that played was at 0.02, so 0.2 lies 0.18 later, past the window, and must play
  // even with the time scale at zero.
  app().time().unscaledTime = 0.2;
  EXPECT_TRUE(UiClickThrottle::TryPlay());
}

// ---- staggered reveal ----

TEST_F(CommonWidgetsTest, SmoothRevealShowsOneObjectPerTenthOfASecondSkippingEmptySlots) {
  GameObject *a = nullptr, *b = nullptr, *c = nullptr;
  Build([&] {
    a = GameObject::Create("A");
    b = GameObject::Create("B");
    c = GameObject::Create("C");
    auto* smooth = GameObject::Create("Reveal")->AddComponent<SmoothUIController>();
    // Two numbered groups, the first with an empty slot between A and B. The expected sequence
    // shows A, B and C evenly spaced, so neither the empty slot nor the step to the next group
    // costs an extra wait.
    smooth->smoothesUI = {{0, {a, nullptr, b}}, {1, {c}}};
  });
  // Joins the names of the active objects in the fixed order A, B, C, so one string describes the
  // whole state of a frame.
  auto visible = [&] {
    std::string s;
    for (GameObject* go : {a, b, c})
      if (go->activeSelf()) s += go->name();
    return s;
  };
  EXPECT_EQ(visible(), "") << "everything hidden when created";

  // 0.04 s frames: a 0.1 s wait ends on the third frame after it began.
  std::vector<std::string> seen;
  // A appears in the first frame. Three frames make 0.12 s, the first total to reach 0.1 s, so B
  // follows in the fourth frame and C in the seventh. Had the empty slot taken a turn, B would
  // appear only in the seventh.
  for (int frame = 0; frame < 8; ++frame) {
    Tick(0.04F);
    seen.push_back(visible());
  }
  EXPECT_THAT(seen, ElementsAre("A", "A", "A", "AB", "AB", "AB", "ABC", "ABC"));
}

// ---- sounds ----

TEST_F(CommonWidgetsTest, SoundsLoaderPlaysTheUntranslatedFileOnTheMasterGroupUnderOneHolder) {
  engine::AudioMixerPtr mixer = engine::AudioMixer::Create("Tarn_CommonAudioMixer");
  mixer->AddGroup("SFX");
  // PlaySound and GetMixer take no mixer argument, so the mixer has to be registered under the
  // loader's own path before the first call.
  engine::Resources::Register(std::string(SoundsLoader::COMMON_MIXER_PATH), mixer);
  auto clip = engine::AudioClip::Create("Whoosh", 44100, 2, 44100);
  // The caller passes just "Whoosh"; the loader is expected to add the "Sounds/NoLanguage" prefix
  // itself.
  engine::Resources::Register(std::string("Sounds/NoLanguageWhoosh"), clip);

  engine::AudioSource* looped = SoundsLoader::PlaySound("Whoosh", true);
  ASSERT_NE(looped, nullptr);
  EXPECT_EQ(looped->gameObject()->name(), "Whoosh");
  EXPECT_EQ(looped->clip(), clip);
  EXPECT_TRUE(looped->loop());
  EXPECT_TRUE(looped->isPlaying());
  ASSERT_NE(looped->outputAudioMixerGroup(), nullptr);
  // The mixer also has an SFX group, so this check distinguishes the master group from another one
  // that could have been picked.
  EXPECT_EQ(looped->outputAudioMixerGroup()->name(), "Master");
  engine::Transform* holder = looped->transform()->parent();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->gameObject()->name(), "Common Sounds Holder");
  EXPECT_EQ(looped->transform()->localPosition(), glm::vec3(0.0F));

  // Giving a position moves the source in world space but leaves it under the shared holder found
  // above.
  engine::AudioSource* placed = SoundsLoader::PlaySound("Whoosh", false, glm::vec3(1, 2, 3));
  EXPECT_EQ(placed->transform()->parent(), holder) << "one holder for every sound";
  EXPECT_EQ(placed->transform()->position(), glm::vec3(1, 2, 3));
  EXPECT_FALSE(placed->loop());

  // Giving a transform replaces the shared holder: the source becomes a child of that transform
  // and sits at its position, here (10, 0, 0).
  engine::Transform* own = GameObject::Create("Speaker")->transform();
  own->SetPosition({10, 0, 0});
  engine::AudioSource* onHolder = SoundsLoader::PlaySound("Whoosh", false, own);
  EXPECT_EQ(onHolder->transform()->parent(), own);
  EXPECT_EQ(onHolder->transform()->position(), glm::vec3(10, 0, 0));
  EXPECT_EQ(SoundsLoader::GetMixer(), mixer);
}

TEST_F(CommonWidgetsTest, ClickSoundPlaysOncePerClickHoweverOftenItWasEnabled) {
  auto clip = engine::AudioClip::Create("Tap", 4410, 1, 44100);
  engine::ui::Button* button = nullptr;
  ClickSound* sound = nullptr;
  // Only the clip is assigned. The button reference and the audio source are left for ClickSound
  // to fill in, and the checks after the batch read what it found or made.
  Build([&] {
    GameObject* go = engine::ui::CreateUIObject("PlayButton");
    button = go->AddComponent<engine::ui::Button>();
    sound = go->AddComponent<ClickSound>();
    sound->m_AudioClip = clip;
  });
  engine::AudioSource* source = sound->m_AudioSource.Get();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(button->gameObject()->GetComponents<engine::AudioSource>().size(), 1U);
  EXPECT_EQ(source->clip(), clip);
  EXPECT_FALSE(source->playOnAwake());
  EXPECT_EQ(sound->m_Button.Get(), button);

  // Switching off and on again would double the listener if disabling left the old one bound, and
  // the single press would then count two plays.
  sound->SetEnabled(false);
  sound->SetEnabled(true);
  button->Press();
  EXPECT_EQ(source->playCount(), 1);
  EXPECT_TRUE(source->isPlaying());

  sound->SetEnabled(false);
  button->Press();
  EXPECT_EQ(source->playCount(), 1) << "not bound while inactive";

  // A source already on the object is the one used.
  engine::AudioSource* existing = nullptr;
  ClickSound* second = nullptr;
  Build([&] {
    GameObject* go = engine::ui::CreateUIObject("Other");
    // Added before ClickSound and in the same batch, so the source is already there when
    // ClickSound looks for one.
    existing = go->AddComponent<engine::AudioSource>();
    go->AddComponent<engine::ui::Button>();
    second = go->AddComponent<ClickSound>();
  });
  EXPECT_EQ(second->m_AudioSource.Get(), existing);
}

// ---- small utilities ----

TEST_F(CommonWidgetsTest, RandomElementIsNoneForNothingAndOtherwiseAnyElement) {
  const std::vector<int> empty;
  // A null pointer to a container counts as an empty one and also gives nullopt.
  const std::vector<int>* missing = nullptr;
  EXPECT_EQ(IEnumerableExtensions::GetRandomElementOrDefault(empty), std::nullopt);
  EXPECT_EQ(IEnumerableExtensions::GetRandomElementOrDefault(missing), std::nullopt);
  EXPECT_EQ(IEnumerableExtensions::GetRandomElementOrDefault(std::vector<int>{7}), 7);

  const std::list<std::string> notAnArray{"a", "b", "c"};
  std::set<std::string> drawnFromList;
  const std::vector<int> five{0, 1, 2, 3, 4};
  std::set<int> drawn;
  // With uniform draws, the chance that a given one of the five values never turns up in 200 tries
  // is 0.8 to the power 200, about 4e-20, so requiring the full set does not make the test flaky.
  // The std::list covers containers without random access.
  for (int i = 0; i < 200; ++i) {
    drawn.insert(*IEnumerableExtensions::GetRandomElementOrDefault(five));
    drawnFromList.insert(*IEnumerableExtensions::GetRandomElementOrDefault(notAnArray));
  }
  EXPECT_EQ(drawn, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(drawnFromList, (std::set<std::string>{"a", "b", "c"}));
}

TEST_F(CommonWidgetsTest, ShuffleKeepsTheElements) {
  std::vector<int> one{42};
  ListExtentions::Shuffle(one);
  EXPECT_THAT(one, ElementsAre(42));
  std::vector<int> none;
  ListExtentions::Shuffle(none);
  EXPECT_THAT(none, IsEmpty());

  std::vector<int> ten(10);
  std::iota(ten.begin(), ten.end(), 0);
  // A fair shuffle of ten elements returns the original order once in 3,628,800 times, so the test
  // asks for a change in at least one of five rounds.
  bool moved = false;
  for (int round = 0; round < 5; ++round) {
    std::vector<int> list = ten;
    ListExtentions::Shuffle(list);
    // Has to come before the sort, which restores the original order and would hide whether
    // anything moved.
    moved = moved || list != ten;
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, ten);
  }
  EXPECT_TRUE(moved);
}

TEST(LayersExtensionsTest, ContainsLayerReadsTheBitOfTheIndexModulo32) {
  struct Case {
    int mask;
    int index;
    bool contains;
  };
  const int top = std::numeric_limits<int>::min();  // bit 31
  // The mask 0b1010 has bits 1 and 3 set. Index 33 wraps to 1 and is contained, 34 wraps to 2 and
  // is not. Negative indices wrap too: -1 becomes 31 and -29 becomes 3.
  const std::vector<Case> cases = {
      {0b1010, 1, true},   {0b1010, 0, false}, {0b1010, 3, true}, {0b1010, 33, true},
      {0b1010, 34, false}, {top, 31, true},    {top, -1, true},   {0b1010, -29, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LayersExtensions::ContainsLayer(c.mask, c.index), c.contains) << c.mask << " " << c.index;
}

TEST_F(CommonWidgetsTest, TryDestroyAndCleanDestroysAndHandsBackNothing) {
  GameObject* go = GameObject::Create("Temp");
  // The reference watches the object, since the raw pointer cannot tell whether it is still alive.
  engine::Ref<GameObject> ref = go;
  EXPECT_EQ(EngineObjectExtensions::TryDestroyAndClean(go), nullptr);
  // Destruction takes effect with the frame, so the reference is checked only after a tick.
  Tick();
  EXPECT_FALSE(ref);
  GameObject* nothing = nullptr;
  EXPECT_EQ(EngineObjectExtensions::TryDestroyAndClean(nothing), nullptr);
}

TEST_F(CommonWidgetsTest, RandomPointStaysInsideTheBox) {
  const engine::Bounds box({1, 2, 3}, {2, 4, 6});
  // The points are random, so many are drawn; a single one could land inside by luck.
  for (int i = 0; i < 100; ++i) {
    const glm::vec3 p = BoundsExtensions::GetRandomPoint(box);
    EXPECT_TRUE(box.Contains(p)) << p.x << " " << p.y << " " << p.z;
  }
}

}  // namespace
}  // namespace tarn
