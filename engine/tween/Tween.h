#pragma once

// The tweening layer: values animated over time by a getter and a setter, and
// sequences of such tweens.
//
// Every tween belongs to the current application's tween manager, which advances
// it once per frame: normal tweens from a frame step (after Update and the
// routines, before LateUpdate), late tweens from an end-of-frame step (after
// LateUpdate and end-of-frame destruction, so a late tween never writes into an
// object destroyed that frame), fixed tweens after each fixed step. A tween made
// before the frame's step advances in that frame; one made inside a tween callback
// waits for the next frame. Tweens run on scaled time unless SetUpdate(true) asks
// for unscaled time; the default ease is OutQuad (sequences: Linear).
//
// Handles are cheap copies naming one tween; an empty handle, or one whose tween
// was killed, answers "not active" and ignores every control.

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/tween/Ease.h"

namespace tarn::engine {

class Object;

enum class LoopType { Restart, Yoyo, Incremental };
// Which of the manager's passes advances a tween (see the top of this file).
enum class UpdateType { Normal, Late, Fixed };
// How a rotation tween reads its end value.
enum class RotateMode {
  Fast,           // the short way round on each axis (at most half a turn)
  FastBeyond360,  // the full difference of the Euler angles
  WorldAxisAdd,   // adds the end value as a rotation about the world axes
  LocalAxisAdd,   // adds it about the object's own axes
};

using TweenCallback = std::function<void()>;

// What Kill and friends match a tween by: an integer, a text or an object (a
// tween's target counts as an id too).
class TweenId {
 public:
  TweenId() = default;
  TweenId(int value) : value_(static_cast<std::int64_t>(value)) {}  // NOLINT(google-explicit-constructor)
  TweenId(std::int64_t value) : value_(value) {}                    // NOLINT(google-explicit-constructor)
  TweenId(std::string value) : value_(std::move(value)) {}          // NOLINT(google-explicit-constructor)
  TweenId(const char* value) : value_(std::string(value)) {}        // NOLINT(google-explicit-constructor)
  TweenId(const Object* object) {                                   // NOLINT(google-explicit-constructor)
    if (object != nullptr) value_ = static_cast<const void*>(object);
  }

  bool empty() const { return std::holds_alternative<std::monostate>(value_); }
  const void* object() const {
    const auto* p = std::get_if<const void*>(&value_);
    return p != nullptr ? *p : nullptr;
  }
  bool operator==(const TweenId&) const = default;

 private:
  std::variant<std::monostate, std::int64_t, std::string, const void*> value_;
};

namespace detail {
class TweenCore;
class SequenceCore;
}  // namespace detail

// Queries and controls shared by every kind of tween handle.
class TweenHandle {
 public:
  TweenHandle() = default;

  // False once killed (by hand, by its id, on completion with auto-kill, or because
  // its target was destroyed).
  bool IsActive() const;
  // Active, not paused and not complete (a tween waiting out its delay is playing).
  bool IsPlaying() const;
  bool IsComplete() const;
  // Belongs to a sequence, which drives it; its own controls are then ignored.
  bool IsNested() const;

  // One loop's length, or (includeLoops) all loops'; infinite for endless loops.
  float Duration(bool includeLoops = true) const;
  // Time played, delay excluded: within the current loop or over all loops.
  float Elapsed(bool includeLoops = true) const;
  int CompletedLoops() const;
  int Loops() const;
  float Delay() const;
  TweenId id() const;

  // Kills the tween; with `complete` it first jumps to its end (endless tweens
  // do not). OnKill runs either way.
  void Kill(bool complete = false);
  // Jumps to the end, running OnUpdate and OnComplete (and then the kill when
  // auto-kill is on). Endless tweens ignore it. `withCallbacks` also fires the
  // callbacks of a sequence's contents that the jump passes.
  void Complete(bool withCallbacks = false);
  void Pause();
  void Play();
  void TogglePause();
  // Back to the start and playing; `includeDelay` waits out the delay again.
  void Restart(bool includeDelay = true);
  // Back to the start, paused.
  void Rewind();
  // To `seconds` of played time (loops included, delay excluded).
  void Goto(float seconds, bool andPlay = false);

