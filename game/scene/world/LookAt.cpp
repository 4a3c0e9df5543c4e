/*
 * Looks up the main camera afresh each frame; without one the object keeps its rotation.
 */
#include "game/scene/world/LookAt.h"

#include "engine/camera/Camera.h"

namespace tarn {

void LookAt::Update() {
  const engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr) return;
  transform()->LookAt(camera->transform()->position());
}

}  // namespace tarn
