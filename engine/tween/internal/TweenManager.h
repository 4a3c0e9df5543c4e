#pragma once

// The tweens of one application: the registry every tween joins when it starts, and
// the frame, late and fixed steps that advance the ones it drives.

#include <memory>
#include <vector>

#include "engine/core/Application.h"
#include "engine/tween/internal/TweenCore.h"

namespace tarn::engine::detail {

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

// The current application's manager, its steps installed on first use.
TweenManager& Manager();
// Gives a new tween the current defaults and hands it to the manager.
void Register(const std::shared_ptr<TweenCore>& core, bool isSequence);

}  // namespace tarn::engine::detail
