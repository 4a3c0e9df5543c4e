/*
 * Checks how toggles, sliders, scrollbars, dropdowns, input fields and buttons change their values
 * and which events they raise. Make puts a widget on a panel of its own on the fixture's canvas; a
 * test then calls it directly or taps it through an event system. Listeners write to a counter or
 * a list, and comparing that list checks the order and number of events as well as their content.
 * Input fields start editing a frame after being asked, so tests that type go through Editing or
 * run a Tick first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/text/Utf8.h"

namespace tarn::test {
namespace {

using namespace engine;
using namespace engine::ui;
using Strings = std::vector<std::string>;

// Takes named messages the way an authored listener delivers them.
class MessageLog : public Component {
 public:
  // The list is held by reference and must outlive the component.
  explicit MessageLog(Strings& log) : log_(log) {}
  bool HandleMessage(std::string_view method) override {
    log_.push_back(gameObject()->name() + "." + std::string(method));
    return true;
  }
  bool WantsFrameCallbacks() const override { return false; }

 private:
  // Two components can share one list, which is how the button test sees the order between them.
  Strings& log_;
};

class WidgetTest : public UIFixture {
 protected:
  Canvas* canvas = MakeCanvas("Canvas");

  // The default position is the screen's centre, so a tap at kCentre hits a widget made without
  // one.
  template <class T>
  T* Make(const std::string& name, glm::vec2 position = {0, 0}) {
    Image* bg = MakeImage(canvas, name, position, {160, 40}, "panel");
    return bg->gameObject()->AddComponent<T>();
  }

  // Runs the frame in which a requested edit starts.
  InputFieldBase* Editing(InputFieldBase* field) {
    // Activation is just a request. Without the Tick the field would not be focused yet and typed
    // text would be ignored.
    field->ActivateInputField();
    Tick();
    EXPECT_TRUE(field->isFocused());
    return field;
  }
};

TEST_F(WidgetTest, SettingWithoutNotifyChangesTheValueButRaisesNothing) {
  auto* toggle = Make<Toggle>("Toggle");
  auto* slider = Make<Slider>("Slider");
  auto* scrollbar = Make<Scrollbar>("Scrollbar");
  auto* dropdown = Make<Dropdown>("Dropdown");
  dropdown->AddOptions({"Low", "Medium", "High"});
  auto* input = Make<TextInputField>("Input");
  int events = 0;
  toggle->onValueChanged.AddListener([&](bool) { ++events; });
  slider->onValueChanged.AddListener([&](float) { ++events; });
  scrollbar->onValueChanged.AddListener([&](float) { ++events; });
  dropdown->onValueChanged.AddListener([&](int) { ++events; });
  input->onValueChanged.AddListener([&](const std::string&) { ++events; });

  // A row must set values that differ from the one before: quiet from the widget's starting value,
  // loud from quiet. Otherwise an unchanged value would hide whether an event was held back.
  struct Case {
    const char* widget;
    std::function<void()> quiet;
    std::function<void()> loud;
    std::function<std::string()> read;
    std::string afterQuiet;
    std::string afterLoud;
  };
  // Floats are compared as text. This works because 0.25, 0.5, 0.75 and 1.0 are exact in binary.
  const std::vector<Case> cases = {
      {"toggle", [&] { toggle->SetIsOnWithoutNotify(true); }, [&] { toggle->SetIsOn(false); },
       [&] { return std::string(toggle->isOn() ? "on" : "off"); }, "on", "off"},
      {"slider", [&] { slider->SetValueWithoutNotify(0.25F); }, [&] { slider->SetValue(0.75F); },
       [&] { return std::to_string(slider->value()); }, std::to_string(0.25F), std::to_string(0.75F)},
      {"scrollbar", [&] { scrollbar->SetValueWithoutNotify(0.5F); }, [&] { scrollbar->SetValue(1.0F); },
       [&] { return std::to_string(scrollbar->value()); }, std::to_string(0.5F), std::to_string(1.0F)},
      {"dropdown", [&] { dropdown->SetValueWithoutNotify(2); }, [&] { dropdown->SetValue(1); },
       [&] { return std::to_string(dropdown->value()); }, "2", "1"},
      {"input field", [&] { input->SetTextWithoutNotify("Ann"); }, [&] { input->SetText("Bob"); },
       [&] { return input->text(); }, "Ann", "Bob"},
  };
  for (const Case& c : cases) {
    // The counter is shared by the five widgets, so it starts again for each row.
    events = 0;
    c.quiet();
    EXPECT_EQ(c.read(), c.afterQuiet) << c.widget;
    EXPECT_EQ(events, 0) << c.widget;
    c.loud();
    EXPECT_EQ(c.read(), c.afterLoud) << c.widget;
    EXPECT_EQ(events, 1) << c.widget;
    c.loud();  // the same value again
    EXPECT_EQ(events, 1) << c.widget << " raised for an unchanged value";
  }
}

TEST_F(WidgetTest, SliderClampsToItsRangeAndRoundsWholeNumbers) {
  auto* slider = Make<Slider>("Slider");
  struct Case {
    float min, max;
    bool whole;
    float input, expected;
  };
  // Whole numbers round to the nearest, and a tie goes to the even one: 3.5 becomes 4 but 2.5
  // becomes 2. A value outside the range lands on the nearer end, as -7 does on -5.
  const Case cases[] = {
      {0, 1, false, 1.5F, 1.0F}, {0, 1, false, -2.0F, 0.0F}, {0, 10, true, 3.4F, 3.0F},
      {0, 10, true, 3.5F, 4.0F}, {0, 10, true, 2.5F, 2.0F},  {-5, 5, true, -7.0F, -5.0F},
  };
  // One slider serves all rows, so the range and the rounding are set before the value they apply
  // to.
  for (const Case& c : cases) {
    slider->SetMinValue(c.min);
    slider->SetMaxValue(c.max);
    slider->SetWholeNumbers(c.whole);
    slider->SetValue(c.input);
    EXPECT_FLOAT_EQ(slider->value(), c.expected)
        << c.min << ".." << c.max << (c.whole ? " whole " : " ") << c.input;
  }
  // Narrowing the range moves the value and tells the listeners.
  std::vector<float> seen;
  slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  // The loop leaves the range at -5 to 5 and the value at -5. The new maximum is below even the
  // minimum, and the value follows the maximum to -6 with a single event.
  slider->SetMaxValue(-6);
  EXPECT_EQ(seen, (std::vector<float>{-6.0F}));
  // The fill follows the normalised value.
  slider->SetMinValue(0);
  slider->SetMaxValue(4);
  RectTransform* fill = AddUIChild(RectOf(slider), "Fill");
  slider->SetFillRect(fill);
  // 1 in a range of 0 to 4 is a quarter, so the fill ends at 0.25. From right to left it covers
  // the last quarter instead and starts at 0.75. Both show at once, without a Tick.
  slider->SetValue(1);
  EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.25F);
  slider->SetDirection(Slider::Direction::RightToLeft);
  EXPECT_FLOAT_EQ(fill->anchorMin().x, 0.75F);
}

TEST_F(WidgetTest, AToggleGroupKeepsOneToggleOn) {
  auto* group = Place(canvas, "Group", {0, 0}, {10, 10})->gameObject()->AddComponent<ToggleGroup>();
  Strings log;
  std::vector<Toggle*> toggles;
  for (const char* name : {"A", "B", "C"}) {
    Toggle* t = Make<Toggle>(name);
    // The listener is added before the toggle joins the group, so an event raised by joining would
    // be logged too.
    t->onValueChanged.AddListener(
        [&log, name](bool on) { log.push_back(std::string(name) + (on ? "+" : "-")); });
    t->SetGroup(group);
    toggles.push_back(t);
  }
  Tick();  // the group starts: one toggle must be on
  EXPECT_EQ(log, (Strings{"A+"}));
  log.clear();

  // The toggle that gives way reports first, then the one that was switched on.
  toggles[1]->SetIsOn(true);
  EXPECT_EQ(log, (Strings{"A-", "B+"}));
  log.clear();
  toggles[1]->SetIsOn(false);  // the last one on cannot go off
  EXPECT_TRUE(toggles[1]->isOn());
  toggles[2]->SetIsOnWithoutNotify(true);
  // The one entry comes from the refused switch-off, which still reports B as on. The silent
  // switch to C then turned B off with neither a B- nor a C+.
  EXPECT_TRUE(log == (Strings{"B+"})) << "the silent switch told someone";
  EXPECT_FALSE(toggles[1]->isOn());

  // With this set, the last toggle may go off, which the group refused above.
  group->SetAllowSwitchOff(true);
  toggles[2]->SetIsOn(false);
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(WidgetTest, DropdownShowsTheChosenOptionAndPicksFromItsList) {
  auto* dropdown = Make<TextDropdown>("Quality");
  auto* caption = MakeLabel(dropdown, "Caption", "");
  dropdown->SetCaptionText(caption);
  std::vector<int> seen;
  dropdown->onValueChanged.AddListener([&](int v) { seen.push_back(v); });

  dropdown->SetValue(1);  // no options yet: nothing to choose
  EXPECT_EQ(dropdown->value(), 0);
  // Filling the list updates the caption straight away but raises no event, as the final check of
  // seen shows.
  dropdown->AddOptions({"Low", "Medium", "High"});
  EXPECT_EQ(caption->text(), "Low");
  // Past the end, so it is clamped to the last of three options, index 2.
  dropdown->SetValue(7);
  EXPECT_EQ(dropdown->value(), 2);
  EXPECT_EQ(caption->text(), "High");

  MakeEventSystem()->Tap(kCentre);
  EXPECT_TRUE(dropdown->IsExpanded());
  // Picking an option closes the list as well as setting the value.
  dropdown->SelectOption(0);
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(caption->text(), "Low");
  EXPECT_EQ(seen, (std::vector<int>{2, 0}));
}

TEST_F(WidgetTest, InputFieldRaisesAChangePerEditAndFiltersByContentType) {
  auto* field = Make<TextInputField>("Nickname");
  auto* label = MakeLabel(field, "Text", "");
  field->SetTextComponent(label);
  Strings edits;
  field->onValueChanged.AddListener([&](const std::string& t) { edits.push_back(t); });

  field->TypeText("ignored");  // not editing
  EXPECT_TRUE(edits.empty());
  // Typing raises one change per character, so four letters give four growing texts.
  Editing(field)->TypeText("Tarn");
  EXPECT_EQ(edits, (Strings{"T", "Ta", "Tar", "Tarn"}));
  field->Backspace();
  EXPECT_EQ(edits.back(), "Tar");

  // The limit counts characters, and 0 means none. The text is what the field stores, while shown
  // is what its label displays; they differ for a pin.
  struct Case {
    InputFieldBase::ContentType type;
    int limit;
    const char* typed;
    const char* text;
    const char* shown;
  };
  using C = InputFieldBase::ContentType;
  // Characters are judged one by one as typed. In "-12-3a" the second minus and the letter drop
  // out; in "1.2.3,4" the second point and the comma do. A name gets a capital at its start and
  // after a space, but not after an apostrophe. An address keeps one @ and no double point.
  const Case cases[] = {
      {C::IntegerNumber, 0, "-12-3a", "-123", "-123"},
      {C::DecimalNumber, 0, "1.2.3,4", "1.234", "1.234"},
      {C::Alphanumeric, 0, "ab_1 c!", "ab1c", "ab1c"},
      {C::Name, 0, "john o'neil", "John O'neil", "John O'neil"},
      {C::EmailAddress, 0, "a@b@c..d", "a@bc.d", "a@bc.d"},
      {C::Pin, 0, "12ab34", "1234", "****"},
      {C::Standard, 3, "12345", "123", "123"},
  };
  for (const Case& c : cases) {
    field->SetText("");
    field->SetContentType(c.type);
    field->SetCharacterLimit(c.limit);
    // Cleared after the resets, so a change raised by emptying the field is not counted with the
    // typing.
    edits.clear();
    field->TypeText(c.typed);
    EXPECT_EQ(field->text(), c.text) << c.typed;
    EXPECT_EQ(label->text(), c.shown) << c.typed;
    // Rejected characters raise nothing: six are typed in "-12-3a", four stay, and four changes
    // are expected. Counting in UTF-8 compares characters, not bytes.
    EXPECT_EQ(static_cast<int>(edits.size()), utf8::Count(c.text))
        << "one change per accepted character: " << c.typed;
  }
  // Setting the text goes through the same filter.
  field->SetContentType(C::IntegerNumber);
  // The last row left a limit of 3; lifting it leaves the content filter as the one rule at work.
  field->SetCharacterLimit(0);
  field->SetText("4x2");
  EXPECT_EQ(field->text(), "42");
}

TEST_F(WidgetTest, InputFieldEditingStartsNextFrameAndEndsOnSubmitOrCancel) {
  auto* field = Make<InputField>("Chat");
  EventSystem* es = MakeEventSystem();
  Strings log;
  field->onSubmit.AddListener([&](const std::string& t) { log.push_back("submit " + t); });
  field->onEndEdit.AddListener([&](const std::string& t) { log.push_back("end " + t); });

  es->SetSelectedGameObject(field->gameObject());
  EXPECT_FALSE(field->isFocused());  // asked for, not yet started
  Tick();
  ASSERT_TRUE(field->isFocused());
  field->TypeText("hi");
  field->SubmitInput();
  // Submitting raises the submit event before the end of the edit, and both carry the same text.
  EXPECT_EQ(log, (Strings{"submit hi", "end hi"}));
  EXPECT_FALSE(field->isFocused());

  log.clear();
  Editing(field)->TypeText(" there");
  field->CancelInput();  // Escape puts the text back
  EXPECT_EQ(field->text(), "hi");
  // Cancelling ends the edit without a submit, and the event already carries the restored text.
  EXPECT_EQ(log, (Strings{"end hi"}));

  // Selected while not interactable (how a pad focuses a field): no editing.
  es->SetSelectedGameObject(nullptr);
  // Off just while the field is selected, and on again before the frame runs. The field still does
  // not start editing, so what counts is its state when selected, not at the next Tick.
  field->SetInteractable(false);
  es->SetSelectedGameObject(field->gameObject());
  field->SetInteractable(true);
  Tick();
  EXPECT_FALSE(field->isFocused());
}

TEST_F(WidgetTest, ButtonClickRunsAuthoredListenersByNameThenRunTimeOnes) {
  Button* button = MakeButton(canvas, "PauseButton", {0, 0}, {200, 80}, "Pause");
  Strings log;
  GameObject* ui = GameObject::Create("MainUI");
  auto* controller = ui->AddComponent<MessageLog>(log);
  GameObject* hud = GameObject::Create("Hud");
  hud->AddComponent<MessageLog>(log);
  // The target may be a component, as here, or a whole object, as in the next line. In both cases
  // the name reaches HandleMessage.
  button->onClick.AddPersistentListener(controller, "OnPaused");
  button->onClick.AddPersistentListener(hud, "Dim");
  const auto id = button->onClick.AddListener([&] { log.push_back("runtime"); });

  EXPECT_EQ(button->onClick.GetPersistentEventCount(), 2);
  EXPECT_EQ(button->onClick.GetPersistentMethodName(0), "OnPaused");
  EXPECT_EQ(button->onClick.GetPersistentTarget(0), controller);

  MakeEventSystem()->Tap(kCentre);
  // Authored listeners run in the order they were added, then the run-time one, although all three
  // were there before the tap.
  EXPECT_EQ(log, (Strings{"MainUI.OnPaused", "Hud.Dim", "runtime"}));

  // Removing run-time listeners leaves the authored ones; a switched-off call and a
  // destroyed target are skipped.
  log.clear();
  button->onClick.RemoveAllListeners();
  button->onClick.SetPersistentListenerState(1, PersistentCallState::Off);
  // The listener went with RemoveAllListeners, so its id is no longer found.
  EXPECT_FALSE(button->onClick.RemoveListener(id));
  button->Press();
  EXPECT_EQ(log, (Strings{"MainUI.OnPaused"}));
  Destroy(ui);
  Tick();
  log.clear();
  // Nothing is left to run: the first target is destroyed, the second call is off and the run-time
  // listener is removed.
  button->Press();
  EXPECT_TRUE(log.empty());

  // No click while not interactable, or while a group above forbids interaction.
  button->onClick.AddListener([&] { log.push_back("click"); });
  button->SetInteractable(false);
  button->Press();
  // Switched back on so that the canvas group above is the one thing blocking the next press.
  button->SetInteractable(true);
  canvas->gameObject()->AddComponent<CanvasGroup>()->SetInteractable(false);
  button->Press();
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace tarn::test
