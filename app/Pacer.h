#pragma once

// How the runner spends wall-clock time between frames. `fast` plays frames back to
// back. `real` keeps simulated time on the wall clock, as a device lives it, so every
// time-out and budget of a run that talks to a real server means what it means on a
// device: before each frame it waits until the wall clock has reached the frame's
// simulated start. A machine that falls more than a second behind gets one warning and
// plays on without waiting (never faster than `fast`) until it has caught up.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tarn::app {

enum class Pace { Fast, Real };

std::optional<Pace> ParsePace(std::string_view text);
std::string_view ToString(Pace pace);

// The pace of a run: `chosen` when the command line gave one; otherwise real when the
// run talks to a server (an http:// or https:// remote-config source, or an analytics
// URL) and fast when it does not.
Pace DefaultPace(std::optional<Pace> chosen, std::string_view remoteConfig, std::string_view analyticsUrl);

// The wall clock the pacer reads and waits on; tests hand it one of their own.
class PaceClock {
 public:
  PaceClock() = default;
  PaceClock(const PaceClock&) = delete;
  PaceClock& operator=(const PaceClock&) = delete;
  virtual ~PaceClock() = default;
  // Time since any fixed moment.
  virtual std::chrono::nanoseconds Now() = 0;
  virtual void SleepUntil(std::chrono::nanoseconds moment) = 0;
};

// The machine's monotonic clock.
class SteadyPaceClock : public PaceClock {
 public:
  std::chrono::nanoseconds Now() override;
  void SleepUntil(std::chrono::nanoseconds moment) override;
};

class Pacer {
 public:
  // Behind the wall clock by more than this, the run says so (once).
  static constexpr std::chrono::seconds BehindWarning{1};

  Pacer(Pace pace, PaceClock& clock) : pace_(pace), clock_(clock) {}

  // Before the frame that starts `simulatedSeconds` after the run's first frame: waits
  // as the pace says. The first time the machine is found behind by more than
  // BehindWarning, the warning to log ("running behind real time by N s").
  std::optional<std::string> BeforeFrame(double simulatedSeconds);
  Pace pace() const { return pace_; }

 private:
  Pace pace_;
  PaceClock& clock_;
  std::optional<std::chrono::nanoseconds> start_;
  bool warned_ = false;
};

}  // namespace tarn::app
