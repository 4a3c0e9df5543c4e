// The tween core: the manager's registry, the timing of one tween, and the Tweens
// facade over the current application's tweens.

#include "engine/tween/Tween.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/tween/internal/TweenCore.h"
#include "engine/tween/internal/TweenManager.h"

namespace tarn::engine {

namespace detail {

TweenManager& Manager() {
  // The manager is looked up on each call instead of being cached, so it follows whichever
  // application Require returns.
  Application& app = Application::Require();
  TweenManager& manager = app.State<TweenManager>();
  manager.InstallOnce(app);
  return manager;
}

// Copies the current settings onto the core, so later changes to them leave existing tweens as
// they are. It overwrites these fields, so per-tween options must be set after it. A sequence gets
// Linear, since another default ease would bend the timing of its contents.
void Register(const std::shared_ptr<TweenCore>& core, bool isSequence) {
  TweenManager& manager = Manager();
  const TweenSettings& s = manager.settings;
  core->ease = isSequence ? Ease::Linear : s.defaultEase;
  core->overshoot = s.defaultOvershoot;
  core->loopType = s.defaultLoopType;
  core->autoKill = s.defaultAutoKill;
  core->playing = s.defaultAutoPlay;
  core->unscaled = s.defaultUnscaled;
  core->updateType = s.defaultUpdateType;
  manager.Add(core);
}

void FireCallback(const TweenCallback& callback) {
  if (!callback) return;
  // A copy: the callback may replace itself on its tween while it runs.
  const TweenCallback run = callback;
  try {
    run();
  } catch (const std::exception& e) {
    Debug::LogException(e);
  }
}

// ---- TweenCore ----------------------------------------------------------------

float TweenCore::EasedAt(int loopIndex, float loopPosition) const {
  // A zero duration counts as finished, which also avoids the division. The flip comes before the
  // easing, so a backward loop retraces the same curve: a quarter of the way in, it evaluates
  // 0.75.
  float t = duration > 0.0F ? loopPosition / duration : 1.0F;
  if (IsBackwardLoop(loopIndex)) t = 1.0F - t;
  if (customEase) return customEase(t);
  return EvaluateEase(ease, t, overshoot, period);
}

bool TweenCore::EnsureStarted(bool callbacks) {
  if (started) return true;
  // Set before Startup and the callbacks, so that a nested call made from them does not start the
  // tween twice.
  started = true;
  if (!Startup()) return false;
  if (callbacks) {
    FireCallback(onStart);
    // The first onPlay comes from here; DoPlay stays silent until the tween has started and its
    // delay has passed.
    if (active && playing) FireCallback(onPlay);
  }
  // onStart or onPlay may have killed the tween, and the caller must then not step it.
  return active;
}

void TweenCore::Update(float dt) {
  if (!active || !playing || complete) return;
  if (!TargetAlive()) {
    DoKill(false);
    return;
  }
  if (!delayDone) {
    delayElapsed += dt;
    if (delayElapsed < delay) return;
    // Time beyond the delay is passed on: with a 0.5 s delay, 0.4 elapsed and a 0.2 step, the
    // tween itself moves by 0.1.
    dt = delayElapsed - delay;
    delayDone = true;
  }
  if (!GotoTotal(elapsed + dt, true, true)) {
    DoKill(false);
    return;
  }
  if (complete && autoKill && active) DoKill(true);
}

// Moves the tween to an absolute time, delay excluded, and works out loop and position from it.
// `callbacks` governs the tween's own events, `contentCallbacks` those on a sequence's timeline.
// False means the target is gone or the start failed, and Update, DoComplete and DoGoto answer it
// with a kill.
bool TweenCore::GotoTotal(float total, bool callbacks, bool contentCallbacks) {
  if (!TargetAlive()) return false;
  if (!EnsureStarted(callbacks)) return false;
  const float full = FullDuration();
  total = std::min(std::max(total, 0.0F), full);
  const int previousLoops = completedLoops;
  const bool wasComplete = complete;

  int newLoops = 0;
  float newPosition = 0.0F;
  // The end is handled apart because the division would give position 0 of a loop that does not
  // exist. With 3 loops of 2 s, a total of 5 gives loop 2 at position 1, and 6 gives loop count 3
  // at position 2.
  if (loops >= 0 && total >= full) {
    newLoops = loops;
    newPosition = duration;
  } else if (duration > 0.0F) {
    newLoops = static_cast<int>(std::floor(total / duration));
    // Rounding in the product can leave a tiny negative remainder, hence the clamp.
    newPosition = std::max(0.0F, total - static_cast<float>(newLoops) * duration);
  }
  elapsed = total;
  complete = loops >= 0 && total >= full;
  Advance(newLoops, newPosition, contentCallbacks);
  completedLoops = newLoops;
  position = newPosition;

  if (callbacks && active) {
    FireCallback(onUpdate);
    // Fires once for each loop boundary crossed in this step, so going from 1 to 3 completed loops
    // fires twice and moving backward fires none. Each callback may kill the tween, so active is
    // tested before the next.
    for (int i = previousLoops; i < newLoops && active; ++i) FireCallback(onStepComplete);
    if (complete && !wasComplete && active) FireCallback(onComplete);
  }
  return true;
}

void TweenCore::Advance(int newLoops, float newPosition, bool) {
  // Checked again because onStart and onPlay may have run since GotoTotal looked, and they can
  // destroy the target.
  if (!TargetAlive()) return;
  int loopIndex = newLoops;
  float at = newPosition;
  // The final state is the end of the last loop; if that loop runs backward, the eased progress
  // there is that of 0 and the tween rests at its start.
  if (loops >= 0 && newLoops >= loops) {
    loopIndex = loops - 1;
    at = duration;
  }
  Render(EasedAt(loopIndex, at), loopIndex);
}

void TweenCore::GotoLocal(float local, bool callbacks) {
  // Local time includes the delay: with a 0.5 s delay, 0.3 gives -0.2. A tween not yet started is
  // then left untouched, so its start value is read only when its turn comes; a started one is
  // held at its start.
  const float t = local - delay;
  if (t < 0.0F) {
    if (started) GotoTotal(0.0F, callbacks, callbacks);
    return;
  }
  GotoTotal(t, callbacks, callbacks);
}

void TweenCore::DoKill(bool fireOnKill) {
  if (!active) return;
  // Cleared before anything else runs, so a kill issued from onKill returns at the guard and
  // onKill fires at most once.
  active = false;
  playing = false;
  KillContents();
  if (fireOnKill) FireCallback(onKill);
}

void TweenCore::DoComplete(bool withCallbacks) {
  // Endless loops have no end to jump to, so the call does nothing for them.
  if (!active || loops < 0 || complete) return;
  if (!TargetAlive()) {
    DoKill(false);
    return;
  }
  delayDone = true;
  // The tween's own events fire either way; withCallbacks decides only about those on a sequence's
  // timeline.
  if (!GotoTotal(FullDuration(), true, withCallbacks)) {
    DoKill(false);
    return;
  }
  if (autoKill && active) DoKill(true);
}

void TweenCore::DoPause() {
  if (!active || !playing) return;
  playing = false;
  FireCallback(onPause);
}

void TweenCore::DoPlay() {
  if (!active || playing || complete) return;
  playing = true;
  if (started && delayDone) FireCallback(onPlay);
}

void TweenCore::DoRestart(bool includeDelay) {
  if (!active) return;
  // Puts the value back at the recorded start. The started flag stays set, so a replay uses that
  // same start and does not fire onStart again.
  if (started) GotoTotal(0.0F, false, false);
  // Must follow the move above, which leaves a sequence's cursor marked as past its loop start;
  // callbacks placed at 0 would then not fire in the replay.
  ResetTimeline();
  // Reset by hand because a zero-length tween counts as complete even at time 0.
  complete = false;
  elapsed = 0.0F;
  completedLoops = 0;
  position = 0.0F;
  delayElapsed = 0.0F;
  delayDone = !includeDelay;
  playing = true;
}

void TweenCore::DoRewind() {
  if (!active) return;
  if (started) GotoTotal(0.0F, false, false);
  ResetTimeline();
  complete = false;
  elapsed = 0.0F;
  completedLoops = 0;
  position = 0.0F;
  delayElapsed = 0.0F;
  // Unlike a restart, a rewind leaves the tween paused with its whole delay still ahead.
  delayDone = false;
  playing = false;
}

void TweenCore::DoGoto(float seconds, bool andPlay) {
  if (!active) return;
  delayDone = true;
  // onUpdate and the other own events fire on a jump, but the timeline callbacks that were passed
  // over do not.
  if (!GotoTotal(seconds, true, false)) {
    DoKill(false);
    return;
  }
  playing = andPlay;
  if (complete && autoKill && active) DoKill(true);
}

void TweenCore::ReleaseCallbacks() {
  onStart = onPlay = onPause = onUpdate = onStepComplete = onComplete = onKill = {};
  customEase = {};
}

// ---- AlphaTweenCore -----------------------------------------------------------

bool AlphaTweenCore::Startup() {
  startAlpha = getter().a;
  changeAlpha = relative ? endAlpha : endAlpha - startAlpha;
  return true;
}

void AlphaTweenCore::Render(float eased, int loopIndex) {
  float start = startAlpha;
  // Each finished incremental loop raises the base: from 0.2 with a change of 0.1, halfway through
  // loop index 3 the alpha is 0.2 + 0.3 + 0.05 = 0.55.
  if (loopType == LoopType::Incremental && loopIndex > 0)
    start += changeAlpha * static_cast<float>(loopIndex);
  // The colour is read afresh at each step, so changes made elsewhere to its other channels
  // survive.
  Color c = getter();
  c.a = start + changeAlpha * eased;
  setter(c);
}

void AlphaTweenCore::ReleaseCallbacks() {
  TweenCore::ReleaseCallbacks();
  getter = {};
  setter = {};
}

}  // namespace detail

// ---- Tweens -------------------------------------------------------------------

TweenSettings& Tweens::settings() { return detail::Manager().settings; }

// type_identity keeps the two functions out of template deduction, so T comes from endValue or is
// named, and plain lambdas convert.
template <TweenValue T>
Tweener Tweens::To(std::type_identity_t<std::function<T()>> getter,
                   std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration) {
  auto core = std::make_shared<detail::ValueTweenCore<T>>();
  core->getter = std::move(getter);
  core->setter = std::move(setter);
  core->endValue = endValue;
  core->duration = std::max(0.0F, duration);
  return TweenAccess::Launch(std::move(core));
}

template <TweenValue T>
Tweener Tweens::ToReusing(Tweener& spent, std::type_identity_t<std::function<T()>> getter,
                          std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration) {
  using Core = detail::ValueTweenCore<T>;
  static_assert(std::is_nothrow_default_constructible_v<Core>, "a reused tween is rebuilt in place");
  std::shared_ptr<Core> core;
  if (std::shared_ptr<detail::TweenCore> old = TweenAccess::TakeSpent(spent)) {
    const detail::TweenCore& kind = *old;
    if (typeid(kind) == typeid(Core)) {
      core = std::static_pointer_cast<Core>(std::move(old));
      // A new tween's settings and state where the spent one was.
      std::destroy_at(core.get());
      std::construct_at(core.get());
    }
  }
  if (core == nullptr) core = std::make_shared<Core>();
  core->getter = std::move(getter);
  core->setter = std::move(setter);
  core->endValue = endValue;
  core->duration = std::max(0.0F, duration);
  spent = TweenAccess::Launch(std::move(core));
  return spent;
}

template Tweener Tweens::To<float>(std::function<float()>, std::function<void(float)>, float, float);
template Tweener Tweens::ToReusing<float>(Tweener&, std::function<float()>, std::function<void(float)>, float,
                                          float);
template Tweener Tweens::To<int>(std::function<int()>, std::function<void(int)>, int, float);
template Tweener Tweens::To<glm::vec2>(std::function<glm::vec2()>, std::function<void(glm::vec2)>, glm::vec2,
                                       float);
template Tweener Tweens::To<glm::vec3>(std::function<glm::vec3()>, std::function<void(glm::vec3)>, glm::vec3,
                                       float);
template Tweener Tweens::To<glm::vec4>(std::function<glm::vec4()>, std::function<void(glm::vec4)>, glm::vec4,
                                       float);
template Tweener Tweens::To<Color>(std::function<Color()>, std::function<void(Color)>, Color, float);

Tweener Tweens::ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter, float endAlpha,
                        float duration) {
  auto core = std::make_shared<detail::AlphaTweenCore>();
  core->getter = std::move(getter);
  core->setter = std::move(setter);
  core->endAlpha = endAlpha;
  core->duration = std::max(0.0F, duration);
  return TweenAccess::Launch(std::move(core));
}

