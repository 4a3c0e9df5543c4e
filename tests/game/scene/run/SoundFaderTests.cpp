/*
 * Checks the fader that brings a mixer parameter up from silence, and the player of the main
 * menu's music. Init has to come before the first fade, because it reads the level to return to; a
 * fade then drops to -80 dB, waits out the silent time and climbs in even steps. Switching the
 * fader off or destroying it ends the fade and restores that level. The music player is tested in
 * the real menu scene, where it follows the stored volume frame by frame unless it is blocked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/boot/MenuScene.h"
#include "game/scene/run/SoundFader.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"
#include "game/ui/PlayMusic.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

constexpr const char* kMaster = "MasterVolume";
constexpr float kFrame = 0.25f;  // s, exact in binary, so the fade's steps are too

// A fader over the authored common mixer's master volume, normally at -6 dB.
class SoundFaderTest : public test::AppFixture {
 protected:
  SoundFaderTest() {
    mixer = Tarn_CreateAudioSource::GetMixer();
    mixer->SetFloat(kMaster, -6.0f);
    fader = engine::GameObject::Create("SoundFader")->AddComponent<SoundFader>();
    // The entry's level of 0 differs from the mixer's -6, so tests can see whether Init replaced
    // it.
    fader->_mixers = {{mixer, kMaster, 0.0f}};
    // In frames of 0.25 s this is two frames of silence, followed by a climb of eight steps.
    fader->_silentTime = 0.5f;
    fader->_fadeTime = 2.0f;
  }
  float Master() const {
    // Starts at a value that no test expects, so a failed read is not mistaken for a level.
    float value = 1.0f;
    EXPECT_TRUE(mixer->GetFloat(kMaster, value));
    return value;
  }

  engine::AudioMixerPtr mixer;
  SoundFader* fader = nullptr;
};

TEST_F(SoundFaderTest, TheCommonMixerExposesTheMasterGroupsVolume) {
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(mixer->master()->volumeParameter(), kMaster);
  float authored = 1.0f;
  EXPECT_TRUE(mixer->GetFloat(kMaster, authored));
}

TEST_F(SoundFaderTest, TheSoundStaysSilentThenClimbsInAStraightLineToItsNormalLevel) {
  fader->Init();
  EXPECT_EQ(fader->_mixers[0].DeffaultVolume, -6.0f);
  fader->FadeFromSilent();
  EXPECT_EQ(Master(), -80.0f);
  Tick(kFrame);  // half of the silence
  EXPECT_EQ(Master(), -80.0f);

  // From the frame the silence ends, one step per frame: 74 dB over 2 s in eighths.
  std::vector<float> levels;
  // The frame that ends the silence already takes the first step: 74 dB / 8 = 9.25 dB, so -80
  // becomes -70.75.
  for (int i = 0; i < 8; ++i) {
    Tick(kFrame);
    levels.push_back(Master());
  }
  const std::vector<float> expected = {-70.75f, -61.5f, -52.25f, -43.0f, -33.75f, -24.5f, -15.25f, -6.0f};
  ASSERT_EQ(levels.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(levels[i], expected[i], 1e-4f) << "frame " << i;
  Frames(4, kFrame);
  EXPECT_EQ(Master(), -6.0f) << "the last step reaches the normal level exactly and stays";
}

TEST_F(SoundFaderTest, WithoutAFadeTimeTheSoundStaysSilentUntilTheFaderIsSwitchedOff) {
  fader->_fadeTime = 0.0f;
  fader->Init();
  fader->FadeFromSilent();
  // Ten seconds, far beyond the silent time: a fade time of zero means no climb at all, not an
  // instant one.
  Frames(40, kFrame);
  EXPECT_EQ(Master(), -80.0f);
  fader->SetEnabled(false);
  EXPECT_EQ(Master(), -6.0f);
}

TEST_F(SoundFaderTest, SwitchingOffOrDestroyingMidFadeRestoresTheNormalLevel) {
  fader->Init();
  fader->FadeFromSilent();
  // One silent frame and three steps bring the level to -52.25 dB, in the middle of the climb.
  Frames(4, kFrame);
  ASSERT_LT(Master(), -6.0f);
  fader->SetEnabled(false);
  EXPECT_EQ(Master(), -6.0f);
  Frames(10, kFrame);
  EXPECT_EQ(Master(), -6.0f) << "the fade stopped with it";

  // Init is not called again; the level it read is kept while the fader is off.
  fader->SetEnabled(true);
  fader->FadeFromSilent();
  Frames(3, kFrame);
  engine::Destroy(fader->gameObject());
  Tick(kFrame);
  EXPECT_EQ(Master(), -6.0f);
}

TEST_F(SoundFaderTest, AnUnreadableParameterKeepsTheLevelTheSceneSet) {
  // Neither entry can be read, one for its name and one for its missing mixer, so both keep the
  // level given here. They must not stop the first entry from fading either.
  fader->_mixers.push_back({mixer, "NoSuchParameter", -12.0f});
  fader->_mixers.push_back({nullptr, kMaster, -3.0f});
  fader->Init();
  EXPECT_EQ(fader->_mixers[0].DeffaultVolume, -6.0f);
  EXPECT_EQ(fader->_mixers[1].DeffaultVolume, -12.0f);
  EXPECT_EQ(fader->_mixers[2].DeffaultVolume, -3.0f);
  fader->FadeFromSilent();  // entries without a parameter or mixer are left alone
  Frames(20, kFrame);
  EXPECT_EQ(Master(), -6.0f);
}

TEST_F(SoundFaderTest, ARestartedFadeBeginsAgainFromSilence) {
  fader->Init();
  fader->FadeFromSilent();
  // One silent frame and seven steps reach -15.25 dB, one step short of the end.
  Frames(8, kFrame);
  ASSERT_GT(Master(), -80.0f);
  fader->FadeFromSilent();
  EXPECT_EQ(Master(), -80.0f);
  // The restart needs the silence again: one silent frame, eight steps and two frames to spare.
  Frames(11, kFrame);
  EXPECT_EQ(Master(), -6.0f);
}

// ---- the main menu's music ----

class PlayMusicTest : public test::AppFixture {
 protected:
  // Both calls have to come before LoadMenu, which loads the scene by its index and looks for the
  // music in it.
  PlayMusicTest() {
    MenuScene::Register();
    PlayMusic::InstallMenuObject();
  }
  PlayMusic* LoadMenu() {
    engine::SceneManager::LoadScene(MenuScene::BuildIndex);
    return engine::FindObjectOfType<PlayMusic>();
  }
};

TEST_F(PlayMusicTest, TheMenuPlaysItsMusicAtTheStoredVolumeOrItsOwn) {
  PlayMusic* music = LoadMenu();
  ASSERT_NE(music, nullptr);
  engine::AudioSource* source = music->AudioSource.Get();
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(source->isPlaying()) << "it waits for the menu's scripts to start";
  Tick();
  EXPECT_TRUE(source->isPlaying());
  ASSERT_NE(source->clip(), nullptr);
  EXPECT_EQ(source->clip()->name, "MainMenu");
  EXPECT_TRUE(source->loop());
  // No volume has been stored yet, so the source plays at its own 0.4.
  EXPECT_FLOAT_EQ(source->volume(), 0.4f);

  // The stored value is read again on each frame, so a change is heard on the next one.
  engine::PlayerPrefs::SetFloat("SoundMusicF", 0.7f);
  Tick();
  EXPECT_FLOAT_EQ(source->volume(), 0.7f);

  // While blocked, the player leaves the source's volume alone; afterwards the stored value takes
  // over again.
  music->Block = true;  // the preview ride fades it itself
  source->SetVolume(0.1f);
  Tick();
  EXPECT_FLOAT_EQ(source->volume(), 0.1f);
  music->Block = false;
  Tick();
  EXPECT_FLOAT_EQ(source->volume(), 0.7f);
}

TEST_F(PlayMusicTest, LeavingTheMenuStopsTheMusic) {
  engine::SceneManager::RegisterScene(9, "Elsewhere", [] {});
  PlayMusic* music = LoadMenu();
  ASSERT_NE(music, nullptr);
  Tick();
  // A Ref, not a plain pointer, so that it can be asked below whether the source still exists.
  engine::Ref<engine::AudioSource> source = music->AudioSource;
  ASSERT_TRUE(source->isPlaying());
  // Destroyed on its own, the music stops its source.
  engine::DestroyImmediate(music);
  EXPECT_FALSE(source->isPlaying());
  // The source outlived the player; it goes only with its scene, which empties the Ref.
  engine::SceneManager::LoadScene(9);
  EXPECT_FALSE(source);
}

}  // namespace
}  // namespace tarn
