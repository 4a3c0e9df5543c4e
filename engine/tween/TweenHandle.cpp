// The handles of tweens: their queries and controls, and the chained settings every
// kind of tween shares.

#include <algorithm>

#include "engine/tween/Tween.h"
#include "engine/tween/internal/TweenCore.h"
#include "engine/tween/internal/TweenManager.h"

namespace tarn::engine {

// Every query and control goes through the shared core a handle holds, and an empty handle answers
// with false, zero or a default id instead of failing. Controls pass through one gate that also
// turns away nested tweens, while chained settings write straight into the core's fields through a
// single helper. Those fields are read later, when the manager steps the tween or the tween
// starts. At the end, a new core is registered before its handle is returned, and a dead one can
// be taken back out.
bool TweenHandle::IsActive() const { return core_ && core_->active; }
bool TweenHandle::IsPlaying() const { return core_ && core_->active && core_->playing && !core_->complete; }
bool TweenHandle::IsComplete() const { return core_ && core_->complete; }
bool TweenHandle::IsNested() const { return core_ && core_->parent != nullptr; }
// Loops multiply the duration and the delay is left out: 3 loops of 2 s give 6, and endless loops
// give infinity.
float TweenHandle::Duration(bool includeLoops) const {
  if (!core_) return 0.0F;
  return includeLoops ? core_->FullDuration() : core_->duration;
}
float TweenHandle::Elapsed(bool includeLoops) const {
  if (!core_) return 0.0F;
  return includeLoops ? core_->elapsed : core_->position;
}
int TweenHandle::CompletedLoops() const { return core_ ? core_->completedLoops : 0; }
int TweenHandle::Loops() const { return core_ ? core_->loops : 0; }
float TweenHandle::Delay() const { return core_ ? core_->delay : 0.0F; }
TweenId TweenHandle::id() const { return core_ ? core_->id : TweenId{}; }

namespace {

// Controls reach only tweens the manager drives; a sequence drives its contents.
detail::TweenCore* Driven(const std::shared_ptr<detail::TweenCore>& core) {
  // A null result makes the control do nothing. Killed tweens still pass, since only the parent is
  // checked here.
  return core && core->parent == nullptr ? core.get() : nullptr;
}

}  // namespace

void TweenHandle::Kill(bool complete) {
  detail::TweenCore* core = Driven(core_);
  if (core == nullptr) return;
  // Must come before the kill. Its callbacks are off, so only the kill below is asked to fire one.
  if (complete) core->DoComplete(false);
  core->DoKill(true);
}
void TweenHandle::Complete(bool withCallbacks) {
  if (auto* core = Driven(core_)) core->DoComplete(withCallbacks);
}
void TweenHandle::Pause() {
  if (auto* core = Driven(core_)) core->DoPause();
}
void TweenHandle::Play() {
  if (auto* core = Driven(core_)) core->DoPlay();
}
void TweenHandle::TogglePause() {
  detail::TweenCore* core = Driven(core_);
  if (core == nullptr) return;
  // Tests the raw flag rather than IsPlaying(), which is also false for a completed tween.
  if (core->playing) {
    core->DoPause();
  } else {
    core->DoPlay();
  }
}
void TweenHandle::Restart(bool includeDelay) {
  if (auto* core = Driven(core_)) core->DoRestart(includeDelay);
}
void TweenHandle::Rewind() {
  if (auto* core = Driven(core_)) core->DoRewind();
}
void TweenHandle::Goto(float seconds, bool andPlay) {
  if (auto* core = Driven(core_)) core->DoGoto(seconds, andPlay);
}

// Every chained setting: applied to the tween when the handle has one, and the chain
// goes on either way.
template <class Self>
template <class Change>
Self& TweenChain<Self>::With(Change&& change) {
  // Runs the change before returning, which is why the setters below can capture their parameters
  // by reference and move out of them.
  if (core_) change(*core_);
  return self();
}

template <class Self>
Self& TweenChain<Self>::SetEase(Ease ease) {
  return With([ease](detail::TweenCore& c) {
    // Unset is resolved now, so a later change of the default does not reach this tween.
    c.ease = ease == Ease::Unset ? detail::Manager().settings.defaultEase : ease;
    c.customEase = {};
  });
}
template <class Self>
Self& TweenChain<Self>::SetEase(Ease ease, float overshoot) {
  // Going through the one-argument overload keeps its handling of Unset and its clearing of the
  // custom curve.
  SetEase(ease);
  return With([overshoot](detail::TweenCore& c) { c.overshoot = overshoot; });
}
template <class Self>
Self& TweenChain<Self>::SetEase(Ease ease, float amplitude, float period) {
  SetEase(ease);
  return With([amplitude, period](detail::TweenCore& c) {
    // Amplitude shares the overshoot field, so whichever of the two is set last wins.
    c.overshoot = amplitude;
    c.period = period;
  });
}
template <class Self>
Self& TweenChain<Self>::SetEase(AnimationCurve curve) {
  return With([&curve](detail::TweenCore& c) {
    // The stored function outlives this call, so it owns the curve instead of referring to the
    // parameter.
    c.customEase = [curve = std::move(curve)](float t) { return curve.Evaluate(t); };
  });
}
template <class Self>
Self& TweenChain<Self>::SetEase(std::function<float(float)> curve) {
  return With([&curve](detail::TweenCore& c) { c.customEase = std::move(curve); });
}
template <class Self>
Self& TweenChain<Self>::SetDelay(float seconds) {
  return With([seconds](detail::TweenCore& c) { c.delay = std::max(0.0F, seconds); });
}
template <class Self>
Self& TweenChain<Self>::SetLoops(int loops) {
  // Zero becomes one loop and anything below -1 becomes endless: 0 gives 1, -5 gives -1, 3 stays
  // 3.
  return With([loops](detail::TweenCore& c) { c.loops = loops == 0 ? 1 : std::max(-1, loops); });
}
template <class Self>
Self& TweenChain<Self>::SetLoops(int loops, LoopType type) {
  SetLoops(loops);
  return With([type](detail::TweenCore& c) { c.loopType = type; });
}
template <class Self>
Self& TweenChain<Self>::SetId(TweenId id) {
  return With([&id](detail::TweenCore& c) { c.id = std::move(id); });
}
template <class Self>
Self& TweenChain<Self>::SetTarget(const Object* target) {
  return With([target](detail::TweenCore& c) {
    c.target = Ref<Object>(const_cast<Object*>(target));
    // Kept apart from the reference so that TargetAlive() can tell a tween that never had a target
    // from one whose target is gone; the manager kills the latter.
    c.hasTarget = target != nullptr;
  });
}
template <class Self>
Self& TweenChain<Self>::SetUpdate(bool independentOfTimeScale) {
  // Leaves the update type as it was. In the fixed step both deltas are the same, so the flag
  // changes nothing there.
  return With([independentOfTimeScale](detail::TweenCore& c) { c.unscaled = independentOfTimeScale; });
}
template <class Self>
Self& TweenChain<Self>::SetUpdate(UpdateType type, bool independentOfTimeScale) {
  return With([type, independentOfTimeScale](detail::TweenCore& c) {
    c.updateType = type;
    c.unscaled = independentOfTimeScale;
  });
}
template <class Self>
Self& TweenChain<Self>::SetAutoKill(bool autoKill) {
  return With([autoKill](detail::TweenCore& c) { c.autoKill = autoKill; });
}
template <class Self>
Self& TweenChain<Self>::SetRelative(bool relative) {
  // ValueTweenCore reads this once, at startup. From 10 with an end value of 5, a relative tween
  // ends at 15, any other at 5.
  return With([relative](detail::TweenCore& c) { c.relative = relative; });
}
template <class Self>
Self& TweenChain<Self>::SetTimeScale(float scale) {
  // Multiplied with the manager's own time scale at each step, so 0.5 here and 0.5 there run at a
  // quarter speed.
  return With([scale](detail::TweenCore& c) { c.timeScale = scale; });
}

template <class Self>
Self& TweenChain<Self>::OnStart(TweenCallback callback) {
  // Replaces the previous callback rather than adding to it, as do the setters below.
  return With([&callback](detail::TweenCore& c) { c.onStart = std::move(callback); });
}
template <class Self>
Self& TweenChain<Self>::OnPlay(TweenCallback callback) {
  return With([&callback](detail::TweenCore& c) { c.onPlay = std::move(callback); });
}
template <class Self>
Self& TweenChain<Self>::OnPause(TweenCallback callback) {
  return With([&callback](detail::TweenCore& c) { c.onPause = std::move(callback); });
}
template <class Self>
Self& TweenChain<Self>::OnUpdate(TweenCallback callback) {
  return With([&callback](detail::TweenCore& c) { c.onUpdate = std::move(callback); });
}
template <class Self>
Self& TweenChain<Self>::OnStepComplete(TweenCallback callback) {
  return With([&callback](detail::TweenCore& c) { c.onStepComplete = std::move(callback); });
}
template <class Self>
Self& TweenChain<Self>::OnComplete(TweenCallback callback) {
  return With([&callback](detail::TweenCore& c) { c.onComplete = std::move(callback); });
}
template <class Self>
Self& TweenChain<Self>::OnKill(TweenCallback callback) {
  return With([&callback](detail::TweenCore& c) { c.onKill = std::move(callback); });
}

// The member templates are defined in this source file, so a new kind of handle needs its own line
// here or it will not link.
template class TweenChain<Tween>;
template class TweenChain<Tweener>;
template class TweenChain<Sequence>;

Tweener& Tweener::SetSnapping(bool snapping) {
  // Whole-number and colour tweens ignore this flag when they blend.
  if (core_) core_->snapping = snapping;
  return *this;
}

Tweener& Tweener::From(bool relative) {
  // Refused once started, because the start values are already read. With a value of 10 and an end
  // value of 3, the tween runs from 3 to 10, or from 13 to 10 when relative.
  if (core_ && !core_->started) core_->ApplyFrom(relative);
  return *this;
}

std::shared_ptr<detail::TweenCore> TweenAccess::TakeSpent(TweenHandle& handle) {
  const std::shared_ptr<detail::TweenCore>& core = handle.core_;
  // A count of one means no other handle, nor the manager, still holds the core. The reference
  // above matters: a copied pointer would raise the count to two and nothing could ever be taken.
  if (core == nullptr || core->active || core.use_count() != 1) return nullptr;
  return std::move(handle.core_);
}

Tweener TweenAccess::Launch(std::shared_ptr<detail::TweenCore> core) {
  // Registers before the move below empties the pointer. Defaults are applied here too, so
  // settings chained on the returned handle override them.
  detail::Register(core, false);
  return Tweener(std::move(core));
}

}  // namespace tarn::engine
