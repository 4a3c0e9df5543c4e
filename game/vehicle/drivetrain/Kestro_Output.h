#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

// Torque handed from one drivetrain stage to the next.
struct Kestro_Output {
  float NM = 0.0f;  // N·m
};

// A stage's output event. Car templates wire the listeners (engine → clutch →
// gearbox → differential); a stage without listeners ends the chain.
class Kestro_Event_Output : public engine::Event<const Kestro_Output&> {
 public:
  // Forwards every invocation to `target->ReceiveOutput(output)` while the target
  // lives; a destroyed target is skipped, never called.
  template <class T>
  Id AddListener(T* target) {
    engine::Ref<T> ref(target);
    return Add([ref](const Kestro_Output& output) {
      if (T* t = ref.Get()) t->ReceiveOutput(output);
    });
  }
};

}  // namespace tarn
