/*
 * Captures a car's drive one physics step at a time and plays it back through the car's own input
 * stage. FixedUpdate does the work and `mode` picks the half that runs: Record fills the three
 * working lists, and toggling it off copies them into `recorded` and the shared store; Play walks
 * `recorded` with `_replayStep`. A replay borrows the car's input override and the gearbox's
 * override flag, and Stop hands both back, so the ways out of Play here go through Stop while
 * `mode` is still Play.
 */
#include "game/vehicle/input/Kestro_Recorder.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/input/Kestro_Input.h"

namespace tarn {

namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A stored clip replays only when each step is whole and finite: a NaN velocity would
// wreck the car's physics.
bool Playable(const RecordedClip& clip) {
  // Feed indexes the velocities with the input's step, so the lists must match: 300 inputs with
  // 299 poses fail. A clip with three empty lists passes.
  if (clip.transforms.size() != clip.inputs.size() || clip.rigids.size() != clip.inputs.size()) return false;
  for (const VehicleInput& in : clip.inputs)
    for (float v :
         {in.throttleInput, in.brakeInput, in.steerInput, in.handbrakeInput, in.clutchInput, in.nosInput})
      if (!std::isfinite(v)) return false;
  for (const VehicleTransform& t : clip.transforms)
    if (!Finite(t.position) || !std::isfinite(t.rotation.w) || !std::isfinite(t.rotation.x) ||
        !std::isfinite(t.rotation.y) || !std::isfinite(t.rotation.z))
      return false;
  for (const VehicleVelocity& r : clip.rigids)
    if (!Finite(r.velocity) || !Finite(r.angularVelocity)) return false;
  return true;
}

}  // namespace

Kestro_Records& Kestro_Records::Instance() {
  std::shared_ptr<Kestro_Records> loaded = engine::Resources::Load<Kestro_Records>(ResourcePath);
  if (!loaded) {
    // Held under the path, so the clips saved during the run are found again.
    loaded = std::make_shared<Kestro_Records>();
    engine::Resources::Register<Kestro_Records>(ResourcePath, loaded);
  }
  // The flag lives on the record itself, so one loaded record is filtered once. SaveRecord appends
  // after this call, so its clips are not tested here.
  if (!loaded->_checked) {
    loaded->_checked = true;
    std::erase_if(loaded->records, [](const RecordedClip& clip) {
      if (Playable(clip)) return false;
      engine::Debug::LogWarning("[Kestro_Records] stored record \"" + clip.recordName +
                                "\" has uneven or non-finite steps; it is left out");
      return true;
    });
  }
  // The local pointer ends here; the reference relies on the resource table keeping the record
  // alive.
  return *loaded;
}

Kestro_Recorder::Kestro_Recorder() = default;
Kestro_Recorder::~Kestro_Recorder() = default;

// The add-on holder finds it among the car's children.
void Kestro_Recorder::OnEnable() { AttachToController(); }

// A recording under way keeps its mode and lists, and goes on if physics steps resume.
void Kestro_Recorder::OnDisable() {
  if (mode == Mode::Play) Stop();
}

void Kestro_Recorder::Record() {
  if (mode == Mode::Record) {
    SaveRecord();
    mode = Mode::Neutral;
    return;
  }
  // Stop hands the car back only while the mode is still Play, so it must run before the mode
  // changes.
  if (mode == Mode::Play) Stop();
  // Only the working lists are emptied; `recorded` keeps the previous clip until the next save.
  Inputs.clear();
  Transforms.clear();
  Rigidbodies.clear();
  mode = Mode::Record;
}

void Kestro_Recorder::SaveRecord() {
  Kestro_Records& store = Kestro_Records::Instance();
  Kestro_CarController* car = CarController();
  const std::string carName = car != nullptr ? car->gameObject()->name() : gameObject()->name();
  // The number is the count before the append: with three clips stored and a car called "Coupe",
  // the name is "3_Coupe". The lists are copied, so they stay readable until the next recording
  // clears them.
  recorded =
      RecordedClip{std::to_string(store.records.size()) + "_" + carName, Inputs, Transforms, Rigidbodies};
  store.records.push_back(recorded);
  engine::Debug::Log(RecordSaved, this);
}

void Kestro_Recorder::Play() {
  Kestro_CarController* car = CarController();
  // This tests the last saved clip, not the lists being filled.
  if (recorded.empty() || car == nullptr) return;
  // Saving replaces `recorded`, so a replay started during a recording plays the drive just
  // captured.
  if (mode == Mode::Record) SaveRecord();
  if (mode == Mode::Play) Stop();  // a restart gives the gearbox's own flag back first
  engine::Debug::Log(std::string(Replaying) + recorded.recordName, this);
  mode = Mode::Play;
  _replayStep = 0;
  // The pose is set only here, at the start. From then on the car moves by the inputs and
  // velocities that Feed applies.
  if (!recorded.transforms.empty())
    if (engine::Rigidbody* body = car->Rigid()) {
      body->SetPosition(recorded.transforms.front().position);
      body->SetRotation(recorded.transforms.front().rotation);
    }
  *_replayInputs = Kestro_Inputs{};
  // The input stage is given the shared object once; Feed then rewrites its fields in place.
  if (Kestro_Input* input = car->Inputs()) input->OverrideInputs(_replayInputs);
  // The clip drives the gear: no automatic shifts against it until the replay stops.
  if (Kestro_Gearbox* gearbox = car->Gearbox()) {
    _gearboxWasOverridden = gearbox->overrideGear;
    gearbox->overrideGear = true;
    // Kept so that Stop returns the flag to this same gearbox, whatever the car refers to by then.
    _overriddenGearbox = gearbox;
  }
}

