// The tuning pieces of the authored content: a template for every part the catalogues
// mount, the slots and the syncer on the car templates, the view's own parts, and
// Rio's saved parts on its garage car and its driven car.

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "../support/TuningFixture.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/player/cars/CarData.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/CarTuningSyncer.h"
#include "game/tuning/parts/AnotherPartTuning.h"
#include "game/tuning/parts/CarCameraOffsetByPart.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/tuning/parts/TuningPartSlot.h"
#include "game/tuning/parts/TuningTemplateSlots.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/CarSettingsData.h"
#include "game/vehicle/addons/PlayerWings.h"
#include "game/vehicle/assembly/CarObjectBuilder.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/assembly/CarView.h"
#include "game/vehicle/hud/WingsHandler.h"

namespace tarn {
namespace {

// Ids under which the fixture registers its two scenes; garage cases load the first, driven cases
// the second.
constexpr int kMenuScene = 0;
constexpr int kRoadScene = 3;

// Returns an empty list when there is no catalogue, and a loop over that checks nothing, so the
// first test asserts the number of keys. The local pointer keeps the catalogue alive while its
// entries are read.
std::vector<std::string> CatalogueKeys() {
  std::vector<std::string> keys;
  if (const std::shared_ptr<CarData> catalogue = CarData::Load())
    for (const auto& entry : catalogue->AllCars())
      if (entry) keys.push_back(entry->Info().CarRootKey());
  return keys;
}

// Recognises a mounted category by the type of its data; a category with no data or another kind
// fails the cast and is skipped. Catalogue order is kept, because the slot test compares the lists
// element by element.
std::vector<TuningType> MountedKinds(const TuningData& data) {
  std::vector<TuningType> kinds;
  for (const TuningDataCategoryInfo& category : data.AvailableCategories())
    if (dynamic_cast<const CarPartCategoryData*>(category.Data()) != nullptr)
      kinds.push_back(category.TuningType);
  return kinds;
}

// Uses EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a
// value. A missing template therefore records a failure and returns null, and each caller has to
// stop on that itself. The quaternion takes w first, so this one means no rotation.
engine::GameObject* Spawn(const std::string& path) {
  const engine::Template* source = engine::Resources::LoadTemplate(path);
  EXPECT_NE(source, nullptr) << path;
  return source != nullptr ? engine::Instantiate(*source, {0.0f, 0.3f, 0.0f}, glm::quat(1, 0, 0, 0))
                           : nullptr;
}

// Gives the first slot of that type, or null when the car has none.
TuningPartSlot* SlotOf(engine::GameObject* car, TuningType type) {
  for (TuningPartSlot* slot : car->GetComponentsInChildren<TuningPartSlot>(true))
    if (slot->Type() == type) return slot;
  return nullptr;
}

class TuningTemplatesTest : public test::TuningFixture {
 protected:
  // The scene callbacks are empty, so loading a scene changes which one is current without adding
  // objects. The car templates must be registered before any Spawn of a car path.
  TuningTemplatesTest() {
    engine::SceneManager::RegisterScene(kMenuScene, "Menu", [] {});
    engine::SceneManager::RegisterScene(kRoadScene, "Road", [] {});
    CarTemplateBuilder::RegisterTemplates();
  }
};

TEST_F(TuningTemplatesTest, EveryPartTheCataloguesMountHasATemplateWithAPartRootThatTakesTheSkin) {
  const std::vector<std::string> keys = CatalogueKeys();
  ASSERT_EQ(keys.size(), 12u);
  // Counts the templates actually spawned, so that elements skipped by the loop cannot let the
  // test pass on nothing.
  int templates = 0;
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    const auto data = engine::Resources::Load<TuningData>("Cars/" + key + "/Tuning");
    ASSERT_NE(data, nullptr);
    const float bodyWidth = CarTemplateBuilder::ShapeFor(key).bodySize.x;
    for (const TuningDataCategoryInfo& category : data->AvailableCategories()) {
      const auto* parts = dynamic_cast<const CarPartCategoryData*>(category.Data());
      // The neon kits come with their strips, from the neon's own templates.
      if (parts == nullptr || category.TuningType == TuningType::neon) continue;
      for (const CarPartInfo& element : parts->AvailableElements()) {
        // An element without a path mounts nothing, such as the choice of no spoiler, so it has no
        // template to look for.
        if (element.ElementPath().empty()) continue;
        SCOPED_TRACE(element.ElementPath());
        engine::GameObject* made = Spawn(element.ElementPath());
        ASSERT_NE(made, nullptr);
        ++templates;
        auto* part = made->GetComponent<TuningPart>();
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(made->name(), TuningTemplateSlots::TemplateName(element.ElementPath()));
        auto* filter = made->GetComponentInChildren<engine::MeshFilter>();
        ASSERT_NE(filter, nullptr);
        ASSERT_NE(filter->sharedMesh(), nullptr);
        const glm::vec3 size = filter->sharedMesh()->bounds().size();
        // The product is zero as soon as one side is, so this rejects a flat or empty mesh.
        EXPECT_GT(size.x * size.y * size.z, 0.0f);
        if (category.TuningType == TuningType::frontBumper) {
          // Strictly wider than the body, measured against the shape that the car's own template
          // is built from.
          EXPECT_GT(size.x, bodyWidth) << "as wide as the car";
        }
        auto* surface = made->GetComponentInChildren<AnotherPartTuning>();
        ASSERT_NE(surface, nullptr);
        // The skin surface has to refer to the part on the root and to the renderer beside the
        // mesh; references to anything else would skin the wrong object.
        EXPECT_EQ(surface->_part.Get(), part);
        EXPECT_EQ(surface->mesh.Get(), filter->GetComponent<engine::MeshRenderer>());
        engine::DestroyImmediate(made);
      }
    }
  }
  // Three spoilers shared by every car (the career's on the first one's shape), two
  // bumpers of each car's own.
  EXPECT_EQ(templates, 12 * 5);
  // The bracketed path must not resolve to a template. The log check after it also shows that a
  // failed lookup reports no error.
  EXPECT_EQ(engine::Resources::LoadTemplate("Tuning/Parts/[Spoiler_3]"), nullptr);
  EXPECT_TRUE(log().Errors().empty()) << testing::PrintToString(log().Errors());
}

// Each car object has a slot per mounted category, listed by its tuning with its
// settings container; the driven car also its syncer; the view lists its own body.
TEST_F(TuningTemplatesTest, TheCarTemplatesCarryTheirSlotsTheirSyncerAndTheViewsParts) {
  StartTuning();
  for (const std::string& key : CatalogueKeys()) {
    SCOPED_TRACE(key);
    const auto data = engine::Resources::Load<TuningData>("Cars/" + key + "/Tuning");
    ASSERT_NE(data, nullptr);
    const std::vector<TuningType> kinds = MountedKinds(*data);
    // Guards the list comparison below, which would also hold for two empty lists.
    ASSERT_GE(kinds.size(), 2u);
    for (const bool gameplay : {true, false}) {
      SCOPED_TRACE(gameplay ? "gameplay" : "menu");
      engine::GameObject* car =
          Spawn(gameplay ? CarTemplateBuilder::TemplatePath(key) : CarObjectBuilder::MenuPath(key));
      ASSERT_NE(car, nullptr);
      auto* tuning = car->GetComponent<CarTuning>();
      ASSERT_NE(tuning, nullptr);
      std::vector<TuningType> slotted;
      // The tuning lists other kinds of component too; the cast picks out the part slots and skips
      // empty references.
      for (const engine::Ref<CarTuningComponent>& entry : tuning->_tunings)
        if (auto* slot = dynamic_cast<TuningPartSlot*>(entry.Get())) slotted.push_back(slot->Type());
      // Compares order as well as content: slots are listed in the order of the catalogue's
      // categories.
      EXPECT_EQ(slotted, kinds);
      for (TuningType kind : kinds) {
        TuningPartSlot* slot = SlotOf(car, kind);
        ASSERT_NE(slot, nullptr);
        // With the mounting point at the car's origin, a catalogue offset such as 0, 1.15, -1.9
        // can serve directly as the part's local position.
        EXPECT_EQ(slot->Point()->position(), car->transform()->position())
            << "catalogue offsets are the car's";
      }
      EXPECT_EQ(tuning->_settingsDataContainer.Get(), car->GetComponent<CarSettingsDataContainer>());
      auto* syncer = car->GetComponent<CarTuningSyncer>();
      // Checks both directions: the driven car must have a syncer and the garage car must not.
      EXPECT_EQ(syncer != nullptr, gameplay);
      if (syncer != nullptr) {
        EXPECT_EQ(syncer->_tuning.Get(), tuning);
      }
      engine::DestroyImmediate(car);
    }

    engine::GameObject* view = Spawn(CarObjectBuilder::ViewPath(key));
    ASSERT_NE(view, nullptr);
    auto* carView = view->GetComponent<CarView>();
    ASSERT_NE(carView, nullptr);
    ASSERT_EQ(carView->_parts.size(), 1u);
    TuningPart* body = carView->_parts[0].Get();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(carView->anotherParts.size(), 2u);
    // The order matters: the position in this list is also the material index, body at 0 and
    // window at 1.
    const SkinType surfaces[] = {SkinType::Body, SkinType::Window};
    for (int slot = 0; slot < 2; ++slot) {
      AnotherPartTuning* surface = carView->anotherParts[slot].Get();
      EXPECT_EQ(surface->_skinType, surfaces[slot]);
      EXPECT_EQ(surface->indexMat, slot);
      EXPECT_EQ(surface->_part.Get(), body);
      ASSERT_NE(surface->mesh.Get(), nullptr);
      // The index has to name an existing material, so a renderer needs at least two for the
      // window surface.
      EXPECT_GT(surface->mesh->materialCount(), slot);
    }
    engine::DestroyImmediate(view);
  }
  EXPECT_TRUE(log().Errors().empty());
}

// Rio with a saved tall wing and bumper: the garage car and the driven car both show
// them where the catalogue puts them; only the driven car raises its race camera. An
// unknown spoiler id shows the catalogue's first element, which is no spoiler at all.
TEST_F(TuningTemplatesTest, RiosSavedPartsAreMountedOnItsGarageCarAndOnItsDrivenCar) {
  struct Case {
    const char* name;
    int scene;
    std::string path;
    int spoiler;
    const char* mounted;  // null: no spoiler
    float cameraRise;
  };
  // The same saved spoiler is used in the garage and on the road, so a difference in camera height
  // comes from the car and scene, not from the part.
  const Case cases[] = {
      {"garage", kMenuScene, CarObjectBuilder::MenuPath("Rio"), 2, "Spoiler_2", 0.0f},
      {"road", kRoadScene, CarTemplateBuilder::TemplatePath("Rio"), 2, "Spoiler_2", 0.1f},
      {"garage, unknown spoiler", kMenuScene, CarObjectBuilder::MenuPath("Rio"), 9, nullptr, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::SceneManager::LoadScene(c.scene);
    StartTuning();
    // Drops whatever starting the tuning logged, because the unknown spoiler case expects exactly
    // one error.
    log().Clear();
    // Saved before the car is spawned, so the car finds both choices when its tuning is applied on
    // the tick below.
    CarTuningsHelper::SaveCarProperty("Rio", "spoilerTuningSelected", c.spoiler);
    CarTuningsHelper::SaveCarProperty("Rio", "frontBumperTuningSelected", 1);
    engine::GameObject* car = Spawn(c.path);
    ASSERT_NE(car, nullptr);
    Tick();

    TuningPart* bumper = SlotOf(car, TuningType::frontBumper)->CurrentPart.Get();
    ASSERT_NE(bumper, nullptr);
    EXPECT_EQ(bumper->gameObject()->name(), "FrontBumper_1");
    EXPECT_EQ(bumper->transform()->localPosition(), glm::vec3(0.0f, 0.62f, 2.05f));
    TuningPart* spoiler = SlotOf(car, TuningType::spoiler)->CurrentPart.Get();
    if (c.mounted == nullptr) {
      EXPECT_EQ(spoiler, nullptr);
      EXPECT_EQ(log().Count("[CarTuning]: Missing car part of type spoiler with id 9!"), 1u);
      // The unknown spoiler costs one error and nothing more: the bumper checked above is still
      // mounted.
      EXPECT_EQ(log().Errors().size(), 1u);
    } else {
      ASSERT_NE(spoiler, nullptr);
      EXPECT_EQ(spoiler->gameObject()->name(), c.mounted);
      EXPECT_EQ(spoiler->transform()->localPosition(), glm::vec3(0.0f, 1.15f, -1.9f));
      // A quaternion and its negative describe the same rotation, so the absolute dot product is
      // compared with 1 rather than the components with each other.
      EXPECT_NEAR(std::abs(glm::dot(spoiler->transform()->localRotation(), engine::Euler(-6.0f, 0.0f, 0.0f))),
                  1.0f, 1e-6f);
      // The part carries the offset component in the garage as well, yet the height below stays 0
      // there and becomes 0.1 on the road.
      EXPECT_NE(spoiler->GetComponent<CarCameraOffsetByPart>(), nullptr);
      EXPECT_TRUE(log().Errors().empty());
    }
    EXPECT_FLOAT_EQ(car->GetComponent<CarRoot>()->_additionaCameraHeightOffset, c.cameraRise);
    engine::DestroyImmediate(car);
  }
}

// The two reward spoilers carry two flaps that start off. On the driven car the HUD's
// wings button shows and slides them; the garage car and the plain spoiler show none.
TEST_F(TuningTemplatesTest, TheRewardSpoilersWingsStartOffAndOnlyTheDrivenCarShowsTheirButton) {
  struct Case {
    const char* name;
    int scene;
    std::string path;
    int spoiler;
    bool winged;
    bool button;
  };
  // Having wings and showing the button are separate expectations: the garage car has the winged
  // spoiler but no button, and the plain spoiler gives no button even on the road.
  const Case cases[] = {
      {"event spoiler, road", kRoadScene, CarTemplateBuilder::TemplatePath("Rio"), 2, true, true},
      {"career spoiler, road", kRoadScene, CarTemplateBuilder::TemplatePath("Rio"), 3, true, true},
      {"event spoiler, garage", kMenuScene, CarObjectBuilder::MenuPath("Rio"), 2, true, false},
      {"plain spoiler, road", kRoadScene, CarTemplateBuilder::TemplatePath("Rio"), 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::SceneManager::LoadScene(c.scene);
    StartTuning();
    // The HUD's button as the driving HUD lays it out: the handler over its panel.
    engine::GameObject* holder = engine::ui::CreateUIObject("Wings");
    // Kept inactive while it is put together, so the handler does not become active before its
    // group, image and button are assigned.
    holder->SetActive(false);
    engine::GameObject* panel =
        engine::ui::AddUIChild(holder->GetComponent<engine::ui::RectTransform>(), WingsHandler::ButtonName)
            ->gameObject();
    auto* handler = holder->AddComponent<WingsHandler>();
    handler->_canvasGroup = panel->AddComponent<engine::ui::CanvasGroup>();
    handler->wings = panel->AddComponent<engine::ui::Image>();
    handler->_button = panel->AddComponent<engine::ui::Button>();
    holder->SetActive(true);

    CarTuningsHelper::SaveCarProperty("Rio", "spoilerTuningSelected", c.spoiler);
    engine::GameObject* car = Spawn(c.path);
    ASSERT_NE(car, nullptr);
    // Two ticks are needed: the first mounts the saved spoiler, and the part it creates starts on
    // the second. The button's state is checked only after that.
    Tick();
    Tick();  // the mounted part starts
    TuningPart* spoiler = SlotOf(car, TuningType::spoiler)->CurrentPart.Get();
    ASSERT_NE(spoiler, nullptr);
    auto* wings = spoiler->GetComponent<PlayerWings>();
    EXPECT_EQ(panel->activeSelf(), c.button);
    if (!c.winged) {
      EXPECT_EQ(wings, nullptr);
    } else {
      ASSERT_NE(wings, nullptr);
      ASSERT_EQ(wings->wings.size(), 2U);
      ASSERT_NE(wings->_wingsController, nullptr);
      EXPECT_FALSE(wings->_wingsController->isOn());
      engine::Transform* right = wings->wings[0].Get();
      engine::Transform* left = wings->wings[1].Get();
      // The flaps mirror each other across the car's centre, starting at 0.6 to either side.
      EXPECT_NEAR(right->localPosition().x, 0.6f, 1e-5f);
      EXPECT_NEAR(left->localPosition().x, -0.6f, 1e-5f);
      if (c.button) {
        handler->_button->Press();
        // Lets the slide run to its end: each flap moves 0.55 inward, from 0.6 to 0.05, and has to
        // be there by now.
        Seconds(0.55f);
        EXPECT_TRUE(wings->_wingsController->isOn());
        EXPECT_NEAR(right->localPosition().x, 0.05f, 1e-5f);
        EXPECT_NEAR(left->localPosition().x, -0.05f, 1e-5f);
        EXPECT_EQ(handler->wings->color(), handler->activeColor);
      }
    }
    EXPECT_TRUE(log().Errors().empty()) << testing::PrintToString(log().Errors());
    // Car and button go together, so the next case's handler starts with neither this car's wings
    // nor this panel in the scene.
    engine::DestroyImmediate(car);
    engine::DestroyImmediate(holder);
  }
}

}  // namespace
}  // namespace tarn
