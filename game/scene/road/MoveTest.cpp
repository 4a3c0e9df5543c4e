/*
 * Advances the object 15 m/s times the frame time, so a 0.02 s frame moves it 0.3 m.
 */
#include "game/scene/road/MoveTest.h"

#include "engine/core/Time.h"

namespace tarn {

void MoveTest::Update() {
  engine::Transform* t = transform();
  t->SetPosition(t->position() + t->forward() * (Speed * engine::Time::deltaTime()));
}

}  // namespace tarn
