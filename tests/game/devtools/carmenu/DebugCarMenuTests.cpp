// The car physics editor on a real car (Rio: 1350 kg, five gears): typing, the gear
// count, the default labels, saving and loading, the file's key rule and what a stored
// file may hold.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/json/JsonUtility.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/devtools/carmenu/CarSettings.h"
#include "game/devtools/carmenu/DebugCarMenu.h"
#include "game/vehicle/assembly/CarObjectBuilder.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// The menu exists before any car does. AddRio only puts a car in the scene; the menu takes hold of
// it on FindCar or a press of the refresh button, and from then on its fields write straight to
// the car's parts.
class DebugCarMenuTest : public test::AppFixture {
 protected:
  void SetUp() override {
    menu = DebugCarMenu::Create(nullptr);
    ASSERT_NE(menu, nullptr);
  }
  // Takes the parts from the very car the menu will find, so tests can read body and gearbox
  // directly instead of trusting what the menu displays.
  void AddRio() {
    engine::GameObject* car = CarObjectBuilder::Build("Rio", CarObjectBuilder::Use::Gameplay);
    ASSERT_NE(car, nullptr);
    parts = CarTemplateBuilder::Parts(car);
    ASSERT_NE(parts.gearbox, nullptr);
  }
  // As a developer opens it: the panel's buttons take presses only while it shows.
  void Open() {
    menu->OpenDebug.Get()->Press();
    ASSERT_TRUE(menu->MainPanel.Get()->activeSelf());
    ASSERT_FALSE(menu->OpenDebug.Get()->gameObject()->activeSelf());
  }
  // at() throws for an unknown name, so a misspelt field fails at once. The same holds for labels
  // and gears.
  engine::ui::InputField* Field(const std::string& name) { return menu->fields.at(name).Get(); }
  std::string Label(const std::string& name) { return menu->labels.at(name).Get()->text(); }
  // Gears count from 1 and the list from 0: gear 5 is element 4.
  bool Shown(int gear) {
    return menu->gears.at(static_cast<std::size_t>(gear - 1)).Get()->gameObject()->activeSelf();
  }
  std::filesystem::path File() const { return dataPath() / "car-settings" / "Rio.json"; }

  DebugCarMenu* menu = nullptr;
  // Empty until AddRio has run; a test without a car must not reach through it.
  CarParts parts;
};

TEST_F(DebugCarMenuTest, BeforeACarIsFoundLoadIsDisabledAndSaveWritesNothing) {
  // The Load button's state is brought up to date in the menu's frame update, so a frame has to
  // pass before it is read.
  Tick();
  EXPECT_EQ(menu->SelectedCarName.Get()->text(), "NONE");
  EXPECT_FALSE(menu->LoadCarSettings.Get()->interactable());
  menu->SaveCarSettings.Get()->Press();
  menu->FindCar();  // no car in the scene: nothing changes
  EXPECT_FALSE(menu->carSettings.has_value());
  // Not even the folder may appear, as it is made only when there is something to save.
  EXPECT_FALSE(std::filesystem::exists(dataPath() / "car-settings"));
}

TEST_F(DebugCarMenuTest, TypingTheMassAppliesEveryTextAsItGrows) {
  AddRio();
  Open();
  menu->RefreshCarSettingsButton.Get()->Press();
  EXPECT_EQ(menu->SelectedCarName.Get()->text(), "Rio");
  EXPECT_EQ(Label("default_CarMass"), "1350");
  std::vector<float> applied;
  // Typing 1200 passes through 1, 12 and 120, and each of these reaches the body at once; nothing
  // waits for the end of the edit.
  for (const char* text : {"1", "12", "120", "1200"}) {
    Field("carMass")->SetText(text);
    applied.push_back(parts.body->mass());
  }
  EXPECT_EQ(applied, (std::vector<float>{1.0F, 12.0F, 120.0F, 1200.0F}));
  EXPECT_FLOAT_EQ(menu->carSettings->CarMass, 1200.0F);
  // Invariant culture: a comma is not a decimal point, and the car keeps its mass.
  Field("carMass")->SetText("1,5");
  EXPECT_FLOAT_EQ(parts.body->mass(), 1200.0F);
  Field("carMass")->SetText("1.5");
  EXPECT_FLOAT_EQ(parts.body->mass(), 1.5F);
}

