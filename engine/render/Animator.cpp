/*
 * Stores what callers set on an animator and plays nothing back. Parameters of three types share
 * one map through Put and Get, triggers live in a set of their own, and Play only notes the state
 * and time. SetBool, SetTrigger and Play also report to CallJournal; the other setters do not.
 */
#include "engine/render/Animator.h"

#include "engine/render/CallJournal.h"

namespace tarn::engine {

// A missing name and a value of another type both give T{}: after SetInteger("x", 1),
// GetFloat("x") is 0.
template <class T>
T Animator::Get(std::string_view name) const {
  auto it = parameters_.find(name);
  if (it == parameters_.end()) return T{};
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return T{};
}

template <class T>
void Animator::Put(std::string_view name, T value) {
  if (auto it = parameters_.find(name); it != parameters_.end()) {
    it->second = value;
  } else {
    parameters_.emplace(std::string(name), value);
  }
}

void Animator::SetBool(std::string_view name, bool value) {
  Put(name, value);
  if (CallJournal::IsRecording(*this)) {
    CallJournal::Record(*this, "SetBool", std::string(name) + (value ? "=true" : "=false"));
  }
}

bool Animator::GetBool(std::string_view name) const { return Get<bool>(name); }

void Animator::SetFloat(std::string_view name, float value) { Put(name, value); }

float Animator::GetFloat(std::string_view name) const { return Get<float>(name); }

void Animator::SetInteger(std::string_view name, int value) { Put(name, value); }

int Animator::GetInteger(std::string_view name) const { return Get<int>(name); }

void Animator::SetTrigger(std::string_view name) {
  // Setting a trigger twice keeps one entry but reports two calls.
  if (!IsTriggerSet(name)) triggers_.emplace(name);
  CallJournal::Record(*this, "SetTrigger", name);
}

void Animator::ResetTrigger(std::string_view name) {
  if (auto it = triggers_.find(name); it != triggers_.end()) triggers_.erase(it);
}

bool Animator::HasParameter(std::string_view name) const {
  return parameters_.find(name) != parameters_.end() || IsTriggerSet(name);
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  state_.assign(stateName);
  normalizedTime_ = normalizedTime;
  CallJournal::Record(*this, "Play", stateName);
}

// Speed, update mode, root motion and controller name are kept.
void Animator::Rebind() {
  parameters_.clear();
  triggers_.clear();
  state_.clear();
  normalizedTime_ = 0.0F;
}

}  // namespace tarn::engine
