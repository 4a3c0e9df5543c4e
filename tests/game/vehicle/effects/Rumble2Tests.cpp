/*
 * Exercises the bridge that copies a car's state into engine sound sets and picks which set is
 * active by the camera's mode. The fixture builds the registry, camera, car, two sets and an
 * uninitialised bridge; each test adjusts them, mostly calls Init, and then writes car values and
 * steps frames. Init links the sets to the listener and car and silences the car's own sounds,
 * while choosing a set and feeding it waits for the following steps. Checks therefore read the
 * sets' fields after a Step, not straight after a value is written.
 */
#include <gtest/gtest.h>

#include <string>

#include "../support/VehicleFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/EngineSound.h"
#include "engine/camera/Camera.h"
#include "game/scene/run/Linker.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/effects/Kestro_Audio.h"
#include "game/vehicle/effects/Kestro_AudioSource.h"
#include "game/vehicle/effects/Kestro_Rumble2.h"

namespace tarn {
namespace {

using test::TestCar;

engine::AudioClipPtr Clip(const std::string& name) {
  return engine::AudioClip::Create(name, 44100 * 4, 2, 44100);
}

// A scene registry, the player camera (rig with an engine camera that carries the
// listener) and a car with its own audio, two sound sets (outside, interior) and the
// bridge. The car's per-frame work is frozen, so the values fed are the test's own.
class Rumble2Test : public test::VehicleFixture {
 protected:
  Rumble2Test() {
    UseNeutralSettings();
    // The registry comes before the camera because nothing in the fixture fills its Kestro_Camera
    // slot by hand, yet Init must find the camera there.
    engine::GameObject::Create("Linker")->AddComponent<Linker>();
    engine::GameObject* rig = engine::GameObject::Create("Camera");
    camera = rig->AddComponent<Kestro_Camera>();
    engine::GameObject* view = engine::GameObject::Create("Actual Camera");
    view->transform()->SetParent(rig->transform(), false);
    camera->actualCamera = view->AddComponent<engine::Camera>();
    listener = view->AddComponent<engine::AudioListener>();

    test::TestCarShape shape;
    shape.addOns = true;
    car = test::BuildTestCar(nullptr, shape);
    car.controller->SetCanControl(false);
    car.controller->maximumSpeed = 210.0f;
    // Order matters: index 0 is the outside set and index 1 the interior one, and the tests
    // compare currentActiveSet with these positions.
    for (const char* name : {"Outside", "Interior"}) {
      engine::GameObject* node = engine::GameObject::Create(name);
      node->transform()->SetParent(car.root->transform(), false);
      auto* set = node->AddComponent<engine::EngineSound>();
      set->settings.layers = {engine::EngineSoundLayer{"Mid", Clip(name)}};
      sets.push_back(set);
    }
    // Init is left to each test so that it can first change the set list, the engine limits or the
    // registry, all of which Init reads.
    bridge = car.root->AddComponent<Kestro_Rumble2>();
    bridge->kestro = car.controller;
    bridge->rumble2 = {sets[0], sets[1]};
  }

  Kestro_Camera* camera = nullptr;
  engine::AudioListener* listener = nullptr;
  TestCar car;
  std::vector<engine::EngineSound*> sets;
  Kestro_Rumble2* bridge = nullptr;
};

TEST_F(Rumble2Test, InitLinksTheSetsAndSilencesTheCarsOwnEngineAndGearSounds) {
  // The gearbox starts with a clip so that the empty list checked after Init proves it was
  // cleared, not merely never filled.
  car.audio->gearboxSound.audioClips = {Clip("Shift")};
  // Init puts the sets' limit 100 above the engine's own maximum: 7200 gives the 7300 expected
  // below.
  car.engine->maxEngineRPM = 7200.0f;
  bridge->Init();
  EXPECT_EQ(bridge->kestroCamera.Get(), camera);
  for (engine::EngineSound* set : sets) {
    EXPECT_EQ(set->audioListener.Get(), listener);
    EXPECT_EQ(set->car.Get(), car.root);
    EXPECT_EQ(set->rpmLimit, 7300.0f);
    EXPECT_EQ(set->maxCarSpeed, 210.0f);
  }
  EXPECT_TRUE(car.audio->engineSounds.empty());
  EXPECT_TRUE(car.audio->muteGearbox);
  EXPECT_TRUE(car.audio->gearboxSound.audioClips.empty());

  // A gear change would normally create a shift emitter under the audio container. The container
  // must exist, or the missing child would prove nothing.
  car.controller->currentGear = 3;
  Step(3);
  engine::Transform* holder = car.root->transform()->Find(Kestro_AudioSource::ContainerName);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->Find(Kestro_Audio::GearShiftName), nullptr) << "shifts make no sound";

