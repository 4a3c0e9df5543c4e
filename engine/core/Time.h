#pragma once

#include <cstdint>

namespace tarn::engine {

// The clock of one application. Every value moves with the simulated frame time,
// never with the machine's clock.
struct TimeState {
  float deltaTime = 0.0f;  // scaled, capped at maximumDeltaTime; fixedDeltaTime inside a fixed step
  float unscaledDeltaTime = 0.0f;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  float timeScale = 1.0f;
  double time = 0.0;  // scaled seconds since start
  double unscaledTime = 0.0;
  double fixedTime = 0.0;
  double realtimeSinceStartup = 0.0;
  double levelLoadTime = 0.0;  // `time` when the last scene finished loading
  std::int64_t frameCount = 0;
  bool inFixedStep = false;
  double fixedAccumulator = 0.0;
};

// The engine's static Time class, reading the current application's clock.
class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  static float maximumDeltaTime();
  static void SetMaximumDeltaTime(float seconds);
  static float time();
  static double timeAsDouble();
  static float unscaledTime();
  static double unscaledTimeAsDouble();
  static float fixedTime();
  static float realtimeSinceStartup();
  static double realtimeSinceStartupAsDouble();
  static float timeSinceLevelLoad();
  static float timeScale();
  static void SetTimeScale(float scale);
  static std::int64_t frameCount();
  static bool inFixedTimeStep();
};

}  // namespace tarn::engine
