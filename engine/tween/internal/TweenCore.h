#pragma once

// The tween machinery behind the handles of Tween.h. Shorthand files derive their
// own kinds of value tween from ValueTweenCore; game code uses the handles only.

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

namespace tarn::engine::detail {

// Runs a callback, logging what it throws so one faulty callback cannot stop the
// other tweens of the frame.
void FireCallback(const TweenCallback& callback);

class TweenCore {
 public:
  TweenCore() = default;
  TweenCore(const TweenCore&) = delete;
  TweenCore& operator=(const TweenCore&) = delete;
  virtual ~TweenCore() = default;

  // ---- settings ----
  TweenId id;
  Ref<Object> target;
  bool hasTarget = false;
  float duration = 0.0F;  // one loop, s
  float delay = 0.0F;     // before the first loop, s
  int loops = 1;          // -1: endless
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  float overshoot = kDefaultOvershoot;
  float period = 0.0F;
  std::function<float(float)> customEase;
  bool autoKill = true;
  bool unscaled = false;
  UpdateType updateType = UpdateType::Normal;
  float timeScale = 1.0F;
  bool relative = false;
  bool snapping = false;  // value tweens: whole numbers only

  TweenCallback onStart, onPlay, onPause, onUpdate, onStepComplete, onComplete, onKill;

  // ---- state ----
  bool active = true;
  bool playing = true;
  bool started = false;  // start values read
  bool delayDone = false;
  bool complete = false;
  float delayElapsed = 0.0F;
  float elapsed = 0.0F;  // played time over all loops, delay excluded
  int completedLoops = 0;
  float position = 0.0F;  // played time within the current loop
  SequenceCore* parent = nullptr;

  float FullDuration() const {
    return loops < 0 ? std::numeric_limits<float>::infinity() : duration * static_cast<float>(loops);
  }
  bool TargetAlive() const { return !hasTarget || target.Get() != nullptr; }
  // Eased progress of one loop for a played time within it, direction included.
  float EasedAt(int loopIndex, float loopPosition) const;
  bool IsBackwardLoop(int loopIndex) const { return loopType == LoopType::Yoyo && (loopIndex % 2) == 1; }

  // A frame's advance of a tween the manager drives.
  void Update(float dt);
  // Moves to `total` seconds of played time. `callbacks` fires this tween's own
  // callbacks, `contentCallbacks` those of a sequence's contents. False when the
  // tween cannot be shown (its target is gone).
  bool GotoTotal(float total, bool callbacks, bool contentCallbacks);
  // A sequence moving this nested tween to `local` seconds from its placement.
  void GotoLocal(float local, bool callbacks);

  void DoKill(bool fireOnKill);
  void DoComplete(bool withCallbacks);
  void DoPause();
  void DoPlay();
  void DoRestart(bool includeDelay);
  void DoRewind();
  void DoGoto(float seconds, bool andPlay);

  // Drops the callbacks (and so whatever they captured) once the tween is gone.
  virtual void ReleaseCallbacks();
  virtual void KillContents() {}
  // Value tweens: swap start and end and show the new start at once.
  virtual void ApplyFrom(bool fromRelative) {}
  // Sequences: forget the timeline position after a jump back to the start.
  virtual void ResetTimeline() {}

 protected:
  // Reads start values; false kills the tween.
  virtual bool Startup() { return true; }
  // Shows the value for an eased progress of loop `loopIndex`.
  virtual void Render(float eased, int loopIndex) {}
  // Moves from the current state to (newLoops, newPosition). Value tweens render;
  // sequences walk their contents.
  virtual void Advance(int newLoops, float newPosition, bool contentCallbacks);