  // Changed after Init, so the new 180 can reach the set only through the per-frame feed.
  car.controller->maximumSpeed = 180.0f;
  Step();
  EXPECT_EQ(sets[0]->maxCarSpeed, 180.0f) << "the active set follows the top speed";
}

TEST_F(Rumble2Test, TwoSetsFollowTheCameraModeFromTheFirstLateUpdate) {
  bridge->Init();
  // Init links the sets but chooses none. The choice falls in the first step, when the camera's
  // mode is read.
  EXPECT_EQ(bridge->currentActiveSet, Kestro_Rumble2::NoSet);
  Step();
  EXPECT_EQ(bridge->currentActiveSet, 0);
  EXPECT_TRUE(sets[0]->gameObject()->activeSelf());
  EXPECT_FALSE(sets[1]->gameObject()->activeSelf());

  // With two sets FPS selects index 1 and TOP goes back to index 0. Switching is done by
  // activating one set's object and deactivating the other's.
  camera->cameraMode = CameraMode::FPS;
  Step();
  EXPECT_EQ(bridge->currentActiveSet, 1);
  EXPECT_FALSE(sets[0]->gameObject()->activeSelf());
  EXPECT_TRUE(sets[1]->gameObject()->activeSelf());

  camera->cameraMode = CameraMode::TOP;
  Step();
  EXPECT_EQ(bridge->currentActiveSet, 0);
  EXPECT_TRUE(sets[0]->gameObject()->activeSelf());
}

TEST_F(Rumble2Test, OneSetServesEveryCameraMode) {
  // With a single set FPS must not lead to index 1, which would be past the end of the list; index
  // 0 is used for that mode as well.
  bridge->rumble2 = {sets[0]};
  bridge->Init();
  camera->cameraMode = CameraMode::FPS;
  Step(3);
  EXPECT_EQ(bridge->currentActiveSet, 0);
  EXPECT_TRUE(sets[0]->gameObject()->activeSelf());
  EXPECT_TRUE(sets[1]->gameObject()->activeSelf()) << "not the bridge's set: left alone";
}

TEST_F(Rumble2Test, TheGasPedalAndReversingFlagsFollowThrottleDirectionAndShifts) {
  bridge->Init();
  car.gearbox->automaticTransmission = false;
  car.controller->engineRunning(true);
  // This step makes set 0 active before the cases run, since only the active set receives values.
  Step();
  ASSERT_EQ(bridge->currentActiveSet, 0);
  engine::EngineSound& set = *sets[0];
  // The first four fields are inputs, reverseOption being written to the set's own reverseGear
  // setting. The last two are the flags expected after one step.
  struct Case {
    int direction;
    float throttle;
    bool shifting, reverseOption;
    bool gas, reversing;
  };
  // Gas needs throttle outside the dead zone and no shift under way; in reverse, a throttle of
  // -0.5 counts as pressed. Reversing needs both direction -1 and the set's option, and a shift
  // does not clear it, so the sixth row expects no gas but still reversing.
  const Case cases[] = {
      {1, 0.005f, false, false, false, false},  // inside the dead zone
      {1, 0.5f, true, false, false, false},     // shifting
      {1, 0.5f, false, false, true, false},
      {-1, -0.5f, false, false, true, false},  // reverse without the option
      {-1, -0.5f, false, true, true, true},
      {-1, -0.5f, true, true, false, true},  // shifting in reverse
      {1, 0.5f, false, true, true, false},   // forward again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.direction) + " " + std::to_string(c.throttle) +
                 (c.shifting ? " shifting" : ""));
    // Starting from the opposite of the expected value means the bridge has to write the flag in
    // every case; a skipped write would fail the check.
    set.gasPedalPressed = !c.gas;
    set.reversing = c.direction == 1;  // the opposite of what reverse may set
    set.settings.reverseGear = c.reverseOption;
    car.controller->direction = c.direction;
    car.controller->throttleInput_P = c.throttle;
    car.gearbox->shiftingNow = c.shifting;
    Step();
    EXPECT_EQ(set.gasPedalPressed, c.gas);
    EXPECT_EQ(set.reversing, c.reversing);
    EXPECT_EQ(set.shifting, c.shifting);
  }
}