TEST_F(DebugCarMenuTest, TheGearCountKeepsTheRatiosItHasAndShowsItsFields) {
  AddRio();
  menu->FindCar();
  EXPECT_EQ(Label("default_GearsCount"), "5");
  EXPECT_EQ(Label("default_5"), "1");
  // The editor has room for eight gears; those beyond the car's five have no default to show.
  for (const char* label : {"default_6", "default_7", "default_8"}) EXPECT_EQ(Label(label), "-") << label;
  EXPECT_TRUE(Shown(5));
  EXPECT_FALSE(Shown(6));

  Field("GearsCount")->SetText("6");
  // Going from five gears to six keeps the first five ratios and gives the new one 0.
  EXPECT_EQ(parts.gearbox->gearRatios.values(), (std::vector<float>{3.5F, 2.1F, 1.45F, 1.15F, 1.0F, 0.0F}));
  // The settings record and the gearbox hold the same array, so a ratio written through one is
  // seen by the other. Resizing must not separate them.
  EXPECT_TRUE(menu->carSettings->gearRatios.SharesWith(parts.gearbox->gearRatios));
  EXPECT_TRUE(Shown(6));
  Field("GearsCount")->SetText("4");
  // Shrinking cuts from the end: the added 0 and the original fifth ratio of 1 both go.
  EXPECT_EQ(parts.gearbox->gearRatios.values(), (std::vector<float>{3.5F, 2.1F, 1.45F, 1.15F}));
  for (int gear = 5; gear <= 8; ++gear) EXPECT_FALSE(Shown(gear)) << gear;
  // Above eight, or below none, changes nothing.
  for (const char* text : {"9", "-1"}) Field("GearsCount")->SetText(text);
  EXPECT_EQ(parts.gearbox->gearRatios.size(), 4U);
  // A ratio field writes its gear.
  Field("_2")->SetText("2.25");
  // The field's name counts from 1, so _2 writes element 1.
  EXPECT_FLOAT_EQ(parts.gearbox->gearRatios[1], 2.25F);
}

TEST_F(DebugCarMenuTest, ALoadAfterANewFindRestoresTheSavedValuesButNotTheDefaultLabels) {
  AddRio();
  menu->FindCar();
  Field("carMass")->SetText("2000");
  Field("GearsCount")->SetText("6");
  menu->SaveSettings();
  menu->SaveSettings();  // twice: one file, the latest values
  ASSERT_TRUE(std::filesystem::exists(File()));
  Tick();
  EXPECT_TRUE(menu->LoadCarSettings.Get()->interactable());

  // Three sets of values are in play: 2000 kg and six gears in the file, 999 kg and five gears on
  // the car, and the defaults, which the next FindCar takes from the car.
  Field("carMass")->SetText("999");
  Field("GearsCount")->SetText("5");
  menu->FindCar();
  Open();
  EXPECT_EQ(Label("default_CarMass"), "999");
  menu->LoadCarSettings.Get()->Press();
  EXPECT_FLOAT_EQ(parts.body->mass(), 2000.0F);
  EXPECT_EQ(Field("carMass")->text(), "2000");
  EXPECT_EQ(parts.gearbox->gearRatios.size(), 6U);
  EXPECT_EQ(Field("GearsCount")->text(), "6");
  // Loading changes the car and the fields but not the defaults, which still show what FindCar
  // read: 999 and 5.
  EXPECT_EQ(Label("default_CarMass"), "999");
  EXPECT_EQ(Label("default_GearsCount"), "5");
}

