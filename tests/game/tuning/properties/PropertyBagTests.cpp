/*
 * Drives a property bag, its definitions and the properties it creates, through lookups by id, by
 * definition and by index, typed and boxed access, imports and asset loading. Most tests share one
 * bag of four definitions. A property comes into being when it is first requested, so the order of
 * requests within a test decides what an export lists and what counts as created. Refusals are
 * checked through log text and event counts as well as return values. The asset tests write JSON
 * records to a temporary directory before they load definitions and bags by path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "game/tuning/properties/PropertyBag.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// A bag of four definitions, one of each kind, in a known order.
class PropertyBagTest : public test::AppFixture {
 protected:
  // The definitions stay at hand as members because the bag tells them apart by object, not just
  // by id. Initialize has to run before TryGetPropertyDefinition can find anything by id.
  PropertyBagTest() {
    flag = std::make_shared<BooleanPropertyDefinition>("Spoiler", false, "SpoilerDef");
    rims = std::make_shared<IntPropertyDefinition>("Rims", 2, "RimsDef");
    height = std::make_shared<FloatPropertyDefinition>("Height", 0.25F, "HeightDef");
    body = std::make_shared<ColorPropertyDefinition>("Body", engine::Color::red(), "BodyDef");
    bag =
        std::make_shared<PropertyBag>(std::vector<PropertyDefinitionPtr>{flag, rims, height, body}, "CarBag");
    bag->Initialize();
  }

  // Lists only properties that exist already, in the order they were created. Reading the export
  // creates nothing, so a test can call this without changing what it measures.
  std::vector<std::string> ExportedIds() const {
    std::vector<std::string> ids;
    for (const PropertyValueData& record : bag->GetPropertiesValueData()) ids.push_back(record.propertyID);
    return ids;
  }

  std::shared_ptr<BooleanPropertyDefinition> flag;
  std::shared_ptr<IntPropertyDefinition> rims;
  std::shared_ptr<FloatPropertyDefinition> height;
  std::shared_ptr<ColorPropertyDefinition> body;
  std::shared_ptr<PropertyBag> bag;
};

TEST_F(PropertyBagTest, PropertiesAreCreatedOnFirstRequestAtTheirDefaultsAndExportInCreationOrder) {
  // Initialize indexes definitions but creates no property, so the export starts empty.
  EXPECT_TRUE(bag->GetPropertiesValueData().empty());

  // Body is last in the bag's list and Spoiler first. Requesting them in reverse lets the export
  // tell creation order from list order.
  Property* bodyProperty = bag->GetProperty("Body");
  Property* flagProperty = bag->GetProperty(*flag);
  ASSERT_NE(bodyProperty, nullptr);
  ASSERT_NE(flagProperty, nullptr);
  EXPECT_EQ(ExportedIds(), (std::vector<std::string>{"Body", "Spoiler"}));

  // The same object on every request, so subscribers keep their property.
  EXPECT_EQ(bag->GetProperty("Body"), bodyProperty);
  EXPECT_TRUE(dynamic_cast<ColorProperty*>(bodyProperty) != nullptr);
  EXPECT_EQ(bodyProperty->GetValue<engine::Color>(), engine::Color::red());
  // Reading a value through the bag also creates the property, so Height becomes the third
  // exported record and is found at the back.
  EXPECT_EQ(bag->GetPropertyValue<float>(*height), 0.25F);
  EXPECT_EQ(bag->GetPropertiesValueData().back(), PropertyValueData("Height", 0.25F));
}

TEST_F(PropertyBagTest, TypedAccessOfTheWrongTypeIsLoggedAndReadsOrWritesNothing) {
  Property* property = bag->GetProperty(*rims);
  ASSERT_NE(property, nullptr);
  int events = 0;
  auto sub = property->OnVauleChanged.Subscribe([&](Property& changed) {
    EXPECT_EQ(&changed, property);
    ++events;
  });

  // A mismatched read yields the zero of the requested type, 0.0, and not the stored 2 converted
  // to float. The int read below shows that the stored value is untouched.
  EXPECT_EQ(property->GetValue<float>(), 0.0F);
  EXPECT_TRUE(
      log().Contains("Property Rims type mismatch! Property type: std::int32_t, requested type: float"));
  EXPECT_EQ(property->GetValue<std::int32_t>(), 2);

  // A refused notifying write still raises the event, as does writing the same value.
  property->SetValue<float>(3.5F);
  EXPECT_EQ(property->GetValue<std::int32_t>(), 2);
  EXPECT_EQ(events, 1);
  // The property already holds 2, and the event count still goes from 1 to 2: writes are not
  // compared with the current value before notifying.
  property->SetValue<std::int32_t>(2);
  EXPECT_EQ(events, 2);
  // The silent write stores 9 while the count stays at 2. The value is then read through the bag,
  // which shows that the bag and the pointer share one property.
  property->SetValueWithoutNotify<std::int32_t>(9);
  EXPECT_EQ(events, 2);
  EXPECT_EQ(bag->GetPropertyValue<std::int32_t>(*rims), 9);
}

TEST_F(PropertyBagTest, BoxedWritesRefuseAnEmptyBoxAndThrowOnAnotherKind) {
  Property* property = bag->GetProperty(*body);
  int events = 0;
  auto sub = property->OnVauleChanged.Subscribe([&](Property&) { ++events; });

  // A default PropertyValue carries no value of any kind. It is logged and ignored, where a box
  // holding another kind throws.
  property->SetValueWithoutNotify(PropertyValue{});
  EXPECT_TRUE(log().Contains("Property Body type mismatch! Property type: tarn::engine::Color!"));
  // Even the notifying form raises no event for an empty box, unlike a typed write of the wrong
  // type, which is refused but still notifies.
  property->SetValue(PropertyValue{});
  EXPECT_EQ(events, 0);
  EXPECT_EQ(property->GetValue<engine::Color>(), engine::Color::red());

  // The exception leaves before any notification: the count is 1 only after the blue write that
  // follows, so this one added nothing.
  EXPECT_THROW(property->SetValue(PropertyValue{1.0F}), InvalidCastException);
  property->SetValue(PropertyValue{engine::Color::blue()});
  EXPECT_EQ(events, 1);
  EXPECT_EQ(std::get<engine::Color>(property->GetValue()), engine::Color::blue());
}

TEST_F(PropertyBagTest, AColourDefinitionWithoutAnAuthoredDefaultIsOpaqueWhite) {
  // Only the id is given, so the created property shows the definition's built-in default.
  // CreateProperty works here without any bag.
  ColorPropertyDefinition plain("Trim");
  auto property = plain.CreateProperty();
  EXPECT_EQ(property->ID(), "Trim");
  EXPECT_EQ(property->GetValue<engine::Color>(), engine::Color(1.0F, 1.0F, 1.0F, 1.0F));
  EXPECT_TRUE(plain.IsPropertyAcceptable(property.get()));
  // Same id, wrong class; right class, wrong id.
  FloatProperty wrongClass("Trim", 0.0F);
  ColorProperty wrongId("Other", engine::Color::white());
  // Class and id must both match, and a null property is refused without being read.
  EXPECT_FALSE(plain.IsPropertyAcceptable(&wrongClass));
  EXPECT_FALSE(plain.IsPropertyAcceptable(&wrongId));
  EXPECT_FALSE(plain.IsPropertyAcceptable(nullptr));
}

TEST_F(PropertyBagTest, APropertyWithoutAnIdRefusesTypedAccess) {
  // A default-constructed property carries the id INVALID_PROPERTY. Typed writes and reads on it
  // are logged and do nothing, so the 4 is dropped and the read gives 0; neither throws.
  IntProperty invalid;
  EXPECT_EQ(invalid.ID(), "INVALID_PROPERTY");
  invalid.SetValue<std::int32_t>(4);
  EXPECT_EQ(invalid.GetValue<std::int32_t>(), 0);
  EXPECT_TRUE(log().Contains("Attempt to set value for invalid property!"));
  EXPECT_TRUE(log().Contains("Attempt to get value from invalid property!"));
}

TEST_F(PropertyBagTest, TryGetPropertyValueReadsOnlyCreatedProperties) {
  // Starting at -1 makes it visible that a miss overwrites the output with 0. The failed read must
  // also not create the property, unlike GetPropertyValue.
  std::int32_t value = -1;
  EXPECT_FALSE(bag->TryGetPropertyValue("Rims", value));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(bag->HasPropertyInstance("Rims"));

  // Writing through the bag creates the property first, which is why the same read succeeds
  // afterwards.
  bag->SetPropertyValue<std::int32_t>(5, *rims);
  EXPECT_TRUE(bag->HasPropertyInstance(*rims));
  EXPECT_TRUE(bag->TryGetPropertyValue("Rims", value));
  EXPECT_EQ(value, 5);
  // A created property read as another type still counts as found.
  float wrong = 1.0F;
  EXPECT_TRUE(bag->TryGetPropertyValue("Rims", wrong));
  EXPECT_EQ(wrong, 0.0F);
}

TEST_F(PropertyBagTest, UnknownIdsAreLoggedAsMissingOnEveryRequest) {
  EXPECT_EQ(bag->GetProperty("Exhaust"), nullptr);
  // The miss is not remembered, so the second request logs again. GetPropertyDefinition uses the
  // same message, which brings the count to 3 below.
  EXPECT_EQ(bag->GetProperty("Exhaust"), nullptr);
  EXPECT_EQ(log().Count("Missing property definition with id Exhaust!"), 2U);
  EXPECT_EQ(bag->GetPropertyDefinition("Exhaust"), nullptr);
  EXPECT_EQ(log().Count("Missing property definition with id Exhaust!"), 3U);
  EXPECT_EQ(bag->GetPropertyDefinition("Rims"), rims.get());
}

TEST_F(PropertyBagTest, ImportSkipsInvalidAndUnknownRecordsAndNotifiesEachInOrder) {
  // Both properties are created before the import so that the handlers can be attached to them;
  // the import then writes to these same objects.
  Property* rimsProperty = bag->GetProperty(*rims);
  Property* heightProperty = bag->GetProperty(*height);
  std::vector<std::string> seen;
  auto a = rimsProperty->OnVauleChanged.Subscribe([&](Property& p) {
    // The later record is not applied yet when the earlier one notifies.
    seen.push_back(p.ID() + "@" + std::to_string(heightProperty->GetValue<float>()));
  });
  auto b = heightProperty->OnVauleChanged.Subscribe([&](Property& p) { seen.push_back(p.ID()); });

  const std::vector<std::optional<PropertyValueData>> records = {
      PropertyValueData("INVALID_PROPERTY", std::int32_t{1}), std::nullopt,
      PropertyValueData("Exhaust", 1.0F), PropertyValueData("Rims", std::int32_t{7}),
      PropertyValueData("Height", 0.5F)};
  bag->SetPropertiesValues(records);

  // Rims notifies as soon as its 7 is stored, while Height still holds its default 0.25, which
  // std::to_string prints as 0.250000. Collecting all notifications until the end of the import
  // would show 0.500000 instead.
  EXPECT_EQ(seen, (std::vector<std::string>{"Rims@0.250000", "Height"}));
  EXPECT_EQ(log().Count("Missing property definition with id Exhaust!"), 1U);
  // Only the Exhaust record logs an error; the record with the invalid id and the empty optional
  // are passed over without one.
  EXPECT_EQ(log().Errors().size(), 1U);
  EXPECT_EQ(rimsProperty->GetValue<std::int32_t>(), 7);
}

TEST_F(PropertyBagTest, AnImportRecordOfTheWrongKindStopsTheImportAfterTheEarlierOnes) {
  // The second record puts an int into a float property and throws. There is no rollback: Rims
  // keeps the 4 already applied, and Spoiler is never reached, so its property is not even
  // created.
  const std::vector<PropertyValueData> records = {PropertyValueData("Rims", std::int32_t{4}),
                                                  PropertyValueData("Height", std::int32_t{1}),
                                                  PropertyValueData("Spoiler", true)};
  EXPECT_THROW(bag->SetPropertiesValues(records), InvalidCastException);
  EXPECT_EQ(bag->GetPropertyValue<std::int32_t>(*rims), 4);
  EXPECT_FALSE(bag->HasPropertyInstance("Spoiler"));

  // An empty value for a listed property is logged and leaves it untouched.
  bag->SetPropertiesValues(std::vector<PropertyValueData>{PropertyValueData("Rims", {})});
  EXPECT_TRUE(log().Contains("Property Rims type mismatch! Property type: std::int32_t!"));
  EXPECT_EQ(bag->GetPropertyValue<std::int32_t>(*rims), 4);
}

TEST_F(PropertyBagTest, TryGetPropertyAcceptsOnlyTheIndexedAssetAndItsType) {
  // Success creates the property if needed and hands it back typed, here with the default 2.
  TypedProperty<std::int32_t>* typed = nullptr;
  EXPECT_TRUE(bag->TryGetProperty(rims.get(), typed));
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->_value, 2);

  // Another asset carrying the same id is not this bag's definition.
  IntPropertyDefinition lookalike("Rims", 0, "LookalikeDef");
  // The pointer still holds the earlier result, so the check below proves that a refusal resets it
  // to null.
  EXPECT_FALSE(bag->TryGetProperty(&lookalike, typed));
  EXPECT_EQ(typed, nullptr);
  EXPECT_TRUE(
      log().Contains("Property definition is not reqistered in property bag\n Definition id: Rims\n"
                     "Definition: LookalikeDef (IntPropertyDefinition)\nBag: CarBag (PropertyBag)"));
  EXPECT_FALSE(bag->TryGetProperty<std::int32_t>(nullptr, typed));
  EXPECT_TRUE(
      log().Contains("Property definition is not reqistered in property bag\n Definition id: NULL\n"
                     "Definition: \nBag: CarBag (PropertyBag)"));

  // Wrong type: for a created property its id is named, else the definition asset.
  TypedProperty<float>* asFloat = nullptr;
  // The first call in this test created Rims, so the message can name the property. Spoiler was
  // never requested, so its message names the asset, and the refused call does not create it.
  EXPECT_FALSE(bag->TryGetProperty(rims.get(), asFloat));
  EXPECT_TRUE(log().Contains(
      "Property type mismatch! Property: Rims, property type: std::int32_t, requested type: float!"));
  EXPECT_FALSE(bag->TryGetProperty(flag.get(), asFloat));
  EXPECT_TRUE(
      log().Contains("Property type mismatch! Property: SpoilerDef (BooleanPropertyDefinition), property "
                     "type: bool, requested type: float!"));
  EXPECT_FALSE(bag->HasPropertyInstance("Spoiler"));
}

TEST_F(PropertyBagTest, DefinitionsAreNumberedByTheirPlaceInTheList) {
  PropertyDefinitionPtr found;
  struct Case {
    int index;
    const PropertyDefinition* expected;
  };
  // The cases cover both ends of the list and the first index outside each. A valid index precedes
  // -1, so the null found there shows that a failed lookup clears the output.
  for (const Case& c : {Case{0, flag.get()}, Case{3, body.get()}, Case{-1, nullptr}, Case{4, nullptr}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(bag->TryGetPropertyDefinitionByIndex(c.index, found), c.expected != nullptr);
    EXPECT_EQ(found.get(), c.expected);
  }
  EXPECT_EQ(bag->GetPropertyDefinitionIndex(height.get()), 2);
  // Sharing the id Rims is not enough: the index is looked up by object, so this one gets -1.
  IntPropertyDefinition lookalike("Rims");
  EXPECT_EQ(bag->GetPropertyDefinitionIndex(&lookalike), -1);
  EXPECT_TRUE(bag->TryGetPropertyDefinition("Body", found));
  EXPECT_FALSE(bag->TryGetPropertyDefinition("Exhaust", found));
  EXPECT_EQ(bag->GetDefinitions().size(), 4U);
}

TEST_F(PropertyBagTest, InitializeRefusesARepeatedIdAndOnlyItsLookupsNeedIt) {
  // The twin is a float and rims an int, so the repeated id alone makes Initialize throw.
  auto twin = std::make_shared<FloatPropertyDefinition>("Rims");
  PropertyBag repeated({rims, twin});
  EXPECT_THROW(repeated.Initialize(), std::invalid_argument);

  PropertyBag fresh({rims, height});
  PropertyDefinitionPtr found;
  EXPECT_FALSE(fresh.TryGetPropertyDefinition("Rims", found));
  EXPECT_NE(fresh.GetProperty("Rims"), nullptr);  // get-or-create by id works before Initialize
}

TEST_F(PropertyBagTest, ACopyKeepsTheDefinitionsAndStartsWithoutProperties) {
  // The 6 belongs to the original bag. The copy shares the definition objects but creates its own
  // property later, at the default 2.
  bag->SetPropertyValue<std::int32_t>(6, *rims);
  std::shared_ptr<PropertyBag> copy = bag->Copy();
  EXPECT_EQ(copy->AvailableDefinitions(), bag->AvailableDefinitions());
  EXPECT_TRUE(copy->GetPropertiesValueData().empty());
  copy->Initialize();
  EXPECT_EQ(copy->GetPropertyValue<std::int32_t>(*rims), 2);
}

TEST(PropertyInstanceTest, ValidateRepairsAMismatchedPropertyAndResetRestoresTheDefault) {
  auto rims = std::make_shared<IntPropertyDefinition>("Rims", 3);
  // Validate fills in a missing property from the definition's default, here 3.
  PropertyInstance empty(rims, nullptr);
  empty.Validate();
  ASSERT_NE(empty.GetProperty(), nullptr);
  EXPECT_EQ(empty.GetProperty()->GetValue<std::int32_t>(), 3);

  // The id fits and only the class is wrong, which is enough for Validate to replace the property
  // with an int one.
  PropertyInstance mismatched(rims, std::make_shared<FloatProperty>("Rims", 1.0F));
  mismatched.Validate();
  EXPECT_EQ(mismatched.GetProperty()->ValueType(), PropertyValueType::Int);
  EXPECT_EQ(mismatched.Name(), "Rims");

  auto kept = std::make_shared<IntProperty>("Rims", 8);
  PropertyInstance fitting(rims, kept);
  fitting.Validate();
  EXPECT_EQ(fitting.Property(), kept.get());
  // Reset swaps in a new property instead of writing 3 into the old one, so pointers taken earlier
  // no longer refer to the current property. The local kept holds the old object alive, so the
  // address comparison is meaningful.
  fitting.ResetProperty();
  EXPECT_NE(fitting.GetProperty(), kept.get());
  EXPECT_EQ(fitting.GetProperty()->GetValue<std::int32_t>(), 3);
}

// Definitions and bags authored as asset records.
class PropertyAssetTest : public test::AppFixture {
 protected:
  // The records must exist before anything loads them. Body leaves out its default, Odd names a
  // type that is no property kind, and BrokenBag lists a path without a record.
  void SetUp() override {
    std::filesystem::create_directories(assets.path() / "Tuning");
    Write("Tuning/Rims", R"({"type":"Int","_id":"Rims","_defaultValue":4})");
    Write("Tuning/Body", R"({"type":"Color","_id":"Body"})");
    Write("Tuning/Odd", R"({"type":"Quaternion","_id":"Odd"})");
    Write("Tuning/Bag", R"({"_availableProperties":["Tuning/Rims","Tuning/Body"]})");
    Write("Tuning/BrokenBag", R"({"_availableProperties":["Tuning/Rims","Tuning/Nowhere"]})");
    engine::ApplicationOptions options = DefaultOptions();
    options.assetsPath = assets.path();
    Recreate(options);
  }
  // The directory must exist already, since an ofstream does not create it. The temporary stream
  // closes at the end of the statement, so the text is on disk before any load.
  void Write(const std::string& path, const std::string& text) {
    std::ofstream(assets.path() / (path + ".json")) << text;
  }
  test::TempDir assets;
};

TEST_F(PropertyAssetTest, LoadingOnePathTwiceYieldsTheSameDefinitionAndBagsListThoseAssets) {
  PropertyDefinitionPtr rims = PropertyDefinition::Load("Tuning/Rims");
  ASSERT_NE(rims, nullptr);
  // Repeated loads must give one shared object, because a bag accepts a definition only if it is
  // the very object it lists.
  EXPECT_EQ(PropertyDefinition::Load("Tuning/Rims"), rims);
  EXPECT_EQ(rims->Describe(), "Rims (IntPropertyDefinition)");
  EXPECT_EQ(std::get<std::int32_t>(rims->DefaultValue()), 4);
  EXPECT_EQ(std::get<engine::Color>(PropertyDefinition::Load("Tuning/Body")->DefaultValue()),
            engine::Color::white());

  std::shared_ptr<PropertyBag> bag = PropertyBag::Load("Tuning/Bag");
  ASSERT_NE(bag, nullptr);
  EXPECT_EQ(PropertyBag::Load("Tuning/Bag"), bag);
  EXPECT_EQ(bag->AvailableDefinitions().front(), rims);
  bag->Initialize();
  TypedProperty<std::int32_t>* property = nullptr;
  // This works only because the bag's own loading and this separate call resolve the path to the
  // same definition.
  EXPECT_TRUE(bag->TryGetProperty(PropertyDefinition::Load("Tuning/Rims").get(), property));
}

TEST_F(PropertyAssetTest, MissingOrMalformedRecordsLoadAsNothing) {
  EXPECT_EQ(PropertyDefinition::Load("Tuning/Nowhere"), nullptr);
  EXPECT_EQ(PropertyDefinition::Load("Tuning/Odd"), nullptr);
  EXPECT_TRUE(log().Contains("[Resources] Tuning/Odd is not a property definition."));
  // One unresolved entry fails the whole bag; it is not loaded with the remaining definitions.
  EXPECT_EQ(PropertyBag::Load("Tuning/BrokenBag"), nullptr);
  // Three loads fail but two errors are logged, so at least one of them returns null without an
  // error.
  EXPECT_EQ(log().Errors().size(), 2U);
}

}  // namespace
}  // namespace tarn