  bool operator==(const TweenHandle& other) const { return core_ == other.core_; }
  explicit operator bool() const { return core_ != nullptr; }

 protected:
  explicit TweenHandle(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}
  std::shared_ptr<detail::TweenCore> core_;

  friend class Sequence;
  friend class detail::SequenceCore;
  friend struct TweenAccess;
};

// The settings every tween takes, each returning the handle for chaining. They
// are meant for a tween that has not started; most take effect at its start.
template <class Self>
class TweenChain : public TweenHandle {
 public:
  TweenChain() = default;

  Self& SetEase(Ease ease);
  Self& SetEase(Ease ease, float overshoot);
  Self& SetEase(Ease ease, float amplitude, float period);
  Self& SetEase(AnimationCurve curve);  // the curve's value over time 0..1
  Self& SetEase(std::function<float(float)> curve);
  Self& SetDelay(float seconds);
  // loops -1 repeats without end; 0 counts as 1.
  Self& SetLoops(int loops);
  Self& SetLoops(int loops, LoopType type);
  Self& SetId(TweenId id);
  // Kills the tween once `target` is destroyed (without calling its callbacks).
  Self& SetTarget(const Object* target);
  // true: unscaled time.
  Self& SetUpdate(bool independentOfTimeScale);
  Self& SetUpdate(UpdateType type, bool independentOfTimeScale = false);
  Self& SetAutoKill(bool autoKill);
  // The end value is an offset from the start value.
  Self& SetRelative(bool relative = true);
  // This tween's own speed factor on top of the clock.
  Self& SetTimeScale(float scale);

  Self& OnStart(TweenCallback callback);
  Self& OnPlay(TweenCallback callback);
  Self& OnPause(TweenCallback callback);
  Self& OnUpdate(TweenCallback callback);
  Self& OnStepComplete(TweenCallback callback);
  Self& OnComplete(TweenCallback callback);
  Self& OnKill(TweenCallback callback);

 protected:
  explicit TweenChain(const TweenHandle& other) : TweenHandle(other) {}
  explicit TweenChain(std::shared_ptr<detail::TweenCore> core) : TweenHandle(std::move(core)) {}

 private:
  Self& self() { return static_cast<Self&>(*this); }
  // Runs `change` on the tween behind the handle, if any, and returns the chain.
  template <class Change>
  Self& With(Change&& change);
};

// A handle of any kind of tween, as fields keep it.
class Tween final : public TweenChain<Tween> {
 public:
  Tween() = default;
  Tween(const TweenHandle& other) : TweenChain<Tween>(other) {}  // NOLINT(google-explicit-constructor)
};

// A tween of one value.
class Tweener final : public TweenChain<Tweener> {
 public:
  Tweener() = default;
  // Rounds every value it writes to whole numbers (off unless asked for).
  Tweener& SetSnapping(bool snapping);
  // Plays from the end value (or from start + end when relative) to the value the
  // getter gives now; the start value is written at once.
  Tweener& From(bool relative = false);

 private:
  friend struct TweenAccess;
  explicit Tweener(std::shared_ptr<detail::TweenCore> core) : TweenChain<Tweener>(std::move(core)) {}
};

// A timeline of tweens, intervals and callbacks, played as one tween. It takes
// contents until it starts; a tween placed in it stops being driven on its own.
class Sequence final : public TweenChain<Sequence> {
 public:
  Sequence() = default;
  // At the current end.
  Sequence& Append(const TweenHandle& tween);
  // At the start, moving everything else later by its length.
  Sequence& Prepend(const TweenHandle& tween);
  // At the start time of the tween placed last (the start, when there is none).
  Sequence& Join(const TweenHandle& tween);
  Sequence& Insert(float atSeconds, const TweenHandle& tween);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(TweenCallback callback);
  Sequence& PrependCallback(TweenCallback callback);
  Sequence& InsertCallback(float atSeconds, TweenCallback callback);

