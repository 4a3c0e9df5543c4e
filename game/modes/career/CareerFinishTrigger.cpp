/*
 * Relays the player's entry into the finish collider through one static event, so a listener can
 * subscribe before any finish object exists.
 */
#include "game/modes/career/CareerFinishTrigger.h"

#include "engine/core/Application.h"
#include "engine/physics/Collider.h"

namespace tarn {

namespace {
struct FinishTriggerState {
  engine::Event<> finished;
};
}  // namespace

engine::Event<>& CareerFinishTrigger::Finished() { return engine::Statics<FinishTriggerState>().finished; }

void CareerFinishTrigger::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject()->CompareTag(PlayerTag)) Finished().Invoke();
}

}  // namespace tarn
