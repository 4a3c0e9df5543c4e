/*
 * Checks how one override rule carries a car property into a material: which value it takes, how
 * the value is converted for the material's kind of property, and what happens when there is no
 * value, material or car. The fixture builds a property bag and a provider for the key "Rio", and
 * a rule is activated with both before it is applied. A normal apply shows the bag's value, while
 * an initial apply shows the car's saved value or else a default. The material is then read back
 * by property name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/TuningFixture.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "game/tuning/parts/CarMaterialPropertyOverride.h"
#include "game/tuning/properties/CarPropertiesProvider.h"
#include "game/tuning/properties/PropertiesLibrary.h"

namespace tarn {
namespace {

constexpr float kEps = 1e-6F;

// A car's bag with the library's glass, tint and body paint, a float, an int and a
// switch, read through the player's own provider (saved values are initial values).
class MaterialOverrideTest : public test::TuningFixture {
 protected:
  // StartTuning comes first because the library is fetched through CarTuningsHelper. The bag is
  // initialized before the provider receives it, and glow and pattern, which are not taken from
  // the library, are added so that a boolean and an integer can be tested.
  MaterialOverrideTest() {
    StartTuning();
    library = CarTuningsHelper::PropertiesLibrary();
    bag = std::make_shared<PropertyBag>(std::vector<PropertyDefinitionPtr>{
        library->WindowColorPropertyDefinition(), library->WindowTonerPropertyDefinition(),
        library->BodyColorPropertyDefinition(), library->BodyMetallicPropertyDefinition(), glow, pattern});
    bag->Initialize();
    holder = engine::GameObject::Create("Car");
    provider = std::make_unique<LocalPlayerPropertiesProvider>("Rio", bag, holder);
    material = engine::Material::Create("Lit");
  }

  CarMaterialPropertyOverride Active(const PropertyDefinitionPtr& definition, MaterialPropertyType type,
                                     const char* name) {
    CarMaterialPropertyOverride rule(definition, MaterialPropertyInfo(type, name));
    rule.Activate(bag.get(), provider.get(), holder);
    // A copied override starts without a car, so callers depend on the activated object itself
    // being handed over here. The rule gets raw pointers to the bag and the provider, which the
    // fixture owns and keeps for the whole test.
    return rule;
  }
  // Dereferences the lookup unchecked, so the definition must be one of the six given to the bag
  // in the constructor.
  Property& Value(const PropertyDefinitionPtr& definition) { return *bag->GetProperty(*definition); }

  const PropertiesLibrary* library = nullptr;
  PropertyDefinitionPtr glow = std::make_shared<BooleanPropertyDefinition>("glow", false, "glow");
  PropertyDefinitionPtr pattern = std::make_shared<IntPropertyDefinition>("pattern", 2, "pattern");
  std::shared_ptr<PropertyBag> bag;
  engine::GameObject* holder = nullptr;
  std::unique_ptr<ICarPropertiesProvider> provider;
  engine::MaterialPtr material;
};

// Glass has no alpha of its own: the tint amount is its alpha, now, whatever the colour says.
TEST_F(MaterialOverrideTest, AWindowColourTakesTheTintAsItsAlpha) {
  CarMaterialPropertyOverride glass =
      Active(library->WindowColorPropertyDefinition(), MaterialPropertyType::Color, "_BaseColor");
  // Writes to another name on the same material, so the glass and paint results cannot overwrite
  // one another.
  CarMaterialPropertyOverride paint =
      Active(library->BodyColorPropertyDefinition(), MaterialPropertyType::Color, "_Paint");
  // The tint of 0.35 is set once and must show up as the alpha in all six rounds. For example,
  // glass {0.1, 0.2, 0.3, 0.9} is written as {0.1, 0.2, 0.3, 0.35}.
  Value(library->WindowTonerPropertyDefinition()).SetValue<float>(0.35F);
  for (const float alpha : {0.9F, 0.0F, 1.0F}) {
    for (const bool initial : {false, true}) {
      SCOPED_TRACE(testing::Message() << "alpha " << alpha << (initial ? ", initial" : ""));
      // Set again in each round, because an initial apply may put the default into the bag and the
      // next round would then start from that colour.
      Value(library->WindowColorPropertyDefinition()).SetValue<engine::Color>({0.1F, 0.2F, 0.3F, alpha});
      glass.Apply(material, initial);
      // Nothing is saved for the car, so its initial glass is the definition's default.
      const engine::Color shown =
          initial ? std::get<engine::Color>(library->WindowColorPropertyDefinition()->DefaultValue())
                  : engine::Color{0.1F, 0.2F, 0.3F, alpha};
      EXPECT_EQ(material->GetColor("_BaseColor"), (engine::Color{shown.r, shown.g, shown.b, 0.35F}));
    }
  }
  Value(library->BodyColorPropertyDefinition()).SetValue<engine::Color>({0.5F, 0.25F, 1.0F, 0.6F});
  paint.Apply(material, false);
  EXPECT_EQ(material->GetColor("_Paint"), (engine::Color{0.5F, 0.25F, 1.0F, 0.6F}))
      << "other colours keep theirs";
}

// One boolean drives two things that must agree: a float under the property's name and a keyword
// made from that name plus "_ON". Switching back off shows that both are cleared and not just left
// unset.
TEST_F(MaterialOverrideTest, AKeywordToggleWritesOneOrZeroAndSwitchesTheNameOnKeyword) {
  CarMaterialPropertyOverride rule = Active(glow, MaterialPropertyType::KeywordToggle, "_Glow");
  Value(glow).SetValue<bool>(true);
  rule.Apply(material, false);
  EXPECT_EQ(material->GetFloat("_Glow"), 1.0F);
  EXPECT_TRUE(material->IsKeywordEnabled("_Glow_ON"));
  Value(glow).SetValue<bool>(false);
  rule.Apply(material, false);
  EXPECT_EQ(material->GetFloat("_Glow"), 0.0F);
  EXPECT_FALSE(material->IsKeywordEnabled("_Glow_ON"));
}

TEST_F(MaterialOverrideTest, EachKindWritesItsOwnMaterialValue) {
  // Values that differ from the defaults, such as 4 where pattern starts at 2, so a rule that
  // wrote the default would be noticed.
  Value(library->BodyMetallicPropertyDefinition()).SetValue<float>(0.65F);
  Value(pattern).SetValue<std::int32_t>(4);
  Value(library->BodyColorPropertyDefinition()).SetValue<engine::Color>({0.1F, 0.2F, 0.3F, 0.4F});
  Active(library->BodyMetallicPropertyDefinition(), MaterialPropertyType::Float, "_Metallic")
      .Apply(material, false);
  Active(pattern, MaterialPropertyType::Integer, "_Pattern").Apply(material, false);
  // The same colour property can feed a vector: red, green, blue and alpha become x, y, z and w in
  // that order. The alpha of 0.4 passes through, since the tint rule applies to glass.
  Active(library->BodyColorPropertyDefinition(), MaterialPropertyType::Vector, "_Tint")
      .Apply(material, false);
  // The None kind writes nothing and counts as no error; the material does not even gain the
  // property.
  Active(library->BodyMetallicPropertyDefinition(), MaterialPropertyType::None, "_Nothing")
      .Apply(material, false);
  EXPECT_FLOAT_EQ(material->GetFloat("_Metallic"), 0.65F);
  EXPECT_EQ(material->GetInteger("_Pattern"), 4);
  EXPECT_EQ(material->GetVector("_Tint"), glm::vec4(0.1F, 0.2F, 0.3F, 0.4F));
  EXPECT_FALSE(material->HasProperty("_Nothing"));
  EXPECT_TRUE(log().Errors().empty());

  // No property kind holds a texture: reported, and the material keeps its texture.
  auto texture = std::make_shared<engine::Texture>("Stripes", 4, 4);
  material->SetTexture("_Decal", texture);
  Active(pattern, MaterialPropertyType::Texture, "_Decal").Apply(material, false);
  EXPECT_EQ(material->GetTexture("_Decal"), texture);
  EXPECT_EQ(log().Errors().size(), 1U);
}

// Without a value of the car's own the material shows the override's default, and the
// bag quietly takes it, so it says what the car shows.
TEST_F(MaterialOverrideTest, AnInitialApplyWithoutAValueOfTheCarsOwnWritesTheDefaultIntoTheBagSilently) {
  CarMaterialPropertyOverride rule =
      Active(library->BodyMetallicPropertyDefinition(), MaterialPropertyType::Float, "_Metallic");
  material->SetFloat("_Metallic", 0.42F);
  // Takes the default from the material: 0.42 is stored in the rule and not yet in the bag.
  rule.GetValueFromMaterial(*material);
  EXPECT_FLOAT_EQ(std::get<float>(rule.DefaultValue().GetProperty()->GetValue()), 0.42F);
  // Cleared so that the 0.42 seen after the apply can have come from nowhere but the rule's
  // default.
  material->SetFloat("_Metallic", 0.0F);
  int notified = 0;
  const engine::Subscription watch =
      Value(library->BodyMetallicPropertyDefinition()).OnVauleChanged.Subscribe([&](Property&) {
        ++notified;
      });
  rule.Apply(material, true);
  EXPECT_FLOAT_EQ(material->GetFloat("_Metallic"), 0.42F);
  EXPECT_FLOAT_EQ(Value(library->BodyMetallicPropertyDefinition()).GetValue<float>(), 0.42F);
  EXPECT_EQ(notified, 0);

  // A saved value is the car's own: it wins over the default.
  CarTuningsHelper::SaveCarProperty("Rio", library->BodyMetallicPropertyDefinition()->ID(), 0.9F);
  // The rule is not activated again: the provider looks up the saved value when the rule is
  // applied, so 0.9 is picked up straight away.
  rule.Apply(material, true);
  EXPECT_FLOAT_EQ(material->GetFloat("_Metallic"), 0.9F);
  EXPECT_EQ(notified, 0);
}

TEST_F(MaterialOverrideTest, AMissingMaterialOrACarlessOverrideIsReportedAndChangesNothing) {
  CarMaterialPropertyOverride rule =
      Active(library->BodyMetallicPropertyDefinition(), MaterialPropertyType::Float, "_Metallic");
  // A null material is reported and skipped, and the rule stays usable. This is the first of the
  // two errors counted at the end.
  rule.Apply(nullptr, false);
  EXPECT_TRUE(log().Contains("Trying to apply material override to null material!"));

  rule.Deactivate();
  EXPECT_FALSE(rule.IsActive());
  // A marker value that differs from what the bag would give, so a write by the inactive rule
  // would show.
  material->SetFloat("_Metallic", 0.3F);
  rule.Apply(material, false);
  EXPECT_FLOAT_EQ(material->GetFloat("_Metallic"), 0.3F);
  EXPECT_EQ(log().Errors().size(), 2U);
}

// Override lists are copied with their templates: each copy keeps its own default.
TEST_F(MaterialOverrideTest, ACopiedOverrideHasADefaultOfItsOwnAndNoCar) {
  CarMaterialPropertyOverride rule =
      Active(library->BodyMetallicPropertyDefinition(), MaterialPropertyType::Float, "_Metallic");
  ASSERT_EQ(rule.DefaultValue().Definition(), library->BodyMetallicPropertyDefinition());
  CarMaterialPropertyOverride copy = rule;
  EXPECT_FALSE(copy.IsActive());
  material->SetFloat("_Metallic", 0.77F);
  // Reading a default needs no car, so it works on the inactive copy. If the two rules shared one
  // default property, 0.77 would appear in the original as well.
  copy.GetValueFromMaterial(*material);
  copy.Validate();
  EXPECT_FLOAT_EQ(std::get<float>(copy.DefaultValue().GetProperty()->GetValue()), 0.77F);
  EXPECT_NE(std::get<float>(rule.DefaultValue().GetProperty()->GetValue()), 0.77F);
  EXPECT_EQ(copy.DefaultValue().Name(), library->BodyMetallicPropertyDefinition()->ID());
}

}  // namespace
}  // namespace tarn