TEST_F(Rumble2Test, WithTheEngineOffTheActiveSetsRPMStaysZero) {
  bridge->Init();
  car.controller->engineRPM = 3200.0f;
  // Speed is signed and negative when rolling backwards, but the set gets its magnitude, so -30
  // arrives as 30. It is fed even with the engine off, unlike the RPM.
  car.controller->speed = -30.0f;
  car.controller->engineRunning(false);
  Step(3);
  EXPECT_EQ(sets[0]->engineRPM, 0.0f);
  EXPECT_EQ(sets[0]->carSpeed, 30.0f);

  car.controller->engineRunning(true);
  Step();
  EXPECT_EQ(sets[0]->engineRPM, 3200.0f);

  // The set still holds 3200 from the step before, so reading 0 afterwards shows that the bridge
  // wrote to it although the component is disabled.
  sets[0]->SetEnabled(false);
  car.controller->engineRunning(false);
  Step();
  EXPECT_EQ(sets[0]->engineRPM, 0.0f) << "a disabled set is still zeroed";
  EXPECT_EQ(sets[1]->engineRPM, 0.0f) << "only the active set is fed";
}

TEST_F(Rumble2Test, AnEmptyRumble2FeedsNothing) {
  // Emptied before Init, so neither set is linked and the steps have no index to pick. The bridge
  // must get through this without logging an error.
  bridge->rumble2.clear();
  bridge->Init();
  Step(5);
  EXPECT_EQ(bridge->currentActiveSet, Kestro_Rumble2::NoSet) << "no set to choose";
  EXPECT_TRUE(log().Errors().empty());
  for (engine::EngineSound* set : sets) EXPECT_FALSE(set->linked());
}

TEST_F(Rumble2Test, ABridgeNobodyInitialisedOrWithoutACameraStaysIdle) {
  // A running engine at 3000 RPM gives the bridge something to pass on, so the idle sets below are
  // not just the result of a silent car.
  car.controller->engineRunning(true);
  car.controller->engineRPM = 3000.0f;
  Step(5);  // the showroom car: never initialised
  EXPECT_EQ(bridge->currentActiveSet, Kestro_Rumble2::NoSet);
  for (engine::EngineSound* set : sets) {
    EXPECT_FALSE(set->linked());
    EXPECT_EQ(set->transform()->childCount(), 0u) << "no emitters";
  }

  // Clearing the slot before Init leaves the bridge without a camera. Init then skips linking the
  // sets but still mutes the gearbox, so the two parts do not depend on each other.
  Linker::Instance()->Kestro_Camera = nullptr;
  bridge->Init();
  Step(5);
  EXPECT_EQ(bridge->currentActiveSet, Kestro_Rumble2::NoSet);
  EXPECT_EQ(sets[0]->engineRPM, 0.0f);
  EXPECT_FALSE(sets[0]->linked());
  EXPECT_TRUE(car.audio->muteGearbox) << "the car's own sounds are still handed over";
}

TEST_F(Rumble2Test, TheLinkedSetSoundsTheEngine) {
  bridge->Init();
  car.controller->engineRunning(true);
  car.controller->engineRPM = 1500.0f;
  car.controller->throttleInput_P = 1.0f;
  // Emitters do their work over frames, so the volume is checked only after thirty steps at full
  // throttle.
  Step(30);
  engine::AudioSource* mid = sets[0]->LayerEmitter(0);
  ASSERT_NE(mid, nullptr);
  EXPECT_TRUE(mid->isPlaying());
  EXPECT_GT(mid->volume(), 0.5f);
  // The interior set may have no emitter at all or one that is stopped. Both are accepted; only a
  // playing one fails.
  EXPECT_FALSE(sets[1]->LayerEmitter(0) != nullptr && sets[1]->LayerEmitter(0)->isPlaying())
      << "the interior set is switched off";
}

}  // namespace
}  // namespace tarn
