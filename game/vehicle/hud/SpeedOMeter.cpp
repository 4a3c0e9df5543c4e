#include "game/vehicle/hud/SpeedOMeter.h"

#include <glm/glm.hpp>

namespace tarn {

void SpeedOMeter::Update() {
  engine::GameObject* go = needle.Get();
  if (go == nullptr) return;
  engine::Transform* t = go->transform();
  glm::vec3 euler = t->localEulerAngles();
  const int axis = static_cast<int>(turnAxis);
  // Euler angles read back in [0, 360), so -1 can only mean "not captured yet".
  if (defRotation == -1.0f) defRotation = euler[axis];
  currentRotation = defRotation + multiplierRotation * input;
  euler[axis] = currentRotation;
  t->SetLocalEulerAngles(euler);
}

}  // namespace tarn
