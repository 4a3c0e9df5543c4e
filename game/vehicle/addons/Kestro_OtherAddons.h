#pragma once

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_Nos;
class Kestro_Visual_Dashboard;
class Kestro_Exterior_Cameras;
class Kestro_Exhausts;
class Kestro_AI;
class Kestro_Recorder;
class Kestro_TrailerAttacher;
class Kestro_Limiter;

// The car's holder of optional add-ons. Each getter returns the cached add-on; while
// componentsTaken is false and the cache is empty it looks among the car's children
// (inactive ones included). Add-ons register themselves through the setters.
class Kestro_OtherAddons : public Kestro_Component {
 public:
  engine::Ref<Kestro_Nos> _nos;
  engine::Ref<Kestro_Visual_Dashboard> _dashboard;
  engine::Ref<Kestro_Exterior_Cameras> _exteriorCameras;
  engine::Ref<Kestro_Exhausts> _exhausts;
  engine::Ref<Kestro_AI> _AI;
  engine::Ref<Kestro_Recorder> _recorder;
  engine::Ref<Kestro_TrailerAttacher> _trailerAttacher;
  engine::Ref<Kestro_Limiter> _limiter;
  bool componentsTaken = false;

  Kestro_OtherAddons();
  ~Kestro_OtherAddons() override;

  Kestro_Nos* Nos();
  void Nos(Kestro_Nos* value);
  Kestro_Visual_Dashboard* Dashboard();
  void Dashboard(Kestro_Visual_Dashboard* value);
  Kestro_Exterior_Cameras* ExteriorCameras();
  void ExteriorCameras(Kestro_Exterior_Cameras* value);
  Kestro_Exhausts* Exhausts();
  void Exhausts(Kestro_Exhausts* value);
  Kestro_AI* AI();
  void AI(Kestro_AI* value);
  Kestro_Recorder* Recorder();
  void Recorder(Kestro_Recorder* value);
  Kestro_TrailerAttacher* TrailAttacher();
  void TrailAttacher(Kestro_TrailerAttacher* value);
  Kestro_Limiter* Limiter();
  void Limiter(Kestro_Limiter* value);

  // Restarts the components-taken timer.
  void UpdateComponents();

  void OnEnable() override;
  // A registry and nothing more: no frame or step work to be called for.
  bool WantsFrameCallbacks() const override { return false; }

 private:
  template <class T>
  T* Lookup(engine::Ref<T>& cache);
  engine::Task<> TakeComponents();
};

}  // namespace tarn
