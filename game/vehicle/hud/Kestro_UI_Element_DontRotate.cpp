/*
 * Resets the object's rotation to identity on every update.
 */
#include "game/vehicle/hud/Kestro_UI_Element_DontRotate.h"

namespace tarn {

void Kestro_UI_Element_DontRotate::Update() { transform()->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f)); }

}  // namespace tarn
