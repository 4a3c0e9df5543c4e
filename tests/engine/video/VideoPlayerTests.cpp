/*
 * Drives a VideoPlayer through preparing, playing, looping, pausing, stopping and failing in fixed
 * frames of simulated time. MakePlayer wires its notifications into one shared event list, so a
 * test proves their order by comparing whole lists. A single Tick is enough for a preparation in
 * the default mode, while Run covers longer playback and its result is compared with the player's
 * time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/video/VideoPlayer.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

// A power of two is exact in binary, so adding frames builds up no rounding error: 14.5 seconds is
// 928 whole frames, and the 1e-9 tolerances below can hold.
constexpr float kDt = 1.0F / 64.0F;

// A player with every notification written into one list, as the intro scene
// subscribes to all four.
class VideoPlayerTest : public test::AppFixture {
 protected:
  VideoPlayer* MakePlayer(double length = 15.0) {
    auto* player = GameObject::Create("Intro")->AddComponent<VideoPlayer>();
    auto clip = std::make_shared<VideoClip>();
    clip->name = "Intro";
    clip->length = length;
    player->SetPlayOnAwake(false);
    player->SetClip(clip);
    subs_.push_back(player->started.Subscribe([this](VideoPlayer&) { events.emplace_back("started"); }));
    subs_.push_back(
        player->loopPointReached.Subscribe([this](VideoPlayer&) { events.emplace_back("loop"); }));
    subs_.push_back(
        player->prepareCompleted.Subscribe([this](VideoPlayer&) { events.emplace_back("prepared"); }));
    subs_.push_back(player->errorReceived.Subscribe(
        [this](VideoPlayer&, const std::string& message) { events.push_back("error: " + message); }));
    return player;
  }
  void Run(float seconds) { Seconds(seconds, kDt); }

  std::vector<std::string> events;

 private:
  // The handlers write to events through this. Being declared after events, the subscriptions are
  // destroyed before the list they write to.
  std::vector<Subscription> subs_;
};

TEST_F(VideoPlayerTest, PreparesOnTheNextFrameThenPlaysToItsLoopPoint) {
  VideoPlayer* player = MakePlayer(15.0);
  player->Prepare();
  EXPECT_FALSE(player->isPrepared()) << "preparing takes a frame";
  Tick(kDt);
  EXPECT_TRUE(player->isPrepared());
  EXPECT_EQ(events, (std::vector<std::string>{"prepared"}));

  player->Play();
  EXPECT_TRUE(player->isPlaying());
  // Time scale does not slow a video.
  Time::SetTimeScale(0.0F);
  Run(14.5F);
  EXPECT_NEAR(player->time(), 14.5, 1e-9);
  EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started"}));
  // 14.5 plus 0.5 lands exactly on the length of 15, so the loop point is raised on reaching the
  // end, not a frame after it.
  Run(0.5F);
  EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started", "loop"}));
  EXPECT_FALSE(player->isPlaying()) << "a clip that does not loop ends at its loop point";
  EXPECT_TRUE(player->isPrepared());
}

TEST_F(VideoPlayerTest, LoopingVideoRaisesItsLoopPointEachTimeRound) {
  VideoPlayer* player = MakePlayer(2.0);
  player->SetIsLooping(true);
  player->Play();  // prepares first, then starts
  Tick(kDt);
  EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started"}));
  // Playback began at 0 in the Tick above. In 4.5 seconds a 2 second clip passes its loop point at
  // 2 and at 4, which leaves the position at 0.5.
  Run(4.5F);
  EXPECT_EQ(std::count(events.begin(), events.end(), "loop"), 2);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_NEAR(player->time(), 0.5, 1e-9);
}

TEST_F(VideoPlayerTest, PauseKeepsThePictureAndStopReleasesIt) {
  VideoPlayer* player = MakePlayer();
  player->Play();
  Tick(kDt);
  Run(1.0F);
  player->Pause();
  Run(1.0F);
  EXPECT_TRUE(player->isPaused());
  EXPECT_TRUE(player->isPrepared());
  EXPECT_NEAR(player->time(), 1.0, 1e-9);
  player->Stop();
  EXPECT_FALSE(player->isPrepared());
  EXPECT_EQ(player->time(), 0.0);
  player->SetEnabled(false);
  player->Play();
  Tick(kDt);
  EXPECT_FALSE(player->isPlaying()) << "a disabled player cannot play";
  EXPECT_FALSE(player->isPreparing());
}

TEST_F(VideoPlayerTest, PreparationCanBeHeldAndEndedByTheTest) {
  VideoPlayer::SetPrepareMode(VideoPrepareMode::Manual);
  VideoPlayer* player = MakePlayer();
  player->Play();
  // Three seconds is 192 frames, far more than the one frame a preparation takes in the default
  // mode, so it is the manual mode that holds it back.
  Run(3.0F);
  EXPECT_TRUE(player->isPreparing());
  EXPECT_TRUE(events.empty());
  player->CompletePrepare();
  EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started"})) << "the waiting Play goes ahead";

  // The mode is set on the class, so this second player waits too. It writes to the same list as
  // the first, hence the look at the last event alone.
  VideoPlayer* other = MakePlayer();
  other->Prepare();
  other->FailPrepare("decoder lost");
  EXPECT_EQ(events.back(), "error: decoder lost");
  EXPECT_FALSE(other->isPrepared());
}

TEST_F(VideoPlayerTest, FailingPreparationsRaiseTheErrorOnTheNextFrame) {
  struct Case {
    const char* name;
    VideoPrepareMode mode;
    std::string url;  // empty: the clip source
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"told to fail", VideoPrepareMode::Fail, "", "error: no codec"},
      {"a URL nothing serves", VideoPrepareMode::CompleteNextFrame, "https://cdn.example/intro.mp4",
       "error: Cannot read file https://cdn.example/intro.mp4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list belongs to the fixture and would otherwise still hold the error of the previous
    // case.
    events.clear();
    VideoPlayer::SetPrepareMode(c.mode, "no codec");
    VideoPlayer* player = MakePlayer();
    // MakePlayer has already set a clip, so the URL has to take over as the source for the
    // expected error to appear.
    if (!c.url.empty()) player->SetUrl(c.url);
    player->Play();
    EXPECT_TRUE(events.empty());
    Tick(kDt);
    EXPECT_EQ(events, (std::vector<std::string>{c.expected}));
    EXPECT_FALSE(player->isPlaying());
  }
}

TEST_F(VideoPlayerTest, ServedUrlTakesItsLengthWhenPrepared) {
  VideoClip served;
  served.length = 3.0;
  VideoPlayer::ServeUrl("file:///intro.mp4", served);
  VideoPlayer* player = MakePlayer();
  player->SetUrl("file:///intro.mp4");
  EXPECT_EQ(player->length(), 0.0) << "a URL's length is unknown until prepared";
  player->Play();
  Tick(kDt);
  EXPECT_EQ(player->length(), 3.0);
  // The Tick already prepared and started the video, so three seconds reach the end of the served
  // clip; the 15 second clip from MakePlayer would still be running.
  Run(3.0F);
  EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started", "loop"}));
}

}  // namespace
}  // namespace tarn::engine
