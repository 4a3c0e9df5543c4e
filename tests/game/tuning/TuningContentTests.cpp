/*
 * Checks the tuning content the game loads, not data made up in the test. The default property bag
 * is the hub: the library, the kind table and the overrides in the rim templates must all refer to
 * definitions that it lists. Car by car, the tests then go through the catalogue's categories,
 * elements and wheel steps, and finally instantiate the templates that rims and neon elements
 * name. StartTuning has to run first in each test, because the static CarTuningsHelper lookups
 * answer from the holder it sets up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/render/Effects.h"
#include "engine/render/Renderer.h"
#include "game/player/cars/CarData.h"
#include "game/tuning/CarTuningPhotonSync.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/parts/CarNeonsPart.h"
#include "game/tuning/parts/CarRims.h"
#include "game/tuning/parts/DiskMeshHelper.h"
#include "game/tuning/parts/RimsAndNeonTemplates.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/tuning/properties/GameItemByTuningType.h"
#include "game/tuning/properties/PropertiesLibrary.h"
#include "game/tuning/properties/TuningKeys.h"
#include "game/vehicle/CarSettingsData.h"
#include "game/vehicle/assembly/CarPropertiesByTuningType.h"
#include "support/TuningFixture.h"

namespace tarn {
namespace {

// The categories whose screens edit bag values rather than pick an element.
const std::set<TuningCategory> kPropertyCategories = {TuningCategory::BodyPaint, TuningCategory::RimsPaint,
                                                      TuningCategory::GlassPaint, TuningCategory::Stance};

class TuningContentTest : public test::TuningFixture {
 protected:
  // Takes the keys from the car catalogue itself and not from the tuning holder, so comparing the
  // two lists is a real check. The order is that of AllCars.
  static std::vector<std::string> CatalogueKeys() {
    std::vector<std::string> keys;
    for (const auto& entry : CarData::Load()->AllCars()) keys.push_back(entry->Info().CarRootKey());
    return keys;
  }
};

// The bag's order is the wire index of every tuning record, so it only ever grows.
TEST_F(TuningContentTest, TheDefaultBagListsTheFrozenIdsInOrder) {
  StartTuning();
  // The position is what counts here. For example, suspensionFront stands at index 27, which
  // travels as 0x1B in a tuning record, so inserting or moving an id above it would make games
  // read each other's values wrongly.
  const std::vector<std::string> expected = {"wheelTuningSelected",
                                             "mirrorTuningSelected",
                                             "gubaTuningSelected",
                                             "lukTuningSelected",
                                             "frontWindowTuningSelected",
                                             "rearWindowTuningSelected",
                                             "rearDiffTuningSelected",
                                             "plavnikTuningSelected",
                                             "spoilerTuningSelected",
                                             "ubkaTuningSelected",
                                             "frontLightTuningSelected",
                                             "frontHromTuningSelected",
                                             "frontSecondHromTuningSelected",
                                             "rearHromTuningSelected",
                                             "rearSecondHromTuningSelected",
                                             "sideHromTuningSelected",
                                             "sideSecondHromTuningSelected",
                                             "frontBumperTuningSelected",
                                             "rearBumperTuningSelected",
                                             "rearLightTuningSelected",
                                             "exhaustTuningSelected",
                                             "bonnetTuningSelected",
                                             "skinTuningSelected",
                                             "combineTuningSelected",
                                             "WheelDiameter",
                                             "decorInside_0",
                                             "neon",
                                             "suspensionFront",
                                             "camberFront",
                                             "wheelExitFront",
                                             "suspensionRear",
                                             "camberRear",
                                             "wheelExitRear",
                                             "wheelScaleFront",
                                             "wheelScaleRear",
                                             "widthFront",
                                             "widthRear",
                                             "colorBody",
                                             "colorDisk",
                                             "colorDiskSecond",
                                             "colorWindow",
                                             "metallicBody",
                                             "smoothBody",
                                             "metallicDisk",
                                             "smoothDisk",
                                             "metallicDiskSecond",
                                             "smoothDiskSecond",
                                             "toner",
                                             "neonColor_0",
                                             "skinColor_1",
                                             "skinColor_2",
                                             "skinMetallic",
                                             "skinSmoothness",
                                             "skinStripes"};
  const std::shared_ptr<PropertyBag> bag = CarTuningsHelper::DefaultCarPropertyBag();
  ASSERT_NE(bag, nullptr);
  // Filled side by side, so one index names the same definition in both lists.
  std::vector<std::string> ids;
  std::vector<PropertyValueType> types;
  for (const PropertyDefinitionPtr& definition : bag->AvailableDefinitions()) {
    ids.push_back(definition->ID());
    types.push_back(definition->TargetValueType());
  }
  EXPECT_EQ(ids, expected);
  // By index: 0 to 26 are whole numbers, ending with WheelDiameter, decorInside_0 and neon.
  // Colours are 37 to 40 and 48 to 50, 53 is the one boolean, and the rest are floats, such as
  // toner at 47.
  for (std::size_t i = 0; i < types.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    // The skin's values come after the first 49, so custom type 68's indexes stay.
    const PropertyValueType kind = i < 27 ? PropertyValueType::Int
                                   : (i >= 37 && i <= 40) || i == 48 || i == 49 || i == 50
                                       ? PropertyValueType::Color
                                   : i == 53 ? PropertyValueType::Boolean
                                             : PropertyValueType::Float;
    EXPECT_EQ(types[i], kind);
  }
  // The selection ids are the key table's; the codec indexes against this very bag.
  for (int i = 0; i < TuningTypeCount; ++i)
    EXPECT_EQ(ids[static_cast<std::size_t>(i)], *TuningKeys::GetKey(static_cast<TuningType>(i)));
  // Compares the shared pointers, so a second bag with equal contents would fail. Sender and
  // reader must index into the same list.
  EXPECT_EQ(CarTuningPhotonSync::ActiveBag(), bag);
  struct Default {
    const char* id;
    float value;
  };
  for (const Default& d :
       {Default{"suspensionFront", 0.2F}, Default{"camberRear", 0.0F}, Default{"wheelExitFront", 0.0F},
        Default{"wheelScaleRear", 1.0F}, Default{"widthFront", 1.0F}}) {
    SCOPED_TRACE(d.id);
    // std::get throws when the default is stored as another type, so this line checks the type of
    // the stored value along with its amount.
    EXPECT_EQ(
        std::get<float>(bag->AvailableDefinitions()[static_cast<std::size_t>(bag->FindDefinitionIndex(d.id))]
                            ->DefaultValue()),
        d.value);
  }
  // Index 24 is WheelDiameter, the first id after the 24 selection ids at 0 to 23. Its default is
  // a whole number.
  EXPECT_EQ(std::get<std::int32_t>(bag->AvailableDefinitions()[24]->DefaultValue()), 0);
}

TEST_F(TuningContentTest, TheLibraryAndTheKindTableHoldTheBagsOwnDefinitions) {
  StartTuning();
  const std::shared_ptr<PropertyBag> bag = CarTuningsHelper::DefaultCarPropertyBag();
  // A negative index means that the bag does not list the definition.
  const auto listed = [&](const PropertyDefinition* definition) {
    return bag->GetPropertyDefinitionIndex(definition) >= 0;
  };

  const PropertiesLibrary* library = CarTuningsHelper::PropertiesLibrary();
  ASSERT_NE(library, nullptr);
  // Goes by slot number up to SlotCount, so every slot is checked for a definition, not just the
  // few with a named accessor tested below.
  for (std::size_t i = 0; i < PropertiesLibrary::SlotCount; ++i) {
    const auto slot = static_cast<PropertiesLibrary::Slot>(i);
    SCOPED_TRACE(std::string(PropertiesLibrary::SlotName(slot)));
    ASSERT_NE(library->Get(slot), nullptr);
    EXPECT_TRUE(listed(library->Get(slot).get()));
  }
  // Accessor names and ids do not always agree, as suspensionHeightRear gives suspensionRear.
  // These samples pin the accessors to their ids.
  EXPECT_EQ(library->WindowTonerPropertyDefinition()->ID(), "toner");
  EXPECT_EQ(library->neonColor_0()->ID(), "neonColor_0");
  EXPECT_EQ(library->suspensionHeightRear()->ID(), "suspensionRear");

  const CarPropertiesByTuningType* kinds = CarTuningsHelper::PropertiesByTuningType();
  ASSERT_NE(kinds, nullptr);
  // Each tuning type must lead to the definition whose id the key table gives for it. Type, key
  // and bag entry therefore need to be extended together when a type is added.
  for (int i = 0; i < TuningTypeCount; ++i) {
    SCOPED_TRACE(i);
    PropertyDefinitionPtr definition;
    ASSERT_TRUE(kinds->TryGetProperty(static_cast<TuningType>(i), definition));
    EXPECT_EQ(definition->ID(), *TuningKeys::GetKey(static_cast<TuningType>(i)));
    EXPECT_TRUE(listed(definition.get()));
  }
  // Copies of other players' cars hold received stance values to these ranges: a camber of 45
  // becomes 10, and a width of 3 becomes 1.3. Changing a limit changes what other players see.
  const StanceLimits& limits = CarTuningsHelper::StanceLimits();
  EXPECT_EQ(limits.camber, FloatRange(-10.0F, 10.0F));
  EXPECT_EQ(limits.offset, FloatRange(-0.1F, 0.1F));
  EXPECT_EQ(limits.width, FloatRange(0.8F, 1.3F));
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(TuningContentTest, EveryCatalogueCarHasAFullTuningCatalogue) {
  CarTuningsHelper* helper = StartTuning();
  std::vector<std::string> listed;
  for (const CarTuningSettings& entry : helper->carsTuningSettings) listed.push_back(entry.CarID()->ID());
  // Comparing whole lists requires the same cars in the same order, so a car that is missing,
  // doubled or moved fails here.
  EXPECT_EQ(listed, CatalogueKeys());

  for (const std::string& key : CatalogueKeys()) {
    SCOPED_TRACE(key);
    std::shared_ptr<TuningData> tuning;
    // Asserted and not merely expected, because the pointer is dereferenced in the rest of the
    // loop.
    ASSERT_TRUE(CarTuningsHelper::TryGetCarTuningData(key, tuning));
    // The car object takes the same asset by path.
    EXPECT_EQ(engine::Resources::Load<TuningData>("Cars/" + key + "/Tuning"), tuning);

    std::set<TuningCategory> categories;
    // Counts the categories whose data is a CarPartCategoryData, as opposed to the loadable kind.
    int mounted = 0;
    for (const TuningDataCategoryInfo& info : tuning->AvailableCategories()) {
      categories.insert(info.Category);
      ASSERT_NE(info.Data(), nullptr);
      const std::vector<BaseTuningInfo*> elements = info.Data()->GetAvailableElements();
      // A skin category offers the default and the stripes; parts offer more.
      EXPECT_GE(elements.size(), info.TuningType == TuningType::skin ? 2U : 3U);
      // A set drops repeats, so its size matches the element count only when ids are unique within
      // the category. Lookups take the first match, so a repeated id would leave the later element
      // out of reach.
      std::set<int> ids;
      for (const BaseTuningInfo* element : elements) {
        ids.insert(element->ItemID());
        // The rule runs both ways: an element unlocked by Career or TLE must carry a game item,
        // and an element unlocked otherwise must not.
        const bool reward = element->GlobalGameItem() != nullptr;
        EXPECT_EQ(reward,
                  element->UnlockType() == UnlockType::Career || element->UnlockType() == UnlockType::TLE);
        // Also two-way: element 0 has to be free, and no other element may be, whether through its
        // unlock type or through a price of 0.
        EXPECT_TRUE(element->IsFree() == (element->ItemID() == 0));
      }
      EXPECT_EQ(ids.size(), elements.size());
      // The data comes in two kinds with separate typed lookups, so the cast picks which one to
      // use. Either way the default element id must resolve to an element. Part categories must in
      // addition offer an entry with an empty path.
      if (auto* parts = dynamic_cast<CarPartCategoryData*>(info.Data())) {
        ++mounted;
        CarPartInfo* fallback = nullptr;
        ASSERT_TRUE(parts->TryGetElement(parts->DefaultElementID(), fallback));
        EXPECT_TRUE(std::any_of(parts->AvailableElements().begin(), parts->AvailableElements().end(),
                                [](const CarPartInfo& part) { return part.ElementPath().empty(); }));
      } else {
        auto* loadable = dynamic_cast<LoadableElementCategoryData*>(info.Data());
        ASSERT_NE(loadable, nullptr);
        LoadableTuningInfo* fallback = nullptr;
        EXPECT_TRUE(loadable->TryGetElement(loadable->DefaultElementID(), fallback));
      }
    }
    EXPECT_TRUE(categories.contains(TuningCategory::Rims));
    EXPECT_TRUE(categories.contains(TuningCategory::Neon));
    // Paint and stance edit the bag's values: their groups offer them, the catalogue
    // lists none (a listed one would take the rims' kind into the purchase analytics).
    for (TuningCategory category : kPropertyCategories) EXPECT_FALSE(categories.contains(category));
    const std::vector<TuningCategory>& disabled = tuning->DisabledCategories();
    // Skin must be either offered or listed as disabled, never both and never neither.
    EXPECT_EQ(categories.contains(TuningCategory::Skin),
              std::find(disabled.begin(), disabled.end(), TuningCategory::Skin) == disabled.end());
    EXPECT_GE(mounted - 1, 2);  // the neon kit is mounted too

    // Diameter steps whose tyres have the true size of the car's wheels.
    ASSERT_GE(tuning->wheelData.size(), 2U);
    // The radius the car's wheel physics uses, taken from the front axle's settings.
    const auto settings = CarSettings::CarSettingsData::ForCar(key);
    ASSERT_NE(settings, nullptr);
    for (const WheelData& step : tuning->wheelData) {
      ASSERT_NE(step.wheelMeshes, nullptr);
      const glm::vec3 extents = step.wheelMeshes->bounds().extents;
      // Extents are half sizes, so the larger of x and y is the tyre's radius as it stands. Every
      // step is held to the same radius, which means that a diameter step may not alter the outer
      // size of the tyre.
      EXPECT_NEAR(std::max(extents.x, extents.y), settings->axlesFrontSettings.wheelSettings.radius, 1e-6F);
    }
    float stock = 0.0F;
    int scales = 0;
    for (const PropertyInstance& instance : tuning->DefaultProperties()) {
      const std::string& id = instance.Definition()->ID();
      // Only the two wheel scales are checked, and other defaults a car brings are passed over.
      if (id != "wheelScaleFront" && id != "wheelScaleRear") continue;
      stock = instance.GetProperty()->GetValue<float>();
      EXPECT_EQ(stock, 1.0F);
      ++scales;
    }
    // Without this count, a car lacking one or both scales would pass, since the loop would have
    // nothing to compare.
    EXPECT_EQ(scales, 2);
  }

  // Rio's rims are the four the garage tests use.
  std::shared_ptr<TuningData> rio;
  ASSERT_TRUE(CarTuningsHelper::TryGetCarTuningData("Rio", rio));
  const TuningDataCategoryInfo* rims = nullptr;
  ASSERT_TRUE(rio->TryGetTuningCategory(TuningType::wheel, rims));
  std::vector<int> ids;
  for (const BaseTuningInfo* element : rims->Data()->GetAvailableElements()) ids.push_back(element->ItemID());
  // Checks order as well as content, because the ids are collected in the order the catalogue
  // lists them.
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(TuningContentTest, ACatalogueWritesAndReadsBackAsAuthored) {
  StartTuning();
  std::shared_ptr<TuningData> rio;
  ASSERT_TRUE(CarTuningsHelper::TryGetCarTuningData("Rio", rio));
  const std::string text = engine::JsonUtility::ToJson(*rio);
  const TuningData copy = engine::JsonUtility::FromJson<TuningData>(text);
  // Writing the copy again and comparing texts covers every field that is written, without needing
  // an equality operator on TuningData.
  EXPECT_EQ(engine::JsonUtility::ToJson(copy), text);
  ASSERT_EQ(copy.AvailableCategories().size(), rio->AvailableCategories().size());
  // The mesh read back must be the same asset as the original's, so the text has to lead back to
  // it and not to a new mesh.
  EXPECT_EQ(copy.wheelData.front().wheelMeshes, rio->wheelData.front().wheelMeshes);
  // The two wheel scales and one further value.
  EXPECT_EQ(copy.DefaultProperties().size(), 3U);
  // Empty lists are left out of the text, so a catalogue with nothing but a height writes a single
  // field, with Middle as 1.
  EXPECT_EQ(engine::JsonUtility::ToJson(TuningData(CarHeights::Middle)), R"({"CarHeightKey":1})");
}

// Every rims and neon element of every catalogue names a template the car can mount:
// rims with their disc, painted slots the renderer has and overrides of bag
// properties; kits with strips that glow and light the ground.
TEST_F(TuningContentTest, EveryRimsAndNeonElementLoadsAMountableTemplate) {
  StartTuning();
  // Has to come before the LoadTemplate calls below, which look these templates up by path.
  RimsAndNeonTemplates::RegisterTemplates();
  const std::shared_ptr<PropertyBag> bag = CarTuningsHelper::DefaultCarPropertyBag();
  // Cars share templates, and the set keeps each path once, so a template is built and checked one
  // time however many cars offer it.
  std::set<std::string> paths;
  for (const std::string& key : CatalogueKeys()) {
    std::shared_ptr<TuningData> tuning;
    ASSERT_TRUE(CarTuningsHelper::TryGetCarTuningData(key, tuning));
    for (const TuningDataCategoryInfo& info : tuning->AvailableCategories()) {
      if (info.Category != TuningCategory::Rims && info.Category != TuningCategory::Neon) continue;
      for (const BaseTuningInfo* element : info.Data()->GetAvailableElements()) {
        const auto* loadable = dynamic_cast<const LoadableTuningInfo*>(element);
        // Elements with an empty path name no template and are left out.
        if (loadable != nullptr && !loadable->ElementPath().empty()) paths.insert(loadable->ElementPath());
      }
    }
  }
  // An exact count also guards the loop below, which would pass without checking anything if no
  // paths had been collected.
  EXPECT_EQ(paths.size(), 6U);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const engine::Template* made = engine::Resources::LoadTemplate(path);
    ASSERT_NE(made, nullptr);
    // Works on a live instance, so the references between components are tested as a mounted part
    // would have them.
    engine::GameObject* root = engine::Instantiate(*made);
    ASSERT_NE(root, nullptr);
    auto* part = root->GetComponent<TuningPart>();
    ASSERT_NE(part, nullptr);
    // Only rims and neon paths were collected, so a path without this prefix belongs to a neon
    // kit.
    if (path.starts_with("Tuning/Rims/")) {
      auto* rims = root->GetComponent<CarRims>();
      ASSERT_NE(rims, nullptr);
      ASSERT_NE(rims->BrakeDisk(), nullptr);
      EXPECT_GT(rims->BrakeDisk()->Radius, 0.1F);
      auto* disc = root->GetComponentInChildren<DiskMeshHelper>();
      ASSERT_NE(disc, nullptr);
      // The disc must point to the part on this same instance.
      EXPECT_EQ(disc->_part.Get(), part);
      ASSERT_NE(disc->_meshRenderer.Get(), nullptr);
      EXPECT_GE(disc->MaterialsCount(), 1);
      for (const DiskMeshHelper::DiskMaterialTracker& slot : disc->_availableMaterials) {
        // Slots count from 0, so an index equal to the renderer's material count would already be
        // one past the last slot.
        EXPECT_LT(slot._materialIndex, disc->_meshRenderer->materialCount());
        EXPECT_EQ(slot._properties.size(), 3U);
        for (const CarMaterialPropertyOverride& rule : slot._properties)
          EXPECT_GE(bag->GetPropertyDefinitionIndex(rule.PropertyDefinition().get()), 0);
      }
    } else {
      auto* kit = root->GetComponent<CarNeonsPart>();
      ASSERT_NE(kit, nullptr);
      EXPECT_EQ(kit->_tuningPart.Get(), part);
      // A kit needs at least two strips, each with a renderer that has a material and a decal that
      // has one too.
      EXPECT_GE(kit->_neons.size(), 2U);
      for (const auto& strip : kit->_neons) {
        // Asserted because front() on an empty list is undefined behaviour.
        ASSERT_FALSE(strip->_renderers.empty());
        EXPECT_NE(strip->_renderers.front()->sharedMaterial(), nullptr);
        ASSERT_NE(strip->_decal.Get(), nullptr);
        EXPECT_NE(strip->_decal->material(), nullptr);
      }
    }
    // Removed at once, so that no instance is left standing while the next template is built and
    // checked.
    engine::DestroyImmediate(root);
  }
  EXPECT_TRUE(log().Errors().empty());
}

}  // namespace
}  // namespace tarn
