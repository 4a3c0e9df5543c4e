/*
 * Checks the car's sound component by what can be heard. A test puts clips into the sound records,
 * changes the controller, wheel or engine values they depend on, runs a step, then finds the
 * emitters by name under the car's holder and reads their volume and pitch. Looping sounds keep
 * one emitter that is turned up and down, while shifts, tyre pops and crashes make emitters that
 * remove themselves. The engine layers are mixed by a routine that runs only when a test starts
 * it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Collision.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/drivetrain/Kestro_Nos.h"
#include "game/vehicle/effects/Kestro_Audio.h"
#include "game/vehicle/effects/Kestro_AudioSource.h"

namespace tarn {
namespace {

using test::BuildTestCar;
using test::TestCar;
using test::TestCarShape;

// Absolute tolerance for volumes and pitches, which lie between 0 and 1.5 here.
constexpr float kTol = 1e-4f;

// The length is given in sample frames at 44100 per second, so 0.5 s becomes 22050. Tests use
// short clips where an emitter has to disappear within a few steps.
engine::AudioClipPtr Clip(const std::string& name, float seconds = 5.0f) {
  return engine::AudioClip::Create(name, static_cast<int>(seconds * 44100), 2, 44100);
}

// A car with its add-ons (so its own audio component) whose per-frame work is frozen,
// so the values the sounds read are the test's own.
class AudioTest : public test::VehicleFixture {
 protected:
  AudioTest() { UseNeutralSettings(); }

  TestCar Car(glm::vec3 at = {0, 0, 0}) {
    TestCarShape shape;
    shape.addOns = true;
    shape.position = at;
    TestCar car = BuildTestCar(nullptr, shape);
    car.controller->SetCanControl(false);
    return car;
  }

  // The live emitters of that name under the car's sound holder.
  static std::vector<engine::AudioSource*> Emitters(const TestCar& car, const char* name) {
    std::vector<engine::AudioSource*> out;
    engine::Transform* holder = car.root->transform()->Find(Kestro_AudioSource::ContainerName);
    if (holder == nullptr) return out;
    // An emitter marked for destruction can still hang under the holder, so it is left out;
    // otherwise a finished one-shot would be counted as sounding.
    for (engine::Transform* t : holder->children())
      if (t->gameObject()->name() == name && !t->gameObject()->IsDestroyPending())
        if (auto* s = t->gameObject()->GetComponent<engine::AudioSource>()) out.push_back(s);
    return out;
  }
  // Gives null both when there is no such emitter and when there are several, so a non-null result
  // also proves that the sound was not created twice.
  static engine::AudioSource* Emitter(const TestCar& car, const char* name) {
    std::vector<engine::AudioSource*> all = Emitters(car, name);
    return all.size() == 1 ? all.front() : nullptr;
  }
};

TEST_F(AudioTest, ANewComponentHasTheDefaultRecords) {
  // Made on its own, without a car or settings, so these values come from the component's own
  // defaults.
  Kestro_Audio audio;
  EXPECT_EQ(audio.engineSounds.size(), 3u);
  EXPECT_EQ(audio.engineStart.localPosition, glm::vec3(0, 0, 1.5f));
  EXPECT_EQ(audio.gearboxSound.localPosition, glm::vec3(0));
  EXPECT_EQ(audio.gearboxSound.minDistance, 1.0f);
  EXPECT_EQ(audio.gearboxSound.maxDistance, 10.0f);
  EXPECT_EQ(audio.reverseSound.minPitch, 0.8f);
  EXPECT_EQ(audio.reverseSound.maxPitch, 1.0f);
  EXPECT_EQ(audio.windSound.maxVolume, 0.1f);
  EXPECT_EQ(audio.brakeSound.maxVolume, 0.1f);
  EXPECT_EQ(audio.nosSound.maxVolume, 1.0f);
  EXPECT_EQ(audio.blowSound.localPosition, glm::vec3(0, 0, -1.5f));
  EXPECT_EQ(audio.blowSound.maxDistance, 20.0f);
  EXPECT_EQ(audio.blowSound.maxVolume, 0.2f);
  EXPECT_EQ(audio.wheelDeflateSound.localPosition, glm::vec3(0, 0, 1));
  EXPECT_EQ(audio.wheelDeflateSound.minDistance, 10.0f);
  EXPECT_EQ(audio.wheelDeflateSound.maxDistance, 20.0f);
}

TEST_F(AudioTest, SettingUpTakesTheSettingsDefaultClipsAndSkipsMissingOnes) {
  engine::AudioClipPtr low = Clip("Low"), shift = Clip("Shift");
  engine::Resources::Register(std::string("Audio/Test/Low"), low);
  engine::Resources::Register(std::string("Audio/Test/Shift"), shift);
  Kestro_Settings settings;
  settings.engineLowClipOn = "Audio/Test/Low";
  settings.engineMedClipOn = "Audio/Test/Missing";
  settings.gearClips = {"Audio/Test/Shift", "Audio/Test/Missing", ""};
  Kestro_Audio audio;
  // A path with nothing registered leaves a single slot null but adds no entry to a list, so three
  // gear paths with one match give a list of one clip and no null to be picked later.
  audio.TakeDefaultClips(settings);
  EXPECT_EQ(audio.engineSounds[0].audioClipOn, low);
  EXPECT_EQ(audio.engineSounds[1].audioClipOn, nullptr);
  EXPECT_EQ(audio.gearboxSound.audioClips, Kestro_Audio::ClipList{shift});
  EXPECT_EQ(audio.windSound.audioClips, nullptr);
}

// ---- gear shift and reverse ----

TEST_F(AudioTest, AGearChangePlaysOneShiftAndAMutedGearboxPlaysNothing) {
  TestCar car = Car();
  car.audio->gearboxSound.audioClips = {Clip("ShiftA", 0.5f), Clip("ShiftB", 0.5f)};
  car.audio->gearboxSound.localPosition = {0, 0.5f, -1};
  Step();
  EXPECT_TRUE(Emitters(car, Kestro_Audio::GearShiftName).empty()) << "no change yet";

  // The component notices a shift by comparing this with its lastGear, so writing the field is
  // enough to set off the sound.
  car.controller->currentGear = 2;
  Step();
  engine::AudioSource* shift = Emitter(car, Kestro_Audio::GearShiftName);
  ASSERT_NE(shift, nullptr);
  EXPECT_TRUE(shift->isPlaying());
  EXPECT_FALSE(shift->loop());
  EXPECT_EQ(shift->transform()->localPosition(), glm::vec3(0, 0.5f, -1));
  EXPECT_EQ(car.audio->lastGear, 2);
  Step(3);
  EXPECT_EQ(Emitters(car, Kestro_Audio::GearShiftName).size(), 1u) << "one per change";
  // The clip lasts 0.5 s and 30 steps cover 0.6 s.
  Step(30);
  EXPECT_TRUE(Emitters(car, Kestro_Audio::GearShiftName).empty()) << "gone once played";

  car.audio->muteGearbox = true;
  car.controller->currentGear = 3;
  Step(2);
  EXPECT_TRUE(Emitters(car, Kestro_Audio::GearShiftName).empty());
  // While muted the change is not recorded either, so lastGear stays at the gear that was last
  // heard.
  EXPECT_EQ(car.audio->lastGear, 2);
}

TEST_F(AudioTest, ReverseWhineFollowsTheBackwardSpeed) {
  TestCar car = Car();
  car.audio->reverseSound.audioClips = Clip("Reverse");
  car.audio->reverseSound.maxVolume = 0.8f;
  struct Case {
    float speed;  // km/h
    float volume, pitch;
  };
  // Volume and pitch rise together up to 40 km/h backwards and then stay: -20 is half way, giving
  // 0.8 * 0.5 = 0.4 and a pitch half way from 0.8 to 1.0. Forward or at rest the volume is 0, yet
  // the same emitter keeps running at its lowest pitch.
  for (const Case& c : {Case{-40, 0.8f, 1.0f}, Case{-90, 0.8f, 1.0f}, Case{-20, 0.4f, 0.9f},
                        Case{30, 0, 0.8f}, Case{0, 0, 0.8f}}) {
    car.controller->speed = c.speed;
    Step();
    engine::AudioSource* whine = Emitter(car, Kestro_Audio::ReverseName);
    ASSERT_NE(whine, nullptr) << c.speed;
    EXPECT_TRUE(whine->loop());
    EXPECT_TRUE(whine->isPlaying());
    EXPECT_NEAR(whine->volume(), c.volume, kTol) << c.speed;
    EXPECT_NEAR(whine->pitch(), c.pitch, kTol) << c.speed;
  }
}

// ---- wheels ----

TEST_F(AudioTest, AFlatTyreRumblesWithTheWheelsAndKeepsPlayingSilentlyInTheAir) {
  // The car starts six metres up, so the first checks run in the air and the later ones after it
  // has landed.
  TestCar car = Car({0, 6, 0});
  car.audio->wheelFlatSound.audioClips = Clip("Flat");
  car.audio->wheelDeflateSound.audioClips = Clip("Pop", 0.3f);
  // Negative on purpose: the rumble uses the size of the wheel speed. At 600 it reaches 0.6, and
  // 5000 is capped at 1.
  car.controller->tractionWheelRPM2EngineRPM = -600.0f;
  Step(3);
  EXPECT_TRUE(Emitters(car, Kestro_Audio::FlatName).empty()) << "no flat tyre yet";

  car.wheels[2]->Deflate();
  // Checked before any step, since the pop starts inside the Deflate call, while the rumble needs
  // the next step.
  EXPECT_EQ(Emitters(car, Kestro_Audio::DeflateName).size(), 1u);
  Step();
  ASSERT_FALSE(car.controller->IsGrounded());
  engine::AudioSource* flat = Emitter(car, Kestro_Audio::FlatName);
  ASSERT_NE(flat, nullptr);
  EXPECT_TRUE(flat->isPlaying()) << "still playing in the air";
  EXPECT_EQ(flat->volume(), 0.0f);
  EXPECT_EQ(flat->minDistance(), 1.0f);
  EXPECT_EQ(flat->maxDistance(), 15.0f);

  Seconds(3.0f, kStep);  // landed and settled
  ASSERT_TRUE(car.controller->IsGrounded());
  EXPECT_NEAR(flat->volume(), 0.6f, kTol);
  car.controller->tractionWheelRPM2EngineRPM = 5000.0f;
  Step();
  EXPECT_NEAR(flat->volume(), 1.0f, kTol) << "never above full";

  car.wheels[2]->Inflate();
  Step();
  EXPECT_FALSE(flat->isPlaying());
  // The same pointer must come back, which shows the emitter was stopped and not destroyed and
  // made anew.
  EXPECT_EQ(Emitter(car, Kestro_Audio::FlatName), flat) << "kept for the next flat";
}

TEST_F(AudioTest, BrakesSquealOnlyWhileTheFrontWheelsTurnUnderBraking) {
  TestCar car = Car();
  car.audio->brakeSound.audioClips = Clip("Squeal");
  car.audio->brakeSound.maxVolume = 1.0f;
  Step(30);  // settled
  car.body->SetVelocity({0, 0, 8});
  Step(10);  // rolling
  engine::AudioSource* squeal = Emitter(car, Kestro_Audio::BrakeName);
  ASSERT_NE(squeal, nullptr);
  EXPECT_EQ(squeal->volume(), 0.0f);
  // A light brake that keeps the wheels turning; each front wheel takes half the
  // axle's share, so the pair reads a tenth of the axle's maximum.
  car.front->isBrake = true;
  car.controller->brakeInput_P = 0.2f;
  Step(2);
  // Turning wheels are one half of the condition for a squeal, so a brake strong enough to lock
  // them would make the volume check below meaningless.
  ASSERT_GT(car.colliders[0]->rpm(), 50.0f);
  ASSERT_GT(car.colliders[1]->rpm(), 50.0f);
  EXPECT_NEAR(squeal->volume(), 0.1f, 1e-3f);

  car.controller->brakeInput_P = 0.0f;
  Step(2);
  EXPECT_EQ(squeal->volume(), 0.0f) << "turning without braking";

  // Full braking with the wheels at rest would be the loudest case if only the brake torque
  // counted; the volume has to fade with the wheel speed.
  car.body->SetVelocity({0, 0, 0});
  car.controller->brakeInput_P = 1.0f;
  Step(60);
  EXPECT_NEAR(squeal->volume(), 0.0f, 0.01f) << "braking at rest";
}

// ---- nitrous and wind ----

TEST_F(AudioTest, NitrousIsHeardWhileInUseAndWindGrowsWithSpeed) {
  TestCar car = Car();
  car.audio->nosSound.audioClips = Clip("NOS");
  car.audio->windSound.audioClips = Clip("Wind");
  car.audio->windSound.maxVolume = 0.1f;
  car.controller->engineRunning(true);
  car.controller->speed = 100.0f;
  Step(2);
  engine::AudioSource* nos = Emitter(car, Kestro_Audio::NosName);
  engine::AudioSource* wind = Emitter(car, Kestro_Audio::WindName);
  ASSERT_NE(nos, nullptr);
  ASSERT_NE(wind, nullptr);
  EXPECT_EQ(nos->volume(), 0.0f);
  // Wind reaches its record's volume at 200 km/h, so 100 gives half of 0.1. The later -300 uses
  // the size of the speed and is capped at 0.1.
  EXPECT_NEAR(wind->volume(), 0.05f, kTol);

  // Nitrous is asked for together with full throttle, and the engine was set running above; the
  // check on nosInUse makes sure it really started before its sound is judged.
  car.controller->nosInput_P = 1.0f;
  car.controller->throttleInput_V = 1.0f;
  Step(2);
  ASSERT_TRUE(car.nos->nosInUse);
  EXPECT_EQ(nos->volume(), 1.0f);

  car.controller->speed = -300.0f;
  Step();
  EXPECT_NEAR(wind->volume(), 0.1f, kTol) << "either direction, never above the record's volume";
}

// ---- crashes ----

TEST_F(AudioTest, ACrashIsAsLoudAsItsImpulseUpToFullAt20000) {
  TestCar car = Car();
  Step();
  engine::Collision hit;
  hit.impulse = {0, 0, 30000};
  car.audio->OnCollision(hit);
  EXPECT_TRUE(Emitters(car, Kestro_Audio::CrashName).empty()) << "no crash clips";

  car.audio->crashSound.audioClips = {Clip("CrashA", 1.0f), Clip("CrashB", 1.0f)};
  struct Case {
    glm::vec3 impulse;
    float volume;
  };
  // Volume is the length of the impulse divided by 20000: 5000 gives 0.25. The second case has no
  // axis above 16000, but its length is exactly 20000, so it tells the length from the largest
  // component.
  for (const Case& c : {Case{{0, 0, 5000}, 0.25f}, Case{{12000, 0, -16000}, 1.0f}, Case{{0, 20000, 0}, 1.0f},
                        Case{{0, 0, 90000}, 1.0f}}) {
    hit.impulse = c.impulse;
    car.audio->OnCollision(hit);
    std::vector<engine::AudioSource*> crashes = Emitters(car, Kestro_Audio::CrashName);
    ASSERT_FALSE(crashes.empty());
    // No step runs between the hits, so earlier crashes are still there and the newest is the last
    // child. The lookup for a single emitter would return null here.
    engine::AudioSource* crash = crashes.back();
    EXPECT_NEAR(crash->volume(), c.volume, kTol);
    EXPECT_TRUE(crash->isPlaying());
    // Either clip may be picked, so the test accepts both.
    EXPECT_TRUE(crash->clip()->name == "CrashA" || crash->clip()->name == "CrashB");
  }
  Step(60);
  EXPECT_TRUE(Emitters(car, Kestro_Audio::CrashName).empty()) << "one-shots remove themselves";
}

// ---- the showroom ----

TEST_F(AudioTest, TheMainMenuCarMakesNoSound) {
  engine::SceneManager::RegisterScene(0, "Menu", [] {});
  // Loading scene 0 is what makes the component see itself as a menu car, so it must happen before
  // the car is built. The scene's own set-up is empty, hence the ground is laid again afterwards.
  engine::SceneManager::LoadScene(0);
  test::BuildFlatGround();
  TestCar car = Car();
  ASSERT_TRUE(car.audio->isMainMenu);
  // Every sound tried below has a clip and a cause, so silence can only come from the menu check
  // and not from a missing clip.
  car.audio->windSound.audioClips = Clip("Wind");
  car.audio->crashSound.audioClips = {Clip("Crash")};
  car.audio->wheelDeflateSound.audioClips = Clip("Pop");
  car.controller->speed = 120.0f;
  Step(3);
  engine::Collision hit;
  hit.impulse = {0, 0, 30000};
  car.audio->OnCollision(hit);
  car.wheels[0]->Deflate();
  engine::Transform* holder = car.root->transform()->Find(Kestro_AudioSource::ContainerName);
  ASSERT_NE(holder, nullptr);
  for (engine::Transform* t : holder->children())
    EXPECT_EQ(t->gameObject()->name(), Kestro_WheelCollider::SkidSoundName)
        << "only the wheels' own emitters";
}

// ---- the engine layers, kept but not run ----

TEST_F(AudioTest, EngineLayerRoutineMixesTheLayersByEngineSpeedAndFuel) {
  TestCar car = Car();
  Kestro_Audio& audio = *car.audio;
  for (std::size_t i = 0; i < audio.engineSounds.size(); ++i) {
    audio.engineSounds[i].audioClipOn = Clip("On" + std::to_string(i));
    audio.engineSounds[i].audioClipOff = Clip("Off" + std::to_string(i));
  }
  audio.engineStart.audioClips = Clip("Start", 0.8f);
  audio.turboSound.audioClips = Clip("Turbo");
  audio.blowSound.audioClips = {Clip("Blow", 0.4f)};
  // Left enabled, the engine would overwrite the speed, fuel and turbo values set here.
  car.engine->SetEnabled(false);  // its values are the test's own
  car.controller->engineRPM = 4000.0f;
  car.controller->maxEngineRPM = 8000.0f;
  car.controller->fuelInput_V = 0.75f;
  car.controller->engineStarting(true);
  car.engine->turboChargePsi = 6.0f;
  car.engine->maxTurboChargePsi = 12.0f;
  Step(5);
  EXPECT_TRUE(Emitters(car, "Engine Sound On AudioSource 0").empty()) << "nothing runs the routine";
  EXPECT_TRUE(Emitters(car, Kestro_Audio::EngineStartName).empty());

  // One step after starting the routine is enough for it to make its emitters and set them for the
  // first time.
  engine::StartCoroutine(audio, audio.EngineSoundsRoutine());
  Step();
  EXPECT_EQ(Emitters(car, Kestro_Audio::EngineStartName).size(), 1u);
  struct Expect {
    float on, off;
  };
  // Bands 0-3000, 2500-5500, 5000-8000, volumes 0.2-1, at 4000 rpm: the low layer fades
  // out by a third above its band, the middle one sits half way, the high one below.
  const Expect expected[] = {{1.0f * 2 / 3 * 0.75f, 1.0f * 2 / 3 * 0.25f},
                             {0.6f * 0.75f, 0.6f * 0.25f},
                             {0.2f * 0.75f, 0.2f * 0.25f}};
  // Fuel splits each layer between its on and off clip, 0.75 to 0.25. The low layer is at 2/3,
  // giving 0.5 and 0.1667; the middle one is half way from 0.2 to 1, so 0.6 gives 0.45 and 0.15;
  // the high one rests at 0.2, giving 0.15 and 0.05.
  for (int i = 0; i < 3; ++i) {
    engine::AudioSource* on = Emitter(car, ("Engine Sound On AudioSource " + std::to_string(i)).c_str());
    engine::AudioSource* off = Emitter(car, ("Engine Sound Off AudioSource " + std::to_string(i)).c_str());
    ASSERT_NE(on, nullptr) << i;
    ASSERT_NE(off, nullptr) << i;
    EXPECT_TRUE(on->loop() && on->isPlaying());
    EXPECT_NEAR(on->volume(), expected[i].on, kTol) << i;
    EXPECT_NEAR(off->volume(), expected[i].off, kTol) << i;
    EXPECT_NEAR(on->pitch(), 1.0f, kTol) << "half the maximum speed: half way from 0.5 to 1.5";
    EXPECT_EQ(off->pitch(), on->pitch());
  }
  engine::AudioSource* turbo = Emitter(car, Kestro_Audio::TurboName);
  ASSERT_NE(turbo, nullptr);
  // The turbo volume is the charge over its maximum, 6 / 12.
  EXPECT_NEAR(turbo->volume(), 0.5f, kTol);
  EXPECT_TRUE(Emitters(car, Kestro_Audio::BlowName).empty());

  // The flag stays true over both steps, so the play count tells whether the sound starts again on
  // every step. The 0.4 s clip is still running at the second check.
  car.engine->turboBlowOut = true;
  Step();
  engine::AudioSource* blow = Emitter(car, Kestro_Audio::BlowName);
  ASSERT_NE(blow, nullptr);
  EXPECT_TRUE(blow->isPlaying());
  EXPECT_EQ(blow->playCount(), 1);
  Step();
  EXPECT_EQ(blow->playCount(), 1) << "not again while it sounds";

  // The list is emptied at once, and the emitters are looked up after one more step, which shows
  // that they are gone and that none has been made again.
  audio.DisableEngineSounds();
  EXPECT_TRUE(audio.engineSounds.empty());
  Step();
  EXPECT_TRUE(Emitters(car, "Engine Sound On AudioSource 0").empty());
  EXPECT_TRUE(Emitters(car, "Engine Sound Off AudioSource 2").empty());
}

}  // namespace
}  // namespace tarn
