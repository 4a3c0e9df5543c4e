/*
 * Answers time queries and changes clock settings on the current application's TimeState; this
 * class holds nothing itself. Inside a fixed step the scaled getters switch to the fixed clock, so
 * the same calling code works in both kinds of update.
 */
#include "engine/core/Time.h"

#include "engine/core/Application.h"

namespace tarn::engine {

namespace {
TimeState& Clock() { return Application::Require().time(); }
}  // namespace

float Time::deltaTime() {
  const TimeState& t = Clock();
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return Clock().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return Clock().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
  // Zero, negative and NaN values fail this test and leave the old step in place.
  if (seconds > 0.0f) Clock().fixedDeltaTime = seconds;
}
float Time::maximumDeltaTime() { return Clock().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float seconds) {
  if (seconds > 0.0f) Clock().maximumDeltaTime = seconds;
}
float Time::time() {
  const TimeState& t = Clock();
  // A float has 24 significant bits, so past 131072 seconds it moves in steps of 1/64 s;
  // timeAsDouble keeps the precision.
  return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time);
}
double Time::timeAsDouble() {
  const TimeState& t = Clock();
  return t.inFixedStep ? t.fixedTime : t.time;
}
float Time::unscaledTime() { return static_cast<float>(Clock().unscaledTime); }
double Time::unscaledTimeAsDouble() { return Clock().unscaledTime; }
float Time::fixedTime() { return static_cast<float>(Clock().fixedTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(Clock().realtimeSinceStartup); }
double Time::realtimeSinceStartupAsDouble() { return Clock().realtimeSinceStartup; }
float Time::timeSinceLevelLoad() {
  const TimeState& t = Clock();
  // Reads the frame clock even inside a fixed step, because levelLoadTime is a reading of that
  // clock.
  return static_cast<float>(t.time - t.levelLoadTime);
}
float Time::timeScale() { return Clock().timeScale; }
void Time::SetTimeScale(float scale) { Clock().timeScale = scale < 0.0f ? 0.0f : scale; }
std::int64_t Time::frameCount() { return Clock().frameCount; }
bool Time::inFixedTimeStep() { return Clock().inFixedStep; }

}  // namespace tarn::engine
