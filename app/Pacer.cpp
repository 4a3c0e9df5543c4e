/*
 * Chooses a run's pace and holds its frames back to it. Pacer::BeforeFrame, called ahead of each
 * frame, ties simulated time to the clock on its first call and then sleeps through the PaceClock
 * it was given whenever a frame is early.
 */
#include "Pacer.h"

#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/remoteconfig/LocalRemoteConfigClient.h"

namespace tarn::app {

std::optional<Pace> ParsePace(std::string_view text) {
  if (text == "fast") return Pace::Fast;
  if (text == "real") return Pace::Real;
  return std::nullopt;
}

std::string_view ToString(Pace pace) { return pace == Pace::Real ? "real" : "fast"; }

Pace DefaultPace(std::optional<Pace> chosen, std::string_view remoteConfig, std::string_view analyticsUrl) {
  if (chosen) return *chosen;
  const bool talksToAServer =
      platform::LocalRemoteConfigClient::IsHttpSource(remoteConfig) || !analyticsUrl.empty();
  return talksToAServer ? Pace::Real : Pace::Fast;
}

std::chrono::nanoseconds SteadyPaceClock::Now() {
  return std::chrono::steady_clock::now().time_since_epoch();
}

// The moment counts from the steady clock's own epoch, just as Now returns it.
void SteadyPaceClock::SleepUntil(std::chrono::nanoseconds moment) {
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(moment)));
}

std::optional<std::string> Pacer::BeforeFrame(double simulatedSeconds) {
  if (pace_ == Pace::Fast) return std::nullopt;
  const auto simulated = std::chrono::nanoseconds(std::llround(simulatedSeconds * 1e9));
  const std::chrono::nanoseconds now = clock_.Now();
  // Fixes where simulated zero lies on the clock: a first call at clock 100 s for simulated 2 s
  // gives 98 s, so the frame at 3 s is due at 101 s.
  if (!start_) start_ = now - simulated;
  const std::chrono::nanoseconds due = *start_ + simulated;
  if (now < due) {
    clock_.SleepUntil(due);
    return std::nullopt;
  }
  // Behind: the frame goes at once. The start stays, so the run catches up by playing
  // back to back, as fast does, and keeps to the wall clock again from there.
  if (warned_ || now - due <= BehindWarning) return std::nullopt;
  warned_ = true;
  char text[96];
  std::snprintf(text, sizeof text, "running behind real time by %.1f s",
                std::chrono::duration<double>(now - due).count());
  return std::string(text);
}

}  // namespace tarn::app
