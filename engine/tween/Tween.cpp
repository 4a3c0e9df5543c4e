#include "engine/tween/Tween.h"

#include <algorithm>
#include <exception>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/tween/internal/TweenCore.h"

namespace tarn::engine {

namespace detail {

// The tweens of one application and the steps that advance them.
class TweenManager {
 public:
  TweenManager() = default;
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;
  ~TweenManager() {
    for (auto& t : tweens_) t->ReleaseCallbacks();
    for (auto& t : added_) t->ReleaseCallbacks();
  }

  void InstallOnce(Application& app) {
    if (installed_) return;
    installed_ = true;
    normalStep_ = app.AddFrameStep([this] { Step(UpdateType::Normal); });
    lateStep_ = app.AddEndOfFrameStep([this] { Step(UpdateType::Late); });
    fixedStep_ = app.AddFixedStep([this] { Step(UpdateType::Fixed); });
  }

  void Add(const std::shared_ptr<TweenCore>& core) { (updating_ > 0 ? added_ : tweens_).push_back(core); }

  // Every driven (top-level, active) tween, in creation order.
  std::vector<std::shared_ptr<TweenCore>> Live() const {
    std::vector<std::shared_ptr<TweenCore>> out;
    for (const auto* list : {&tweens_, &added_})
      for (const auto& t : *list)
        if (t->active && t->parent == nullptr) out.push_back(t);
    return out;
  }

  TweenSettings settings;

 private:
  void Step(UpdateType type) {
    const TimeState& time = Application::Require().time();
    float scaled = time.deltaTime;
    float unscaled = time.unscaledDeltaTime;
    if (type == UpdateType::Fixed) scaled = unscaled = time.fixedDeltaTime;
    ++updating_;
    // By index: a callback may add tweens (they wait in added_) but never removes.
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
      std::shared_ptr<TweenCore> core = tweens_[i];
      if (!core->active || core->parent != nullptr) continue;
      if (!core->TargetAlive()) {  // paused ones too: nothing may touch a dead target
        core->DoKill(false);
        continue;
      }
      if (core->updateType != type) continue;
      core->Update((core->unscaled ? unscaled : scaled) * settings.timeScale * core->timeScale);
    }
    --updating_;
    Sweep();
  }

  void Sweep() {
    std::erase_if(tweens_, [](const std::shared_ptr<TweenCore>& t) {
      if (t->active && t->parent == nullptr) return false;
      if (!t->active) t->ReleaseCallbacks();
      return true;
    });
    for (auto& t : added_)
      if (t->active && t->parent == nullptr) tweens_.push_back(std::move(t));
    added_.clear();
  }

  std::vector<std::shared_ptr<TweenCore>> tweens_;
  std::vector<std::shared_ptr<TweenCore>> added_;
  int updating_ = 0;
  bool installed_ = false;
  Subscription normalStep_, lateStep_, fixedStep_;
};

namespace {

TweenManager& Manager() {
  Application& app = Application::Require();
  TweenManager& manager = app.State<TweenManager>();
  manager.InstallOnce(app);
  return manager;
}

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

}  // namespace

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
  float t = duration > 0.0F ? loopPosition / duration : 1.0F;
  if (IsBackwardLoop(loopIndex)) t = 1.0F - t;
  if (customEase) return customEase(t);
  return EvaluateEase(ease, t, overshoot, period);
}

bool TweenCore::EnsureStarted(bool callbacks) {
  if (started) return true;
  started = true;
  if (!Startup()) return false;
  if (callbacks) {
    FireCallback(onStart);
    if (active && playing) FireCallback(onPlay);
  }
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
    dt = delayElapsed - delay;
    delayDone = true;
  }
  if (!GotoTotal(elapsed + dt, true, true)) {
    DoKill(false);
    return;
  }
  if (complete && autoKill && active) DoKill(true);
}

bool TweenCore::GotoTotal(float total, bool callbacks, bool contentCallbacks) {
  if (!TargetAlive()) return false;
  if (!EnsureStarted(callbacks)) return false;
  const float full = FullDuration();
  total = std::min(std::max(total, 0.0F), full);
  const int previousLoops = completedLoops;
  const bool wasComplete = complete;

  int newLoops = 0;
  float newPosition = 0.0F;
  if (loops >= 0 && total >= full) {
    newLoops = loops;
    newPosition = duration;
  } else if (duration > 0.0F) {
    newLoops = static_cast<int>(std::floor(total / duration));
    newPosition = std::max(0.0F, total - static_cast<float>(newLoops) * duration);
  }
  elapsed = total;
  complete = loops >= 0 && total >= full;
  Advance(newLoops, newPosition, contentCallbacks);
  completedLoops = newLoops;
  position = newPosition;

  if (callbacks && active) {
    FireCallback(onUpdate);
    for (int i = previousLoops; i < newLoops && active; ++i) FireCallback(onStepComplete);
    if (complete && !wasComplete && active) FireCallback(onComplete);
  }
  return true;
}

