/*
 * Checks a police car's signal: a glowing material slot, particle systems and a siren, switched
 * together by a direct call to the handler or by the HUD button's event. The handler copies the
 * glowing material as it wakes, so one car can light up without the others. It makes its siren
 * when first switched on with sound, under the main camera rather than the car, so the fixture
 * creates a tagged camera first. Tests of what happens at start run Tick before checking.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/modes/PoliceSignalButton.h"
#include "game/vehicle/effects/PoliceSignalHandler.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;

const engine::Color kBlue{0.1f, 0.3f, 1.0f, 1.0f};

// A police car as its template makes it: lights whose second material glows, two
// particle systems, a siren clip; and the scene's main camera.
class PoliceSignalTest : public test::AppFixture {
 protected:
  PoliceSignalTest() {
    glow->SetName("Police Glow");
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag(engine::Camera::kMainCameraTag);
    camera = cam->AddComponent<engine::Camera>();
  }

  struct PoliceCar {
    GameObject* root = nullptr;
    PoliceSignalHandler* handler = nullptr;
    engine::MeshRenderer* lights = nullptr;
    std::vector<engine::ParticleSystem*> particles;
    engine::Material& Glowing() const { return *lights->sharedMaterials()[1]; }
  };

  PoliceCar Build(const std::string& name = "Police") {
    PoliceCar car;
    car.root = GameObject::Create(name);
    // Inactive until the handler's fields are filled, since it copies the material at
    // materialIndex as it wakes.
    car.root->SetActive(false);
    GameObject* lights = GameObject::Create("Lights");
    lights->transform()->SetParent(car.root->transform(), false);
    car.lights = lights->AddComponent<engine::MeshRenderer>();
    car.lights->SetSharedMaterials({body, glow});
    for (const char* p : {"Flash L", "Flash R"}) {
      GameObject* node = GameObject::Create(p);
      node->transform()->SetParent(car.root->transform(), false);
      auto* system = node->AddComponent<engine::ParticleSystem>();
      // With playOnAwake off, a system found playing was started by the handler and not by its own
      // waking.
      system->main().playOnAwake = false;
      car.particles.push_back(system);
    }
    car.handler = car.root->AddComponent<PoliceSignalHandler>();
    car.handler->signalSound = siren;
    car.handler->lightRenderer = car.lights;
    car.handler->materialIndex = 1;
    car.handler->emissionColor = kBlue;
    car.handler->soundVolume = 0.7f;
    // The null between the two systems puts a gap in the list: the handler has to skip it and
    // still switch the second one.
    car.handler->particles = {car.particles[0], nullptr, car.particles[1]};
    car.root->SetActive(true);
    return car;
  }

  static bool Lit(const engine::Material& m) {
    return m.IsKeywordEnabled(PoliceSignalHandler::EmissionKeyword);
  }
  static bool ParticlesPlaying(const PoliceCar& car) {
    return car.particles[0]->isPlaying() && car.particles[1]->isPlaying();
  }
  // Not the negation of ParticlesPlaying: with one system running and one stopped both return
  // false, so a half-switched signal fails either check.
  static bool ParticlesStopped(const PoliceCar& car) {
    return !car.particles[0]->isPlaying() && !car.particles[1]->isPlaying();
  }
  // Null until a handler has made the first siren, which tests use to show that no sound was set
  // up. The search starts at the camera member, so that must be the current scene's camera.
  engine::Transform* CameraSounds() const { return camera->transform()->Find("All Audio Sources"); }

  engine::MaterialPtr body = engine::Material::Create("Lit/Classic");
  engine::MaterialPtr glow = engine::Material::Create("Lit/Classic");
  engine::AudioClipPtr siren = engine::AudioClip::Create("Siren", 44100 * 3, 2, 44100);
  engine::Camera* camera = nullptr;
};

TEST_F(PoliceSignalTest, EachCarGlowsOnItsOwnCopyOfTheMaterial) {
  PoliceCar a = Build("Police A");
  PoliceCar b = Build("Police B");
  EXPECT_EQ(a.lights->sharedMaterials()[0], body) << "only the glowing slot is copied";
  EXPECT_NE(a.lights->sharedMaterials()[1], glow);
  EXPECT_NE(a.lights->sharedMaterials()[1], b.lights->sharedMaterials()[1]);
  EXPECT_EQ(a.Glowing().name(), "Police Glow");

  a.handler->SoundToogle(true);
  EXPECT_TRUE(Lit(a.Glowing()));
  EXPECT_EQ(a.Glowing().GetColor(PoliceSignalHandler::EmissionColorProperty), kBlue);
  EXPECT_FALSE(Lit(b.Glowing()));
  EXPECT_FALSE(Lit(*glow)) << "the authored material is untouched";

  // A slot that already is the renderer's own copy, and an index past the slots.
  glow->SetName("Police Glow Instance");
  // Cars A and B already hold their copies, so the new name affects only the car built here, whose
  // slot keeps glow itself.
  PoliceCar own = Build("Police C");
  EXPECT_EQ(own.lights->sharedMaterials()[1], glow);
  GameObject* odd = GameObject::Create("Odd");
  odd->SetActive(false);
  auto* handler = odd->AddComponent<PoliceSignalHandler>();
  handler->lightRenderer = a.lights;
  // The renderer has two materials, so slot 5 does not exist; waking and switching on must both
  // get by without logging an error.
  handler->materialIndex = 5;
  odd->SetActive(true);
  handler->SoundToogle(true);
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(PoliceSignalTest, OnAndOffSwitchLightsSirenAndParticlesAndTheSirenIsMadeOnce) {
  PoliceCar car = Build();
  car.handler->SoundToogle(true);
  // This local hides the fixture's clip of the same name, which is why the clip is reached through
  // this-> below.
  engine::AudioSource* siren = car.handler->clickSound.Get();
  ASSERT_NE(siren, nullptr);
  ASSERT_NE(CameraSounds(), nullptr);
  EXPECT_EQ(siren->transform()->parent(), CameraSounds()) << "on the camera, not on the car";
  EXPECT_EQ(siren->gameObject()->name(), "Siren");
  EXPECT_EQ(siren->clip(), this->siren);
  EXPECT_TRUE(siren->loop());
  EXPECT_TRUE(siren->isPlaying());
  EXPECT_FLOAT_EQ(siren->volume(), 0.7f);
  EXPECT_EQ(siren->spatialBlend(), 0.0f);
  EXPECT_TRUE(ParticlesPlaying(car));

  car.handler->SoundToogle(false);
  EXPECT_FALSE(Lit(car.Glowing()));
  EXPECT_EQ(car.Glowing().GetColor(PoliceSignalHandler::EmissionColorProperty), engine::Color::black());
  EXPECT_FALSE(siren->isPlaying());
  EXPECT_TRUE(ParticlesStopped(car));
  Tick();

  car.handler->SoundToogle(true);
  EXPECT_EQ(car.handler->clickSound.Get(), siren) << "resumed, not made again";
  EXPECT_TRUE(siren->isPlaying());
  EXPECT_EQ(CameraSounds()->childCount(), 1u);
}

TEST_F(PoliceSignalTest, SwitchingOffBeforeEverOnPausesNothingAndLeavesTheLightsOff) {
  PoliceCar car = Build();
  // No siren has been made yet, so switching off meets a null clickSound and must not create one
  // either.
  car.handler->SoundToogle(false);
  EXPECT_EQ(car.handler->clickSound.Get(), nullptr);
  EXPECT_EQ(CameraSounds(), nullptr);
  EXPECT_FALSE(Lit(car.Glowing()));
  EXPECT_TRUE(ParticlesStopped(car));
}

TEST_F(PoliceSignalTest, TheShowroomShowsLightsAndParticlesWithoutSound) {
  engine::SceneManager::RegisterScene(0, "Menu", [] {});
  engine::SceneManager::LoadScene(0);
  // The fixture's camera was made before the scene load, so a new one is tagged and stored;
  // CameraSounds would otherwise search under the old one.
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag(engine::Camera::kMainCameraTag);
  camera = cam->AddComponent<engine::Camera>();
  int shown = 0;
  // Subscribed before the car is built, since the event is raised as the handler starts and a
  // later listener would miss it.
  auto sub = PoliceSignalHandler::ShowSignalButton().Subscribe([&] { ++shown; });
  PoliceCar car = Build();
  // The first frame starts the handler, and in this scene that alone lights the signal: the test
  // neither calls SoundToogle nor presses the button.
  Tick();
  EXPECT_TRUE(Lit(car.Glowing()));
  EXPECT_TRUE(ParticlesPlaying(car));
  EXPECT_EQ(car.handler->clickSound.Get(), nullptr);
  EXPECT_EQ(CameraSounds(), nullptr);
  EXPECT_EQ(shown, 1) << "the button is told at start";
}

TEST_F(PoliceSignalTest, TheHudButtonSwitchesEveryEnabledSignal) {
  int shown = 0;
  auto sub = PoliceSignalHandler::ShowSignalButton().Subscribe([&] { ++shown; });
  PoliceCar a = Build("Police A");
  PoliceCar b = Build("Police B");
  PoliceCar off = Build("Police Off");
  // Disabled before its first Tick, this handler does not start, so shown is 2 for three cars.
  off.handler->SetEnabled(false);
  Tick();
  EXPECT_EQ(shown, 2) << "every started handler shows the button";
  EXPECT_FALSE(Lit(a.Glowing())) << "a driving scene starts dark";

  PoliceSignalButton::RaisePress(true);
  EXPECT_TRUE(Lit(a.Glowing()));
  EXPECT_TRUE(Lit(b.Glowing()));
  EXPECT_FALSE(Lit(off.Glowing()));
  EXPECT_EQ(CameraSounds()->childCount(), 2u) << "one siren per car";
  EXPECT_EQ(off.handler->clickSound.Get(), nullptr);

  PoliceSignalButton::RaisePress(false);
  EXPECT_FALSE(Lit(a.Glowing()));
  EXPECT_FALSE(b.handler->clickSound->isPlaying());

  // Both cars are dark at this point, so if this one still listened, the next press would light it
  // again as the first press did.
  b.root->SetActive(false);  // stops listening
  PoliceSignalButton::RaisePress(true);
  EXPECT_TRUE(Lit(a.Glowing()));
  EXPECT_FALSE(Lit(b.Glowing()));
}

}  // namespace
}  // namespace tarn