TEST_F(DebugCarMenuTest, TheFileIsOneObjectOfTheRecordsMembersInOrder) {
  AddRio();
  menu->FindCar();
  menu->SaveSettings();
  std::ifstream in(File());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // rfind with position 0 can match only at the start, so this checks the beginning of the file:
  // the mass comes first and is written without a decimal point.
  EXPECT_EQ(text.rfind("{\"CarMass\":1350,", 0), 0U) << text;
  EXPECT_NE(text.find("\"clutchInertia\":0.15,"), std::string::npos);
  EXPECT_NE(text.find("\"gearRatios\":[3.5,2.1,1.45,1.15,1],"), std::string::npos);
  // The comma in front shows that this member follows another.
  EXPECT_NE(text.find(",\"TurboChargedCoefficient\":"), std::string::npos);
  EXPECT_EQ(text.back(), '}');
  EXPECT_EQ(text.find('\n'), std::string::npos);
}

// An empty member stands for a file holding the array [1,2], which is valid JSON but no object.
// Otherwise the file is an object with this one member.
struct StoredCase {
  const char* what;
  const char* member;
  const char* value;
};

TEST_F(DebugCarMenuTest, AStoredFileWithAnOutOfRangeValueIsRefusedAndTheCarKeepsItsValues) {
  AddRio();
  menu->FindCar();
  // The same car and menu serve every case, so a value let through by one would also fail those
  // after it. 1e300 is a valid JSON number but far above the largest float, about 3.4e38.
  for (const StoredCase& c :
       {StoredCase{"negative mass", "CarMass", "-5"},
        StoredCase{"nine gears", "gearRatios", "[1,1,1,1,1,1,1,1,1]"},
        StoredCase{"a huge number", "finalDriveRatio", "1e300"}, StoredCase{"not an object", "", ""}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directories(File().parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before
    // LoadSave reads it. Opening it also empties what the previous case wrote.
    std::ofstream(File()) << (*c.member == 0 ? std::string("[1,2]")
                                             : std::string("{\"") + c.member + "\":" + c.value + "}");
    menu->LoadSave();
    EXPECT_FLOAT_EQ(parts.body->mass(), 1350.0F);
    EXPECT_EQ(parts.gearbox->gearRatios.size(), 5U);
  }
}

struct KeyCase {
  std::string key;
  bool names;
};

TEST_F(DebugCarMenuTest, OnlyAKeyOfTheCloudChunkRuleNamesAFile) {
  // The cases sit on the edges of the rule: 64 characters pass and 65 do not, an underscore and a
  // hyphen pass, while a dot, a slash or a space does not. No accepted key can therefore climb out
  // of its folder or bring its own extension.
  for (const KeyCase& c : {KeyCase{"Rio", true}, KeyCase{"prefs", true}, KeyCase{"a_b-9", true},
                           KeyCase{std::string(64, 'k'), true}, KeyCase{std::string(65, 'k'), false},
                           KeyCase{"", false}, KeyCase{"../prefs", false}, KeyCase{"a/b", false},
                           KeyCase{"Rio.json", false}, KeyCase{"R io", false}})
    EXPECT_EQ(DebugCarMenu::IsFileKey(c.key), c.names) << c.key;
  AddRio();
  menu->FindCar();
  ASSERT_TRUE(menu->Path.has_value());
  EXPECT_EQ(*menu->Path, File());  // beside prefs.json, never in its place
}

TEST_F(DebugCarMenuTest, NumbersShowInTheirShortestInvariantForm) {
  // 0.15F is really about 0.150000006; the text is the shortest one that reads back as the same
  // float.
  EXPECT_EQ(DebugCarMenu::FloatText(0.15F), "0.15");
  EXPECT_EQ(DebugCarMenu::FloatText(1350.0F), "1350");
  EXPECT_EQ(DebugCarMenu::FloatText(3.73F), "3.73");
  AddRio();
  menu->FindCar();
  // A slider shows what it holds; the clutch inertia's shows in its label only.
  EXPECT_EQ(Label("FrontsteerSpeedText"), "1");
  // Straight after a find nothing has been edited, so the current value and the default read
  // alike.
  EXPECT_EQ(Label("clutchInertia"), Label("default_clutchInertia"));
  EXPECT_FLOAT_EQ(menu->sliders.at("clutchInertiaSlider").Get()->value(), 0.0F);
}

}  // namespace
}  // namespace tarn