void TweenCore::Advance(int newLoops, float newPosition, bool) {
  if (!TargetAlive()) return;
  int loopIndex = newLoops;
  float at = newPosition;
  if (loops >= 0 && newLoops >= loops) {
    loopIndex = loops - 1;
    at = duration;
  }
  Render(EasedAt(loopIndex, at), loopIndex);
}

void TweenCore::GotoLocal(float local, bool callbacks) {
  const float t = local - delay;
  if (t < 0.0F) {
    if (started) GotoTotal(0.0F, callbacks, callbacks);
    return;
  }
  GotoTotal(t, callbacks, callbacks);
}

void TweenCore::DoKill(bool fireOnKill) {
  if (!active) return;
  active = false;
  playing = false;
  KillContents();
  if (fireOnKill) FireCallback(onKill);
}

void TweenCore::DoComplete(bool withCallbacks) {
  if (!active || loops < 0 || complete) return;
  if (!TargetAlive()) {
    DoKill(false);
    return;
  }
  delayDone = true;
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
  if (started) GotoTotal(0.0F, false, false);
  ResetTimeline();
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
  delayDone = false;
  playing = false;
}

void TweenCore::DoGoto(float seconds, bool andPlay) {
  if (!active) return;
  delayDone = true;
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
  if (loopType == LoopType::Incremental && loopIndex > 0)
    start += changeAlpha * static_cast<float>(loopIndex);
  Color c = getter();
  c.a = start + changeAlpha * eased;
  setter(c);
}

void AlphaTweenCore::ReleaseCallbacks() {
  TweenCore::ReleaseCallbacks();
  getter = {};
  setter = {};
}

// ---- SequenceCore -------------------------------------------------------------

bool SequenceCore::Adopt(const std::shared_ptr<TweenCore>& tween) {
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
  return EasedAt(loopIndex, loopPosition) * duration;
}

void SequenceCore::Advance(int newLoops, float newPosition, bool callbacks) {
  int targetLoop = newLoops;
  float at = newPosition;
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
        if (callbacks && (start > from || (inclusiveStart && start >= from))) FireCallback(item.callback);
        continue;
      }
      if (end < from || (end == from && !inclusiveStart)) continue;
      item.tween->GotoLocal(to - start, callbacks);
    }
    return;
  }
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

// ---- handles ------------------------------------------------------------------

bool TweenHandle::IsActive() const { return core_ && core_->active; }
bool TweenHandle::IsPlaying() const { return core_ && core_->active && core_->playing && !core_->complete; }
bool TweenHandle::IsComplete() const { return core_ && core_->complete; }
bool TweenHandle::IsNested() const { return core_ && core_->parent != nullptr; }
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
  return core && core->parent == nullptr ? core.get() : nullptr;
}

}  // namespace

