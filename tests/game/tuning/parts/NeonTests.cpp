/*
 * Mounts a neon kit on a tuned car and checks that its strips and ground decals follow the car's
 * neon colour. Mounting gives each strip its own material copies, a change of the property
 * repaints them at once, and removal destroys the copies and ends the link. The fixture notes the
 * template's materials before the kit is attached, so tests can tell a copy from a shared original
 * and see that the original stays unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../support/TunedCarFixture.h"
#include "engine/render/Effects.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/tuning/parts/CarNeonsPart.h"
#include "game/tuning/properties/PropertiesLibrary.h"

namespace tarn {
namespace {

// Tolerance for the emission values that go through a power of two; plain colours are compared
// exactly.
constexpr float kEps = 1e-4F;

// A tuned Rio with a neon kit mounted on it, as its neon slot would.
class NeonTest : public test::TunedCarFixture {
 protected:
  // The edit is passed to the tuning setup, ahead of the car, so a test can change the property
  // bag before anything reads it.
  void Mount(const std::string& kit = "NeonKit_1", const Edit& edit = {}) {
    SetUpTuning(edit);
    car = TunedCar();
    const engine::Template* made = engine::Resources::LoadTemplate(RimsAndNeonTemplates::NeonKitPath(kit));
    ASSERT_NE(made, nullptr);
    engine::GameObject* object = engine::Instantiate(*made, car.parts.root->transform());
    part = object->GetComponent<TuningPart>();
    neons = object->GetComponent<CarNeonsPart>();
    ASSERT_NE(part, nullptr);
    ASSERT_NE(neons, nullptr);
    // Has to run before AddPart, which swaps the strips over to copies. Afterwards the renderer
    // and the decal no longer lead to the template's materials. The first renderer stands for its
    // strip.
    for (const auto& strip : neons->_neons) {
      const engine::MeshRenderer* renderer = strip->_renderers.front().Get();
      shared.push_back(renderer->sharedMaterial());
      sharedEmission.push_back(renderer->sharedMaterial()->GetColor("_EmissionColor"));
      sharedDecals.push_back(strip->_decal->material());
    }
    car.tuning->AddPart(part);
    Tick();
  }
  std::vector<CarNeon*> Strips() const {
    std::vector<CarNeon*> strips;
    for (const auto& strip : neons->_neons) strips.push_back(strip.Get());
    return strips;
  }
  // Reads through the renderer, so it shows whichever material is mounted at the moment and not
  // one remembered from earlier.
  static engine::Color Glow(const CarNeon* strip) {
    return strip->_renderers.front()->sharedMaterial()->GetColor("_BaseColor");
  }
  static engine::Color Emission(const CarNeon* strip) {
    return strip->_renderers.front()->sharedMaterial()->GetColor("_EmissionColor");
  }
  static engine::Color Ground(const CarNeon* strip) {
    return strip->_decal->material()->GetColor("_BaseColor");
  }
  Property& NeonColor() { return car.Value("neonColor_0"); }

  Car car;
  TuningPart* part = nullptr;
  CarNeonsPart* neons = nullptr;
  std::vector<engine::MaterialPtr> shared, sharedDecals;
  std::vector<engine::Color> sharedEmission;
};

TEST_F(NeonTest, TheStripsGlowInTheCarsNeonColourWithAlphaZeroOnTheirOwnMaterials) {
  Mount();
  const engine::Color neon = NeonColor().GetValue<engine::Color>();
  ASSERT_EQ(Strips().size(), 2U);
  for (std::size_t i = 0; i < Strips().size(); ++i) {
    SCOPED_TRACE(i);
    const CarNeon* strip = Strips()[i];
    EXPECT_NE(strip->_renderers.front()->sharedMaterial(), shared[i]) << "a copy of the strip's own";
    EXPECT_NE(strip->_decal->material(), sharedDecals[i]);
    EXPECT_EQ(Glow(strip), (engine::Color{neon.r, neon.g, neon.b, 0.0F}));
    EXPECT_EQ(Ground(strip), (engine::Color{neon.r, neon.g, neon.b, 0.0F}));
  }

  // No frame is stepped after the change: the strips must react to the property's notification
  // itself.
  NeonColor().SetValue<engine::Color>({1.0F, 0.5F, 0.0F, 1.0F});
  for (const CarNeon* strip : Strips()) {
    // One exposure step, weighted by 191/255: a full channel glows at about 1.498.
    EXPECT_NEAR(Emission(strip).r, 1.498F, 1e-3F);
    EXPECT_NEAR(Emission(strip).g, 0.749F, 1e-3F);
    EXPECT_EQ(Emission(strip).a, 0.0F);
    EXPECT_EQ(Glow(strip), (engine::Color{1.0F, 0.5F, 0.0F, 0.0F}));
  }
  for (std::size_t i = 0; i < shared.size(); ++i) {
    EXPECT_EQ(shared[i]->GetColor("_EmissionColor"), sharedEmission[i])
        << "the template's material is never written";
  }
}

TEST_F(NeonTest, MoreExposureStepsGlowBrighter) {
  Mount("NeonKit_2");
  NeonColor().SetValue<engine::Color>({0.0F, 1.0F, 0.0F, 1.0F});
  ASSERT_EQ(Strips().size(), 4U);
  // Brightness doubles per exposure step. At 1.5 steps a full channel reaches about 2.828 * 0.749
  // = 2.118, against 1.498 for the one step of the first kit.
  for (const CarNeon* strip : Strips())
    EXPECT_NEAR(Emission(strip).g, std::pow(2.0F, 1.5F) * CarNeon::EmissionWeight, kEps);
}

TEST_F(NeonTest, SwitchedOffTheStripsAreBlackAndTheGroundLightIsOut) {
  Mount();
  NeonColor().SetValue<engine::Color>({0.2F, 0.4F, 0.6F, 1.0F});
  // A mounted kit starts switched on, so the first toggle turns it off. The alpha tells the states
  // apart: 1 with black when off, 0 with the colour when lit.
  neons->ToggleState();
  for (const CarNeon* strip : Strips()) {
    EXPECT_EQ(Glow(strip), (engine::Color{0.0F, 0.0F, 0.0F, 1.0F}));
    EXPECT_FALSE(strip->_decal->enabled());
  }
  // The colour survives being switched off, because it is read from the car's property again
  // instead of from the blackened material.
  neons->ToggleState();
  for (const CarNeon* strip : Strips()) {
    EXPECT_EQ(Glow(strip), (engine::Color{0.2F, 0.4F, 0.6F, 0.0F}));
    EXPECT_TRUE(strip->_decal->enabled());
  }
}

// Taken off the car, the kit drops its copies and no longer follows the car.
TEST_F(NeonTest, ADeactivatedKitDropsItsCopiesAndStopsFollowing) {
  Mount();
  std::vector<engine::MaterialPtr> copies;
  // Holding the pointers keeps the material objects readable after the kit lets go of them, so
  // their destroyed state can be checked.
  for (const CarNeon* strip : Strips()) copies.push_back(strip->_rendererMaterial);
  car.tuning->RemovePart(part);
  for (const engine::MaterialPtr& copy : copies) EXPECT_TRUE(copy->destroyed());
  EXPECT_EQ(neons->_colorProperty, nullptr);
  // Full red serves as a marker: a copy that still listened to the property would now have a red
  // channel of 1.
  NeonColor().SetValue<engine::Color>({1.0F, 0.0F, 0.0F, 1.0F});
  for (const engine::MaterialPtr& copy : copies) EXPECT_NE(copy->GetColor("_BaseColor").r, 1.0F);
}

TEST_F(NeonTest, ACarBagWithoutANeonColourLeavesTheStripsInTheirTemplateColour) {
  Mount("NeonKit_1", [](CarTuningsHelper& helper) {
    std::vector<PropertyDefinitionPtr> definitions;
    for (const PropertyDefinitionPtr& definition : helper._propertyBag->AvailableDefinitions())
      if (definition->ID() != "neonColor_0") definitions.push_back(definition);
    // Swaps in a bag with the other definitions while the tuning is being set up, so the kit finds
    // no neon colour when it is mounted.
    helper._propertyBag = std::make_shared<PropertyBag>(definitions, "NoNeonBag");
  });
  for (std::size_t i = 0; i < Strips().size(); ++i) {
    const CarNeon* strip = Strips()[i];
    EXPECT_NE(strip->_renderers.front()->sharedMaterial(), shared[i]) << "the copies are made all the same";
    EXPECT_EQ(Glow(strip), shared[i]->GetColor("_BaseColor"));
  }
  EXPECT_EQ(neons->_colorProperty, nullptr);
}

}  // namespace
}  // namespace tarn