Tweener Tweens::Float(float from, float to, float duration, std::function<void(float)> onUpdate) {
  // The getter returns a constant, so the tween has a fixed start and onUpdate serves as the
  // setter.
  return To<float>([from] { return from; }, std::move(onUpdate), to, duration);
}

Tween Tweens::DelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale) {
  tarn::engine::Sequence s = Sequence();
  // The sequence holds nothing but an interval, and the callback fires as that loop ends. Giving
  // the returned tween more loops would repeat the call once per loop.
  s.AppendInterval(delay).OnStepComplete(std::move(callback)).SetUpdate(ignoreTimeScale);
  return s;
}

namespace {

bool Matches(const detail::TweenCore& core, const TweenId& id) {
  // Without this an empty id would equal the id of tweens that were given none and match them.
  if (id.empty()) return false;
  if (core.id == id) return true;
  return id.object() != nullptr && static_cast<const void*>(core.target.Get()) == id.object();
}

// Runs `fn` on the handle of every driven tween matching `id`; returns how many.
template <class Fn>
int ForMatching(const TweenId& id, Fn&& fn) {
  int count = 0;
  for (auto& core : detail::Manager().Live()) {
    if (!Matches(*core, id)) continue;
    Tween handle = TweenAccess::MakeHandle(core);
    if (fn(handle, *core)) ++count;
  }
  return count;
}

}  // namespace