 private:
  bool EnsureStarted(bool callbacks);
};

// How one kind of value is blended.
template <class T>
struct TweenValueTraits {
  static T Evaluate(const T& start, const T& change, float eased, bool snapping) {
    T value = start + change * eased;
    if (snapping) value = glm::round(value);
    return value;
  }
  static T Scale(const T& change, int times) { return change * static_cast<float>(times); }
};
template <>
struct TweenValueTraits<float> {
  static float Evaluate(float start, float change, float eased, bool snapping) {
    const float value = start + change * eased;
    return snapping ? Round(value) : value;
  }
  static float Scale(float change, int times) { return change * static_cast<float>(times); }
};
template <>
struct TweenValueTraits<int> {
  static int Evaluate(int start, int change, float eased, bool) {
    return RoundToInt(static_cast<float>(start) + static_cast<float>(change) * eased);
  }
  static int Scale(int change, int times) { return change * times; }
};
template <>
struct TweenValueTraits<Color> {
  static Color Evaluate(const Color& start, const Color& change, float eased, bool) {
    return start + change * eased;
  }
  static Color Scale(const Color& change, int times) { return change * static_cast<float>(times); }
};

template <class T>
class ValueTweenCore : public TweenCore {
 public:
  std::function<T()> getter;
  std::function<void(T)> setter;
  T endValue{};
  T startValue{};
  T changeValue{};
  bool fromApplied = false;  // From() fixed the start values already

  void ApplyFrom(bool fromRelative) override {
    const T current = getter();
    startValue = fromRelative ? current + endValue : endValue;
    changeValue = current - startValue;
    fromApplied = true;
    setter(TweenValueTraits<T>::Evaluate(startValue, changeValue, 0.0F, snapping));
  }

  void ReleaseCallbacks() override {
    TweenCore::ReleaseCallbacks();
    getter = {};
    setter = {};
  }

 protected:
  bool Startup() override {
    if (fromApplied) return true;
    startValue = getter();
    changeValue = relative ? endValue : endValue - startValue;
    return true;
  }
  void Render(float eased, int loopIndex) override {
    T start = startValue;
    if (loopType == LoopType::Incremental && loopIndex > 0)
      start = start + TweenValueTraits<T>::Scale(changeValue, loopIndex);
    setter(TweenValueTraits<T>::Evaluate(start, changeValue, eased, snapping));
  }
};

// Only the alpha of a colour moves; the other channels are read back each step.
class AlphaTweenCore : public TweenCore {
 public:
  std::function<Color()> getter;
  std::function<void(Color)> setter;
  float endAlpha = 0.0F;
  float startAlpha = 0.0F;
  float changeAlpha = 0.0F;

  void ReleaseCallbacks() override;

 protected:
  bool Startup() override;
  void Render(float eased, int loopIndex) override;
};

class SequenceCore : public TweenCore {
 public:
  struct Item {
    float start = 0.0F;
    float length = 0.0F;  // the tween's delay plus all its loops
    std::shared_ptr<TweenCore> tween;
    TweenCallback callback;
  };

  // Places a tween (false when it cannot join: killed, nested, or this sequence
  // has started). `atFront` puts it before items of the same start time.
  bool Place(float start, const std::shared_ptr<TweenCore>& tween, bool atFront = false);
  bool PlaceCallback(float start, TweenCallback callback, bool atFront = false);
  // At the start, everything else moved later by the tween's length.
  bool PlaceFirst(const std::shared_ptr<TweenCore>& tween);
  void ShiftAll(float seconds);
  // Contents are fixed once the sequence starts, is killed or is itself nested.
  bool Locked() const { return started || !active || parent != nullptr; }
  void ResetTimeline() override;

  float lastTweenStart = 0.0F;

  void ReleaseCallbacks() override;
  void KillContents() override;

 protected:
  bool Startup() override;
  void Advance(int newLoops, float newPosition, bool contentCallbacks) override;

 private:
  // The eased timeline position of (loop, position).
  float TimelineAt(int loopIndex, float loopPosition) const;
  void MoveContents(float from, float to, bool inclusiveStart, bool callbacks);
  void RewindContents();
  // Readies a tween for nesting; false (logged) when it cannot be nested.
  bool Adopt(const std::shared_ptr<TweenCore>& tween);

  std::vector<Item> items_;
  float cursor_ = 0.0F;  // timeline position last shown
  int cursorLoop_ = 0;
  bool atLoopStart_ = true;  // items exactly at the cursor still have to run
};

}  // namespace tarn::engine::detail
