#pragma once

#include <limits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/render/Gradient.h"

namespace tarn::engine {

enum class ParticleSystemCurveMode { Constant = 0, Curve = 1, TwoCurves = 2, TwoConstants = 3 };
enum class ParticleSystemGradientMode { Color = 0, Gradient = 1, TwoColors = 2, TwoGradients = 3 };
enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

// A particle value that is a constant, a curve or a random pick between two of them.
struct MinMaxCurve {
  ParticleSystemCurveMode mode = ParticleSystemCurveMode::Constant;
  float constantMin = 0.0F;
  float constantMax = 0.0F;  // the constant in Constant mode
  float curveMultiplier = 1.0F;
  AnimationCurve curveMin;
  AnimationCurve curveMax;  // the curve in Curve mode

  MinMaxCurve() = default;
  MinMaxCurve(float constant) : constantMax(constant) {}  // NOLINT(google-explicit-constructor)
  MinMaxCurve(float min, float max)
      : mode(ParticleSystemCurveMode::TwoConstants), constantMin(min), constantMax(max) {}
  MinMaxCurve(float multiplier, AnimationCurve curve)
      : mode(ParticleSystemCurveMode::Curve), curveMultiplier(multiplier), curveMax(std::move(curve)) {}

  float constant() const { return constantMax; }
  // The multiplier of the curve modes, the constant itself in Constant mode.
  float multiplier() const {
    return mode == ParticleSystemCurveMode::Constant ? constantMax : curveMultiplier;
  }
  void SetMultiplier(float value);
  // At `time` (0..1 of the system's duration), `lerp` choosing between min and max.
  float Evaluate(float time, float lerp = 1.0F) const;
};

// A particle colour that is a colour, a gradient or a random pick between two.
struct MinMaxGradient {
  ParticleSystemGradientMode mode = ParticleSystemGradientMode::Color;
  engine::Color colorMin = engine::Color::white();
  engine::Color colorMax = engine::Color::white();  // the colour in Color mode
  engine::Gradient gradientMin;
  engine::Gradient gradientMax;  // the gradient in Gradient mode

  MinMaxGradient() = default;
  MinMaxGradient(const engine::Color& c) : colorMax(c) {}  // NOLINT(google-explicit-constructor)
  MinMaxGradient(const engine::Color& min, const engine::Color& max)
      : mode(ParticleSystemGradientMode::TwoColors), colorMin(min), colorMax(max) {}
  MinMaxGradient(engine::Gradient g)  // NOLINT(google-explicit-constructor)
      : mode(ParticleSystemGradientMode::Gradient), gradientMax(std::move(g)) {}

  engine::Color color() const { return colorMax; }
  engine::Color Evaluate(float time, float lerp = 1.0F) const;
};

// A particle effect. Headless no particle is simulated: the system keeps its
// modules' settings and its play state, which it works out from the clock when
// asked, so a scene full of systems costs nothing per frame.
class ParticleSystem : public Component {
 public:
  struct MainModule {
    float duration = 5.0F;  // s of one cycle
    bool loop = true;
    MinMaxCurve startDelay = 0.0F;     // s
    MinMaxCurve startLifetime = 5.0F;  // s
    MinMaxCurve startSpeed = 5.0F;     // m/s
    MinMaxCurve startSize = 1.0F;      // m
    MinMaxGradient startColor;
    float simulationSpeed = 1.0F;
    bool useUnscaledTime = false;
    bool playOnAwake = true;
    int maxParticles = 1000;
  };
  struct EmissionModule {
    bool enabled = true;
    MinMaxCurve rateOverTime = 10.0F;     // particles/s
    MinMaxCurve rateOverDistance = 0.0F;  // particles/m
    float rateOverTimeMultiplier() const { return rateOverTime.multiplier(); }
    void SetRateOverTimeMultiplier(float value) { rateOverTime.SetMultiplier(value); }
  };

  MainModule& main() { return main_; }
  const MainModule& main() const { return main_; }
  EmissionModule& emission() { return emission_; }
  const EmissionModule& emission() const { return emission_; }

  // With children, the systems on active objects below this one do the same.
  // Playing a playing system changes nothing; a paused one resumes.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true,
            ParticleSystemStopBehavior stopBehavior = ParticleSystemStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  void Emit(int count) { emitted_ += count; }
  void Simulate(float seconds, bool withChildren = true, bool restart = true);

  // Started and not stopped; a system that does not loop stops by itself once its
  // duration and its particles' lifetime are over.
  bool isPlaying() const;
  // Playing and still within its emission time.
  bool isEmitting() const;
  bool isPaused() const { return state_ == State::Paused; }
  bool isStopped() const { return !isPlaying() && !isPaused(); }
  // Seconds into the current cycle.
  float time() const;

  int playCount() const { return playCount_; }
  int clearCount() const { return clearCount_; }
  int emittedCount() const { return emitted_; }

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  enum class State { Stopped, Playing, Paused };
  template <class Fn>
  void ForSystems(bool withChildren, Fn&& fn);
  double Now() const;
  double Elapsed() const;  // system seconds since Play, delay included
  float MaxLifetime() const;

  MainModule main_;
  EmissionModule emission_;
  State state_ = State::Stopped;
  double startedAt_ = 0.0;  // clock at which Elapsed() was 0
  double pausedElapsed_ = 0.0;
  int playCount_ = 0;
  int clearCount_ = 0;
  int emitted_ = 0;
  // Kept between calls: playing a car's effects again allocates nothing.
  std::vector<ParticleSystem*> systems_;
  std::vector<ParticleSystem*> objectSystems_;  // one object's while the walk gathers
};

}  // namespace tarn::engine
