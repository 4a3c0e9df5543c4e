// Sequences: the timeline of tweens, intervals and callbacks, and its handle.

#include <algorithm>

#include "engine/tween/Tween.h"
#include "engine/tween/internal/TweenCore.h"
#include "engine/tween/internal/TweenManager.h"

namespace tarn::engine {

namespace detail {

// ---- SequenceCore -------------------------------------------------------------

bool SequenceCore::Adopt(const std::shared_ptr<TweenCore>& tween) {
  // A null handle or the sequence itself is refused without a warning. The parent link is set only
  // after all checks, so a refused tween stays unowned.
  if (!tween || tween.get() == this) return false;
  if (Locked()) {
    Debug::LogWarning("[Tween] a sequence takes no new contents once it has started, been nested or killed");
    return false;
  }
  if (!tween->active || tween->parent != nullptr) {
    Debug::LogWarning("[Tween] a killed or already nested tween cannot be placed in a sequence");
    return false;
  }
  if (tween->loops < 0) {
    Debug::LogWarning("[Tween] endless loops inside a sequence play once");
    tween->loops = 1;
  }
  tween->parent = this;
  return true;
}

// Adopt runs first because it turns an endless loop count into 1 before the length is taken. The
// sequence grows only if the new end lies past its own: a tween with 0.5 s of delay and 1 s of
// play, inserted at 1 into a 2 s sequence, ends at 2.5, and a following Join starts at 1.
bool SequenceCore::Place(float start, const std::shared_ptr<TweenCore>& tween, bool atFront) {
  if (!Adopt(tween)) return false;
  Item item;
  item.start = std::max(0.0F, start);
  item.length = tween->delay + tween->FullDuration();
  item.tween = tween;
  items_.insert(atFront ? items_.begin() : items_.end(), std::move(item));
  lastTweenStart = std::max(0.0F, start);
  duration = std::max(duration, lastTweenStart + tween->delay + tween->FullDuration());
  return true;
}

bool SequenceCore::PlaceFirst(const std::shared_ptr<TweenCore>& tween) {
  if (!Adopt(tween)) return false;
  // Everything already placed moves later by the new tween's length, and the total grows by as
  // much: for a 0.5 s tween, items at 0 and 1 go to 0.5 and 1.5.
  ShiftAll(tween->delay + tween->FullDuration());
  Item item;
  item.length = tween->delay + tween->FullDuration();
  item.tween = tween;
  items_.insert(items_.begin(), std::move(item));
  lastTweenStart = 0.0F;
  return true;
}

bool SequenceCore::PlaceCallback(float start, TweenCallback callback, bool atFront) {
  if (Locked()) {
    Debug::LogWarning("[Tween] a sequence takes no new contents once it has started, been nested or killed");
    return false;
  }
  Item item;
  item.start = std::max(0.0F, start);
  item.callback = std::move(callback);
  // A callback past the end stretches the sequence: one at 3 makes a 2 s timeline 3 s long.
  // lastTweenStart is left alone, so Join still lines up with the last tween.
  duration = std::max(duration, item.start);
  items_.insert(atFront ? items_.begin() : items_.end(), std::move(item));
  return true;
}

void SequenceCore::ShiftAll(float seconds) {
  if (Locked() || seconds <= 0.0F) return;
  for (Item& item : items_) item.start += seconds;
  lastTweenStart += seconds;
  duration += seconds;
}

bool SequenceCore::Startup() {
  // MoveContents stops at the first item past its target and so needs ascending starts. The sort
  // is stable so that items sharing a start keep their placement order.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const Item& a, const Item& b) { return a.start < b.start; });
  return true;
}

void SequenceCore::ResetTimeline() {
  cursor_ = 0.0F;
  cursorLoop_ = 0;
  atLoopStart_ = true;
}

float SequenceCore::TimelineAt(int loopIndex, float loopPosition) const {
  // The sequence's own ease and direction bend the playhead before the contents see it: with a
  // linear ease, 0.5 s into a backward loop of 2 s gives 0.75 * 2 = 1.5.
  return EasedAt(loopIndex, loopPosition) * duration;
}

void SequenceCore::Advance(int newLoops, float newPosition, bool callbacks) {
  int targetLoop = newLoops;
  float at = newPosition;
  // On completion newLoops equals loops, one past the last index, so the playhead is put at the
  // end of the last loop: 3 loops finish on index 2.
  if (loops >= 0 && newLoops >= loops) {
    targetLoop = loops - 1;
    at = duration;
  }
  const float target = TimelineAt(targetLoop, at);

  if (targetLoop < cursorLoop_) {
    // A jump back to an earlier loop: replay silently from the start.
    RewindContents();
    const bool backward = IsBackwardLoop(targetLoop);
    MoveContents(0.0F, backward ? duration : target, true, false);
    if (backward) MoveContents(duration, target, false, false);
    cursorLoop_ = targetLoop;
    cursor_ = target;
    atLoopStart_ = false;
    return;
  }
  // Far behind (a huge step over a short loop): skip whole loops, keeping the
  // direction of travel.
  if (targetLoop - cursorLoop_ > 64) {
    // Resumes two loops short of the target: a jump from loop 0 to 100 plays 98, 99 and the
    // reached part of 100, while the callbacks of the loops before them do not fire.
    cursorLoop_ = targetLoop - 2;
    RewindContents();
    cursor_ = 0.0F;
    atLoopStart_ = true;
    if (IsBackwardLoop(cursorLoop_)) {
      MoveContents(0.0F, duration, true, false);
      cursor_ = duration;
      atLoopStart_ = false;
    }
  }
  while (cursorLoop_ < targetLoop && active) {
    const float loopEnd = IsBackwardLoop(cursorLoop_) ? 0.0F : duration;
    MoveContents(cursor_, loopEnd, atLoopStart_, callbacks);
    ++cursorLoop_;
    if (loopType == LoopType::Yoyo) {
      // Yoyo turns round where it stands. Clearing atLoopStart_ keeps a callback on the turning
      // point from firing again as the next loop sets off.
      cursor_ = loopEnd;
      atLoopStart_ = false;
    } else {
      RewindContents();
      cursor_ = 0.0F;
      atLoopStart_ = true;
    }
  }
  if (!active) return;
  MoveContents(cursor_, target, atLoopStart_, callbacks);
  cursor_ = target;
  atLoopStart_ = false;
}

void SequenceCore::MoveContents(float from, float to, bool inclusiveStart, bool callbacks) {
  if (to >= from) {
    // Forward, in placement order: a later tween of the same value reads the
    // value an earlier one left.
    for (std::size_t i = 0; i < items_.size() && active; ++i) {
      const Item& item = items_[i];
      const float start = item.start;
      const float end = item.start + item.length;
      if (start > to) break;
      if (!item.tween) {
        // The start bound is open and the end bound closed, so a callback at 3 fires in the step
        // from 1 to 3 and not again in the step from 3 onward. inclusiveStart lets one at 0 fire
        // as a loop begins.
        if (callbacks && (start > from || (inclusiveStart && start >= from))) FireCallback(item.callback);
        continue;
      }
      if (end < from || (end == from && !inclusiveStart)) continue;
      item.tween->GotoLocal(to - start, callbacks);
    }
    return;
  }
  // Backward goes in reverse order so that tweens sharing a value are undone last to first,
  // leaving the value of the earliest one.
  for (std::size_t i = items_.size(); i-- > 0 && active;) {
    const Item& item = items_[i];
    const float start = item.start;
    const float end = item.start + item.length;
    if (start > from) continue;
    if (!item.tween) {
      if (callbacks && start < from && start >= to) FireCallback(item.callback);
      continue;
    }
    if (end < to) continue;
    item.tween->GotoLocal(std::max(0.0F, to - start), callbacks);
  }
}

void SequenceCore::RewindContents() {
  for (std::size_t i = items_.size(); i-- > 0;) {
    const Item& item = items_[i];
    // A tween that has not started is left alone, since GotoTotal would start it and record its
    // start value too early.
    if (item.tween && item.tween->started) item.tween->GotoTotal(0.0F, false, false);
  }
}

void SequenceCore::KillContents() {
  for (Item& item : items_)
    if (item.tween) item.tween->DoKill(false);
}

void SequenceCore::ReleaseCallbacks() {
  TweenCore::ReleaseCallbacks();
  for (Item& item : items_) {
    item.callback = {};
    if (item.tween) item.tween->ReleaseCallbacks();
  }
}

}  // namespace detail

// The cast is unchecked, so core_ must hold a SequenceCore or null. On null the builder calls
// below do nothing and still return the handle.
detail::SequenceCore* Sequence::sequence() const { return static_cast<detail::SequenceCore*>(core_.get()); }

Sequence& Sequence::Append(const TweenHandle& tween) {
  if (auto* s = sequence()) s->Place(s->duration, tween.core_);
  return *this;
}
Sequence& Sequence::Prepend(const TweenHandle& tween) {
  if (auto* s = sequence()) s->PlaceFirst(tween.core_);
  return *this;
}
Sequence& Sequence::Join(const TweenHandle& tween) {
  if (auto* s = sequence()) s->Place(s->lastTweenStart, tween.core_);
  return *this;
}
Sequence& Sequence::Insert(float atSeconds, const TweenHandle& tween) {
  if (auto* s = sequence()) s->Place(atSeconds, tween.core_);
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  // An interval has no item of its own; it only pushes out the end, where the next Append lands.
  if (auto* s = sequence(); s != nullptr && !s->Locked()) s->duration += std::max(0.0F, seconds);
  return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
  if (auto* s = sequence()) s->ShiftAll(seconds);
  return *this;
}
Sequence& Sequence::AppendCallback(TweenCallback callback) {
  if (auto* s = sequence()) s->PlaceCallback(s->duration, std::move(callback));
  return *this;
}
Sequence& Sequence::PrependCallback(TweenCallback callback) {
  if (auto* s = sequence()) s->PlaceCallback(0.0F, std::move(callback), true);
  return *this;
}
Sequence& Sequence::InsertCallback(float atSeconds, TweenCallback callback) {
  if (auto* s = sequence()) s->PlaceCallback(atSeconds, std::move(callback));
  return *this;
}

tarn::engine::Sequence TweenAccess::LaunchSequence(std::shared_ptr<detail::TweenCore> core) {
  detail::Register(core, true);
  return tarn::engine::Sequence(std::move(core));
}

tarn::engine::Sequence Tweens::Sequence() {
  return TweenAccess::LaunchSequence(std::make_shared<detail::SequenceCore>());
}

}  // namespace tarn::engine
