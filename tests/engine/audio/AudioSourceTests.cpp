/*
 * Drives audio sources through simulated frames and checks their position, audibility and playing
 * state against the time that has passed. A test makes a source with a generated clip, starts it,
 * runs an amount of real time and compares. Pause and volume of the listener are application-wide
 * state set through static calls, so they reach sources that hold no link to a listener. The last
 * test shows that this state belongs to the current application.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/render/CallJournal.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

// Frame times that are exact in binary, so clip ends fall on frame boundaries.
constexpr float kDt = 1.0F / 64.0F;

class AudioSourceTest : public test::AppFixture {
 protected:
  // Makes a stereo clip of clipLength seconds, given in samples: 0.5 s is 22050 at 44100 Hz. The
  // clip is named after the source, so "Horn" plays "HornClip", which the journal test relies on.
  // The source is not started here.
  AudioSource* MakeSource(const std::string& name, float clipLength, bool loop = false) {
    auto* source = GameObject::Create(name)->AddComponent<AudioSource>();
    source->SetClip(AudioClip::Create(name + "Clip", static_cast<int>(clipLength * 44100.0F), 2, 44100));
    source->SetLoop(loop);
    return source;
  }
  void Run(float seconds) { Seconds(seconds, kDt); }
};

TEST_F(AudioSourceTest, ListenerPauseSilencesEverySourceExceptThoseThatIgnoreIt) {
  AudioSource* music = MakeSource("Music", 10.0F);
  AudioSource* countdown = MakeSource("Countdown", 10.0F);
  countdown->SetIgnoreListenerPause(true);
  AudioSource* muted = MakeSource("Muted", 10.0F);
  muted->SetMute(true);
  for (AudioSource* s : {music, countdown, muted}) s->Play();
  Run(1.0F);

  AudioListener::SetPause(true);
  // Each source has played 1 s by now. Music stays at 1 s through these 2 s while countdown
  // reaches 3 s, and the last second takes them to 2 s and 4 s.
  Run(2.0F);
  EXPECT_FALSE(music->isAudible());
  EXPECT_TRUE(music->isPlaying()) << "a listener pause holds sources, it does not stop them";
  EXPECT_FLOAT_EQ(music->time(), 1.0F) << "a held source's clip does not advance";
  EXPECT_EQ(music->audibleVolume(), 0.0F);
  EXPECT_TRUE(countdown->isAudible());
  EXPECT_FLOAT_EQ(countdown->time(), 3.0F);
  EXPECT_FALSE(muted->isAudible());

  AudioListener::SetPause(false);
  Run(1.0F);
  EXPECT_TRUE(music->isAudible());
  EXPECT_FLOAT_EQ(music->time(), 2.0F);
  EXPECT_FLOAT_EQ(countdown->time(), 4.0F);
}

TEST_F(AudioSourceTest, SourceStartedDuringListenerPauseWaitsForTheResume) {
  AudioListener::SetPause(true);
  AudioSource* a = MakeSource("A", 1.0F);
  a->Play();
  // Five times the clip's length passes without using any of it up; the clip's second starts to
  // count at the resume.
  Run(5.0F);
  EXPECT_TRUE(a->isPlaying());
  EXPECT_FALSE(a->isAudible());
  AudioListener::SetPause(false);
  Run(0.5F);
  EXPECT_TRUE(a->isAudible());
  Run(0.5F);
  EXPECT_FALSE(a->isPlaying()) << "its whole second is heard after the resume";
}

TEST_F(AudioSourceTest, PlaybackEndsOnTheUnscaledClockAtThePitchedLength) {
  struct Case {
    const char* name;
    float pitch;
    float timeScale;
    float stillPlayingAt;  // s after Play
    float stoppedAt;
  };
  // The playing time is the clip's 2 s divided by the size of the pitch: 2 / 2 = 1 s, and 2 / 0.5
  // = 4 s for -0.5. A time scale of 0 changes nothing, as real time still advances.
  const Case cases[] = {
      {"normal", 1.0F, 1.0F, 1.9F, 2.0F},
      {"time scale does not slow sound", 1.0F, 0.0F, 1.9F, 2.0F},
      {"double pitch halves the time", 2.0F, 1.0F, 0.9F, 1.0F},
      {"negative pitch plays at its size", -0.5F, 1.0F, 3.9F, 4.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Time::SetTimeScale(c.timeScale);
    AudioSource* s = MakeSource(c.name, 2.0F);
    s->SetPitch(c.pitch);
    s->Play();
    Run(c.stillPlayingAt);
    EXPECT_TRUE(s->isPlaying());
    Run(c.stoppedAt - c.stillPlayingAt);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0F);
  }
}

TEST_F(AudioSourceTest, LoopingSourceWrapsAndChangingPitchKeepsThePosition) {
  AudioSource* s = MakeSource("Engine", 1.0F, /*loop=*/true);
  s->Play();
  Run(2.25F);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.25F);
  // The new pitch must apply from here on, not to the time already played: 2.25 s counted again at
  // double speed would wrap to 0.5. The next 0.25 s then adds 0.5, giving 0.75.
  s->SetPitch(2.0F);
  EXPECT_FLOAT_EQ(s->time(), 0.25F);
  Run(0.25F);
  EXPECT_FLOAT_EQ(s->time(), 0.75F);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndStopRewinds) {
  AudioSource* s = MakeSource("Horn", 3.0F);
  s->Play();
  Run(1.0F);
  s->Pause();
  Run(5.0F);
  EXPECT_FALSE(s->isPlaying());
  // Unlike a listener pause, the source's own pause makes isPlaying false, though the position is
  // kept as well.
  EXPECT_FLOAT_EQ(s->time(), 1.0F);
  s->UnPause();
  Run(1.5F);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 2.5F);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0F);
}

