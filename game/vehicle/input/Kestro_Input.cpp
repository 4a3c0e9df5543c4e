/*
 * Turns one record of driver input into the values a single car drives with, once per frame.
 * Update picks the record, clamps it into the public input fields and, unless shaping is switched
 * off, hands over to Shape, which works on those fields in a fixed order: automatic reverse,
 * throttle cut, pedal swap, counter steering, slip limit, speed curve. Button presses take a
 * separate path: OnEnable subscribes to the input manager's events, and each handler acts on a
 * part of the car, such as lights, gearbox or stability. Both paths depend on the car's canControl
 * flag, and handlers quietly do nothing when the part they need is absent.
 */
#include "game/vehicle/input/Kestro_Input.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/math/Math.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Events.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/addons/Kestro_TrailerAttacher.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/input/Kestro_InputManager.h"
#include "game/vehicle/input/Kestro_Recorder.h"

namespace tarn {

namespace {

constexpr float kReverseBrake = 0.75f;    // brake that engages reverse at a standstill
constexpr float kStandstillSpeed = 1.0f;  // km/h
constexpr float kLimiterMinSpeed = 5.0f;  // km/h

const char* BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace

// The default curve leaves steering whole at rest, cuts it to a fifth at 100 km/h and to 0.15 at
// 200 km/h, so the same stick movement turns the wheels less the faster the car goes.
Kestro_Input::Kestro_Input()
    : steeringCurve({engine::Keyframe{0.0f, 1.0f, 0.0f, 0.0f}, engine::Keyframe{100.0f, 0.2f, 0.0f, 0.0f},
                     engine::Keyframe{200.0f, 0.15f, 0.0f, 0.0f}}) {}
Kestro_Input::~Kestro_Input() = default;

// From here on Update stops asking the input manager for a record and keeps using this one, until
// DisableOverrideInputs clears the flag. A null record is replaced by a neutral one, so the car
// coasts instead of holding the previous driver's values.
void Kestro_Input::OverrideInputs(std::shared_ptr<Kestro_Inputs> record) {
  inputs = record ? std::move(record) : std::make_shared<Kestro_Inputs>();
  overrideInternalInputs = true;
}

// Zeroes only this car's own six outputs. The record in inputs may be shared with other holders
// and is left alone.
void Kestro_Input::ResetInputs() {
  throttleInput = steerInput = brakeInput = handbrakeInput = clutchInput = nosInput = 0.0f;
}

// Without a controller there is nothing to drive, so the component registers nothing and
// subscribes to nothing. Otherwise it makes itself known to the car and starts from neutral
// values, so that nothing survives from before it was disabled.
void Kestro_Input::OnEnable() {
  if (!AttachToController()) return;
  CarController()->Inputs(this);
  ResetInputs();
  steerInputCounter = 0.0f;

  using M = Kestro_InputManager;
  // Binds a member function to an event and keeps the resulting subscription. The callback
  // captures this, so it must not outlive the component's enabled time; storing the subscriptions
  // in one vector lets OnDisable drop them together.
  auto on = [this](engine::Event<>& event, void (Kestro_Input::*handler)()) {
    _subscriptions.push_back(event.Subscribe([this, handler] { (this->*handler)(); }));
  };
  // These events are shared by the whole application, so a press reaches every enabled car input,
  // and the canControl check in each handler decides which cars respond. The two camera events are
  // not subscribed here.
  on(M::OnPressedLowBeamLights(), &Kestro_Input::LowBeamHeadlights);
  on(M::OnPressedHighBeamLights(), &Kestro_Input::HighBeamHeadlights);
  on(M::OnPressedLeftIndicatorLights(), &Kestro_Input::IndicatorLeftlights);
  on(M::OnPressedRightIndicatorLights(), &Kestro_Input::IndicatorRightlights);
  on(M::OnPressedIndicatorLights(), &Kestro_Input::Indicatorlights);
  on(M::OnGearShiftedUp(), &Kestro_Input::GearShiftUp);
  on(M::OnGearShiftedDown(), &Kestro_Input::GearShiftDown);
  on(M::OnStartEngine(), &Kestro_Input::StartEngine);
  on(M::OnStopEngine(), &Kestro_Input::StopEngine);
  on(M::OnSteeringHelper(), &Kestro_Input::SteeringHelper);
  on(M::OnTractionHelper(), &Kestro_Input::TractionHelper);
  on(M::OnAngularDragHelper(), &Kestro_Input::AngularDragHelper);
  on(M::OnTurnHelper(), &Kestro_Input::TurnHelper);
  on(M::OnABS(), &Kestro_Input::ABS);
  on(M::OnESP(), &Kestro_Input::ESP);
  on(M::OnTCS(), &Kestro_Input::TCS);
  on(M::OnRecord(), &Kestro_Input::Record);
  on(M::OnReplay(), &Kestro_Input::Replay);
  on(M::OnTrailerDetach(), &Kestro_Input::TrailDetach);
}

// Pairs with OnEnable, which appends to the vector without checking it. If the vector were not
// emptied here, enabling again would add a second set of handlers, and one press would flip a
// toggle twice, leaving it unchanged.
void Kestro_Input::OnDisable() { _subscriptions.clear(); }

void Kestro_Input::Update() {
  Kestro_CarController* car = CarController();
  if (car == nullptr) return;
  // A car that may not be controlled is held on its handbrake with everything else at zero. This
  // comes before the record is chosen, so it also applies to a car with overridden inputs.
  if (!car->canControl) {
    throttleInput = steerInput = brakeInput = clutchInput = nosInput = 0.0f;
    handbrakeInput = 1.0f;
    return;
  }
  if (!overrideInternalInputs) {
    // The pointer is fetched again every frame because the manager swaps in new record objects; a
    // pointer kept from earlier could go on showing old values. If the manager has no record, the
    // last one stays in use.
    if (Kestro_InputManager* manager = Kestro_InputManager::Instance()) {
      if (auto shared = manager->GetInputs()) inputs = std::move(shared);
    }
  }
  if (!inputs) inputs = std::make_shared<Kestro_Inputs>();
  const Kestro_Inputs& record = *inputs;

  // Under OverrideControl the driver's throttle still passes through, but the handbrake is pinned
  // fully on whatever the record says.
  if (!car->OverrideControl) {
    throttleInput = engine::Clamp01(record.throttleInput);
    steerInput = std::clamp(record.steerInput, -1.0f, 1.0f);
    brakeInput = engine::Clamp01(record.brakeInput);
    clutchInput = engine::Clamp01(record.clutchInput);
    handbrakeInput = engine::Clamp01(record.handbrakeInput);
    nosInput = engine::Clamp01(record.nosInput);
  } else {
    throttleInput = engine::Clamp01(record.throttleInput);
    handbrakeInput = 1.0f;
  }
  if (overrideExternalInputs) return;
  Shape();
}

// Requires a controller and a record, both of which Update has made sure of before the call. It
// reads the raw record as well as the clamped fields, so the fields must be filled first.
void Kestro_Input::Shape() {
  Kestro_CarController& car = *CarController();
  const Kestro_Inputs& record = *inputs;
  Kestro_Gearbox* gearbox = car.Gearbox();

  // A gear set from outside (a replay) is not shifted against.
  if (gearbox != nullptr && autoReverse && !gearbox->overrideGear) {
    // Speed is signed, negative when rolling backwards, so a car already reversing also passes the
    // first test and stays in reverse while the brake is held at 0.75 or more. With the brake at
    // 0.5 and speed at 0 the second branch takes the car out of reverse; at -10 km/h neither
    // applies and reverse stays engaged until the car has slowed to -1 km/h.
    if (car.speed <= kStandstillSpeed && record.brakeInput >= kReverseBrake) {
      if (!gearbox->reverseGearEngaged) gearbox->ShiftReverse();
    } else if (car.speed >= -kStandstillSpeed && gearbox->reverseGearEngaged) {
      gearbox->ShiftToGear(0);
    }
  }
  // Read after the automatic shift above, so a gear change begun in this frame is already taken
  // into account. A car without a gearbox component falls back on the controller's own state.
  const bool shifting = gearbox != nullptr ? gearbox->shiftingNow : car.shiftingNow();
  const bool reversing = gearbox != nullptr ? gearbox->reverseGearEngaged : car.reversingNow;
  if (cutThrottleWhenShifting && shifting) throttleInput = 0.0f;
  // In reverse the pedals trade places, so the brake pedal that engaged reverse also drives the
  // car backwards. With the record at brake 0.8 and throttle 0, the car gets throttle 0.8 and
  // brake 0. Reading from the record avoids overwriting one value before the other is taken.
  if (inverseThrottleBrakeOnReverse && reversing) {
    throttleInput = record.brakeInput;
    brakeInput = record.throttleInput;
  }

  if (counterSteering) {
    float slip = 0.0f;
    if (Kestro_Axle* front = car.FrontAxle()) {
      const Kestro_WheelCollider* left = front->leftWheelCollider.Get();
      const Kestro_WheelCollider* right = front->rightWheelCollider.Get();
      slip = ((left != nullptr ? left->wheelSlipAmountSideways : 0.0f) +
              (right != nullptr ? right->wheelSlipAmountSideways : 0.0f)) /
             2.0f;
    }
    // The correction fills only the steering range the driver has left, so the sum cannot pass
    // full lock. Front wheels slipping 0.4 and 0.6 average 0.5, which the factor 0.5 turns into
    // 0.25; a driver steering 0.6 then gets 0.6 + 0.25 * 0.4 = 0.7. At full lock the correction
    // adds nothing.
    steerInputCounter = std::clamp(slip * counterSteerFactor, -1.0f, 1.0f);
    steerInput += steerInputCounter * (1.0f - std::abs(steerInput));
  }

  if (steeringLimiter) {
    if (std::abs(car.speed) < kLimiterMinSpeed) return;
    float sum = 0.0f;
    int count = 0;
    for (const auto& ref : car.AllWheelColliders()) {
      if (const Kestro_WheelCollider* wheel = ref.Get()) {
        sum += wheel->wheelSlipAmountSideways;
        ++count;
      }
    }
    const float mean = count > 0 ? sum / static_cast<float>(count) : 0.0f;
    // The more the wheels slide, the less lock is allowed. A mean slip of 0.3 limits steering to
    // 0.7 either way. Beyond 1 the limit turns negative and the driver's steering is replaced: a
    // mean of 1.5 gives a limit of -0.5 and steering of 0.5 with the sign of the slip.
    const float limit = std::clamp(1.0f - std::abs(mean), -1.0f, 1.0f);
    if (limit > 0.0f) {
      steerInput = std::clamp(steerInput, -limit, limit);
    } else {
      steerInput = engine::Sign(mean) * -limit;  // full counter-lock toward the slide
    }
  }

  // Comes last, so it scales the driver's steering together with the corrections. With the default
  // curve, 0.7 at 100 km/h ends up as 0.14.
  steerInput *= steeringCurve.Evaluate(std::abs(car.speed));
}

// ---- button actions ----

void Kestro_Input::Inform(const std::string& text) {
  // On-screen messages are a debugging aid: without settings, or with useInputDebugger off, the
  // text is dropped and the action itself still happens.
  const Kestro_Settings* settings = Kestro_Settings::Instance();
  if (settings != nullptr && settings->useInputDebugger) Kestro_Events::Event_OnKestroUIInformer(text);
}

// Declares car in the handler's own scope and leaves the handler when there is no controllable
// car. It expands to two statements, so it has to stand at the top of a function body and not as
// the body of an unbraced if.
#define KESTRO_CAR_OR_RETURN                   \
  Kestro_CarController* car = CarController(); \
  if (car == nullptr || !car->canControl) return

void Kestro_Input::LowBeamHeadlights() {
  KESTRO_CAR_OR_RETURN;
  Kestro_Lights* lights = car->Lights();
  if (lights == nullptr) return;
  lights->lowBeamHeadlights = !lights->lowBeamHeadlights;
  Inform(std::string("Switched Low Beam Lights To ") + BoolText(lights->lowBeamHeadlights));
}

void Kestro_Input::HighBeamHeadlights() {
  KESTRO_CAR_OR_RETURN;
  Kestro_Lights* lights = car->Lights();
  if (lights == nullptr) return;
  lights->highBeamHeadlights = !lights->highBeamHeadlights;
  Inform(std::string("Switched High Beam Lights To ") + BoolText(lights->highBeamHeadlights));
}

// The three indicator flags exclude each other: each handler flips its own and clears the other
// two. Pressing left while all indicators flash leaves only the left one on; pressing left again
// turns everything off.
void Kestro_Input::IndicatorLeftlights() {
  KESTRO_CAR_OR_RETURN;
  Kestro_Lights* lights = car->Lights();
  if (lights == nullptr) return;
  lights->indicatorsLeft = !lights->indicatorsLeft;
  lights->indicatorsRight = lights->indicatorsAll = false;
  Inform(std::string("Switched Left Indicators To ") + BoolText(lights->indicatorsLeft));
}

void Kestro_Input::IndicatorRightlights() {
  KESTRO_CAR_OR_RETURN;
  Kestro_Lights* lights = car->Lights();
  if (lights == nullptr) return;
  lights->indicatorsRight = !lights->indicatorsRight;
  lights->indicatorsLeft = lights->indicatorsAll = false;
  Inform(std::string("Switched Right Indicators To ") + BoolText(lights->indicatorsRight));
}

void Kestro_Input::Indicatorlights() {
  KESTRO_CAR_OR_RETURN;
  Kestro_Lights* lights = car->Lights();
  if (lights == nullptr) return;
  lights->indicatorsAll = !lights->indicatorsAll;
  lights->indicatorsLeft = lights->indicatorsRight = false;
  Inform(std::string("Switched All Indicators To ") + BoolText(lights->indicatorsAll));
}

void Kestro_Input::GearShiftUp() {
  KESTRO_CAR_OR_RETURN;
  Kestro_Gearbox* gearbox = car->Gearbox();
  if (gearbox == nullptr) return;
  gearbox->ShiftUp();
  Inform("Shifted Up");
}

void Kestro_Input::GearShiftDown() {
  KESTRO_CAR_OR_RETURN;
  Kestro_Gearbox* gearbox = car->Gearbox();
  if (gearbox == nullptr) return;
  gearbox->ShiftDown();
  Inform("Shifted Down");
}

// Clears the reverse and neutral flags before asking for the gear, so neither stays set alongside
// a forward gear. Unlike the up and down shifts, it shows no message.
void Kestro_Input::GearShiftTo(int gear) {
  KESTRO_CAR_OR_RETURN;
  Kestro_Gearbox* gearbox = car->Gearbox();
  if (gearbox == nullptr) return;
  gearbox->reverseGearEngaged = false;
  gearbox->neutralGearEngaged = false;
  gearbox->ShiftToGear(gear);
}

// Works as a toggle: a running engine is switched off, a stopped one is started. A press while the
// starter is already working is ignored, so the start is not triggered a second time.
void Kestro_Input::StartEngine() {
  KESTRO_CAR_OR_RETURN;
  Kestro_Engine* engine = car->Engine();
  if (engine == nullptr) return;
  if (engine->engineRunning) {
    engine->engineRunning = false;
    Inform("Killing Engine");
  } else if (!engine->engineStarting) {
    engine->StartEngine();
    Inform("Starting Engine");
  }
}

void Kestro_Input::StopEngine() {
  KESTRO_CAR_OR_RETURN;
  Kestro_Engine* engine = car->Engine();
  if (engine == nullptr) return;
  engine->StopEngine();
  Inform("Stopped Engine");
}

// This and the five handlers after it share one pattern: flip a flag on the stability component
// and report the new state. They do nothing on a car without that component.
void Kestro_Input::SteeringHelper() {
  KESTRO_CAR_OR_RETURN;
  Kestro_Stability* s = car->Stability();
  if (s == nullptr) return;
  s->steeringHelper = !s->steeringHelper;
  Inform(std::string("Switched Steering Helper To ") + BoolText(s->steeringHelper));
}

void Kestro_Input::TractionHelper() {
  KESTRO_CAR_OR_RETURN;
  Kestro_Stability* s = car->Stability();
  if (s == nullptr) return;
  s->tractionHelper = !s->tractionHelper;
  Inform(std::string("Switched Traction Helper To ") + BoolText(s->tractionHelper));
}

void Kestro_Input::AngularDragHelper() {
  KESTRO_CAR_OR_RETURN;
  Kestro_Stability* s = car->Stability();
  if (s == nullptr) return;
  s->angularDragHelper = !s->angularDragHelper;
  Inform(std::string("Switched Angular Drag Helper To ") + BoolText(s->angularDragHelper));
}

void Kestro_Input::TurnHelper() {
  KESTRO_CAR_OR_RETURN;
  Kestro_Stability* s = car->Stability();
  if (s == nullptr) return;
  s->turnHelper = !s->turnHelper;
  Inform(std::string("Switched Turn Helper To ") + BoolText(s->turnHelper));
}

void Kestro_Input::ABS() {
  KESTRO_CAR_OR_RETURN;
  Kestro_Stability* s = car->Stability();
  if (s == nullptr) return;
  s->ABS = !s->ABS;
  Inform(std::string("Switched ABS To ") + BoolText(s->ABS));
}

void Kestro_Input::ESP() {
  KESTRO_CAR_OR_RETURN;
  Kestro_Stability* s = car->Stability();
  if (s == nullptr) return;
  s->ESP = !s->ESP;
  Inform(std::string("Switched ESP To ") + BoolText(s->ESP));
}

void Kestro_Input::TCS() {
  KESTRO_CAR_OR_RETURN;
  Kestro_Stability* s = car->Stability();
  if (s == nullptr) return;
  s->TCS = !s->TCS;
  Inform(std::string("Switched TCS To ") + BoolText(s->TCS));
}

// The recorder is reached through the optional add-ons manager, so both may be absent; the press
// is then ignored. Replay follows the same path.
void Kestro_Input::Record() {
  KESTRO_CAR_OR_RETURN;
  Kestro_OtherAddons* addons = car->OtherAddonsManager();
  if (Kestro_Recorder* recorder = addons != nullptr ? addons->Recorder() : nullptr) recorder->Record();
}

void Kestro_Input::Replay() {
  KESTRO_CAR_OR_RETURN;
  Kestro_OtherAddons* addons = car->OtherAddonsManager();
  if (Kestro_Recorder* recorder = addons != nullptr ? addons->Recorder() : nullptr) recorder->Play();
}

void Kestro_Input::TrailDetach() {
  KESTRO_CAR_OR_RETURN;
  Kestro_OtherAddons* addons = car->OtherAddonsManager();
  Kestro_TrailerAttacher* attacher = addons != nullptr ? addons->TrailAttacher() : nullptr;
  if (attacher == nullptr) return;
  attacher->DetachTrailer();
  Inform("Trailer Detached");
}

#undef KESTRO_CAR_OR_RETURN

}  // namespace tarn
