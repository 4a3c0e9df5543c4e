/*
 * Drives the pacer with a hand-moved clock to pin down when it sleeps, when it warns and how a
 * pace is chosen. Each test hands its FakeClock to a Pacer by reference, calls BeforeFrame with
 * simulated time, and adds to the clock between calls to stand for the frame's own work. A sleep
 * is noted and moves the clock at once, so minutes of pacing take no real time. The tests at the
 * end need no clock: they run tables through DefaultPace, ParsePace and IsAbsoluteHttpUrl.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "HttpUrl.h"
#include "Pacer.h"

namespace tarn::app {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

// A wall clock that moves only when the test says so or the pacer sleeps on it.
class FakeClock : public PaceClock {
 public:
  nanoseconds Now() override { return now; }
  void SleepUntil(nanoseconds moment) override {
    sleeps.push_back(moment);
    // A moment already past is recorded but leaves the clock alone, so a sleep cannot turn time
    // back.
    if (moment > now) now = moment;
  }
  nanoseconds now = 1000s;  // any start
  std::vector<nanoseconds> sleeps;
};

constexpr double kDt = 1.0 / 60.0;

// Rounding matters because the tests compare whole nanoseconds: 1/60 s becomes 16,666,667 ns,
// where a plain cast would give 16,666,666.
nanoseconds Seconds(double s) { return nanoseconds(std::llround(s * 1e9)); }

TEST(PacerTest, RealPaceWaitsForEachFramesTimeOnTheHandedClock) {
  FakeClock clock;
  Pacer pacer(Pace::Real, clock);
  const nanoseconds start = clock.now;
  for (int frame = 0; frame < 120; ++frame) {
    EXPECT_EQ(pacer.BeforeFrame(frame * kDt), std::nullopt);
    // Frame times count from the first frame, not from the end of the last one, so the 4 ms of
    // work must not add up: frame 60 is due at exactly start + 1 s.
    EXPECT_EQ(clock.now, start + Seconds(frame * kDt)) << "frame " << frame;
    clock.now += 4ms;  // the frame's own work, shorter than a frame
  }
  EXPECT_EQ(clock.sleeps.size(), 119u) << "every frame after the first waits";
  EXPECT_EQ(clock.sleeps.back(), start + Seconds(119 * kDt));
}

// A stall longer than a second is reported once; the frames then go back to back until
// simulated time has caught up, and the waits come back.
TEST(PacerTest, FallingBehindIsReportedOnceAndCaughtUpWithoutWaits) {
  struct Case {
    const char* name;
    nanoseconds stall;
    std::optional<std::string> warning;
  };
  const Case cases[] = {
      {"under a second", 900ms, std::nullopt},
      {"exactly a second", 1s, std::nullopt},
      {"over a second", 2500ms, "running behind real time by 2.5 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    Pacer pacer(Pace::Real, clock);
    const nanoseconds start = clock.now;
    std::vector<std::string> warnings;
    int frame = 0;
    // The frame counter is captured by reference, so each call resumes where the last stopped:
    // play(10) runs frames 0 to 9, then play(11) runs frame 10 alone.
    const auto play = [&](int until) {
      for (; frame < until; ++frame)
        if (auto warning = pacer.BeforeFrame(frame * kDt)) warnings.push_back(*warning);
    };
    play(10);
    // Frame 9 is due at 150 ms, so a 2500 ms stall puts the clock at 2650 ms. Frame 10 is due at
    // about 167 ms and starts some 2.48 s late, which is 2.5 s to one decimal.
    clock.now = start + Seconds(9 * kDt) + c.stall;  // frame 9 took `stall`
    const std::size_t sleepsBefore = clock.sleeps.size();
    play(11);
    EXPECT_EQ(clock.sleeps.size(), sleepsBefore) << "a late frame does not wait";
    // The clock now stands at 5650 ms, the due time of frame 339, so a run to frame 399 leaves
    // enough frames to catch up and wait again.
    if (c.warning) clock.now += 3s;  // a second stall, later: never a second warning
    play(400);
    EXPECT_EQ(warnings.size(), c.warning ? 1u : 0u);
    if (c.warning) {
      EXPECT_EQ(warnings[0], *c.warning);
    }
    EXPECT_EQ(clock.now, start + Seconds(399 * kDt)) << "caught up and waiting again";
  }
}

TEST(PacerTest, FastPaceNeverWaitsNorWarns) {
  FakeClock clock;
  Pacer pacer(Pace::Fast, clock);
  for (int frame = 0; frame < 600; ++frame) {
    EXPECT_EQ(pacer.BeforeFrame(frame * kDt), std::nullopt);
    if (frame == 300) clock.now -= 100s;  // whatever the clock does
  }
  EXPECT_TRUE(clock.sleeps.empty());
}

TEST(PacerTest, TheDefaultFollowsTheServersTheRunTalksTo) {
  struct Case {
    std::optional<Pace> chosen;
    const char* remoteConfig;
    const char* analyticsUrl;
    Pace pace;
  };
  // An http or https URL in either argument gives the real pace; empty strings and file paths give
  // the fast one. An explicit choice wins over both, as the last two rows show.
  const Case cases[] = {
      {std::nullopt, "", "", Pace::Fast},
      {std::nullopt, "config.json", "", Pace::Fast},
      {std::nullopt, "/data/http-config.json", "", Pace::Fast},
      {std::nullopt, "http://127.0.0.1:8000/config.json", "", Pace::Real},
      {std::nullopt, "https://config.example/rc", "", Pace::Real},
      {std::nullopt, "", "http://127.0.0.1:9000/", Pace::Real},
      {Pace::Fast, "http://127.0.0.1:8000/config.json", "http://127.0.0.1:9000/", Pace::Fast},
      {Pace::Real, "config.json", "", Pace::Real},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.remoteConfig) + " | " + c.analyticsUrl);
    EXPECT_EQ(DefaultPace(c.chosen, c.remoteConfig, c.analyticsUrl), c.pace);
  }
  EXPECT_EQ(ParsePace("fast"), Pace::Fast);
  EXPECT_EQ(ParsePace("real"), Pace::Real);
  EXPECT_EQ(ParsePace("Real"), std::nullopt);
  EXPECT_EQ(ParsePace(""), std::nullopt);
}

TEST(HttpUrlTest, OnlyAbsoluteHttpUrlsWithAHostAreServers) {
  struct Case {
    const char* url;
    bool ok;
  };
  // The scheme is matched without regard to case, user details do not count as a host, and a port
  // must be a number from 1 to 65535 with nothing after it.
  const Case cases[] = {
      {"http://127.0.0.1:8000/", true},
      {"https://sink.example/collect?key=1", true},
      {"HTTP://Sink.Example", true},
      {"http://user:pw@sink.example:443/x", true},
      {"http://[::1]:9000/", true},
      {"not a url", false},
      {"", false},
      {"sink.example/collect", false},
      {"ftp://sink.example/", false},
      {"http://", false},
      {"http:///collect", false},
      {"http://:8000/", false},
      {"http://sink.example:0/", false},
      {"http://sink.example:65536/", false},
      {"http://sink.example:80x/", false},
      {"http://sink example/", false},
      {"http://sink.example/a b", false},
      {"http://[::1/", false},
      {"http://-sink/", false},
      {"http://user@/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAbsoluteHttpUrl(c.url), c.ok) << c.url;
}

}  // namespace
}  // namespace tarn::app
