/*
 * Checks how the rims chosen in a car's property bag reach its four wheels, how their discs are
 * painted, and whether the choice survives a restart. Writing the rims id mounts a full set within
 * that call and raises one update, while the old objects go at the end of the frame, hence the
 * Tick before scene checks. Disc colours come from the same bag and are written to material copies
 * made for each mounted part. The restart fixture boots the whole game to the menu twice and reads
 * the rims from the garage's car.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/TunedCarFixture.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/GameInstall.h"
#include "game/core/boot/MenuScene.h"
#include "game/tuning/garage/GarageMenuController.h"
#include "game/tuning/garage/GarageStand.h"
#include "game/tuning/parts/CarRims.h"
#include "game/tuning/parts/DiskMeshHelper.h"
#include "game/tuning/parts/RimsAndNeonTemplates.h"

namespace tarn {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

// Property id shared by the bag and the saved data; its integer value picks the rims element.
constexpr const char* kRimsProperty = "wheelTuningSelected";

class RimsTest : public test::TunedCarFixture {
 protected:
  RimsTest() { SetUpTuning(); }

  // Counts the car's rims updates from now on.
  void Count(const Car& car) {
    // There is one counter and one subscription, so the fixture follows one car at a time. Calling
    // this after the car is tuned leaves the first mounting out of the count.
    updates = 0;
    counted = car.rims->OnRimsUpdated.Subscribe([this] { ++updates; });
  }
  // The property notifies its listeners inside SetValue, so the new rims are on the wheels when
  // this returns.
  static void Choose(const Car& car, int id) { car.Value(kRimsProperty).SetValue<std::int32_t>(id); }
  static std::vector<TuningPart*> Parts(const Car& car) {
    std::vector<TuningPart*> parts;
    for (const auto& part : car.rims->ActiveParts()) parts.push_back(part.Get());
    return parts;
  }
  // Follows the chain without checks, so it suits just those rims that have a child named "Rim"
  // with a mesh renderer.
  static engine::MeshRenderer* Rim(const TuningPart* part) {
    return part->gameObject()->transform()->Find("Rim")->gameObject()->GetComponent<engine::MeshRenderer>();
  }
  static bool IsCarsPart(const Car& car, const TuningPart* part) {
    for (const auto& entry : car.tuning->_parts)
      if (entry.Get() == part) return true;
    return false;
  }

  int updates = 0;
  engine::Subscription counted;
};

TEST_F(RimsTest, ACarWithoutAChoiceMountsTheCategoryDefaultOnEveryWheelAndSaysSoInItsBag) {
  Car car = BuildCar();
  // The car is built and started in separate steps instead of through TunedCar, because the
  // listener below must be in place before Initialize writes the default into the bag.
  car.tuning->Activate(true);
  int changes = 0;
  const engine::Subscription watch =
      car.Value(kRimsProperty).OnVauleChanged.Subscribe([&](Property&) { ++changes; });
  car.tuning->Initialize();
  Tick();
  EXPECT_EQ(car.Value(kRimsProperty).GetValue<std::int32_t>(), 0);
  EXPECT_THAT(RimsNames(car), ElementsAre("Rims_0", "Rims_0", "Rims_0", "Rims_0"));
  ASSERT_EQ(car.rims->RimsOnWheels().size(), 4U);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The pairs come in the order of the car's wheels, which is what lets index i be compared on
    // both sides.
    const auto& [wheel, part] = car.rims->RimsOnWheels()[i];
    EXPECT_EQ(wheel.Get(), car.wheels[i]);
    EXPECT_EQ(part->transform()->parent(), car.wheels[i]->RimsRoot());
    EXPECT_NEAR(part->transform()->localEulerAngles().y, 180.0F, 1e-3F);
    EXPECT_EQ(part->Root(), car.tuning) << "mounted rims are attached to the car";
    EXPECT_TRUE(IsCarsPart(car, part.Get()));
    EXPECT_EQ(car.rims->RimsOn(car.wheels[i]), part.Get());
    EXPECT_NE(part->GetComponent<CarRims>()->BrakeDisk(), nullptr);
  }
  EXPECT_EQ(car.rims->ActiveParts().size(), 4U);
  EXPECT_EQ(changes, 1) << "the default is written with notification";
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(RimsTest, NewRimsReplaceAllFourAndRaiseOnRimsUpdatedOnce) {
  // Saved before the car exists, since the choice is read when the car is tuned. Id 1 differs from
  // the category default of 0, so the names prove it was used.
  CarTuningsHelper::SaveCarProperty("Rio", kRimsProperty, 1);
  Car car = TunedCar();
  EXPECT_THAT(RimsNames(car), Each(std::string("Rims_1"))) << "the saved choice";
  const std::vector<TuningPart*> old = Parts(car);
  // These references turn null once their objects are destroyed. The raw part pointers in old must
  // not be used after the Tick below.
  std::vector<engine::Ref<engine::GameObject>> oldObjects;
  oldObjects.reserve(old.size());
  for (TuningPart* part : old) oldObjects.emplace_back(part->gameObject());
  Count(car);

  Choose(car, 2);
  // One update for the whole set and not one per wheel, so listeners do not see a half-changed
  // car.
  EXPECT_EQ(updates, 1);
  EXPECT_THAT(RimsNames(car), ElementsAre("Rims_2", "Rims_2", "Rims_2", "Rims_2"));
  // The old parts leave the car at once but exist until the frame ends, so their state is checked
  // before Tick.
  for (TuningPart* part : old) {
    EXPECT_EQ(part->Root(), nullptr) << "taken off the car";
    EXPECT_FALSE(IsCarsPart(car, part));
  }
  Tick();
  for (const auto& object : oldObjects) EXPECT_EQ(object.Get(), nullptr) << "destroyed at the frame's end";
  for (WheelSetter* wheel : car.wheels) EXPECT_EQ(wheel->RimsRoot()->childCount(), 1U);
  EXPECT_EQ(car.rims->ActiveParts().size(), 4U);
  EXPECT_EQ(car.tuning->_parts.size(), 4U);
}

TEST_F(RimsTest, AnUnknownRimsIdMountsTheFirstElementAndTheBagKeepsTheId) {
  Car car = TunedCar();
  // Starts from Rims_3, so that the fallback to the first element is a visible change and not what
  // was already mounted.
  Choose(car, 3);
  Count(car);
  Choose(car, 9);
  // The missing id is reported once for the car, although four wheels get the fallback. The bag
  // keeps 9, so the property and the mounted Rims_0 differ on purpose.
  EXPECT_EQ(log().Count("[CarTuning]: Missing car rims with id 9!"), 1U);
  EXPECT_THAT(RimsNames(car), Each(std::string("Rims_0")));
  EXPECT_EQ(car.Value(kRimsProperty).GetValue<std::int32_t>(), 9);
  EXPECT_EQ(updates, 1);
}

// Listeners always hear about a load, so they can see bare wheels too.
TEST_F(RimsTest, RimsThatCannotBeLoadedLeaveBareWheelsAndStillTellTheListeners) {
  // Two kinds of failure: a factory that returns no object, and one whose object lacks a
  // TuningPart. The default Rims_0 is left alone, so the car starts with proper rims to lose.
  engine::Resources::RegisterTemplate("Tuning/Rims/[Rims_1]", [] { return nullptr; });
  engine::Resources::RegisterTemplate("Tuning/Rims/[Rims_2]",
                                      [] { return engine::GameObject::Create("NotAPart"); });
  Car car = TunedCar();
  Count(car);
  struct Case {
    int id;
    const char* logged;
  };
  for (const Case c : {Case{1, nullptr}, Case{2,
                                              "[CarTuning]: Rims template Tuning/Rims/[Rims_2] has no "
                                              "TuningPart at its root!"}}) {
    SCOPED_TRACE(c.id);
    // The log and the counter are cleared for each id, so a message from one case cannot satisfy
    // or spoil the other.
    log().Clear();
    updates = 0;
    Choose(car, c.id);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(car.rims->RimsOnWheels().empty());
    EXPECT_TRUE(car.rims->ActiveParts().empty());
    if (c.logged != nullptr) {
      EXPECT_TRUE(log().Contains(c.logged));
    } else {
      EXPECT_TRUE(log().Errors().empty());
    }
    // Rims removed by the choice are still children of the wheels until the frame ends. Without
    // this step the count of 0 would fail in the first case.
    Tick();
    for (WheelSetter* wheel : car.wheels) EXPECT_EQ(wheel->RimsRoot()->childCount(), 0U);
  }
  // The object that turned out not to be a part must be destroyed too, not left loose in the
  // scene.
  EXPECT_EQ(engine::GameObject::Find("NotAPart"), nullptr);
}

// The component needs a rims category whose data is a list of rims elements. The cases break this
// in two ways: the category is absent, or it is present with data of another type.
TEST_F(RimsTest, WithoutARimsCategoryOfElementsTheComponentStaysInactive) {
  struct Case {
    const char* name;
    std::function<void(TuningData&)> edit;
  };
  const Case cases[] = {
      {"no rims category",
       [](TuningData& data) {
         std::erase_if(data._availableCategories, [](const TuningDataCategoryInfo& info) {
           return info.Category == TuningCategory::Rims;
         });
       }},
      {"rims as parts",
       [](TuningData& data) {
         for (TuningDataCategoryInfo& info : data._availableCategories)
           if (info.Category == TuningCategory::Rims) info._data = std::make_shared<CarPartCategoryData>();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Car car = BuildCar();
    // Edited between building and tuning, because the component reads the tuning data when the car
    // is tuned.
    c.edit(car.tuning->tuningData);
    Count(car);
    Tune(car);
    Tick();
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(car.rims->RimsOnWheels().empty());
    EXPECT_FALSE(car.Bag().HasPropertyInstance(kRimsProperty)) << "the bag is not touched";
    EXPECT_TRUE(car.wheels[0]->gameObject()->activeSelf()) << "the stance still runs";
    // Removed at once, so the next case does not start with two cars in the scene.
    engine::DestroyImmediate(car.parts.root);
  }
}

// ---- rims paint ----

// Each rims instance paints copies of its disc materials from the car's rims colours;
// the template's shared materials stay as authored.
TEST_F(RimsTest, RimsPaintFollowsTheBagOnTheCarsOwnMaterialCopies) {
  CarTuningsHelper::SaveCarProperty("Rio", kRimsProperty, 2);
  Car car = TunedCar();
  const engine::Color red{1.0F, 0.0F, 0.0F, 1.0F};
  const std::vector<TuningPart*> parts = Parts(car);
  ASSERT_EQ(parts.size(), 4U);
  // A second set built straight from the template gives access to the shared materials, which can
  // then be compared by address with those on the car.
  const engine::GameObject* shared = RimsAndNeonTemplates::BuildRims("Rims_2");
  const std::vector<engine::MaterialPtr> template_ =
      shared->transform()->Find("Rim")->gameObject()->GetComponent<engine::MeshRenderer>()->sharedMaterials();
  ASSERT_EQ(template_.size(), 3U);
  // Remembered before any paint changes, as the reference for the check that the template stays as
  // it was.
  const engine::Color authored = template_[0]->GetColor("_BaseColor");

  // Rims_2 has three material slots, of which 0 and 1 are painted. Those two must be copies
  // showing the bag's default paint, and slot 2 must still be the very same shared object.
  for (const TuningPart* part : parts) {
    const std::vector<engine::MaterialPtr>& materials = Rim(part)->sharedMaterials();
    ASSERT_EQ(materials.size(), 3U);
    EXPECT_NE(materials[0], template_[0]) << "a copy of the car's own";
    EXPECT_NE(materials[1], template_[1]);
    EXPECT_EQ(materials[2], template_[2]) << "an unpainted slot keeps the shared material";
    EXPECT_EQ(materials[0]->GetColor("_BaseColor"), (engine::Color{0.75F, 0.75F, 0.75F, 1.0F}));
    EXPECT_FLOAT_EQ(materials[0]->GetFloat("_Metallic"), 0.8F);
    EXPECT_EQ(materials[1]->GetColor("_BaseColor"), (engine::Color{0.2F, 0.2F, 0.2F, 1.0F}));
    EXPECT_EQ(part->GetComponentInChildren<DiskMeshHelper>()->MaterialsCount(), 2);
  }

  // The two properties aim at different slots: colorDisk at slot 0 and smoothDiskSecond at slot 1.
  // Both must arrive on all four wheels without a frame in between.
  car.Value("colorDisk").SetValue<engine::Color>(red);
  car.Value("smoothDiskSecond").SetValue<float>(0.25F);
  for (const TuningPart* part : parts) {
    EXPECT_EQ(Rim(part)->sharedMaterials()[0]->GetColor("_BaseColor"), red);
    EXPECT_FLOAT_EQ(Rim(part)->sharedMaterials()[1]->GetFloat("_Smoothness"), 0.25F);
  }
  EXPECT_EQ(template_[0]->GetColor("_BaseColor"), authored) << "the template's material is never written";

  // Other rims: the old copies go with their rims, the new ones show the same paint.
  const engine::MaterialPtr oldCopy = Rim(parts[0])->sharedMaterials()[0];
  Choose(car, 3);
  Tick();
  EXPECT_TRUE(oldCopy->destroyed());
  // The new rims were built after the colour was set, so the red must come from the bag and not
  // from a notification.
  for (const TuningPart* part : Parts(car))
    EXPECT_EQ(Rim(part)->sharedMaterials()[0]->GetColor("_BaseColor"), red);
}

TEST_F(RimsTest, ADiscSlotTheRendererLacksStaysInactiveWithoutAMessage) {
  engine::GameObject* disc = engine::GameObject::Create("Disc");
  auto* renderer = disc->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterial(engine::Material::Create("Lit"));
  // The renderer has one material, so 0 is the one valid slot: 1 lies just past the end and -1
  // before the start. Both must leave the tracker inactive.
  DiskMeshHelper::DiskMaterialTracker missing(1, {});
  DiskMeshHelper::DiskMaterialTracker negative(-1, {});
  DiskMeshHelper::DiskMaterialTracker present(0, {});
  for (DiskMeshHelper::DiskMaterialTracker* tracker : {&missing, &negative}) {
    tracker->Activate(renderer, nullptr);
    EXPECT_FALSE(tracker->IsActive());
  }
  present.Activate(nullptr, nullptr);
  EXPECT_FALSE(present.IsActive()) << "no renderer";
  const engine::MaterialPtr shared = renderer->sharedMaterial();
  // The tracker that was refused for lack of a renderer can still be activated later. It puts a
  // copy in place of the shared material, even with nothing to paint.
  present.Activate(renderer, nullptr);
  EXPECT_TRUE(present.IsActive());
  EXPECT_NE(renderer->sharedMaterial(), shared);
  // Deactivating destroys the copy but does not put the shared material back, so the renderer
  // still refers to the destroyed one.
  present.Deactivate();
  EXPECT_TRUE(renderer->sharedMaterial()->destroyed());
  EXPECT_TRUE(log().Errors().empty());
}

// ---- the garage after a restart ----

class GarageRimsRestartTest : public test::AppFixture {
 protected:
  void BootToMenu() {
    // The game is installed anew on each boot, as Restart comes between the two calls.
    InstallGame(app());
    app().Start(0);
    // The scenes change by themselves as time passes. The limit of 1200 steps of 0.05, or 60
    // simulated seconds, makes a boot that gets stuck fail at the check below and not run on
    // forever.
    for (int i = 0; i < 1200 && engine::SceneManager::GetActiveScene().buildIndex() != MenuScene::BuildIndex;
         ++i)
      Tick(0.05F);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex(), MenuScene::BuildIndex);
  }
  // The garage's car once its model has loaded.
  CarRoot* GarageCar() {
    engine::GameObject* stand = engine::GameObject::Find(std::string(GarageStand::ObjectName));
    GarageMenuController* garage = stand != nullptr ? stand->GetComponent<GarageMenuController>() : nullptr;
    // Waits at most 200 frames for the model and then runs one more, which gives the car a further
    // frame before its rims are read. Without a stand, or when the wait runs out, the result is
    // null and the caller has to check it.
    for (int i = 0; i < 200 && garage != nullptr && garage->CurrentCar() == nullptr; ++i) Tick();
    Tick();
    return garage != nullptr ? garage->CurrentCar() : nullptr;
  }
  static std::vector<std::string> Rims(CarRoot* car) {
    std::vector<std::string> names;
    const CarRimsTuning* rims = car->GetComponent<CarRimsTuning>();
    if (rims == nullptr) return names;
    // A part counts when it really hangs on its wheel's rims root, so a set that was recorded but
    // not mounted gives a shorter list and fails the comparison.
    for (const auto& [wheel, part] : rims->RimsOnWheels())
      if (wheel.Get() != nullptr && part.Get() != nullptr && part->transform()->parent() == wheel->RimsRoot())
        names.push_back(part->gameObject()->name());
    return names;
  }
};

TEST_F(GarageRimsRestartTest, AfterARestartTheGarageShowsRioWithItsSavedRimsOnAllFourWheels) {
  BootToMenu();
  CarRoot* first = GarageCar();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->key(), "Rio");
  // The first run shows the default, so Rims_3 after the restart can come from nothing but the
  // value saved in between.
  EXPECT_THAT(Rims(first), ElementsAre("Rims_0", "Rims_0", "Rims_0", "Rims_0"));
  CarTuningsHelper::SaveCarProperty("Rio", kRimsProperty, 3);

  Restart();
  BootToMenu();
  // Fetched again after the restart; the pointer from the first run belongs to the earlier session
  // and is not used any more.
  CarRoot* car = GarageCar();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->key(), "Rio");
  EXPECT_THAT(Rims(car), ElementsAre("Rims_3", "Rims_3", "Rims_3", "Rims_3"));
  // Errors from other systems during the boot are let through; just those that mention tuning or
  // resource loading fail the test.
  for (const std::string& error : log().Errors()) {
    EXPECT_EQ(error.find("Tuning"), std::string::npos) << error;
    EXPECT_EQ(error.find("[Resources]"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace tarn
