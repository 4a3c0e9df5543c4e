#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "game/vehicle/Kestro_Component.h"
#include "game/vehicle/input/Kestro_Inputs.h"
#include "game/vehicle/input/Kestro_Records.h"

namespace tarn {

class Kestro_CarController;
class Kestro_Gearbox;

// Records and replays a car's drive. Recording appends the car's inputs, pose and
// velocities every physics step; leaving it stores the clip in Kestro_Records under
// the number of stored clips + "_" + the car's name. A replay puts the car at the
// clip's first pose and feeds one stored entry per physics step to the car's input
// stage, re-applying the velocities and restoring the gear, shift and light switches
// it showed, then returns to neutral.
class Kestro_Recorder : public Kestro_Component {
 public:
  enum class Mode { Neutral = 0, Play = 1, Record = 2 };
  static constexpr const char* RecordSaved = "Record saved!";
  static constexpr const char* Replaying = "Replaying record ";

  RecordedClip recorded;  // the last clip recorded, the one a replay plays
  std::vector<VehicleInput> Inputs;
  std::vector<VehicleTransform> Transforms;
  std::vector<VehicleVelocity> Rigidbodies;
  Mode mode = Mode::Neutral;

  Kestro_Recorder();
  ~Kestro_Recorder() override;

  // Toggles between recording and neutral.
  virtual void Record();
  // Replays `recorded`; with no clip it does nothing and the mode stays.
  virtual void Play();
  virtual void Stop();

  void OnEnable() override;
  void FixedUpdate() override;
  void OnDisable() override;

 private:
  void SaveRecord();
  void Capture();
  void Feed();
  static void Restore(Kestro_CarController& car, const VehicleInput& in);
  std::shared_ptr<Kestro_Inputs> _replayInputs = std::make_shared<Kestro_Inputs>();
  std::size_t _replayStep = 0;
  // The gearbox the replay drives, and its own override flag to give back.
  engine::Ref<Kestro_Gearbox> _overriddenGearbox;
  bool _gearboxWasOverridden = false;
};

}  // namespace tarn
