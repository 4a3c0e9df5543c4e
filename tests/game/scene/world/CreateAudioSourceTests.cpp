/*
 * Tests the factory that makes audio sources and filters on a game object. Sources for one owner
 * gather under a shared holder child and, in the form without a group argument, play into the
 * common mixer's master. The tests follow a source from its arguments through routing and playback
 * to its removal, and check what happens with a null owner, clip, group or source.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFilters.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/math/Math.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;
using X = Tarn_CreateAudioSource;

// One frame in the playback test, in seconds, so that clip lengths can be counted in frames.
constexpr float kDt = 0.02f;

class CreateAudioSourceTest : public test::AppFixture {
 protected:
  // The common mixer, as its asset would be: "Master" with one group under it.
  engine::AudioMixerPtr RegisterCommonMixer() {
    // Registered under the path the factory looks up, so a test has to call this before it makes
    // its first source. A test that skips it gets the authored mixer.
    engine::AudioMixerPtr mixer = engine::AudioMixer::Create("Tarn_CommonAudioMixer");
    mixer->AddGroup("SFX");
    engine::Resources::Register(std::string(X::COMMON_MIXER_PATH), mixer);
    return mixer;
  }
  static engine::AudioClipPtr Clip(const std::string& name, float seconds) {
    // The length is given in samples: 0.5 s becomes 22050 at 44100 Hz, and the cast drops any
    // fraction.
    return engine::AudioClip::Create(name, static_cast<int>(seconds * 44100), 2, 44100);
  }
};

TEST_F(CreateAudioSourceTest, TwoSoundsOnOneObjectShareOneHolderAndPlayIntoTheCommonMaster) {
  engine::AudioMixerPtr mixer = RegisterCommonMixer();
  GameObject* parent = GameObject::Create("Rig");
  // The rig is moved and turned so that the pose checks mean something. The camera ends up near
  // (7.88, 2, -2.12) in the world, and a source left at the origin or unrotated would fail them.
  parent->transform()->SetPositionAndRotation({10, 0, 0}, engine::Euler(0, 45, 0));
  GameObject* go = GameObject::Create("Main Camera");
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->SetLocalPosition({0, 2, -3});

  // After the name come the minimum and maximum distance, the volume and the clip, then three
  // flags: loop, play now, and destroy when finished.
  engine::AudioSource* a = X::NewAudioSource(go, "Tick", 2, 5, 0.6f, Clip("Tick", 1), false, true, false);
  engine::AudioSource* b = X::NewAudioSource(go, "Music", 0, 0, 1, Clip("Music", 60), true, true, false);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(go->transform()->childCount(), 1u) << "one holder for both";
  engine::Transform* holder = go->transform()->GetChild(0);
  EXPECT_EQ(holder->gameObject()->name(), "All Audio Sources");
  EXPECT_EQ(a->transform()->parent(), holder);
  EXPECT_EQ(b->transform()->parent(), holder);
  EXPECT_EQ(a->gameObject()->name(), "Tick");
  for (engine::AudioSource* s : {a, b}) {
    EXPECT_NEAR(glm::distance(s->transform()->position(), go->transform()->position()), 0, 1e-5f);
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(glm::abs(glm::dot(s->transform()->rotation(), go->transform()->rotation())), 1, 1e-5f);
    EXPECT_EQ(s->outputAudioMixerGroup(), mixer->master());
    EXPECT_FLOAT_EQ(s->dopplerLevel(), 0.5f);
  }
  EXPECT_EQ(a->minDistance(), 2);
  EXPECT_EQ(a->maxDistance(), 5);
  EXPECT_FLOAT_EQ(a->volume(), 0.6f);
  EXPECT_FALSE(a->loop());
  EXPECT_TRUE(b->loop());
  EXPECT_EQ(a->spatialBlend(), 1.0f) << "distances 2 and 5: fully 3D";
  EXPECT_EQ(b->spatialBlend(), 0.0f) << "distances 0 and 0: plain stereo";
  EXPECT_EQ(X::GetMixer(), mixer);
}

TEST_F(CreateAudioSourceTest, PlayNowAndDestroyWhenFinishedAreEachAskedFor) {
  GameObject* go = GameObject::Create("Car");
  // Held as Ref because these sources may be destroyed during the test. A Ref then tests false,
  // while a raw pointer would dangle.
  engine::Ref<engine::AudioSource> oneShot =
      X::NewAudioSource(go, "Pop", 1, 10, 1, Clip("Pop", 0.5f), false, true, true);
  engine::Ref<engine::AudioSource> silent =
      X::NewAudioSource(go, "Nothing", 1, 10, 1, nullptr, false, true, true);
  engine::Ref<engine::AudioSource> waiting =
      X::NewAudioSource(go, "Later", 1, 10, 1, Clip("Later", 0.5f), false, false, false);
  EXPECT_TRUE(oneShot->isPlaying());
  EXPECT_TRUE(oneShot->playOnAwake());
  EXPECT_FALSE(waiting->isPlaying());
  EXPECT_FALSE(waiting->playOnAwake());
  // No mixer is registered in this test, so the lookup has to find the authored one.
  ASSERT_NE(X::GetMixer(), nullptr) << "the authored common mixer";
  EXPECT_EQ(oneShot->outputAudioMixerGroup(), X::GetMixer()->master());

  // After one frame of 0.02 s the half-second clip is still playing, so only the source without a
  // clip may be gone.
  Tick(kDt);
  EXPECT_FALSE(silent) << "no clip: gone at once";
  EXPECT_TRUE(oneShot);
  // Thirty frames add 0.6 s, which makes 0.62 s in all and takes the 0.5 s clip past its end.
  Frames(30, kDt);
  EXPECT_FALSE(oneShot) << "gone once its clip has played";
  EXPECT_TRUE(waiting) << "kept until someone removes it";
}

TEST_F(CreateAudioSourceTest, TheGroupFormRoutesToTheGivenGroupWithoutTheCommonMixer) {
  engine::AudioMixerPtr own = engine::AudioMixer::Create("Exhaust");
  engine::AudioMixerGroupPtr group = own->AddGroup("Pops");
  GameObject* go = GameObject::Create("Exhaust");
  engine::AudioSource* routed =
      X::NewAudioSource(group, go, "Pop", 1, 20, 1, Clip("Pop", 0.2f), false, false, false);
  // The leading null is the group, since the owner comes second in this form. A null group is
  // accepted and leaves the source without an output group.
  engine::AudioSource* plain =
      X::NewAudioSource(nullptr, go, "Plain", 1, 20, 1, Clip("Pop", 0.2f), false, false, false);
  EXPECT_EQ(routed->outputAudioMixerGroup(), group);
  EXPECT_EQ(plain->outputAudioMixerGroup(), nullptr) << "the group form never falls back to the common mixer";

  // Here the null is the owner, in the form without a group and then in the one with it. Both
  // return null and log one error each, which gives the two counted below.
  EXPECT_EQ(X::NewAudioSource(nullptr, "Lost", 0, 0, 1, nullptr, false, false, false), nullptr);
  EXPECT_EQ(X::NewAudioSource(group, nullptr, "Lost", 0, 0, 1, nullptr, false, false, false), nullptr);
  EXPECT_EQ(log().Errors().size(), 2u);
}

TEST_F(CreateAudioSourceTest, FiltersGoOnTheSourcesObject) {
  GameObject* go = GameObject::Create("Radio");
  engine::AudioSource* source = X::NewAudioSource(go, "Radio", 0, 0, 1, Clip("Song", 3), true, true, false);
  // The filters are looked up on the source's own object, not on `go`, because each source lives
  // on a separate object below its owner.
  X::NewHighPassFilter(source, 800.0f, 3);
  X::NewLowPassFilter(source, 2500.0f);
  auto* high = source->gameObject()->GetComponent<engine::AudioHighPassFilter>();
  auto* low = source->gameObject()->GetComponent<engine::AudioLowPassFilter>();
  ASSERT_NE(high, nullptr);
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(high->cutoffFrequency(), 800.0f);
  // The 3 passed as the last argument comes back as the resonance. The low-pass call takes a
  // cutoff only.
  EXPECT_EQ(high->highpassResonanceQ(), 3.0f);
  EXPECT_EQ(low->cutoffFrequency(), 2500.0f);
  X::NewHighPassFilter(nullptr, 800.0f, 3);  // nothing to filter: nothing happens
  X::NewLowPassFilter(nullptr, 800.0f);
  EXPECT_TRUE(log().Errors().empty());
}

}  // namespace
}  // namespace tarn
