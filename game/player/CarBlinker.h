#pragma once

#include <functional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn::engine {
class MeshRenderer;
}

namespace tarn {

// Makes a car blink by moving its meshes between render layers 22 and 23 a few
// times, then puts each mesh back on its own layer and calls back. The police modes
// use it on an interceptor just before removing it.
class CarBlinker : public engine::Component {
 public:
  static constexpr int FirstLayer = 22, SecondLayer = 23;

  float _intervals = 0.5f;  // s each layer is held
  int _repeations = 2;      // blink cycles
  std::vector<engine::Ref<engine::MeshRenderer>> _meshes;

  // Starts a blink and calls `callback` (which may be empty) when it ends. While one is
  // running the call is ignored and its callback never called.
  void DoBlink(std::function<void()> callback);
  bool IsBlinking() const { return _blinking; }

  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Task<> Blink();
  void PutAllOn(int layer);

  bool _blinking = false;  // the running blink's mark
  std::function<void()> _completeCallback;
};

}  // namespace tarn
