/*
 * Drives the lamps of a test car and checks their brightness, glow and breakage. A test adds lamps
 * under the car's light manager, sets the manager's switches or the controller's brake and reverse
 * values, runs frames with Step, then reads the engine light and the material. Lamps are
 * configured while their object is inactive, because waking sets intensity, render mode and the
 * material copy. The frames needed depend on smoothness: at 0.5 the tests expect the full value
 * after one frame, at 0.1 only after many.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/core/Object.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/vehicle/effects/Kestro_Light.h"
#include "game/vehicle/effects/Kestro_Lights.h"

namespace tarn {
namespace {

using test::BuildTestCar;
using test::TestCar;
using test::TestCarShape;

constexpr float kSame = 1e-5f;

// A lamp of the car: an engine light and a renderer whose material has its own glow map.
struct Lamp {
  Kestro_Light* lamp = nullptr;
  engine::Light* light = nullptr;
  engine::MeshRenderer* renderer = nullptr;
  engine::MaterialPtr authored;  // what the renderer held before the lamp woke
  engine::TexturePtr glow;
  engine::Material& material() const { return *renderer->sharedMaterials()[0]; }
  float intensity() const { return light->intensity(); }
};

class LightsTest : public test::VehicleFixture {
 protected:
  LightsTest() {
    settings_ = &UseNeutralSettings();
    TestCarShape shape;
    shape.addOns = true;
    car_ = BuildTestCar(nullptr, shape);
    // The test writes the car's derived values itself.
    car_.controller->SetCanControl(false);
    Step();
  }

  // A lamp under the car's light manager; `edit` runs before it wakes.
  template <class Edit>
  Lamp AddLamp(LightType type, Edit&& edit, const std::string& materialName = "Lamp") {
    Lamp l;
    engine::GameObject* go = engine::GameObject::Create("Lamp");
    // Kept inactive while the parts are put on, so the lamp wakes with its type, renderer and
    // edited fields in place. Woken earlier, it would set itself up from default fields and find
    // no glow map to take.
    go->SetActive(false);
    go->transform()->SetParent(car_.lights->transform(), false);
    l.light = go->AddComponent<engine::Light>();
    l.renderer = go->AddComponent<engine::MeshRenderer>();
    // A material made afresh for each lamp lets a test tell the authored asset from the lamp's
    // copy by comparing pointers. The name matters: "Lamp(Clone)" makes the lamp use the material
    // without copying it.
    l.authored = engine::Material::Create("Lit/Classic");
    l.authored->SetName(materialName);
    l.glow = std::make_shared<engine::Texture>("LampGlow", 64, 64);
    l.authored->SetTexture(Kestro_Light::EMISSION_MAP_NAME, l.glow);
    l.renderer->SetSharedMaterial(l.authored);
    l.lamp = go->AddComponent<Kestro_Light>();
    l.lamp->lightType = type;
    l.lamp->emissiveRenderer = l.renderer;
    edit(*l.lamp);
    // Waking runs inside this call: callers read the intensity and the copied material straight
    // afterwards, with no Step between.
    go->SetActive(true);
    return l;
  }
  Lamp AddLamp(LightType type) {
    return AddLamp(type, [](Kestro_Light&) {});
  }

  Kestro_Lights& lights() { return *car_.lights; }
  // The value lasts across Step because the constructor has switched the controller's own control
  // off.
  void Brake(float input) { car_.controller->brakeInput_V = input; }

  Kestro_Settings* settings_ = nullptr;
  TestCar car_;
};

// ---- creation ----

TEST_F(LightsTest, LampsTakeTheirKindsIntensityAndTheSettingsRenderMode) {
  struct Case {
    const char* name;
    LightType type;
    bool keepIntensity;
    float intensity, smoothness;
    engine::LightRenderMode mode;
  };
  using M = engine::LightRenderMode;
  // The defaults are intensity 1 and smoothness 0.5. The last row keeps both although it is a low
  // beam, which would otherwise get 2 and 0.1, so the flag protects smoothness as well as
  // intensity. The render mode is set there all the same.
  const Case cases[] = {
      {"low beam", LightType::Headlight_LowBeam, false, 2.0f, 0.1f, M::ForcePixel},
      {"high beam keeps its mode", LightType::Headlight_HighBeam, false, 2.0f, 0.1f, M::Auto},
      {"brake", LightType::Brakelight, false, 2.5f, 0.5f, M::ForceVertex},
      {"tail keeps its intensity", LightType::Taillight, false, 1.0f, 0.5f, M::ForceVertex},
      {"reverse", LightType::Reverselight, false, 2.0f, 0.5f, M::ForceVertex},
      {"left indicator", LightType::IndicatorLeftLight, false, 2.0f, 0.5f, M::ForceVertex},
      {"right indicator", LightType::IndicatorRightLight, false, 2.0f, 0.5f, M::ForceVertex},
      {"authored intensity kept", LightType::Headlight_LowBeam, true, 1.0f, 0.5f, M::ForcePixel},
  };
  for (const Case& c : cases) {
    Lamp l = AddLamp(c.type, [&](Kestro_Light& lamp) { lamp._dontResetInitialIntensity = c.keepIntensity; });
    EXPECT_FLOAT_EQ(l.lamp->intensity, c.intensity) << c.name;
    EXPECT_FLOAT_EQ(l.lamp->smoothness, c.smoothness) << c.name;
    EXPECT_EQ(l.light->renderMode(), c.mode) << c.name;
    EXPECT_EQ(l.light->intensity(), 0.0f) << c.name;
    EXPECT_FALSE(l.light->enabled()) << c.name;
  }

  Lamp forced = AddLamp(LightType::Brakelight, [](Kestro_Light& lamp) {
    lamp.overrideRenderMode = true;
    lamp.lightRendererMode = engine::LightRenderMode::ForcePixel;
  });
  EXPECT_EQ(forced.light->renderMode(), engine::LightRenderMode::ForcePixel) << "the lamp's own choice wins";
}

TEST_F(LightsTest, ALampGlowsThroughItsOwnCopyOfTheMaterial) {
  Lamp l = AddLamp(LightType::Taillight);
  // The shared pointer is taken now because the copy is questioned again after the lamp's object
  // is gone.
  const engine::MaterialPtr copy = l.renderer->sharedMaterials()[0];
  ASSERT_NE(copy, l.authored);
  EXPECT_EQ(copy->name(), "Lamp(Clone)");
  EXPECT_EQ(l.lamp->_enabledEmissionTexture, l.glow);
  ASSERT_NE(l.lamp->_disabledEmissionTexture, nullptr) << "the empty texture asset";
  EXPECT_EQ(l.lamp->_disabledEmissionTexture->name, "Empty");
  EXPECT_EQ(copy->GetTexture(Kestro_Light::EMISSION_MAP_NAME), l.lamp->_disabledEmissionTexture) << "unlit";
  EXPECT_EQ(copy->GetColor(Kestro_Light::EMISSION_COLOR_NAME), engine::Color::white());
  EXPECT_EQ(l.authored->GetTexture(Kestro_Light::EMISSION_MAP_NAME), l.glow) << "the asset is never written";

  lights().lowBeamHeadlights = true;
  Step();
  EXPECT_TRUE(copy->IsKeywordEnabled(Kestro_Light::EMISSION_KEYWORD_NAME));
  EXPECT_EQ(copy->GetTexture(Kestro_Light::EMISSION_MAP_NAME), l.glow);
  EXPECT_EQ(copy->GetColor(Kestro_Light::EMISSION_COLOR_NAME), engine::Color::white() * 1.0f);
  EXPECT_TRUE(l.light->enabled());
  EXPECT_FALSE(l.authored->IsKeywordEnabled(Kestro_Light::EMISSION_KEYWORD_NAME));

  // A second lamp on a material that already is a copy uses it as it is.
  Lamp shared = AddLamp(
      LightType::Taillight, [](Kestro_Light&) {}, "Lamp(Clone)");
  EXPECT_EQ(shared.renderer->sharedMaterials()[0], shared.authored);
  EXPECT_EQ(shared.lamp->_clonedMaterial, nullptr);

  // Disabled, the lamp goes dark; destroyed, it releases its copy.
  l.lamp->SetEnabled(false);
  EXPECT_EQ(copy->GetTexture(Kestro_Light::EMISSION_MAP_NAME), l.lamp->_disabledEmissionTexture);
  engine::Destroy(l.lamp->gameObject());
  Step(2);
  EXPECT_TRUE(copy->destroyed());
  EXPECT_FALSE(shared.authored->destroyed());
  EXPECT_EQ(lights().lights.size(), 1u) << "a destroyed lamp leaves the list";
}

TEST_F(LightsTest, TheManagerCountsEachLampOnceAndNotesTailAndHighBeams) {
  Lamp low = AddLamp(LightType::Headlight_LowBeam);
  EXPECT_FALSE(lights().tailLightFound);
  EXPECT_FALSE(lights().highBeamLightFound);
  AddLamp(LightType::Taillight);
  AddLamp(LightType::Headlight_HighBeam);
  // Waking has already put this lamp in the list, so registering it again must change nothing, and
  // a null must be ignored: three lamps made, three entries.
  lights().RegisterLight(low.lamp);
  lights().RegisterLight(nullptr);
  EXPECT_EQ(lights().lights.size(), 3u);
  EXPECT_TRUE(lights().tailLightFound);
  EXPECT_TRUE(lights().highBeamLightFound);
}

// ---- what the switches light ----

TEST_F(LightsTest, IndicatorsAndHazardsAreLitForTheFirstHalfOfEachSecond) {
  Lamp left = AddLamp(LightType::IndicatorLeftLight);
  Lamp right = AddLamp(LightType::IndicatorRightLight);
  engine::GameObject* arrow = engine::GameObject::Create("Arrow");
  left.lamp->activeRendererObject = arrow;
  struct Case {
    const char* name;
    bool leftSwitch, rightSwitch, hazards;
    bool leftBlinks, rightBlinks;
  };
  const Case cases[] = {
      {"left", true, false, false, true, false},
      {"right", false, true, false, false, true},
      {"hazards", false, false, true, true, true},
      {"off", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    lights().indicatorsLeft = c.leftSwitch;
    lights().indicatorsRight = c.rightSwitch;
    lights().indicatorsAll = c.hazards;
    Step();
    EXPECT_FLOAT_EQ(lights().indicatorTimer, c.leftSwitch || c.rightSwitch || c.hazards ? kStep : 0.0f)
        << c.name;
    // Mid-phase samples: 0.25, 0.75, 1.25 and 1.75 s after switching on.
    float elapsed = kStep;
    for (float at : {0.25f, 0.75f, 1.25f, 1.75f}) {
      // The frame run above is already in elapsed, so the first sample runs 0.25 s less one step.
      // Rounding matters because the quotient can fall just below a whole number, and truncation
      // would then drop a frame.
      const int frames = static_cast<int>(std::lround((at - elapsed) / kStep));
      Step(frames);
      elapsed += static_cast<float>(frames) * kStep;
      // The cast drops whole seconds: 1.25 leaves 0.25, which is lit, and 1.75 leaves 0.75, which
      // is dark. The samples sit a quarter second away from each change, so small rounding drift
      // cannot flip the result.
      const bool firstHalf = at - static_cast<float>(static_cast<int>(at)) < 0.5f;
      const std::string where = std::string(c.name) + " at " + std::to_string(at);
      EXPECT_FLOAT_EQ(left.intensity(), c.leftBlinks && firstHalf ? 2.0f : 0.0f) << where;
      EXPECT_FLOAT_EQ(right.intensity(), c.rightBlinks && firstHalf ? 2.0f : 0.0f) << where;
      EXPECT_EQ(arrow->activeSelf(), c.leftBlinks && firstHalf) << where;
      EXPECT_LT(lights().indicatorTimer, 1.0f) << where;
    }
    // Clearing all three switches takes the timer back to 0, so the next case begins at the start
    // of a lit half.
    lights().indicatorsLeft = lights().indicatorsRight = lights().indicatorsAll = false;
    Step();
    EXPECT_EQ(lights().indicatorTimer, 0.0f) << c.name << ": switched off, the blink starts over";
  }
}

TEST_F(LightsTest, BrakeLampsGlowWithTheLowBeamOnlyWithoutATailLamp) {
  struct Case {
    bool lowBeam;
    float brake;
    float withoutTail, withTail;
  };
  // Braking counts from an input of 0.1. With the low beam on and an input of 0.09, the lamp gives
  // a dim 0.3 if the car has no tail lamp and 0 once it has one; at 0.1 it gives the full 2.5
  // either way.
  const Case cases[] = {
      {false, 0.0f, 0.0f, 0.0f}, {true, 0.0f, 0.3f, 0.0f},  {true, 0.09f, 0.3f, 0.0f},
      {true, 0.1f, 2.5f, 2.5f},  {false, 1.0f, 2.5f, 2.5f},
  };
  Lamp brake = AddLamp(LightType::Brakelight);
  auto check = [&](bool withTail) {
    for (const Case& c : cases) {
      lights().lowBeamHeadlights = c.lowBeam;
      Brake(c.brake);
      Step();
      EXPECT_EQ(lights().brakeLights, c.brake >= 0.1f);
      EXPECT_NEAR(brake.intensity(), withTail ? c.withTail : c.withoutTail, kSame)
          << "low beam " << c.lowBeam << ", brake " << c.brake << (withTail ? ", with a tail lamp" : "");
    }
  };
  // This run must come first: adding the tail lamp sets the manager's tailLightFound, and nothing
  // in this test takes it back.
  check(false);
  AddLamp(LightType::Taillight);
  check(true);
}

TEST_F(LightsTest, BeamsAndReverseLampsFollowTheirSwitches) {
  // Keeps the lamp's own values on waking, so smoothness stays at 0.5 instead of the 0.1 a low
  // beam is given, and the beam reaches its target in one Step. Intensity would then stay at the
  // default 1, hence the explicit 2.
  auto quick = [](Kestro_Light& l) {
    l._dontResetInitialIntensity = true;
    l.intensity = 2.0f;
  };
  Lamp low = AddLamp(LightType::Headlight_LowBeam, quick);
  Lamp high = AddLamp(LightType::Headlight_HighBeam, quick);
  Lamp reverse = AddLamp(LightType::Reverselight);
  engine::GameObject* reverseGlass = engine::GameObject::Create("ReverseGlass");
  reverse.lamp->activeRendererObject = reverseGlass;
  Step();  // the car object turns its low beam on as it starts
  lights().lowBeamHeadlights = false;
  lights().highBeamHeadlights = true;
  car_.controller->reversingNow = true;
  Step();
  EXPECT_EQ(low.intensity(), 0.0f);
  EXPECT_FLOAT_EQ(high.intensity(), 2.0f);
  EXPECT_FLOAT_EQ(reverse.intensity(), 2.0f);
  EXPECT_TRUE(reverseGlass->activeSelf());
  lights().highBeamHeadlights = false;
  lights().lowBeamHeadlights = true;
  car_.controller->reversingNow = false;
  Step();
  EXPECT_FLOAT_EQ(low.intensity(), 2.0f);
  EXPECT_EQ(high.intensity(), 0.0f);
  EXPECT_EQ(reverse.intensity(), 0.0f);
  EXPECT_FALSE(reverseGlass->activeSelf());
  EXPECT_FALSE(reverse.light->enabled()) << "a dark light is switched off";
}

// ---- breakage ----

TEST_F(LightsTest, KnocksAddingUpToThreeAndAQuarterBreakALampAndItFadesOut) {
  struct Case {
    const char* name;
    std::vector<float> impulses;
    bool breakable;
    bool broken;
    float strength;
  };
  // A lamp starts at strength 100, loses 20 per unit of impulse and is broken with 35 or less
  // left. Knocks of 1, 1 and 1.25 leave 80, 60 and 35, which breaks it; two of 1.6 leave 36, which
  // does not. A 9 would take 180, so the result stops at 0. A 4 leaves 20 and breaks the lamp,
  // after which the 1 takes nothing.
  const Case cases[] = {
      {"one knock of 3.25", {3.25f}, true, true, 35.0f},
      {"three knocks adding up to 3.25", {1.0f, 1.0f, 1.25f}, true, true, 35.0f},
      {"3.2 in all", {1.6f, 1.6f}, true, false, 36.0f},
      {"a hard knock stops at nothing left", {9.0f}, true, true, 0.0f},
      {"knocks after breaking do nothing", {4.0f, 1.0f}, true, true, 20.0f},
      {"an unbreakable lamp", {9.0f}, false, false, 100.0f},
  };
  for (const Case& c : cases) {
    Lamp l =
        AddLamp(LightType::Headlight_LowBeam, [&](Kestro_Light& lamp) { lamp.isBreakable = c.breakable; });
    for (float i : c.impulses) l.lamp->OnCollision(i);
    EXPECT_EQ(l.lamp->broken, c.broken) << c.name;
    EXPECT_NEAR(l.lamp->strength, c.strength, 1e-4f) << c.name;
  }

  Lamp l = AddLamp(LightType::Headlight_LowBeam);
  lights().lowBeamHeadlights = true;
  // At smoothness 0.1 a low beam closes in on its target gradually, so many frames run before it
  // is compared with 2, and then within a thousandth rather than exactly.
  Step(150);
  ASSERT_NEAR(l.intensity(), 2.0f, 1e-3f);
  l.lamp->OnCollision(3.25f);
  // The switch stays on through the break, so the fall in brightness comes from the damage alone.
  Step();
  const float first = l.intensity();
  EXPECT_LT(first, 2.0f);
  EXPECT_GT(first, 1.0f) << "it fades rather than going out at once";
  Step(100);
  EXPECT_LT(l.intensity(), 1e-3f);
  EXPECT_LT(l.material().GetColor(Kestro_Light::EMISSION_COLOR_NAME).r, 1e-3f);

  // Repair restores the strength and clears the broken state. The low beam switch is still on, so
  // the lamp climbs back to 2 over the next frames without being switched again.
  l.lamp->OnRepair();
  EXPECT_FALSE(l.lamp->broken);
  EXPECT_EQ(l.lamp->strength, 100.0f);
  Step(150);
  EXPECT_NEAR(l.intensity(), 2.0f, 1e-3f);
}

// ---- the glow is written only when it changes ----

TEST_F(LightsTest, TheEmissionColourIsWrittenOnlyWhenItChanges) {
  Lamp tail = AddLamp(LightType::Taillight);
  lights().lowBeamHeadlights = true;
  Step(3);
  engine::Material& material = tail.material();
  ASSERT_EQ(material.GetColor(Kestro_Light::EMISSION_COLOR_NAME), engine::Color::white());
  // Anything written from now on would overwrite this mark.
  const engine::Color mark(0.1f, 0.2f, 0.3f, 1.0f);
  // The mark is written without the lamp knowing. It can last ten frames only if the lamp compares
  // the new colour with one it remembers, prevColor; a comparison with the material's colour would
  // find a difference and overwrite the mark.
  material.SetColor(Kestro_Light::EMISSION_COLOR_NAME, mark);
  Step(10);
  EXPECT_EQ(material.GetColor(Kestro_Light::EMISSION_COLOR_NAME), mark) << "steady light: no writes";
  tail.lamp->emissiveColor = engine::Color(1.0f, 0.0f, 0.0f, 1.0f);
  Step();
  EXPECT_EQ(material.GetColor(Kestro_Light::EMISSION_COLOR_NAME), engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(tail.lamp->prevColor, engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
}

}  // namespace
}  // namespace tarn
