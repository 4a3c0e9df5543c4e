#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/Object.h"

namespace tarn::engine {

enum class AnimatorUpdateMode { Normal = 0, AnimatePhysics = 1, UnscaledTime = 2 };

// Drives a state machine of animations. Headless no clip plays: the animator keeps
// the parameters it was given and the state it was told to play, so tests read
// what the banner or panel would show. Triggers stay set until reset, since no
// transition consumes them.
class Animator : public Component {
 public:
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const { return triggers_.find(name) != triggers_.end(); }
  bool HasParameter(std::string_view name) const;

  // Jumps to a state; `layer` -1 means the first layer.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0F);
  const std::string& currentStateName() const { return state_; }
  float currentNormalizedTime() const { return normalizedTime_; }
  // Clears the parameters and the state, as rebinding to the controller does.
  void Rebind();

  float speed() const { return speed_; }
  void SetSpeed(float value) { speed_ = value; }
  AnimatorUpdateMode updateMode() const { return updateMode_; }
  void SetUpdateMode(AnimatorUpdateMode mode) { updateMode_ = mode; }
  bool applyRootMotion() const { return applyRootMotion_; }
  void SetApplyRootMotion(bool value) { applyRootMotion_ = value; }
  // The controller asset's name; empty when none is assigned.
  const std::string& runtimeAnimatorController() const { return controller_; }
  void SetRuntimeAnimatorController(std::string name) { controller_ = std::move(name); }

  bool WantsFrameCallbacks() const override { return false; }

 private:
  using Value = std::variant<bool, float, int>;
  template <class T>
  T Get(std::string_view name) const;
  template <class T>
  void Put(std::string_view name, T value);

  std::map<std::string, Value, std::less<>> parameters_;
  std::set<std::string, std::less<>> triggers_;
  std::string state_;
  float normalizedTime_ = 0.0F;
  float speed_ = 1.0F;
  AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
  bool applyRootMotion_ = false;
  std::string controller_;
};

}  // namespace tarn::engine
