/*
 * Runs the result labels and menu widgets frame by frame and checks the positions, texts, tints
 * and stored preferences they produce. A message sent to the panel reaches the slides and counters
 * below it: the slide travels to its home position, then the counter under it starts, and the
 * counter's end is what ends the slide. Widgets are built between BeginConstruction and
 * EndConstruction, so the fields a test sets are in place before the widget first acts on them.
 * The later tests cover widgets that share PlayerPrefs or a static Instance() instead of the
 * panel.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/scene/hud/Tarn_UIButtonSlideAnimation.h"
#include "game/scene/hud/Tarn_UICountAnimation.h"
#include "game/scene/hud/Tarn_UITemplateWidgets.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;
using Slide = Tarn_UIButtonSlideAnimation;

// At this step 60 frames are one second, so the frame counts below read directly as time:
// Frames(30, kDt) is half a second.
constexpr float kDt = 1.0f / 60.0f;

// Result labels as the result panels lay them out: a slide, optionally with a counter
// under it, inside a panel the messages are sent to.
class TemplateWidgetsTest : public test::AppFixture {
 protected:
  void SetUp() override {
    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag(engine::Camera::kMainCameraTag);
    camera->AddComponent<engine::Camera>();
    panel = engine::ui::CreateUIObject("Panel");
  }

  // Position and side have to be set before EndConstruction. By the time this returns, the slide
  // has stored its position as originalPosition and jumped off screen on the side given by
  // slideFrom, so a later change of either would come too late for that first placement.
  Slide* MakeSlide(const char* name, glm::vec2 at, Slide::SlideFrom from = Slide::SlideFrom::Left) {
    app().world().BeginConstruction();
    GameObject* go = engine::ui::CreateUIObject(name, panel->transform());
    go->GetComponent<engine::ui::RectTransform>()->SetAnchoredPosition(at);
    auto* slide = go->AddComponent<Slide>();
    slide->slideFrom = from;
    app().world().EndConstruction();
    return slide;
  }
  // The counter sits on the same object as its label and takes its target from the label's text,
  // so the text is set first. With a non-null bonus, a sibling label is made, tied to the counter
  // and handed back through the pointer; otherwise bonusText is left as it was.
  Tarn_UICountAnimation* MakeCounter(const char* text, engine::Transform* parent,
                                     engine::ui::TextLabel** bonus = nullptr) {
    app().world().BeginConstruction();
    GameObject* go = engine::ui::CreateUIObject("Counter", parent);
    go->AddComponent<engine::ui::TextLabel>()->SetText(text);
    auto* counter = go->AddComponent<Tarn_UICountAnimation>();
    if (bonus != nullptr) {
      *bonus = engine::ui::CreateUIObject("Bonus", parent)->AddComponent<engine::ui::TextLabel>();
      counter->bonusText = *bonus;
    }
    app().world().EndConstruction();
    return counter;
  }
  // Stands in for the result panel: both messages go to the whole subtree, so one call starts the
  // slides and also makes the counters read their targets. The counters then wait for their slide.
  void Send() {
    panel->BroadcastMessage("Animate");
    panel->BroadcastMessage("GetNumber");
  }
  static glm::vec2 At(const Slide* s) { return s->rectTransform->anchoredPosition(); }

  GameObject* panel = nullptr;
};

// The off-screen place replaces one coordinate and keeps the other; it is not an offset from home.
// From home (120, -40), Left gives (-2000, -40) and not (-1880, -40), while Top gives (120, 1000).
TEST_F(TemplateWidgetsTest, ASlideWaitsOffScreenOnItsSideUntilAnimated) {
  const glm::vec2 home{120.0f, -40.0f};
  struct Case {
    Slide::SlideFrom from;
    glm::vec2 off;
  };
  const Case cases[] = {{Slide::SlideFrom::Left, {-2000.0f, -40.0f}},
                        {Slide::SlideFrom::Right, {2000.0f, -40.0f}},
                        {Slide::SlideFrom::Top, {120.0f, 1000.0f}},
                        {Slide::SlideFrom::Buttom, {120.0f, -1000.0f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.from));
    Slide* slide = MakeSlide("Label", home, c.from);
    EXPECT_EQ(slide->originalPosition, home);
    EXPECT_EQ(At(slide), c.off);
    // Half a second without Animate() shows that the slide waits for the call and does not start
    // by itself.
    Frames(30, kDt);
    EXPECT_EQ(At(slide), c.off);
    slide->Animate();
    Frames(30, kDt);  // 2000 units at 5000 a second of real time
    // The longest trip is from the left, 2120 units or about 0.42 s, so 30 frames cover all four
    // sides. Exact equality holds because the slide ends on home itself and does not stop just
    // short of it or beyond.
    EXPECT_EQ(At(slide), home);
    EXPECT_TRUE(slide->endedAnimation);
    // A finished slide switches itself off, unless actWhenEnabled is set, as the banner test
    // further down shows.
    EXPECT_FALSE(slide->enabled());
  }
}

// Animate() on the second slide is remembered but held back until the first has endedAnimation.
// Two seconds of waiting is five times what the trip needs, so standing still here is the
// dependency at work and not slowness.
TEST_F(TemplateWidgetsTest, ASlideBehindOneThatNeverEndsNeverMoves) {
  Slide* first = MakeSlide("First", {0.0f, 0.0f});
  Slide* second = MakeSlide("Second", {0.0f, 100.0f});
  second->playWhenThisEnds = first;
  second->Animate();
  Frames(120, kDt);
  EXPECT_EQ(At(second), glm::vec2(-2000.0f, 100.0f));
  first->Animate();
  // One second is enough for both trips in turn: 2000 units take 24 frames each, 48 in all.
  Frames(60, kDt);
  EXPECT_TRUE(first->endedAnimation);
  EXPECT_TRUE(second->endedAnimation);
}

TEST_F(TemplateWidgetsTest, ACounterUnderASlideCountsUpOnRealTimeAndThenEndsTheSlide) {
  Slide* slide = MakeSlide("Payout", {0.0f, 0.0f});
  engine::ui::TextLabel* bonus = nullptr;
  Tarn_UICountAnimation* counter = MakeCounter("4,500", slide->transform(), &bonus);
  // The bonus label is hidden as soon as construction ends and comes back with GetBonusNumber at
  // the end of the test.
  EXPECT_FALSE(bonus->gameObject()->activeSelf());
  engine::Time::SetTimeScale(0.0f);  // a paused game: the result still counts
  Send();
  // GetNumber reads "4,500" as 4500 and puts "0" on the label at once, so the full amount is not
  // on show while the slide is still travelling.
  EXPECT_EQ(counter->text->text(), "0");
  EXPECT_EQ(counter->originalValue, 4500.0f);
  Frames(30, kDt);  // the slide arrives within 0.4 s
  ASSERT_EQ(At(slide), glm::vec2(0.0f));
  EXPECT_TRUE(counter->actNow);
  // Arriving is not enough to end a slide that has a counter under it: it hands over through
  // actNow and waits for the count.
  EXPECT_FALSE(slide->endedAnimation);
  Frames(60, kDt);  // 1 s of counting: not there yet
  EXPECT_FALSE(counter->endedAnimation);
  EXPECT_FALSE(slide->endedAnimation);
  // The running value is written without group commas. With one, std::stof would stop at it and
  // read "3,100" as 3, failing the lower bound.
  const float shown = std::stof(counter->text->text());
  EXPECT_GT(shown, 2500.0f);
  EXPECT_LT(shown, 4500.0f);
  // The final text is "4500", so the comma of the original label is not restored.
  Frames(40, kDt);
  EXPECT_EQ(counter->text->text(), "4500");
  EXPECT_TRUE(counter->endedAnimation);
  EXPECT_TRUE(slide->endedAnimation);
  panel->BroadcastMessage("GetBonusNumber");
  EXPECT_TRUE(bonus->gameObject()->activeSelf());
}

// A target of zero leaves nothing to count, so the counter ends and releases its slide without any
// counting time. The other counter hangs directly under the panel: GetNumber still turns its "250"
// into "0", but no slide ever tells it to start, so it stays there.
TEST_F(TemplateWidgetsTest, ACounterOfZeroEndsAtOnceAndACounterWithoutASlideNeverCounts) {
  Slide* slide = MakeSlide("Zero", {0.0f, 0.0f});
  Tarn_UICountAnimation* zero = MakeCounter("0", slide->transform());
  Tarn_UICountAnimation* alone = MakeCounter("250", panel->transform());
  Send();
  Frames(40, kDt);
  EXPECT_TRUE(zero->endedAnimation);
  EXPECT_EQ(zero->text->text(), "0");
  EXPECT_TRUE(slide->endedAnimation);
  Frames(120, kDt);
  EXPECT_EQ(alone->text->text(), "0");
  EXPECT_FALSE(alone->endedAnimation);
}

// Group commas and surrounding spaces are dropped and a minus may stand before or after the
// digits. A comma after the decimal point, an exponent, letters or an empty text give no value,
// which is distinct from a valid 0.
TEST_F(TemplateWidgetsTest, NumbersAreReadAsResultLabelsWriteThem) {
  const std::pair<const char*, std::optional<float>> cases[] = {
      {"170", 170.0f},       {" 1,234.5 ", 1234.5f}, {"-12", -12.0f},
      {"12-", -12.0f},       {"+7", 7.0f},           {"0", 0.0f},
      {"abc", std::nullopt}, {"", std::nullopt},     {"1.5,0", std::nullopt},
      {"1e3", std::nullopt}};
  for (const auto& [text, value] : cases) EXPECT_EQ(Tarn_UICountAnimation::ParseNumber(text), value) << text;
}

// Unreadable text is treated as a target of 0 and logged. The counter must still end, because the
// slide above it waits for that.
TEST_F(TemplateWidgetsTest, ACounterOfTextThatIsNoNumberCountsToZeroAndSaysSo) {
  Slide* slide = MakeSlide("Bad", {0.0f, 0.0f});
  Tarn_UICountAnimation* counter = MakeCounter("n/a", slide->transform());
  Send();
  Frames(40, kDt);
  EXPECT_TRUE(log().Contains("[Tarn_UICountAnimation] \"n/a\" is not a number: counting to 0"));
  EXPECT_EQ(counter->text->text(), "0");
  EXPECT_TRUE(slide->endedAnimation);
}

TEST_F(TemplateWidgetsTest, ASlideThatActsWhenEnabledSlidesAgainEachTimeItIsShown) {
  Slide* slide = MakeSlide("Banner", {50.0f, 0.0f}, Slide::SlideFrom::Right);
  // The flag is set after construction, so the object is switched off and on once to give the
  // slide an enable that sees it.
  slide->actWhenEnabled = true;
  slide->gameObject()->SetActive(false);
  slide->gameObject()->SetActive(true);
  Frames(30, kDt);
  EXPECT_EQ(At(slide), glm::vec2(50.0f, 0.0f));
  EXPECT_TRUE(slide->enabled());  // stays on to act again
  slide->gameObject()->SetActive(false);
  slide->gameObject()->SetActive(true);
  // Checked before any frame runs: showing the object again puts the slide back at its off-screen
  // place and clears endedAnimation at once, so the banner never appears at home first.
  EXPECT_EQ(At(slide), glm::vec2(2000.0f, 0.0f));
  EXPECT_FALSE(slide->endedAnimation);
  Frames(30, kDt);
  EXPECT_TRUE(slide->endedAnimation);
}

// ---- the idle widgets ----

TEST_F(TemplateWidgetsTest, TheOptionsScreenShowsTheStoredValuesAndStoresWhatIsSet) {
  // Volume and quality are stored before the screen opens, because the screen takes its values
  // from the stores when it becomes active.
  engine::PlayerPrefs::SetFloat("MasterVolume", 0.5f);
  engine::QualitySettings::SetQualityLevel(1);
  app().world().BeginConstruction();
  GameObject* screen = engine::ui::CreateUIObject("Options");
  // Kept inactive while its controls are made and assigned, so that SetActive(true) below is the
  // moment it reads the stores, with every slider and toggle already in place.
  screen->SetActive(false);
  auto* options = screen->AddComponent<Tarn_UIOptionsManager>();
  auto slider = [&](const char* name) {
    auto* s = engine::ui::CreateUIObject(name, screen->transform())->AddComponent<engine::ui::Slider>();
    // The range has to hold a draw distance of 450 as well as a volume of 0.35, or the slider
    // could clamp what the test compares.
    s->SetMinValue(0.0f);
    s->SetMaxValue(1000.0f);
    return s;
  };
  options->drawDistance = slider("DrawDistance");
  options->masterVolume = slider("MasterVolume");
  options->musicVolume = slider("MusicVolume");
  options->med =
      engine::ui::CreateUIObject("Medium", screen->transform())->AddComponent<engine::ui::Toggle>();
  options->high = engine::ui::CreateUIObject("High", screen->transform())->AddComponent<engine::ui::Toggle>();
  app().world().EndConstruction();
  // Switched off by hand first, so that finding it on later proves the screen set it from quality
  // level 1.
  options->med->SetIsOn(false);
  int changes = 0;
  engine::Subscription changed = Tarn_UIOptionsManager::OnOptionsChanged().Subscribe([&] { ++changes; });
  screen->SetActive(true);
  EXPECT_EQ(Tarn_UIOptionsManager::Instance(), options);
  EXPECT_TRUE(options->med->isOn());
  // The test stores neither a draw distance nor a music volume, so 300 and 0.35 are the values
  // used when nothing is stored.
  EXPECT_EQ(options->drawDistance->value(), 300.0f);
  EXPECT_EQ(options->masterVolume->value(), 0.5f);
  EXPECT_FLOAT_EQ(options->musicVolume->value(), 0.35f);
  // Moving the slider and storing its value are separate steps: SetDrawDistance() reads the slider
  // and writes the preference.
  options->drawDistance->SetValue(450.0f);
  options->SetDrawDistance();
  options->SetQuality(*options->high);
  EXPECT_EQ(engine::PlayerPrefs::GetFloat("DrawDistance"), 450.0f);
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 2);
  // One notification for each of the two setters. The subscription was made before the screen
  // opened, so this also shows that opening it raises none.
  EXPECT_EQ(changes, 2);
}

TEST_F(TemplateWidgetsTest, ControllerButtonsStoreTheChoiceAndTintTheChosenOne) {
  // Check() is called by hand because type, image and default colour are assigned only after the
  // component was added; it tints the button according to the stored choice.
  auto make = [&](Tarn_UIController_Type::ControllerType type) {
    GameObject* go = engine::ui::CreateUIObject("Controller", panel->transform());
    auto* image = go->AddComponent<engine::ui::Image>();
    auto* button = go->AddComponent<Tarn_UIController_Type>();
    button->_controllerType = type;
    button->sprite = image;
    button->defCol = engine::Color::grey();
    button->Check();
    return button;
  };
  auto* keypad = make(Tarn_UIController_Type::ControllerType::keypad);
  auto* tilt = make(Tarn_UIController_Type::ControllerType::accelerometer);
  auto* wheel = make(Tarn_UIController_Type::ControllerType::steeringWheel);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("ControllerType", -1), 0);  // written when missing
  EXPECT_EQ(keypad->sprite->color(), TarnSelectedTint);
  // A click stores the choice and also repaints the other buttons, which is how the keypad falls
  // back to its defCol.
  tilt->OnClick();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("ControllerType"), 1);
  EXPECT_EQ(tilt->sprite->color(), TarnSelectedTint);
  EXPECT_EQ(keypad->sprite->color(), engine::Color::grey());
  wheel->OnClick();  // stored as 0: the keypad is tinted again
  EXPECT_EQ(engine::PlayerPrefs::GetInt("ControllerType"), 0);
  EXPECT_EQ(keypad->sprite->color(), TarnSelectedTint);
  EXPECT_EQ(wheel->sprite->color(), engine::Color::grey());
}

TEST_F(TemplateWidgetsTest, AnInfoPopUpClosesAfterThreeSecondsAndAFadeReachesFullInOne) {
  GameObject* holder = engine::ui::CreateUIObject("Info", panel->transform());
  auto* info = holder->AddComponent<Tarn_UIInfoDisplayer>();
  GameObject* box = engine::ui::CreateUIObject("InfoBox", holder->transform());
  box->SetActive(false);
  info->info = box;
  info->infoDescText =
      engine::ui::CreateUIObject("Text", box->transform())->AddComponent<engine::ui::TextLabel>();
  Tick();
  Tarn_UIInfoDisplayer::Instance()->ShowInfo("Title", "Saved", Tarn_UIInfoDisplayer::InfoType::Info);
  EXPECT_TRUE(box->activeSelf());
  EXPECT_EQ(info->infoDescText->text(), "Saved");
  // The two waits bracket the three seconds: still open at 2.9 s, closed at 3.1 s.
  Seconds(2.9f);
  EXPECT_TRUE(box->activeSelf());
  Seconds(0.2f);
  EXPECT_FALSE(box->activeSelf());

  app().world().BeginConstruction();
  GameObject* faded = engine::ui::CreateUIObject("Faded", panel->transform());
  auto* group = faded->AddComponent<engine::ui::CanvasGroup>();
  // The group is assigned before EndConstruction, since the fade has already set its alpha to 0
  // when construction ends.
  faded->AddComponent<Tarn_UIFade>()->canvasGroup = group;
  app().world().EndConstruction();
  EXPECT_EQ(group->alpha(), 0.0f);
  Seconds(0.5f);
  EXPECT_GT(group->alpha(), 0.5f);
  EXPECT_LT(group->alpha(), 1.0f);
  Seconds(0.6f);
  // After 1.1 s in total the alpha is exactly 1, so the fade stops there and does not run past it.
  EXPECT_EQ(group->alpha(), 1.0f);
}

}  // namespace
}  // namespace tarn