TEST_F(AudioSourceTest, DelayedPlayCountsAsPlayingBeforeItsClipStarts) {
  AudioSource* s = MakeSource("Delayed", 1.0F);
  s->PlayDelayed(0.5F);
  // The clip starts at 0.5 s and ends at 1.5 s. The checks fall at 0.25 s (waiting, position 0),
  // 0.75 s (position 0.25) and 1.5 s (over).
  Run(0.25F);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0F);
  Run(0.5F);
  EXPECT_FLOAT_EQ(s->time(), 0.25F);
  Run(0.75F);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipAndKeepTheSourceBusyUntilTheyEnd) {
  AudioSource* s = MakeSource("Car", 0.5F);
  auto pop = AudioClip::Create("Pop", 44100, 1, 44100);  // 1 s
  s->Play();
  s->PlayOneShot(pop);
  EXPECT_EQ(s->clip()->name, "CarClip") << "a one-shot does not replace the clip";
  Run(0.75F);
  EXPECT_TRUE(s->isPlaying()) << "the clip is over but the one-shot is not";
  Run(0.25F);
  EXPECT_FALSE(s->isPlaying());
  // The count and the last clip are a record of requests, so they remain after the one-shot has
  // ended.
  EXPECT_EQ(s->oneShotCount(), 1);
  EXPECT_EQ(s->lastOneShotClip(), pop);
}

TEST_F(AudioSourceTest, OneShotAudioObjectIsDestroyedAfterTheClipPlayedInRealTime) {
  // At half speed a scaled-time delay of the clip's length would wait twice as long.
  Time::SetTimeScale(0.5F);
  auto clip = AudioClip::Create("Deflate", 44100 / 2, 1, 44100);  // 0.5 s
  AudioSource* source = AudioSource::PlayClipAtPoint(clip, {1.0F, 2.0F, 3.0F});
  // A Ref turns false when its object is destroyed, so it can still be tested at the end, when the
  // plain source pointer can no longer be used.
  Ref<GameObject> go = source->gameObject();
  EXPECT_EQ(go->name(), "One shot audio");
  EXPECT_EQ(source->spatialBlend(), 1.0F);
  Run(0.25F);
  ASSERT_TRUE(go);
  EXPECT_TRUE(source->isPlaying());
  // One frame more than the clip's 0.5 s, to let the destruction happen. Scaled time has reached
  // just 0.26 s by then.
  Run(0.25F + kDt);
  EXPECT_FALSE(go) << "destroyed once the clip has played";
}

TEST_F(AudioSourceTest, DisabledSourceCannotPlayAndDisablingStopsIt) {
  AudioSource* s = MakeSource("Siren", 5.0F);
  s->SetEnabled(false);
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  // A refused Play is not counted, and neither was the creation of the source.
  EXPECT_EQ(s->playCount(), 0);
  s->SetEnabled(true);  // plays on enable, as play-on-awake asks
  EXPECT_TRUE(s->isPlaying());
  s->gameObject()->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, ListenerVolumeScalesOnlySourcesThatDoNotIgnoreIt) {
  AudioSource* music = MakeSource("Music", 10.0F);
  AudioSource* ui = MakeSource("Ui", 10.0F);
  ui->SetIgnoreListenerVolume(true);
  music->SetVolume(0.5F);
  ui->SetVolume(0.5F);
  music->Play();
  ui->Play();
  AudioListener::SetVolume(0.5F);
  EXPECT_FLOAT_EQ(music->audibleVolume(), 0.25F);
  EXPECT_FLOAT_EQ(ui->audibleVolume(), 0.5F);
}

TEST_F(AudioSourceTest, JournalRecordsRequestsOnlyWhileATestRecords) {
  AudioSource* s = MakeSource("Horn", 1.0F);
  s->Play();
  EXPECT_TRUE(CallJournal::calls().empty());
  CallJournal::SetRecording(true);
  s->Play();
  s->Pause();
  s->Stop();
  // The first Play came before recording began, so it is missing here but included in the play
  // count of 2.
  EXPECT_EQ(CallJournal::Lines(),
            (std::vector<std::string>{"Horn.Play(HornClip)", "Horn.Pause()", "Horn.Stop()"}));
  EXPECT_EQ(s->playCount(), 2) << "the counters run whether or not the journal does";
}

TEST(AudioListenerStateTest, EachApplicationHasItsOwnPause) {
  Application a;
  Application b;
  {
    Application::Scope scope(a);
    AudioListener::SetPause(true);
  }
  // The block above has ended the scope of a, so b is now the current application, and the pause
  // set in a must not show.
  Application::Scope scope(b);
  EXPECT_FALSE(AudioListener::pause());
}

}  // namespace
}  // namespace tarn::engine