int Tweens::Kill(const TweenId& idOrTarget, bool complete) {
  return ForMatching(idOrTarget, [complete](Tween& t, detail::TweenCore&) {
    t.Kill(complete);
    return true;
  });
}

int Tweens::KillAll(bool complete) {
  int count = 0;
  for (auto& core : detail::Manager().Live()) {
    TweenAccess::MakeHandle(core).Kill(complete);
    ++count;
  }
  return count;
}

int Tweens::Complete(const TweenId& idOrTarget, bool withCallbacks) {
  return ForMatching(idOrTarget, [withCallbacks](Tween& t, detail::TweenCore& core) {
    // DoComplete does nothing for these, so they are kept out of the count; Pause and Play filter
    // in the same way.
    if (core.loops < 0 || core.complete) return false;
    t.Complete(withCallbacks);
    return true;
  });
}

int Tweens::Pause(const TweenId& idOrTarget) {
  return ForMatching(idOrTarget, [](Tween& t, detail::TweenCore& core) {
    if (!core.playing) return false;
    t.Pause();
    return true;
  });
}

int Tweens::Play(const TweenId& idOrTarget) {
  return ForMatching(idOrTarget, [](Tween& t, detail::TweenCore& core) {
    if (core.playing || core.complete) return false;
    t.Play();
    return true;
  });
}

int Tweens::Restart(const TweenId& idOrTarget, bool includeDelay) {
  return ForMatching(idOrTarget, [includeDelay](Tween& t, detail::TweenCore&) {
    t.Restart(includeDelay);
    return true;
  });
}

bool Tweens::IsTweening(const TweenId& idOrTarget, bool alsoCheckIfPlaying) {
  return ForMatching(idOrTarget, [alsoCheckIfPlaying](Tween& t, detail::TweenCore&) {
           return !alsoCheckIfPlaying || t.IsPlaying();
         }) > 0;
}

int Tweens::TotalActiveTweens() { return static_cast<int>(detail::Manager().Live().size()); }

int Tweens::TotalPlayingTweens() {
  int count = 0;
  for (auto& core : detail::Manager().Live())
    if (core->playing && !core->complete) ++count;
  return count;
}

}  // namespace tarn::engine
