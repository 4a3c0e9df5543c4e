/*
 * Runs a timed layer switch as a coroutine: DoBlink stores the callback and starts Blink, which
 * remembers the layers, alternates them, restores them and then calls back. With 2 cycles and 0.5
 * s per layer it lasts about 2 s.
 */
#include "game/player/CarBlinker.h"

#include <utility>

#include "engine/render/Renderer.h"

namespace tarn {

void CarBlinker::DoBlink(std::function<void()> callback) {
  if (_blinking) return;
  _blinking = true;
  _completeCallback = std::move(callback);
  engine::StartCoroutine(*this, Blink());
}

void CarBlinker::PutAllOn(int layer) {
  for (const auto& mesh : _meshes)
    if (engine::MeshRenderer* renderer = mesh.Get()) renderer->gameObject()->SetLayer(layer);
}

engine::Task<> CarBlinker::Blink() {
  std::vector<int> layers;
  layers.reserve(_meshes.size());
  for (const auto& mesh : _meshes) {
    const engine::MeshRenderer* renderer = mesh.Get();
    // A lost renderer gets a 0 so that layers and _meshes keep matching by index; _meshes must
    // keep its size and order until the restore.
    layers.push_back(renderer != nullptr ? renderer->gameObject()->layer() : 0);
  }
  for (int i = 0; i < _repeations; ++i) {
    PutAllOn(FirstLayer);
    co_await engine::WaitForSeconds(_intervals);
    PutAllOn(SecondLayer);
    co_await engine::WaitForSeconds(_intervals);
  }
  for (std::size_t i = 0; i < _meshes.size(); ++i)
    if (engine::MeshRenderer* renderer = _meshes[i].Get()) renderer->gameObject()->SetLayer(layers[i]);
  // The callback is moved out and the mark cleared before the call, so it may start the next blink
  // itself.
  std::function<void()> callback = std::move(_completeCallback);
  _completeCallback = nullptr;
  _blinking = false;
  if (callback) callback();
}

}  // namespace tarn
