/*
 * Checks an engine sound that blends looping clip layers by engine speed, pedal and car speed. The
 * tests write the car's state into public fields, run a frame, and read volume and pitch back from
 * the emitters, so a change shows after the next Tick. The component makes its emitters as
 * children on the first frame with both the listener and the car linked; until then there is
 * nothing to read. A lost link or switching the set off silences the emitters.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/EngineSound.h"
#include "engine/core/Object.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

constexpr float kDt = 1.0F / 60.0F;
// Absolute tolerance, wide enough for expected values rounded to four decimals such as 1.8333.
constexpr float kTol = 1e-4F;

AudioClipPtr Clip(const std::string& name) { return AudioClip::Create(name, 44100 * 4, 2, 44100); }

// A set of two layers (idle to 2500 rpm recorded at 1500, 3000 to 7000 recorded at
// 5000, each fading over 500 rpm) on a car, with a listener elsewhere. The load
// follows the pedal at once unless a test asks for smoothing.
class EngineSoundTest : public test::AppFixture {
 protected:
  // Leaves both links unset, so that the first test can watch the set stay idle; the others call
  // Link(). Rise and fall times of 0 make the load jump straight to its target, so one Tick is
  // enough to see a pedal change.
  EngineSoundTest() {
    carObject = GameObject::Create("Car");
    GameObject* setObject = GameObject::Create("Outside");
    setObject->transform()->SetParent(carObject->transform(), false);
    sound = setObject->AddComponent<EngineSound>();
    sound->settings.layers = {
        EngineSoundLayer{"Low", Clip("Low"), 0.0F, 2500.0F, 500.0F, 1500.0F, 1.0F},
        EngineSoundLayer{"High", Clip("High"), 3000.0F, 7000.0F, 500.0F, 5000.0F, 0.8F}};
    sound->settings.loadRiseTime = sound->settings.loadFallTime = 0.0F;
    listener = GameObject::Create("Camera")->AddComponent<AudioListener>();
  }

  void Link() {
    sound->audioListener = listener;
    sound->car = carObject;
  }
  // Call after a linked Tick, which is what creates the emitters. Fetch the pointer again when the
  // settings change the set of emitters, since they are then made anew.
  AudioSource* Layer(std::size_t i) const { return sound->LayerEmitter(i); }

  GameObject* carObject = nullptr;
  EngineSound* sound = nullptr;
  AudioListener* listener = nullptr;
};

TEST_F(EngineSoundTest, NothingHappensUntilBothLinksAreSet) {
  sound->engineRPM = 2000.0F;
  sound->gasPedalPressed = true;
  Frames(5);
  EXPECT_EQ(sound->transform()->childCount(), 0U) << "a car nobody linked stays silent";
  EXPECT_EQ(sound->load(), 0.0F) << "not even the load moves";
  sound->audioListener = listener;
  Frames(5);
  EXPECT_EQ(sound->transform()->childCount(), 0U) << "the car link is missing";

  sound->car = carObject;
  Tick(kDt);
  ASSERT_EQ(sound->transform()->childCount(), 2U);
  for (std::size_t i = 0; i < 2; ++i) {
    AudioSource* s = Layer(i);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->transform()->parent(), sound->transform());
    EXPECT_TRUE(s->loop());
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->spatialBlend(), 1.0F);
    EXPECT_EQ(s->clip(), sound->settings.layers[i].clip);
  }
  EXPECT_EQ(Layer(0)->gameObject()->name(), "EngineSound Low");
  EXPECT_EQ(Layer(1)->gameObject()->name(), "EngineSound High");
  EXPECT_EQ(sound->ReverseEmitter(), nullptr) << "no reverse gear on this set";

  // The camera goes: the set falls silent until it is linked again.
  Destroy(listener->gameObject());
  // The car is still linked, so losing one of the two links is enough to silence the set. The
  // emitters themselves stay and can be asked whether they play.
  Frames(2, kDt);
  EXPECT_FALSE(sound->linked());
  EXPECT_FALSE(Layer(0)->isPlaying());
  EXPECT_FALSE(Layer(1)->isPlaying());
  sound->audioListener = GameObject::Create("Camera 2")->AddComponent<AudioListener>();
  Tick(kDt);
  EXPECT_TRUE(Layer(0)->isPlaying());
}

TEST_F(EngineSoundTest, LayersCrossFadeByEngineSpeedAndPitchFollowsTheRecording) {
  Link();
  sound->gasPedalPressed = true;
  sound->rpmLimit = 7100.0F;
  struct Case {
    float rpm;
    float low, high;            // volumes
    float lowPitch, highPitch;  // 0 when not checked
  };
  // Pitch is rpm over the recorded rpm, held to 0.5 at the bottom and 2 at the top: 1500 / 5000 =
  // 0.3 becomes 0.5, and 6000 / 1500 = 4 becomes 2. Volume falls in a line over the 500 rpm
  // outside a band: at 2750 the low layer is 250 past 2500, so 0.5, and the high one 250 short of
  // 3000, so 0.5 * 0.8 = 0.4. At 7100 the high layer has 0.8 of its 0.8 left, 0.64.
  const Case cases[] = {
      {1500.0F, 1.0F, 0.0F, 1.0F, 0.5F},      // recorded speed of the low layer; the high one at its limit
      {2750.0F, 0.5F, 0.4F, 1.8333F, 0.55F},  // between the bands, both half way
      {6000.0F, 0.0F, 0.8F, 2.0F, 1.2F},      // low layer's pitch capped at 2
      {9000.0F, 0.0F, 0.64F, 2.0F, 1.42F},    // held at the 7100 rpm limit, 100 above the band
      {0.0F, 0.0F, 0.0F, 0.0F, 0.0F},         // engine off: silent
  };
  for (const Case& c : cases) {
    sound->engineRPM = c.rpm;
    Tick(kDt);
    EXPECT_NEAR(Layer(0)->volume(), c.low, kTol) << c.rpm;
    EXPECT_NEAR(Layer(1)->volume(), c.high, kTol) << c.rpm;
    if (c.lowPitch > 0.0F) {
      EXPECT_NEAR(Layer(0)->pitch(), c.lowPitch, kTol) << c.rpm;
    }
    if (c.highPitch > 0.0F) {
      EXPECT_NEAR(Layer(1)->pitch(), c.highPitch, kTol) << c.rpm;
    }
  }
}

TEST_F(EngineSoundTest, OffThrottleAndShiftingAreQuieterAndTheLoadIsSmoothed) {
  Link();
  sound->engineRPM = 1500.0F;
  sound->gasPedalPressed = true;
  Tick(kDt);
  EXPECT_NEAR(Layer(0)->volume(), 1.0F, kTol);
  sound->gasPedalPressed = false;
  Tick(kDt);
  EXPECT_NEAR(Layer(0)->volume(), sound->settings.offThrottleVolume, kTol);
  sound->gasPedalPressed = true;
  sound->shifting = true;
  Tick(kDt);
  EXPECT_NEAR(Layer(0)->volume(), sound->settings.offThrottleVolume, kTol) << "no load during a shift";

  sound->shifting = false;
  sound->settings.loadRiseTime = 0.1F;
  sound->gasPedalPressed = false;
  // With a fall time of 0 this frame drops the load to 0, so that the rise measured next starts
  // from a known value.
  Tick(kDt);
  sound->gasPedalPressed = true;
  Tick(kDt);
  EXPECT_NEAR(sound->load(), kDt / 0.1F, kTol);
  // One frame adds (1/60) / 0.1, about 0.167. Seven frames would make 1.17, so the load must also
  // be held at 1.
  Frames(6, kDt);
  EXPECT_EQ(sound->load(), 1.0F);

  // Quieter at rest than at the car's top speed.
  sound->maxCarSpeed = 200.0F;
  sound->carSpeed = 0.0F;
  // The load is 1 by now, so the drop in volume comes from the car's speed alone.
  Tick(kDt);
  EXPECT_NEAR(Layer(0)->volume(), sound->settings.standstillVolume, kTol);
  sound->carSpeed = 200.0F;
  Tick(kDt);
  EXPECT_NEAR(Layer(0)->volume(), 1.0F, kTol);
}

TEST_F(EngineSoundTest, TheReverseWhineNeedsTheOptionAndGrowsWithSpeed) {
  sound->settings.reverseClip = Clip("Whine");
  Link();
  sound->engineRPM = 1500.0F;
  sound->reversing = true;
  Tick(kDt);
  EXPECT_EQ(sound->ReverseEmitter(), nullptr) << "the set has no reverse gear";

  // The clip alone was not enough; the option brings the emitter in on the next Tick, even though
  // the layers already exist.
  sound->settings.reverseGear = true;
  sound->carSpeed = 20.0F;
  Tick(kDt);
  AudioSource* whine = sound->ReverseEmitter();
  ASSERT_NE(whine, nullptr);
  EXPECT_EQ(whine->gameObject()->name(), EngineSound::ReverseEmitterName);
  EXPECT_TRUE(whine->isPlaying());
  EXPECT_NEAR(whine->volume(), 0.25F, kTol);
  EXPECT_NEAR(whine->pitch(), 1.1F, kTol);
  EXPECT_NE(Layer(0), nullptr) << "the layers were made again with it";

  sound->reversing = false;
  Tick(kDt);
  // The whine's emitter is kept and turned down to 0, so the pointer taken earlier is still good.
  EXPECT_EQ(whine->volume(), 0.0F);
}

TEST_F(EngineSoundTest, SwitchingTheSetOffSilencesItAndOnResumesIt) {
  Link();
  sound->engineRPM = 1500.0F;
  Tick(kDt);
  AudioSource* low = Layer(0);
  ASSERT_TRUE(low->isPlaying());
  sound->gameObject()->SetActive(false);
  Frames(3, kDt);
  EXPECT_FALSE(low->isPlaying());
  sound->gameObject()->SetActive(true);
  Tick(kDt);
  EXPECT_TRUE(low->isPlaying());
  EXPECT_EQ(Layer(0), low) << "the same emitters";

  sound->SetEnabled(false);
  // Disabling takes effect at once, without a frame, whereas resuming is checked after a Tick.
  EXPECT_FALSE(low->isPlaying());
  sound->SetEnabled(true);
  Tick(kDt);
  EXPECT_TRUE(low->isPlaying());
}

}  // namespace
}  // namespace tarn::engine
