/*
 * Checks how a car's tuning choices and purchases travel between the helper's in-memory records,
 * the preference store and the sets of cloud sync keys. A typical case seeds preferences, starts
 * the helper so that it loads them, then reads the values back through the helper and straight
 * from the store. The order matters, because a seed must be in place before the start that is to
 * load it. Saves show up among the changed keys and values found at load among the registered
 * ones; a load adds changed keys where it corrects a value and writes it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/PreferenceStore.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/parts/CarStanceTuning.h"
#include "game/tuning/properties/TuningKeys.h"
#include "support/TuningFixture.h"

namespace tarn {
namespace {

using engine::Color;
using engine::PlayerPrefs;
using ValueType = PreferenceCloudSyncValueType;

// Adds nothing of its own: the start and restart calls, the log and the views of the sync keys are
// inherited, and the subclass gives the suite its name.
class CarTuningStorageTest : public test::TuningFixture {};

// ---- saving and loading ----

TEST_F(CarTuningStorageTest,
       ASavedRimsChoiceAndItsPurchaseAreStoredInTheCarsChunkAndRegisteredAtTheNextStart) {
  StartTuning();
  const std::string rims(*TuningKeys::GetKey(TuningType::wheel));
  CarTuningsHelper::SaveCarProperty("Rio", rims, 3);
  CarTuningsHelper::SetBoughtPart("Rio", TuningType::wheel, 3);

  // A preference key is the car's id followed directly by the property's id, with no separator. A
  // purchase has one key per part id and stores that id again as its value, so part 3 is kept as 3
  // under a key ending in Buy3. The fallback of -1 tells a missing key from a stored number.
  EXPECT_EQ(PlayerPrefs::GetInt("RiowheelTuningSelected", -1), 3);
  EXPECT_EQ(PlayerPrefs::GetInt("RiowheelTuningBuy3", -1), 3);
  EXPECT_EQ(ProgressCloudSyncService::CarChunk("Rio"), "car_Rio");
  const PendingKey rioInt{ValueType::Int, "car_Rio"};
  EXPECT_EQ(Changed().at("RiowheelTuningSelected"), rioInt);
  EXPECT_EQ(Changed().at("RiowheelTuningBuy3"), rioInt);
  int selected = 0;
  EXPECT_TRUE(CarTuningsHelper::TryGetCarProperty("Rio", rims, selected));
  EXPECT_EQ(selected, 3);
  EXPECT_TRUE(CarTuningsHelper::IsPartBought("Rio", TuningType::wheel, 3));

  RestartTuning();
  // Loading is not a change: after the restart the same two keys are found in the store and
  // registered, while the set of changed keys stays empty.
  EXPECT_EQ(Registered().at("RiowheelTuningSelected"), rioInt);
  EXPECT_EQ(Registered().at("RiowheelTuningBuy3"), rioInt);
  EXPECT_TRUE(Changed().empty());
  EXPECT_TRUE(CarTuningsHelper::TryGetCarProperty("Rio", rims, selected));
  EXPECT_EQ(selected, 3);
  EXPECT_TRUE(CarTuningsHelper::IsPartBought("Rio", TuningType::wheel, 3));
  EXPECT_FALSE(CarTuningsHelper::IsPartBought("Rio", TuningType::wheel, 1));
}

TEST_F(CarTuningStorageTest, EachValueKindIsWrittenInItsOwnFormAndCloudType) {
  StartTuning();
  CarTuningsHelper::SaveCarProperty("Rio", "camberFront", -2.5F);
  CarTuningsHelper::SaveCarProperty("Rio", "colorBody", Color(0.5F, 0.25F, 1.0F, 0.3F));
  CarTuningsHelper::SaveCarProperty("Rio", "neonOn", true);
  CarTuningsHelper::SaveCarProperty("Rio", "neonOff", false);

  EXPECT_EQ(PlayerPrefs::GetFloat("RiocamberFront"), -2.5F);
  EXPECT_EQ(PlayerPrefs::GetString("RiocolorBody"), "0.5|0.25|1");
  // With -1 as the fallback, the 0 written for false on the next line cannot be confused with a
  // key that was not written at all.
  EXPECT_EQ(PlayerPrefs::GetInt("RioneonOn", -1), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("RioneonOff", -1), 0);
  EXPECT_EQ(Changed().at("RiocamberFront"), (PendingKey{ValueType::Float, "car_Rio"}));
  EXPECT_EQ(Changed().at("RiocolorBody"), (PendingKey{ValueType::String, "car_Rio"}));
  EXPECT_EQ(Changed().at("RioneonOn"), (PendingKey{ValueType::Int, "car_Rio"}));

  // Another type stays in memory only.
  CarTuningsHelper::SaveCarProperty("Rio", "odd", std::string("text"));
  EXPECT_FALSE(PlayerPrefs::HasKey("Riood"));
  EXPECT_FALSE(Changed().contains("Riood"));
  // This lookup answers from the in-memory record, so it succeeds although the store holds no such
  // key; the value would be gone after a restart.
  EXPECT_TRUE(CarTuningsHelper::HasSavedProperty("Rio", "odd"));
  EXPECT_EQ(log().Errors().size(), 1U);
  EXPECT_NE(log().Errors().front().find("Trying to save car property odd with unsupported type"),
            std::string::npos);
}

TEST_F(CarTuningStorageTest, OnlyCatalogueCarsAreLoadedAndASecondLoadStartsFromTheStore) {
  // The two seeds are skipped for different reasons. Ghost is not a catalogue car, so its
  // otherwise loadable property is passed over; Rio is one, but the loader has no definition for
  // the property.
  PlayerPrefs::SetInt("GhostwheelTuningSelected", 2);
  PlayerPrefs::SetInt("RiounknownProperty", 5);
  CarTuningsHelper* helper = StartTuning();
  int value = 0;
  EXPECT_FALSE(CarTuningsHelper::TryGetCarProperty("Ghost", "wheelTuningSelected", value));
  EXPECT_FALSE(CarTuningsHelper::TryGetCarProperty("Rio", "unknownProperty", value));
  EXPECT_FALSE(Registered().contains("GhostwheelTuningSelected"));
  EXPECT_FALSE(Registered().contains("RiounknownProperty"));
  EXPECT_EQ(CarTuningsHelper::CarData()->CarData().size(), 12U);

  // A save makes a record for any car; it holds only what was saved since.
  CarTuningsHelper::SaveCarProperty("Ghost", "spoilerTuningSelected", 1);
  EXPECT_TRUE(CarTuningsHelper::TryGetCarProperty("Ghost", "spoilerTuningSelected", value));
  EXPECT_FALSE(CarTuningsHelper::TryGetCarProperty("Ghost", "wheelTuningSelected", value));

  // Reloading rebuilds from the store: the other car's in-memory record is gone.
  CarTuningsHelper::SaveCarProperty("Rio", "spoilerTuningSelected", 2);
  // Both cars were saved above, yet the reload reads back catalogue cars alone. Rio's 2 therefore
  // returns from the store, while Ghost's record is dropped and not rebuilt.
  helper->LoadAllCarsTuning();
  EXPECT_FALSE(CarTuningsHelper::TryGetCarProperty("Ghost", "spoilerTuningSelected", value));
  EXPECT_TRUE(CarTuningsHelper::TryGetCarProperty("Rio", "spoilerTuningSelected", value));
  EXPECT_EQ(value, 2);
}

TEST_F(CarTuningStorageTest, WithoutTheCarCatalogueTheStoreStaysEmpty) {
  // The helper is added directly instead of through StartTuning, which would supply the catalogue.
  // After its first frame it must still offer a record store, empty but not null, so callers can
  // query it without an error line.
  AddHelper();
  Tick();
  ASSERT_NE(CarTuningsHelper::CarData(), nullptr);
  EXPECT_TRUE(CarTuningsHelper::CarData()->CarData().empty());
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(CarTuningStorageTest, ASecondHolderLeavesTheRoleButReloadsTheSharedStore) {
  CarTuningsHelper* first = StartTuning();
  // Ghost's record serves as a marker: it lives in memory alone as far as loading goes, so its
  // disappearance below proves that the second holder triggered a reload.
  CarTuningsHelper::SaveCarProperty("Ghost", "spoilerTuningSelected", 1);
  AddHelper();
  Tick();
  EXPECT_EQ(CarTuningsHelper::Instance(), first);
  int value = 0;
  EXPECT_FALSE(CarTuningsHelper::TryGetCarProperty("Ghost", "spoilerTuningSelected", value));
}

// ---- bought parts ----

TEST_F(CarTuningStorageTest, BuyingAPartAgainNeitherLogsNorWrites) {
  StartTuning();
  CarTuningsHelper::SetBoughtPart("Rio", TuningType::spoiler, 1);
  // Clearing the changed keys and deleting the stored purchase makes any second write visible. If
  // buying again did more than look at the in-memory record, the deleted key would come back.
  ProgressCloudSyncService::PendingChangedKeys().clear();
  PlayerPrefs::DeleteKey("RiospoilerTuningBuy1");
  CarTuningsHelper::SetBoughtPart("Rio", TuningType::spoiler, 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("RiospoilerTuningBuy1"));
  EXPECT_TRUE(Changed().empty());
  // A kind without bought keys is kept in memory and written nowhere.
  CarTuningsHelper::SetBoughtPart("Rio", TuningType::wheelDiameter, 1);
  EXPECT_TRUE(Changed().empty());
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(CarTuningStorageTest, TwoElementsSharingAnIdMarkItOnceAndTheSecondIsLogged) {
  PlayerPrefs::SetInt("RiospoilerTuningBuy1", 1);
  StartTuning([](CarTuningsHelper& helper) {
    // The catalogue data is copied before it is edited, so the original entry stays untouched. The
    // copy is appended under the same car id, and the test relies on that later entry being the
    // one used for Rio.
    auto rio = std::make_shared<TuningData>(*helper.carsTuningSettings.front().TuningData());
    auto spoilers = std::make_shared<CarPartCategoryData>("Spoilers");
    spoilers->_availableElements = {CarPartInfo(0, "", UnlockType::Free, 0),
                                    CarPartInfo(1, "a", UnlockType::Currency, 10),
                                    CarPartInfo(1, "b", UnlockType::Currency, 20)};
    TuningDataCategoryInfo info(TuningCategory::Spoiler, spoilers);
    info.TuningType = TuningType::spoiler;
    // Placed first, so a walk through the categories meets this spoiler list before whatever the
    // copied catalogue entry already held.
    rio->_availableCategories.insert(rio->_availableCategories.begin(), info);
    helper.carsTuningSettings.emplace_back(helper.carsTuningSettings.front().CarID(), rio);
  });
  // One stored key matches both elements with id 1. The first marks the part as bought, and the
  // second finds it already marked, which gives one log line and leaves the purchase standing.
  EXPECT_TRUE(CarTuningsHelper::IsPartBought("Rio", TuningType::spoiler, 1));
  EXPECT_EQ(log().Count("This part is added before 1"), 1U);
}

TEST_F(CarTuningStorageTest, ACategoryWithoutDataIsLoggedWhenItsBoughtPartsLoad) {
  StartTuning([](CarTuningsHelper& helper) {
    auto rio = std::make_shared<TuningData>(*helper.carsTuningSettings.front().TuningData());
    // The category has a type but a null data pointer, so its elements cannot be walked for
    // purchases. The comparison of the whole error list below also shows that the remaining
    // categories load without complaint.
    TuningDataCategoryInfo paint(TuningCategory::BodyPaint, nullptr);
    paint.TuningType = TuningType::exhaust;
    rio->_availableCategories.push_back(paint);
    helper.carsTuningSettings.emplace_back(helper.carsTuningSettings.front().CarID(), rio);
  });
  EXPECT_EQ(
      log().Errors(),
      (std::vector<std::string>{HelperLine("Missing tuning category data for type exhaust in car Rio!")}));
}

// ---- wheel migration ----

TEST_F(CarTuningStorageTest, ASuspensionBeyondItsLimitIsClampedWrittenBackAndLoggedOnce) {
  // Counts migration lines for any key, so the test can assert both the exact line for one value
  // and the total for the whole load.
  const auto migrations = [this] {
    std::size_t count = 0;
    for (const test::LogLine& line : log().lines())
      if (line.text.find("Wheel tuning migrated") != std::string::npos) ++count;
    return count;
  };
  PlayerPrefs::SetFloat("RiosuspensionFront", 0.35F);
  // This lies 0.00005 above the limit of 0.2, inside the tolerance, whereas 0.35 above is well
  // outside it.
  PlayerPrefs::SetFloat("RiosuspensionRear", 0.20005F);
  PlayerPrefs::SetFloat("RiowheelScaleFront", 1.25F);
  PlayerPrefs::SetFloat("RiowheelScaleRear", 0.85F);
  StartTuning();

  EXPECT_EQ(log().Count(HelperLine("Wheel tuning migrated: RiosuspensionFront 0.35 -> 0.2")), 1U);
  // The three are the front suspension and both wheel scales, 1.25 and 0.85. The rear suspension
  // falls within the tolerance and is not counted.
  EXPECT_EQ(migrations(), 3U);
  float value = 0.0F;
  EXPECT_TRUE(CarTuningsHelper::TryGetCarProperty("Rio", "suspensionFront", value));
  EXPECT_EQ(value, 0.2F);
  EXPECT_EQ(PlayerPrefs::GetFloat("RiosuspensionFront"), 0.2F);
  EXPECT_EQ(Changed().at("RiosuspensionFront"), (PendingKey{ValueType::Float, "car_Rio"}));

  // Within 0.0001 of the limit: kept as stored, nothing written.
  EXPECT_TRUE(CarTuningsHelper::TryGetCarProperty("Rio", "suspensionRear", value));
  EXPECT_EQ(value, 0.20005F);
  EXPECT_FALSE(Changed().contains("RiosuspensionRear"));

  // The stock scale is 1: stored scales stay within 0.9 and 1.1.
  EXPECT_TRUE(CarTuningsHelper::TryGetCarProperty("Rio", "wheelScaleFront", value));
  EXPECT_FLOAT_EQ(value, 1.1F);
  EXPECT_TRUE(CarTuningsHelper::TryGetCarProperty("Rio", "wheelScaleRear", value));
  EXPECT_FLOAT_EQ(value, 0.9F);

  RestartTuning();
  // The count starts afresh with the restart, so zero means that the values written back by the
  // first load now pass their limits unchanged.
  EXPECT_EQ(migrations(), 0U);
  EXPECT_TRUE(CarTuningsHelper::TryGetCarProperty("Rio", "suspensionFront", value));
  EXPECT_EQ(value, 0.2F);
}

TEST_F(CarTuningStorageTest, ANonFiniteStoredValueReadsAsAbsentAndAStanceBeyondItsLimitsIsClamped) {
  PlayerPrefs::SetFloat("RiocamberFront", std::nanf(""));
  PlayerPrefs::SetFloat("RiocamberRear", 1e9F);
  PlayerPrefs::SetFloat("RiowheelExitFront", -0.5F);
  PlayerPrefs::SetFloat("RiowidthRear", 0.2F);
  StartTuning();

  float value = 0.0F;
  EXPECT_FALSE(CarTuningsHelper::TryGetCarProperty("Rio", "camberFront", value));
  EXPECT_EQ(log().Count(HelperLine("Ignored non-finite tuning value RiocamberFront")), 1U);
  // An ignored value is kept out of both key sets, so the load offers nothing of it to the cloud,
  // neither as an existing key nor as a corrected one.
  EXPECT_FALSE(Registered().contains("RiocamberFront"));
  EXPECT_FALSE(Changed().contains("RiocamberFront"));
  struct Case {
    const char* id;
    float clamped;
  };
  // Each stored value lies past one end of its range and lands on that end: 1e9 comes down to 10,
  // -0.5 comes up to -0.1, and 0.2 comes up to 0.8. The store is checked as well as the record,
  // because the correction has to outlast the session.
  for (const Case& c : {Case{"camberRear", 10.0F}, Case{"wheelExitFront", -0.1F}, Case{"widthRear", 0.8F}}) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(CarTuningsHelper::TryGetCarProperty("Rio", c.id, value));
    EXPECT_FLOAT_EQ(value, c.clamped);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Rio" + std::string(c.id)), c.clamped);
    EXPECT_TRUE(Changed().contains("Rio" + std::string(c.id)));
  }

  // Once written back nothing migrates again, and the NaN stays ignored, never marked.
  RestartTuning();
  EXPECT_TRUE(Changed().empty());
  for (const test::LogLine& line : log().lines())
    EXPECT_EQ(line.text.find("Wheel tuning migrated"), std::string::npos) << line.text;
  EXPECT_EQ(log().Count(HelperLine("Ignored non-finite tuning value RiocamberFront")), 1U);
}

TEST_F(CarTuningStorageTest, AnUnusableStockWheelScaleReadsAsOneWithOneErrorLine) {
  StartTuning([](CarTuningsHelper& helper) {
    auto rio = std::make_shared<TuningData>(*helper.carsTuningSettings.front().TuningData());
    // The loop variable is a reference, so the assignment replaces the entry inside the copied
    // list. The null check comes first because an instance may lack a definition to ask for its
    // id.
    for (PropertyInstance& instance : rio->_defaultProperties)
      if (instance.Definition() != nullptr && instance.Definition()->ID() == "wheelScaleFront")
        instance = PropertyInstance(instance.Definition(),
                                    std::make_shared<FloatProperty>("wheelScaleFront", 1e30F));
    helper.carsTuningSettings.emplace_back(helper.carsTuningSettings.front().CarID(), rio);
  });
  std::shared_ptr<TuningData> rio;
  ASSERT_TRUE(CarTuningsHelper::TryGetCarTuningData("Rio", rio));
  EXPECT_FLOAT_EQ(CarStanceTuning::GetStockWheelScale(rio.get(), "wheelScaleFront"), 1.0F);
  // The total covers the load and the explicit query above together. The value 1e30 is finite, so
  // this is a rejection by range and not the non-finite case.
  EXPECT_EQ(log().Errors().size(), 1U);
  EXPECT_NE(log().Errors().front().find("car Rio for wheelScaleFront"), std::string::npos);
}

TEST_F(CarTuningStorageTest, TheWheelScaleBoundsFollowTheCarsStockScale) {
  struct Case {
    const char* name;
    std::optional<float> stock;
    float stored;
    float loaded;
  };
  // The allowed range is the stock scale plus or minus 0.1. A stock of 1.2 gives 1.1 to 1.3, so
  // 1.0 rises to 1.1, 1.28 stays and 1.5 drops to 1.3; without a default the stock counts as 1,
  // and 1.25 drops to 1.1.
  const Case cases[] = {
      {"no stock default", std::nullopt, 1.25F, 1.1F},
      {"stock 1.2, low", 1.2F, 1.0F, 1.1F},
      {"stock 1.2, inside", 1.2F, 1.28F, 1.28F},
      {"stock 1.2, high", 1.2F, 1.5F, 1.3F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    // Seeded between the restart and the start, since the load inside the start is what applies
    // the bounds.
    PlayerPrefs::SetFloat("RiowheelScaleFront", c.stored);
    StartTuning([&](CarTuningsHelper& helper) {
      auto rio = std::make_shared<TuningData>(*helper.carsTuningSettings.front().TuningData());
      // The list is emptied so that the stock scale comes from the case alone; with no entry added
      // back, the fallback of 1 is exercised.
      rio->_defaultProperties.clear();
      if (c.stock) {
        PropertyInstance instance(PropertyDefinition::Load("Tuning/Properties/wheelScaleFront"));
        instance.GetProperty()->SetValueWithoutNotify<float>(*c.stock);
        rio->_defaultProperties.push_back(instance);
      }
      helper.carsTuningSettings.emplace_back(helper.carsTuningSettings.front().CarID(), rio);
    });
    float value = 0.0F;
    EXPECT_TRUE(CarTuningsHelper::TryGetCarProperty("Rio", "wheelScaleFront", value));
    // A tolerance is needed because a bound such as 1.2 plus 0.1, summed in float, need not equal
    // the literal 1.3.
    EXPECT_NEAR(value, c.loaded, 1e-6F);
  }
}

// ---- colours and bools ----

TEST_F(CarTuningStorageTest, ColoursAreStoredWithoutAlphaAndReadStrictlyWithTheLegacyComma) {
  StartTuning();
  CarTuningsHelper::SaveCarProperty("Rio", "colorBody", Color(0.5F, 0.25F, 1.0F, 0.3F));
  EXPECT_EQ(PlayerPrefs::GetString("RiocolorBody"), "0.5|0.25|1");
  // The older form uses a comma as the decimal mark. It can be read without doubt because the
  // channels are separated by bars.
  PlayerPrefs::SetString("RiocolorDisk", "0,5|0,25|1");
  RestartTuning();
  for (const char* id : {"colorBody", "colorDisk"}) {
    SCOPED_TRACE(id);
    Color loaded;
    EXPECT_TRUE(CarTuningsHelper::TryGetCarProperty("Rio", id, loaded));
    EXPECT_EQ(loaded.r, 0.5F);
    EXPECT_EQ(loaded.g, 0.25F);
    EXPECT_EQ(loaded.b, 1.0F);
    // The body colour was saved with an alpha of 0.3, but the text has no fourth number, so the
    // loaded colour is opaque.
    EXPECT_EQ(loaded.a, 1.0F);
  }
}

TEST_F(CarTuningStorageTest, ColourTextReadsAsWrittenOrWhite) {
  struct Case {
    const char* text;
    Color color;
  };
  const Color white = Color::white();
  // Parsing is all or nothing: one bad channel turns the whole colour white, so "1|x|0" does not
  // keep its red. Signs, a missing leading zero and exponents are accepted, and -0.5 shows that
  // channels are not clamped. Rejected are a comma and a point in one number, leading blanks, an
  // unfinished exponent, values past the float range such as 1e40, and a fourth channel.
  const Case cases[] = {
      {"0.5|0.25|1", Color(0.5F, 0.25F, 1.0F, 1.0F)},
      {"0,5|0,25|1", Color(0.5F, 0.25F, 1.0F, 1.0F)},
      {"-0.5|+.5|1.5e-1", Color(-0.5F, 0.5F, 0.15F, 1.0F)},
      {"1|0|0", Color(1.0F, 0.0F, 0.0F, 1.0F)},
      {"0.5|0.25", white},
      {"", white},
      {"1|x|0", white},
      {"0.5,1|0|0", white},
      {"1,000.5|0|0", white},
      {" 0.5|0|0", white},
      {"1e40|0|0", white},
      {"NaN|0|0", white},
      {"0.5|0.25|1|0.3", white},
      {"1e|0|0", white},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Color read = CarTuningsHelper::ColorFromText(c.text);
    EXPECT_EQ(read.r, c.color.r);
    EXPECT_EQ(read.g, c.color.g);
    EXPECT_EQ(read.b, c.color.b);
    EXPECT_EQ(read.a, 1.0F);
  }
  // Written in shortest round-trip form, so the text reads back to the same floats.
  const Color odd(0.1F, 1.0F / 3.0F, 1e-8F, 1.0F);
  // One third has no finite decimal form and 1e-8 would vanish at a fixed number of places, so
  // exact equality here would fail with a shorter or fixed format.
  const Color back = CarTuningsHelper::ColorFromText(CarTuningsHelper::ColorToText(odd));
  EXPECT_EQ(back.r, odd.r);
  EXPECT_EQ(back.g, odd.g);
  EXPECT_EQ(back.b, odd.b);
}

TEST_F(CarTuningStorageTest, AStoredBoolIsTrueOnlyForOne) {
  // The property has to be defined in the bag before the load, otherwise its stored keys would be
  // passed over like any unknown property. A new bag is built from a copied list instead of
  // changing the existing one.
  const auto withFlag = [](CarTuningsHelper& helper) {
    std::vector<PropertyDefinitionPtr> definitions = helper._propertyBag->AvailableDefinitions();
    definitions.push_back(std::make_shared<BooleanPropertyDefinition>("neonOn"));
    helper._propertyBag = std::make_shared<PropertyBag>(definitions, "BagWithFlag");
  };
  PlayerPrefs::SetInt("RioneonOn", 2);
  PlayerPrefs::SetInt("KittenneonOn", 1);
  StartTuning(withFlag);
  // Starts as true so that the false read for Rio's stored 2 is seen to come from the lookup.
  bool on = true;
  EXPECT_TRUE(CarTuningsHelper::TryGetCarProperty("Rio", "neonOn", on));
  EXPECT_FALSE(on);
  EXPECT_TRUE(CarTuningsHelper::TryGetCarProperty("Kitten", "neonOn", on));
  EXPECT_TRUE(on);
  EXPECT_EQ(Registered().at("RioneonOn"), (PendingKey{ValueType::Int, "car_Rio"}));
}

// ---- a car's bag ----

TEST_F(CarTuningStorageTest, ACarsBagStartsFromItsCatalogueDefaultsAndTakesItsSavedValues) {
  StartTuning();
  CarTuningsHelper::SaveCarProperty("Rio", "spoilerTuningSelected", 2);
  CarTuningsHelper::SaveCarProperty("Rio", "camberFront", -3.0F);

  std::shared_ptr<PropertyBag> bag = CarTuningsHelper::GetCarDefaultProperties("Rio");
  ASSERT_NE(bag, nullptr);
  // The car gets a bag of its own, so values set in it do not reach the default bag, while both
  // work from the same list of definitions.
  EXPECT_NE(bag, CarTuningsHelper::DefaultCarPropertyBag());
  EXPECT_EQ(bag->AvailableDefinitions(), CarTuningsHelper::DefaultCarPropertyBag()->AvailableDefinitions());
  Color paint;
  EXPECT_TRUE(bag->TryGetPropertyValue("colorBody", paint));
  EXPECT_EQ(paint, Color(0.8F, 0.12F, 0.1F, 1.0F));
  float scale = 0.0F;
  EXPECT_TRUE(bag->TryGetPropertyValue("wheelScaleFront", scale));
  EXPECT_EQ(scale, 1.0F);

  int changes = 0;
  Property* spoiler = bag->GetProperty("spoilerTuningSelected");
  // The subscription is held in a variable because the handle controls the callback's life. It is
  // taken before the saved values are applied, so the count shows one notification for the change
  // to 2.
  auto sub = spoiler->OnVauleChanged.Subscribe([&](Property&) { ++changes; });
  CarTuningsHelper::LoadCarProperties("Rio", *bag);
  EXPECT_EQ(spoiler->GetValue<std::int32_t>(), 2);
  EXPECT_EQ(changes, 1);
  float camber = 0.0F;
  EXPECT_TRUE(bag->TryGetPropertyValue("camberFront", camber));
  EXPECT_EQ(camber, -3.0F);

  // A car without a catalogue gets the definitions' own defaults.
  std::shared_ptr<PropertyBag> ghost = CarTuningsHelper::GetCarDefaultProperties("Ghost");
  EXPECT_TRUE(ghost->GetPropertiesValueData().empty());
  // The definition is picked by its position in the list, so reordering or inserting definitions
  // changes which property this line reads.
  EXPECT_EQ(ghost->GetPropertyValue<float>(*ghost->AvailableDefinitions()[27]), 0.2F);
  EXPECT_TRUE(log().Errors().empty());
}

}  // namespace
}  // namespace tarn