void TweenHandle::Kill(bool complete) {
  detail::TweenCore* core = Driven(core_);
  if (core == nullptr) return;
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

template <class Self>
Self& TweenChain<Self>::SetEase(Ease ease) {
  if (core_) {
    core_->ease = ease == Ease::Unset ? detail::Manager().settings.defaultEase : ease;
    core_->customEase = {};
  }
  return self();
}
template <class Self>
Self& TweenChain<Self>::SetEase(Ease ease, float overshoot) {
  SetEase(ease);
  if (core_) core_->overshoot = overshoot;
  return self();
}
template <class Self>
Self& TweenChain<Self>::SetEase(Ease ease, float amplitude, float period) {
  SetEase(ease);
  if (core_) {
    core_->overshoot = amplitude;
    core_->period = period;
  }
  return self();
}
template <class Self>
Self& TweenChain<Self>::SetEase(AnimationCurve curve) {
  if (core_) core_->customEase = [curve = std::move(curve)](float t) { return curve.Evaluate(t); };
  return self();
}
template <class Self>
Self& TweenChain<Self>::SetEase(std::function<float(float)> curve) {
  if (core_) core_->customEase = std::move(curve);
  return self();
}
template <class Self>
Self& TweenChain<Self>::SetDelay(float seconds) {
  if (core_) core_->delay = std::max(0.0F, seconds);
  return self();
}
template <class Self>
Self& TweenChain<Self>::SetLoops(int loops) {
  if (core_) core_->loops = loops == 0 ? 1 : std::max(-1, loops);
  return self();
}
template <class Self>
Self& TweenChain<Self>::SetLoops(int loops, LoopType type) {
  SetLoops(loops);
  if (core_) core_->loopType = type;
  return self();
}
template <class Self>
Self& TweenChain<Self>::SetId(TweenId id) {
  if (core_) core_->id = std::move(id);
  return self();
}
template <class Self>
Self& TweenChain<Self>::SetTarget(const Object* target) {
  if (core_) {
    core_->target = Ref<Object>(const_cast<Object*>(target));
    core_->hasTarget = target != nullptr;
  }
  return self();
}
template <class Self>
Self& TweenChain<Self>::SetUpdate(bool independentOfTimeScale) {
  if (core_) core_->unscaled = independentOfTimeScale;
  return self();
}
template <class Self>
Self& TweenChain<Self>::SetUpdate(UpdateType type, bool independentOfTimeScale) {
  if (core_) {
    core_->updateType = type;
    core_->unscaled = independentOfTimeScale;
  }
  return self();
}
template <class Self>
Self& TweenChain<Self>::SetAutoKill(bool autoKill) {
  if (core_) core_->autoKill = autoKill;
  return self();
}
template <class Self>
Self& TweenChain<Self>::SetRelative(bool relative) {
  if (core_) core_->relative = relative;
  return self();
}
template <class Self>
Self& TweenChain<Self>::SetTimeScale(float scale) {
  if (core_) core_->timeScale = scale;
  return self();
}

template <class Self>
Self& TweenChain<Self>::OnStart(TweenCallback callback) {
  if (core_) core_->onStart = std::move(callback);
  return self();
}
template <class Self>
Self& TweenChain<Self>::OnPlay(TweenCallback callback) {
  if (core_) core_->onPlay = std::move(callback);
  return self();
}
template <class Self>
Self& TweenChain<Self>::OnPause(TweenCallback callback) {
  if (core_) core_->onPause = std::move(callback);
  return self();
}
template <class Self>
Self& TweenChain<Self>::OnUpdate(TweenCallback callback) {
  if (core_) core_->onUpdate = std::move(callback);
  return self();
}
template <class Self>
Self& TweenChain<Self>::OnStepComplete(TweenCallback callback) {
  if (core_) core_->onStepComplete = std::move(callback);
  return self();
}
template <class Self>
Self& TweenChain<Self>::OnComplete(TweenCallback callback) {
  if (core_) core_->onComplete = std::move(callback);
  return self();
}
template <class Self>
Self& TweenChain<Self>::OnKill(TweenCallback callback) {
  if (core_) core_->onKill = std::move(callback);
  return self();
}

template class TweenChain<Tween>;
template class TweenChain<Tweener>;
template class TweenChain<Sequence>;

Tweener& Tweener::SetSnapping(bool snapping) {
  if (core_) core_->snapping = snapping;
  return *this;
}

Tweener& Tweener::From(bool relative) {
  if (core_ && !core_->started) core_->ApplyFrom(relative);
  return *this;
}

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

Tweener TweenAccess::Launch(std::shared_ptr<detail::TweenCore> core) {
  detail::Register(core, false);
  return Tweener(std::move(core));
}

tarn::engine::Sequence TweenAccess::LaunchSequence(std::shared_ptr<detail::TweenCore> core) {
  detail::Register(core, true);
  return tarn::engine::Sequence(std::move(core));
}

// ---- Tweens -------------------------------------------------------------------

TweenSettings& Tweens::settings() { return detail::Manager().settings; }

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

template Tweener Tweens::To<float>(std::function<float()>, std::function<void(float)>, float, float);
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
  return To<float>([from] { return from; }, std::move(onUpdate), to, duration);
}

Tween Tweens::DelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale) {
  tarn::engine::Sequence s = Sequence();
  s.AppendInterval(delay).OnStepComplete(std::move(callback)).SetUpdate(ignoreTimeScale);
  return s;
}

tarn::engine::Sequence Tweens::Sequence() {
  return TweenAccess::LaunchSequence(std::make_shared<detail::SequenceCore>());
}

namespace {

bool Matches(const detail::TweenCore& core, const TweenId& id) {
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