// Called while recording, this drops to neutral without storing a clip. Called in neutral, it
// changes nothing.
void Kestro_Recorder::Stop() {
  if (mode == Mode::Play) {
    if (Kestro_CarController* car = CarController())
      if (Kestro_Input* input = car->Inputs()) input->DisableOverrideInputs();
    // A flag that was already true before the replay stays true.
    if (Kestro_Gearbox* gearbox = _overriddenGearbox.Get()) gearbox->overrideGear = _gearboxWasOverridden;
    _overriddenGearbox = nullptr;
  }
  mode = Mode::Neutral;
}

void Kestro_Recorder::FixedUpdate() {
  if (mode == Mode::Record) Capture();
  if (mode == Mode::Play) Feed();
}

void Kestro_Recorder::Capture() {
  Kestro_CarController* car = CarController();
  if (car == nullptr) return;
  VehicleInput in;
  in.throttleInput = car->throttleInput_P;
  in.brakeInput = car->brakeInput_P;
  in.steerInput = car->steerInput_P;
  in.handbrakeInput = car->handbrakeInput_P;
  in.clutchInput = car->clutchInput_P;
  in.nosInput = car->nosInput_P;
  in.direction = car->direction;
  in.currentGear = car->currentGear;
  in.changingGear = car->shiftingNow();
  in.lowBeamHeadLightsOn = car->lowBeamLights();
  in.highBeamHeadLightsOn = car->highBeamLights();
  in.indicatorsLeft = car->indicatorsLeftLights();
  in.indicatorsRight = car->indicatorsRightLights();
  in.indicatorsAll = car->indicatorsAllLights();
  Inputs.push_back(in);
  // Without a body the step adds an input but no pose or velocity, which is why Play and Feed
  // check those lists before reading them.
  if (const engine::Rigidbody* body = car->Rigid()) {
    Transforms.push_back({body->position(), body->rotation()});
    Rigidbodies.push_back({body->velocity(), body->angularVelocity()});
  }
}

// One stored entry per physics step, into the one record the input stage holds.
void Kestro_Recorder::Feed() {
  // With three inputs, steps 0, 1 and 2 are fed and the fourth call stops the replay. An empty
  // clip stops on its first call.
  if (_replayStep >= recorded.inputs.size()) {
    Stop();
    return;
  }
  const VehicleInput& in = recorded.inputs[_replayStep];
  // Only the six analogue values travel through the input stage; gear, direction, shift and lights
  // go through Restore.
  _replayInputs->throttleInput = in.throttleInput;
  _replayInputs->brakeInput = in.brakeInput;
  _replayInputs->steerInput = in.steerInput;
  _replayInputs->handbrakeInput = in.handbrakeInput;
  _replayInputs->clutchInput = in.clutchInput;
  _replayInputs->nosInput = in.nosInput;
  if (Kestro_CarController* car = CarController()) {
    Restore(*car, in);
    if (_replayStep < recorded.rigids.size())
      if (engine::Rigidbody* body = car->Rigid()) {
        body->SetVelocity(recorded.rigids[_replayStep].velocity);
        body->SetAngularVelocity(recorded.rigids[_replayStep].angularVelocity);
      }
  }
  // The step advances even when the car is gone, so the clip still runs out and the mode returns
  // to neutral.
  ++_replayStep;
}

// What the car showed at this step: its gear and travel direction, a shift under way
// and its light switches. The components hold
// them, so the car's own copies would be overwritten next frame; both are set, so the
// step's values read at once.
void Kestro_Recorder::Restore(Kestro_CarController& car, const VehicleInput& in) {
  // Only a negative direction is reverse: -1 gives true, while 0 and 1 both replay as forward and
  // are written back as 1.
  const bool reverse = in.direction < 0;
  if (Kestro_Gearbox* gearbox = car.Gearbox()) {
    gearbox->OverrideGear(in.currentGear, reverse);
    gearbox->shiftingNow = in.changingGear;
    // Read back from the gearbox instead of the clip, so the car shows the gear the gearbox really
    // holds.
    car.currentGear = gearbox->currentGear;
  } else {
    car.currentGear = in.currentGear;
  }
  car.direction = reverse ? -1 : 1;
  car.reversingNow = reverse;
  // With an argument this sets the flag; Capture reads it through the same name without one.
  car.shiftingNow(in.changingGear);
  if (Kestro_Lights* lights = car.Lights()) {
    lights->lowBeamHeadlights = in.lowBeamHeadLightsOn;
    lights->highBeamHeadlights = in.highBeamHeadLightsOn;
    lights->indicatorsLeft = in.indicatorsLeft;
    lights->indicatorsRight = in.indicatorsRight;
    lights->indicatorsAll = in.indicatorsAll;
  }
  car.lowBeamLights(in.lowBeamHeadLightsOn);
  car.highBeamLights(in.highBeamHeadLightsOn);
  car.indicatorsLeftLights(in.indicatorsLeft);
  car.indicatorsRightLights(in.indicatorsRight);
  car.indicatorsAllLights(in.indicatorsAll);
}

}  // namespace tarn
