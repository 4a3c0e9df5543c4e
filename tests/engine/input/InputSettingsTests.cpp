/*
 * Tests the table that binds named input axes to keys, mouse and pads, and the parsing of key
 * names used in it. The fixture's application starts with the authored table; tests feed virtual
 * input and run a frame, or remove axes, load other tables and start without one. Loading either
 * replaces the whole table or throws and changes nothing. The key tests need no application and
 * run over the full range of key codes.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/input/Input.h"
#include "engine/input/InputSettings.h"
#include "engine/input/VirtualInput.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

class InputSettingsTest : public test::AppFixture {};

TEST_F(InputSettingsTest, TheAuthoredTableDefinesEveryAxisTheGameReads) {
  for (const char* name :
       {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel", "DPad_Android_X",
        "DPad_Android_Y", "RStick_Android_X", "RStick_Android_Y", "Kestro_Throttle", "Kestro_Brake",
        "Kestro_Steering", "Kestro_Handbrake", "Pad_Throttle", "Pad_Brake", "Pad_Throttle_Android",
        "Pad_Brake_Android", "Submit", "Cancel"}) {
    EXPECT_TRUE(InputSettings::HasAxis(name)) << name;
  }
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(InputSettingsTest, AuthoredBindingsDriveTheCarAxesAndButtons) {
  VirtualInput input;
  input.Press(KeyCode::S);
  input.Press(KeyCode::Return);
  input.PressPadButton(0, 1);
  input.ConnectPad(0, "Pad");
  input.SetPadAxis(0, PadAxis::Gas, 0.6F);
  // The frame run here is the one in which the presses count as new, so GetButtonDown is true and
  // GetButtonUp false.
  Tick();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Kestro_Brake"), -1.0F);  // the car reads brake negated
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Pad_Throttle_Android"), 0.6F);
  EXPECT_TRUE(Input::GetButtonDown("Submit"));
  // The button was pressed before the pad was connected and still counts.
  EXPECT_TRUE(Input::GetButton("Cancel"));  // joystick button 1
  EXPECT_FALSE(Input::GetButtonUp("Submit"));
}

TEST_F(InputSettingsTest, RemovingAnAxisMakesItUndefined) {
  // The result tells whether the axis existed, so removing it a second time gives false.
  EXPECT_TRUE(InputSettings::RemoveAxis("DPad_Android_Y"));
  EXPECT_FALSE(InputSettings::RemoveAxis("DPad_Android_Y"));
  // Reading an axis that is not defined throws; it does not quietly return zero.
  EXPECT_THROW(Input::GetAxisRaw("DPad_Android_Y"), std::invalid_argument);
  EXPECT_NO_THROW(Input::GetAxisRaw("DPad_Android_X"));
}

TEST_F(InputSettingsTest, LoadsATableAndRejectsABadOneWithoutTouchingTheCurrent) {
  InputSettings::LoadAxes(
      R"({"axes": [{"name": "Fire", "positiveButton": "left control", "altPositiveButton": "mouse 0"}]})");
  // One axis is left, so loading replaced the authored table and did not add to it.
  ASSERT_EQ(InputSettings::Axes().size(), 1U);
  EXPECT_EQ(InputSettings::Axes()[0].positiveButton, KeyCode::LeftControl);
  EXPECT_EQ(InputSettings::Axes()[0].altPositiveButton, KeyCode::Mouse0);

  // In turn: no name, an unknown key, an unknown type, a misspelled field, a joystick axis and a
  // mouse axis out of range, a number where snap needs a flag, a root that is no object, and
  // broken JSON. The misspelling is intended, since an unknown field must be refused and not
  // skipped.
  for (const char* bad :
       {R"({"axes": [{"positiveButton": "A"}]})", R"({"axes": [{"name": "X", "positiveButton": "Banana"}]})",
        R"({"axes": [{"name": "X", "type": "Wheel"}]})", R"({"axes": [{"name": "X", "sensitivty": 2}]})",
        R"({"axes": [{"name": "X", "type": "JoystickAxis", "axis": 16}]})",
        R"({"axes": [{"name": "X", "type": "MouseMovement", "axis": 3}]})",
        R"({"axes": [{"name": "X", "snap": 1}]})", R"([])", "{"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(InputSettings::LoadAxes(bad), std::invalid_argument);
  }
  // The table loaded at the start is still in force after all the failed loads.
  EXPECT_TRUE(InputSettings::HasAxis("Fire"));
}

TEST_F(InputSettingsTest, AMissingTableIsLoggedAndLeavesEveryAxisUndefined) {
  test::TempDir empty;
  auto options = DefaultOptions();
  options.assetsPath = empty.path();
  Recreate(options);
  EXPECT_FALSE(InputSettings::HasAxis("Horizontal"));
  EXPECT_TRUE(log().Contains("[Input] Input/Axes.json is missing; no input axis is defined."));
}

TEST(KeyCodeTest, NamesRoundTripAndLooseSpellingsParse) {
  for (KeyCode k : {KeyCode::A, KeyCode::Alpha7, KeyCode::KeypadEnter, KeyCode::LeftArrow, KeyCode::F15,
                    KeyCode::Mouse6, KeyCode::JoystickButton19, KeyCode::Escape}) {
    EXPECT_EQ(ParseKeyCode(KeyCodeName(k)), k) << KeyCodeName(k);
  }
  EXPECT_EQ(ParseKeyCode("right shift"), KeyCode::RightShift);
  EXPECT_EQ(ParseKeyCode("JOYSTICK BUTTON 11"), KeyCode::JoystickButton11);
  // Part of a name is not enough, even though several key names begin with it.
  EXPECT_EQ(ParseKeyCode("Left"), std::nullopt);
  EXPECT_EQ(ParseKeyCode(""), std::nullopt);
  EXPECT_EQ(JoystickButtonKey(8), KeyCode::JoystickButton8);
  EXPECT_TRUE(IsMouseButton(MouseButtonKey(2)));
  // A code without a key gives an empty name, which the loop in the next test relies on to skip
  // gaps.
  EXPECT_TRUE(KeyCodeName(static_cast<KeyCode>(200)).empty());
}

TEST(KeyCodeTest, EveryKeyNameParsesInAnySpellingAndNearMissesDoNot) {
  const auto spaced = [](std::string_view name) {  // "LeftShift" -> "Left Shift", "F1" -> "F 1"
    std::string out;
    for (char c : name) {
      // No space goes before the first character. Digits are split one by one, so "F15" becomes "F
      // 1 5" and must still parse.
      if (!out.empty() &&
          (std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c))))
        out += ' ';
      out += c;
    }
    return out;
  };
  int named = 0;
  for (int code = 0; code < kKeyCodeSpace; ++code) {
    const auto key = static_cast<KeyCode>(code);
    const std::string name(KeyCodeName(key));
    if (name.empty()) continue;
    ++named;
    std::string lower = name, upper = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Case, spaces and underscores are ignored. On the lowercase name the spacing has an effect
    // only where there are digits, as in "alpha7" to "alpha 7".
    for (const std::string& spelling : {name, lower, upper, spaced(name), spaced(lower), "_" + name + " "})
      EXPECT_EQ(ParseKeyCode(spelling), key) << spelling;
    EXPECT_EQ(ParseKeyCode(name + "x"), std::nullopt) << name;
  }
  // Guards the loop itself: if names came back empty, every code would be skipped and the checks
  // above would pass without testing anything.
  EXPECT_EQ(named, 158);  // every key the engine names
  // The numbered names lie just past the end of their ranges, as Mouse7 does after Mouse6. A lone
  // space leaves nothing to match, and a doubled name must not match its first half.
  for (const char* miss : {"JoystickButton20", "joystick button 190", "Alpha10", "F16", "Mouse7", " ", "é",
                           "LeftShiftLeftShift"})
    EXPECT_EQ(ParseKeyCode(miss), std::nullopt) << miss;
  // The explicit length keeps the NUL in the text; without it the view would end after "a" and
  // parse as that key.
  EXPECT_EQ(ParseKeyCode(std::string_view("a\0", 2)), std::nullopt);  // an embedded NUL is no space
}

}  // namespace
}  // namespace tarn::engine
