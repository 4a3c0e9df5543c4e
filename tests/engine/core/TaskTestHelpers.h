#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"

namespace tarn::test {

// Counts how often the scope of a coroutine local was left (normally or by unwinding
// or frame destruction).
struct ScopeCounter {
  explicit ScopeCounter(int& exits) : exits(exits) {}
  ScopeCounter(const ScopeCounter&) = delete;
  ScopeCounter& operator=(const ScopeCounter&) = delete;
  ~ScopeCounter() { ++exits; }
  int& exits;
};

// Lines like "Update@3": what ran, and in which frame.
using Trace = std::vector<std::string>;

inline void Mark(Trace& trace, const std::string& what) {
  trace.push_back(what + "@" + std::to_string(engine::Time::frameCount()));
}

// Records its frame callbacks; `onStart` and `onUpdate` let a test start routines there.
class Recorder : public engine::Component {
 public:
  Trace* trace = nullptr;
  bool recordCallbacks = true;
  std::function<void(Recorder&)> onStart;
  std::function<void(Recorder&)> onUpdate;

  void Start() override {
    if (onStart) onStart(*this);
  }
  void FixedUpdate() override { Record("FixedUpdate"); }
  void Update() override {
    Record("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Record("LateUpdate"); }

 private:
  void Record(const char* what) {
    if (recordCallbacks && trace != nullptr) Mark(*trace, what);
  }
};

inline Recorder* MakeRecorder(Trace* trace, const std::string& name = "recorder",
                              bool recordCallbacks = false) {
  auto* r = engine::GameObject::Create(name)->AddComponent<Recorder>();
  r->trace = trace;
  r->recordCallbacks = recordCallbacks;
  return r;
}

}  // namespace tarn::test
