/*
 * Works out a particle system's playback from the clock instead of stepping particles. Play,
 * Pause, Stop and Simulate set a state with a start time or a paused position, on one system or on
 * its children too, and isPlaying, isEmitting and time derive their answers from Elapsed when
 * asked. Nothing here changes the state when a run ends, so a finished system still holds
 * State::Playing and isPlaying tells the difference.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/FindObjects.h"
#include "engine/math/Math.h"
#include "engine/render/CallJournal.h"

namespace tarn::engine {

namespace {

// Starts at 0, so a curve without keys, or with only negative ones, peaks at 0.
float CurvePeak(const AnimationCurve& curve) {
  float peak = 0.0F;
  for (const Keyframe& k : curve.keys) peak = std::max(peak, k.value);
  return peak;
}

}  // namespace

void MinMaxCurve::SetMultiplier(float value) {
  if (mode == ParticleSystemCurveMode::Constant) {
    constantMax = value;
  } else {
    curveMultiplier = value;
  }
}

// lerp chooses between the two bounds: constants 2 and 6 at 0.25 give 3. time matters only in the
// curve modes.
float MinMaxCurve::Evaluate(float time, float lerp) const {
  switch (mode) {
    case ParticleSystemCurveMode::Constant:
      return constantMax;
    case ParticleSystemCurveMode::TwoConstants:
      return LerpUnclamped(constantMin, constantMax, lerp);
    case ParticleSystemCurveMode::Curve:
      return curveMax.Evaluate(time) * curveMultiplier;
    case ParticleSystemCurveMode::TwoCurves:
      return LerpUnclamped(curveMin.Evaluate(time), curveMax.Evaluate(time), lerp) * curveMultiplier;
  }
  return 0.0F;
}

engine::Color MinMaxGradient::Evaluate(float time, float lerp) const {
  switch (mode) {
    case ParticleSystemGradientMode::Color:
      return colorMax;
    case ParticleSystemGradientMode::TwoColors:
      return engine::Color::LerpUnclamped(colorMin, colorMax, lerp);
    case ParticleSystemGradientMode::Gradient:
      return gradientMax.Evaluate(time);
    case ParticleSystemGradientMode::TwoGradients:
      return engine::Color::LerpUnclamped(gradientMin.Evaluate(time), gradientMax.Evaluate(time), lerp);
  }
  return colorMax;
}

template <class Fn>
void ParticleSystem::ForSystems(bool withChildren, Fn&& fn) {
  if (!withChildren) {
    fn(*this);
    return;
  }
  // A list of its own while the calls run (none of them plays another system's children).
  std::vector<ParticleSystem*> systems;
  // Borrows the member's buffer to reuse its capacity, and the swap at the end hands it back. A
  // nested call would find systems_ empty and could not disturb this loop.
  systems.swap(systems_);
  systems.clear();
  ForEachComponentInChildren(*gameObject(), false, objectSystems_,
                             [&](ParticleSystem& ps) { systems.push_back(&ps); });
  for (ParticleSystem* ps : systems) fn(*ps);
  systems.swap(systems_);
}

double ParticleSystem::Now() const {
  const TimeState& t = application()->time();
  return main_.useUnscaledTime ? t.unscaledTime : t.time;
}

// Seconds on the system's own timeline, start delay included, so simulationSpeed is already
// applied.
double ParticleSystem::Elapsed() const {
  if (state_ == State::Stopped) return 0.0;
  if (state_ == State::Paused) return pausedElapsed_;
  return (Now() - startedAt_) * main_.simulationSpeed;
}

float ParticleSystem::MaxLifetime() const {
  const MinMaxCurve& life = main_.startLifetime;
  switch (life.mode) {
    case ParticleSystemCurveMode::Constant:
      return life.constantMax;
    case ParticleSystemCurveMode::TwoConstants:
      return std::max(life.constantMin, life.constantMax);
    case ParticleSystemCurveMode::Curve:
      return CurvePeak(life.curveMax) * life.curveMultiplier;
    case ParticleSystemCurveMode::TwoCurves:
      return std::max(CurvePeak(life.curveMin), CurvePeak(life.curveMax)) * life.curveMultiplier;
  }
  return 0.0F;
}

void ParticleSystem::Awake() {
  if (main_.playOnAwake) Play(false);
}

void ParticleSystem::Play(bool withChildren) {
  ForSystems(withChildren, [](ParticleSystem& ps) {
    // A run that has played out fails the second test and starts again from 0.
    if (ps.state_ == State::Playing && ps.isPlaying()) return;
    const double elapsed = ps.state_ == State::Paused ? ps.pausedElapsed_ : 0.0;
    const float speed = ps.main_.simulationSpeed > 0.0F ? ps.main_.simulationSpeed : 1.0F;
    // Dates the start back so that Elapsed resumes where it paused: paused at 3 with speed 2, the
    // start lies 1.5 s ago, and 1.5 * 2 is 3 again. The fallback speed of 1 avoids dividing by
    // zero.
    ps.startedAt_ = ps.Now() - elapsed / speed;
    ps.state_ = State::Playing;
    ++ps.playCount_;
    CallJournal::Record(ps, "Play");
  });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior) {
  ForSystems(withChildren, [stopBehavior](ParticleSystem& ps) {
    ps.state_ = State::Stopped;
    if (stopBehavior == ParticleSystemStopBehavior::StopEmittingAndClear) ++ps.clearCount_;
    CallJournal::Record(ps, "Stop");
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForSystems(withChildren, [](ParticleSystem& ps) {
    if (ps.state_ != State::Playing) return;
    ps.pausedElapsed_ = ps.Elapsed();
    ps.state_ = State::Paused;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSystems(withChildren, [](ParticleSystem& ps) { ++ps.clearCount_; });
}

// Jumps without playing: seconds are added to the timeline as they are, not scaled by
// simulationSpeed. The system is left paused there, even if it was playing, and Play continues
// from that point.
void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart) {
  ForSystems(withChildren, [seconds, restart](ParticleSystem& ps) {
    ps.pausedElapsed_ = (restart ? 0.0 : ps.Elapsed()) + seconds;
    ps.state_ = State::Paused;
  });
}

bool ParticleSystem::isPlaying() const {
  if (state_ != State::Playing) return false;
  if (main_.loop) return true;
  // The last particle may be born as emission ends and live the longest lifetime: delay 1,
  // duration 5 and lifetime 2 play until 8, while isEmitting holds from 1 up to 6.
  return Elapsed() < main_.startDelay.constant() + main_.duration + MaxLifetime();
}

bool ParticleSystem::isEmitting() const {
  if (state_ != State::Playing) return false;
  const double e = Elapsed();
  const double delay = main_.startDelay.constant();
  return e >= delay && (main_.loop || e < delay + main_.duration);
}

// Position within the duration, 0 during the delay. With delay 1 and duration 5, an elapsed 7
// gives 1 when looping and 5 when not. The duration check comes before fmod, which has no result
// for a zero divisor.
float ParticleSystem::time() const {
  const double e = std::max(0.0, Elapsed() - main_.startDelay.constant());
  if (main_.duration <= 0.0F) return 0.0F;
  if (main_.loop) return static_cast<float>(std::fmod(e, static_cast<double>(main_.duration)));
  return static_cast<float>(std::min(e, static_cast<double>(main_.duration)));
}

}  // namespace tarn::engine
