#pragma once

#include <string>

#include "engine/core/SceneManager.h"

namespace tarn::engine {
class GameObject;
}

namespace tarn {

// On Android devices with little memory, video placements cost too much: each scene's
// are swapped for banner placements of the same settings, narrowed to a banner's
// shape.
class GadsmeVideoReplacer {
 public:
  GadsmeVideoReplacer() = delete;

  static constexpr int MaxMemoryMb = 4608;
  static constexpr float BannerRatio = 1.2F;

  // Start-up hook before the first scene loads.
  static void Subscribe();
  // Whether this device replaces video placements.
  static bool ShouldReplace();
  // Replaces every video placement under the scene's roots; how many were.
  static int ReplaceIn(engine::Scene scene);
  // Narrows the object's mesh, after scale, to BannerRatio : 1 along its two largest axes.
  static void NarrowToBanner(engine::GameObject* object);

 private:
  static void OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode);
  static void Replace(engine::GameObject* object);
};

}  // namespace tarn