 private:
  friend struct TweenAccess;
  explicit Sequence(std::shared_ptr<detail::TweenCore> core) : TweenChain<Sequence>(std::move(core)) {}
  detail::SequenceCore* sequence() const;
};

// Application-wide defaults and the global speed of tweens.
struct TweenSettings {
  Ease defaultEase = Ease::OutQuad;
  float defaultOvershoot = kDefaultOvershoot;
  LoopType defaultLoopType = LoopType::Restart;
  bool defaultAutoKill = true;
  bool defaultAutoPlay = true;
  bool defaultUnscaled = false;
  UpdateType defaultUpdateType = UpdateType::Normal;
  float timeScale = 1.0F;  // multiplies every tween's time
};

template <class T>
concept TweenValue = std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, glm::vec2> ||
    std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::vec4> || std::is_same_v<T, Color>;

// The static face of the current application's tween manager.
class Tweens {
 public:
  static TweenSettings& settings();

  // Tweens the value behind getter/setter to `endValue` over `duration` seconds.
  // The start value is read when the tween starts (after its delay). The end
  // value's type picks the kind: an int tween writes whole numbers at every step.
  template <TweenValue T>
  static Tweener To(std::type_identity_t<std::function<T()>> getter,
                    std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration);
  // The same tween as To's, made in the storage of the one `spent` names when that one is
  // over and let go (killed, swept by the manager, in no sequence, named by no other
  // handle), so a tween started afresh every frame allocates nothing; otherwise a new one.
  // `spent` names the new tween afterwards.
  template <TweenValue T>
  static Tweener ToReusing(Tweener& spent, std::type_identity_t<std::function<T()>> getter,
                           std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration);
  // Tweens only the alpha of a colour, leaving the rest as the getter gives it.
  static Tweener ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter, float endAlpha,
                         float duration);
  // A float going from `from` to `to`, handed to `onUpdate` at each step.
  static Tweener Float(float from, float to, float duration, std::function<void(float)> onUpdate);
  // Runs `callback` after `delay` seconds (unscaled unless told otherwise).
  static Tween DelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale = true);
  static tarn::engine::Sequence Sequence();

  // Each returns how many tweens it affected; an id also matches tweens by target.
  static int Kill(const TweenId& idOrTarget, bool complete = false);
  static int KillAll(bool complete = false);
  static int Complete(const TweenId& idOrTarget, bool withCallbacks = false);
  static int Pause(const TweenId& idOrTarget);
  static int Play(const TweenId& idOrTarget);
  static int Restart(const TweenId& idOrTarget, bool includeDelay = true);
  static bool IsTweening(const TweenId& idOrTarget, bool alsoCheckIfPlaying = false);
  static int TotalActiveTweens();
  static int TotalPlayingTweens();
};

// Makes handles from cores (the shorthand files build their own kinds of tween).
struct TweenAccess {
  // Hands a new value tween to the current application's manager.
  static Tweener Launch(std::shared_ptr<detail::TweenCore> core);
  static tarn::engine::Sequence LaunchSequence(std::shared_ptr<detail::TweenCore> core);
  static Tween MakeHandle(std::shared_ptr<detail::TweenCore> core) {
    return Tween(TweenHandle(std::move(core)));
  }
  static detail::TweenCore* Core(const TweenHandle& handle) { return handle.core_.get(); }
  // The core behind `handle` when it is over and nothing else holds it (the handle is then
  // empty); otherwise null and the handle stays as it was.
  static std::shared_ptr<detail::TweenCore> TakeSpent(TweenHandle& handle);
};

}  // namespace tarn::engine
