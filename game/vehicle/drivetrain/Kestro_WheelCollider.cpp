/*
 * Collects torque and cut requests between physics steps and turns them into the values of one
 * engine wheel collider. FixedUpdate first spends the requests, then reads the ground contact,
 * picks the ground record, and derives smoothed slip, friction, skid marks and skid sound from it.
 * The slip is therefore one step old when the next cuts use it, and the stability aids read the
 * same fields. Steering goes straight to the collider. Update only poses the visible model,
 * through a pivot that Awake puts around it.
 */
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/device/Random.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/assembly/Kestro_GetBounds.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/effects/Kestro_AudioSource.h"
#include "game/vehicle/effects/Kestro_SkidmarksManager.h"

namespace tarn {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kSteerOutside = 2.55f * 20.695452f;
constexpr float kSteerInside = 2.55f * 25.906507f;
constexpr float kZero = 1e-10f;
constexpr float kMovingSpeed = 0.1f;              // m/s below which the car counts as standing
constexpr float kDeflateKick = 25.0f;             // m/s² of the sideways kick of a bursting tyre
constexpr float kHandbrakeTorqueShare = 1000.0f;  // N·m of handbrake that count as a full share
constexpr float kSkidMinDistance = 5.0f, kSkidMaxDistance = 50.0f;  // m
constexpr float kSilentVolume = 0.05f;

// Compares the squared length, so a vector shorter than 1e-5 counts as zero.
bool IsZero(const glm::vec3& v) { return glm::dot(v, v) < kZero; }

engine::WheelFrictionCurve Curve(float extremumSlip, float extremumValue, float asymptoteSlip,
                                 float asymptoteValue) {
  return engine::WheelFrictionCurve{extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, 0.0f};
}

using Fault = Kestro_GroundMaterials::Fault;

// The message is only built for the one report, so a bad table costs nothing per step.
template <class Message>
void ReportOnce(Fault fault, Message message) {
  if (Kestro_GroundMaterials::FirstReport(fault))
    engine::Debug::LogError("[Kestro_GroundMaterials] " + message());
}

}  // namespace

Kestro_WheelCollider::Kestro_WheelCollider() = default;
Kestro_WheelCollider::~Kestro_WheelCollider() = default;

engine::WheelCollider* Kestro_WheelCollider::FindWheelCollider() {
  if (gameObject() == nullptr) return nullptr;
  engine::WheelCollider* found = GetComponent<engine::WheelCollider>();
  _wheelCollider = found;
  return found;
}

// ---- requests ----

void Kestro_WheelCollider::AddMotorTorque(float torque) {
  // Requests from several callers add up until ApplyMotorTorque spends them. With the collider off
  // they are dropped, as FixedUpdate would not run to clear them and they would pile up.
  if (ColliderEnabled()) motorTorque += torque;
}

void Kestro_WheelCollider::AddBrakeTorque(float torque) {
  if (ColliderEnabled()) brakeTorque += torque;
}

void Kestro_WheelCollider::AddHandbrakeTorque(float torque) {
  if (!ColliderEnabled()) return;
  // The handbrake shares the ordinary brake sum, so an ABS cut reduces it as well.
  brakeTorque += torque;
  // Kept apart from the torque because UpdateFrictions also loosens the tyre sideways by it: 400
  // N·m adds 0.4. Each call is clamped, the sum of several calls is not.
  handbrakeInput += engine::Clamp01(torque / kHandbrakeTorqueShare);
}

void Kestro_WheelCollider::CutTractionESP(float value) {
  // Cuts are assigned, not added: the last request before the physics step wins.
  if (ColliderEnabled()) cutTractionESP = value;
}
void Kestro_WheelCollider::CutTractionTCS(float value) {
  if (ColliderEnabled()) cutTractionTCS = value;
}
void Kestro_WheelCollider::CutBrakeABS(float value) {
  if (ColliderEnabled()) cutBrakeABS = value;
}

void Kestro_WheelCollider::ApplySteering(float angle) {
  engine::WheelCollider* c = WheelCollider();
  if (c == nullptr || !c->enabled()) return;
  if (angle == 0.0f) {
    c->steerAngle = 0.0f;
    return;
  }
  const bool leftSide = transform()->localPosition().x < 0.0f;
  // In a right turn (positive angle) the left wheel runs on the outside, in a left turn the right
  // one.
  const bool outside = angle > 0.0f ? leftSide : !leftSide;
  // The inner wheel follows a tighter circle and needs more lock: 30 degrees becomes about 34.6
  // inside and 27.6 outside.
  c->steerAngle = angle * kDegToRad * (outside ? kSteerOutside : kSteerInside);
}

void Kestro_WheelCollider::SetFrictionCurvesForward(float extremumSlip, float extremumValue,
                                                    float asymptoteSlip, float asymptoteValue) {
  forwardFrictionCurve = Curve(extremumSlip, extremumValue, asymptoteSlip, asymptoteValue);
  // The default copy has to change too, since Drift computes its values from it and would
  // otherwise bring back the old curve.
  forwardFrictionCurve_Def = forwardFrictionCurve;
}

void Kestro_WheelCollider::SetFrictionCurvesSideways(float extremumSlip, float extremumValue,
                                                     float asymptoteSlip, float asymptoteValue) {
  sidewaysFrictionCurve = Curve(extremumSlip, extremumValue, asymptoteSlip, asymptoteValue);
  sidewaysFrictionCurve_Def = sidewaysFrictionCurve;
}

float Kestro_WheelCollider::GetCamberAngle() const {
  // Mirrored on the left, so one camber value tilts both wheels of an axle symmetrically.
  return transform()->localPosition().x >= 0.0f ? camber : -camber;
}

void Kestro_WheelCollider::Deflate() {
  engine::WheelCollider* c = WheelCollider();
  if (!enabled() || c == nullptr || !c->enabled() || deflated) return;
  deflated = true;
  // -1 means no radius has been saved yet. The full radius is stored once, so a second puncture
  // shrinks from it again: 0.35 m at a multiplier of 0.8 gives 0.28 m each time.
  if (defRadius == -1.0f) defRadius = c->radius;
  c->radius = deflatedRadiusMultiplier * defRadius;
  Kestro_CarController* car = CarController();
  if (car == nullptr) return;
  if (engine::Rigidbody* body = car->Rigid()) {
    // The push acts at the wheel and not at the centre of mass, so it also yaws the car; its side
    // and strength are random.
    body->AddForceAtPosition(transform()->right() * (kDeflateKick * engine::Random::Range(-1.0f, 1.0f)),
                             transform()->position(), engine::ForceMode::Acceleration);
  }
  car->OnWheelDeflated();
}

void Kestro_WheelCollider::Inflate() {
  engine::WheelCollider* c = WheelCollider();
  if (!enabled() || c == nullptr || !c->enabled() || !deflated) return;
  deflated = false;
  if (defRadius != -1.0f) c->radius = defRadius;
  if (Kestro_CarController* car = CarController()) car->OnWheelInflated();
}

void Kestro_WheelCollider::AlignWheel() {
  if (const engine::Transform* model = wheelModel.Get()) transform()->SetPosition(model->position());
}

void Kestro_WheelCollider::AlignWheelNew() {
  // Uses the centre of the model's bounds, for models whose origin does not lie in the middle of
  // the wheel.
  if (const engine::Transform* model = wheelModel.Get())
    transform()->SetPosition(Kestro_GetBounds::GetBoundsCenter(model->gameObject()));
}

float Kestro_WheelCollider::rpm() {
  engine::WheelCollider* c = WheelCollider();
  return c != nullptr ? c->rpm() : 0.0f;
}

float Kestro_WheelCollider::radius() {
  engine::WheelCollider* c = WheelCollider();
  return c != nullptr ? c->radius : 0.0f;
}

// ---- lifecycle ----

void Kestro_WheelCollider::Awake() {
  engine::WheelCollider* c = WheelCollider();
  if (c == nullptr) return;
  const Kestro_Settings* settings = Settings();
  Kestro_CarController* car = CarController();
  if (settings != nullptr && settings->useFixedWheelColliders && car != nullptr) {
    // Ties the wheel's mass to the body: a car of 1500 kg gets wheels of 100 kg.
    if (engine::Rigidbody* body = car->Rigid()) c->mass = body->mass() / 15.0f;
  }
  // Two copies are taken: the working curve is rewritten every step, the default one stays as the
  // base for drifting.
  forwardFrictionCurve = forwardFrictionCurve_Def = c->forwardFriction;
  sidewaysFrictionCurve = sidewaysFrictionCurve_Def = c->sidewaysFriction;
  if (car != nullptr) {
    skidAudioSource = Kestro_AudioSource::NewAudioSource(car->gameObject(), SkidSoundName, kSkidMinDistance,
                                                         kSkidMaxDistance, 0.0f, nullptr, true, true, false);
  }
  CreatePivot();
}

// Puts a new node at the centre of the model's bounds, between the model and its parent, so that
// Update can spin the wheel about its middle wherever the model's origin lies.
void Kestro_WheelCollider::CreatePivot() {
  engine::Transform* model = wheelModel.Get();
  if (model == nullptr) return;
  engine::GameObject* pivot = engine::GameObject::Create("Pivot_" + model->gameObject()->name());
  pivot->transform()->SetPositionAndRotation(Kestro_GetBounds::GetBoundsCenter(model->gameObject()),
                                             transform()->rotation());
  // Has to come before the model is moved: afterwards the model's parent would be the pivot
  // itself.
  pivot->transform()->SetParent(model->parent(), true);
  model->SetParent(pivot->transform(), true);
  // From here on wheelModel names the pivot, while the local variable still names the original
  // model, where the listener is looked up.
  wheelModel = pivot->transform();
  if (auto* listener = model->gameObject()->GetComponent<IKestro_WheelModel>())
    listener->OnWheelPivotCreated();
}

void Kestro_WheelCollider::OnEnable() {
  // Requests and slip left over from before a disable must not act on the first step afterwards.
  oldForce = wheelRotation = motorTorque = brakeTorque = steerInput = handbrakeInput = 0.0f;
  totalSlip = wheelSlipAmountSideways = wheelSlipAmountForward = bumpForce = 0.0f;
  cutTractionESP = cutTractionTCS = cutBrakeABS = skidVolume = 0.0f;
  // -1 stands for no previous mark, so the next skid starts a new trail.
  lastSkidmark = -1;
  startPos = transform()->position();
}

// ---- every frame: the visible wheel ----

void Kestro_WheelCollider::Update() {
  engine::Transform* model = wheelModel.Get();
  engine::WheelCollider* c = WheelCollider();
  if (model == nullptr || c == nullptr || !c->enabled()) return;
  // One revolution per minute is 360 / 60 = 6 degrees per second; 600 rpm over 0.02 s adds 72
  // degrees.
  wheelRotation += c->rpm() * 6.0f * engine::Time::deltaTime();

  glm::vec3 position;
  glm::quat pose;
  // Only the position is used, which carries the suspension travel; the rotation is rebuilt below
  // from the node, the spin and the steering.
  c->GetWorldPose(position, pose);
  const engine::Transform* node = transform();
  const bool leftSide = node->localPosition().x < 0.0f;
  glm::quat rotation = node->rotation() * engine::Euler(wheelRotation, c->steerAngle, 0.0f);
  // A positive offset moves the wheel toward the middle of the car on both sides.
  position += node->right() * (leftSide ? offset : -offset);
  const float side = leftSide ? -1.0f : 1.0f;
  // Multiplied from the left with the node's axes, so the tilt stays fixed to the car and does not
  // spin with the wheel.
  rotation = engine::AngleAxis(side * camber, node->forward()) * rotation;
  rotation = engine::AngleAxis(side * caster, node->right()) * rotation;
  model->SetPositionAndRotation(position, rotation);
}

// ---- every physics step ----

void Kestro_WheelCollider::FixedUpdate() {
  engine::WheelCollider* c = WheelCollider();
  if (c == nullptr || !c->enabled()) return;
  const float dt = engine::Time::fixedDeltaTime();

  // Both torques go first and use the slip of the previous step, since this step's slip is not
  // known until UpdateFrictions.
  ApplyMotorTorque(*c);
  ApplyBrakeTorque(*c);

  isGrounded = c->GetGroundHit(wheelHit);
  // Airborne, the contact of the last step is gone, as the designed-for engine reports it.
  if (!isGrounded) wheelHit = engine::WheelHit{};
  const Kestro_GroundMaterials* table = GroundTable();
  FindGround(table);
  // Called after FindGround because it also corrects an index outside the table, which the skid
  // marks then use.
  const GroundMaterialFrictions& ground = CurrentGround();

  UpdateFrictions(*c, ground, dt);
  LaySkidmarks(ground, dt);
  SkidSound(ground);

  // The change of contact force since the last step, so it must be taken before oldForce is
  // overwritten.
  bumpForce = wheelHit.force - oldForce;
  oldForce = wheelHit.force;
}

float Kestro_WheelCollider::CutMotorTorque(float torque, float cutESP, float cutTCS, float slipSideways,
                                           float slipForward, bool turningForward) {
  float afterESP = torque;
  // The loss grows with sideways slip: 400 N·m with a cut of 0.5 and a slip of 0.6 loses 120 and
  // leaves 280.
  if (cutESP != 0.0f)
    afterESP = std::max(torque - std::max(torque * cutESP * std::abs(slipSideways), 0.0f), 0.0f);
  float afterTCS = afterESP;
  if (cutTCS != 0.0f) {
    // Works on what ESP left: 280 N·m with a slip of 0.5 and a full cut drops to 140. Turning
    // backward, -400 rises to -200 in the same way, and neither branch crosses zero.
    const float k = std::abs(slipForward) * cutTCS;
    afterTCS = turningForward ? std::max(afterESP - std::max(afterESP * k, 0.0f), 0.0f)
                              : std::min(afterESP + std::max(-afterESP * k, 0.0f), 0.0f);
  }
  // The sign of the request limits the result, so a cut cannot reverse the drive. Reverse requests
  // of 1 N·m or less end as 0.
  return torque < -1.0f ? std::min(afterTCS, 0.0f) : std::max(afterTCS, 0.0f);
}

float Kestro_WheelCollider::CutBrakeTorque(float torque, float cutABS) {
  if (cutABS != 0.0f) {
    // A cut of 0.4 leaves 600 of 1000 N·m; a cut of 1 releases the brake for this step.
    torque -= std::max(torque * cutABS, 0.0f);
    if (torque < 0.0f) torque = 0.0f;
  }
  return std::max(torque, 0.0f);
}

void Kestro_WheelCollider::ApplyMotorTorque(engine::WheelCollider& c) {
  c.motorTorque = CutMotorTorque(motorTorque, cutTractionESP, cutTractionTCS, wheelSlipAmountSideways,
                                 wheelSlipAmountForward, c.rpm() >= 0.0f);
  // Spent requests are cleared, so a cut or torque lasts one step unless its sender repeats it.
  cutTractionESP = cutTractionTCS = 0.0f;
  motorTorque = 0.0f;
}

void Kestro_WheelCollider::ApplyBrakeTorque(engine::WheelCollider& c) {
  c.brakeTorque = CutBrakeTorque(brakeTorque, cutBrakeABS);
  cutBrakeABS = 0.0f;
  brakeTorque = 0.0f;
}

void Kestro_WheelCollider::FindGround(const Kestro_GroundMaterials* table) {
  const engine::Collider* hitCollider = wheelHit.collider();
  // Without a usable contact the wheel takes the default ground, so an airborne tyre does not keep
  // the last surface.
  if (!isGrounded || IsZero(wheelHit.point) || hitCollider == nullptr) {
    groundIndex = 0;
    return;
  }
  // The index stays as it is here; CurrentGround sets it to 0 when there is no table.
  if (table == nullptr) return;
  // Identity, as the designed-for engine compares materials: a collider without a
  // material is the ground of an entry without one.
  const engine::PhysicMaterial* material = hitCollider->sharedMaterial().get();
  bool matched = false;
  // The search runs to the end, so of several entries with the same material the last one counts.
  for (std::size_t i = 0; i < table->frictions.size(); ++i) {
    if (table->frictions[i].groundMaterial.get() == material) {
      groundIndex = static_cast<int>(i);
      matched = true;
    }
  }
  if (matched) return;
  const Kestro_SceneManager* scene = Kestro_SceneManager::Instance();
  // The terrain records are not ready until the scene manager has set this flag; until then the
  // default ground applies.
  if (scene == nullptr || !scene->terrainsInitialized) {
    groundIndex = 0;
    return;
  }
  FindTerrainGround(*table, material);
}

void Kestro_WheelCollider::FindTerrainGround(const Kestro_GroundMaterials& table,
                                             const engine::PhysicMaterial* material) {
  // Used without a null check, because FindGround has already tested it; another caller would have
  // to do the same.
  const Kestro_SceneManager* scene = Kestro_SceneManager::Instance();
  const glm::vec3 position = transform()->position();
  for (const TerrainFrictions& entry : table.terrainFrictions) {
    if (entry.groundMaterial.get() != material) continue;
    const auto record = std::find_if(
        scene->terrains.begin(), scene->terrains.end(),
        [&](const Kestro_SceneManager::Terrains& t) { return t.terrainCollider.get() == material; });
    // If the lookup returns false, groundIndex keeps its earlier value.
    if (record != scene->terrains.end()) TerrainGroundIndex(entry, *record, position, groundIndex);
  }
}

// Finds the splat map cell under the position and maps its texture layer to a ground index. It
// writes groundIndex only when it returns true; incomplete terrain data or a cell without any
// layer weight returns false.
bool Kestro_WheelCollider::TerrainGroundIndex(const TerrainFrictions& entry,
                                              const Kestro_SceneManager::Terrains& record,
                                              const glm::vec3& position, int& groundIndex) {
  const engine::Terrain* terrain = record.terrain.Get();
  const engine::TerrainData* data = record.mTerrainData.get();
  const int width = record.alphamapWidth, height = record.alphamapHeight;
  const int layers = static_cast<int>(record.mNumTextures);
  if (terrain == nullptr || data == nullptr || width <= 0 || height <= 0 || layers <= 0) return false;
  if (data->size.x <= 0.0f || data->size.z <= 0.0f) return false;

  const glm::vec3 corner = terrain->GetPosition();
  // Metres from the terrain's corner become cells: with the corner at -500, a size of 1000 and 512
  // cells, x = 0 lies at 256.
  const float u = (position.x - corner.x) / data->size.x * static_cast<float>(width);
  const float v = (position.z - corner.z) / data->size.z * static_cast<float>(height);
  // Clamped as floats first, so a point far off the map cannot overflow the cast.
  int column = static_cast<int>(std::clamp(u, -1.0f, static_cast<float>(width)));
  int row = static_cast<int>(std::clamp(v, -1.0f, static_cast<float>(height)));
  // Tests u and v themselves on the low side, because the cast rounds toward zero and would turn
  // -0.5 into the valid cell 0.
  if (u < 0.0f || column >= width || v < 0.0f || row >= height) {
    ReportOnce(Fault::TerrainCellOutOfRange, [&] {
      return "A wheel is outside the splat map of its terrain (cell " + std::to_string(column) + ", " +
             std::to_string(row) + "); the nearest edge cell is used.";
    });
    column = std::clamp(column, 0, width - 1);
    row = std::clamp(row, 0, height - 1);
  }
  // Cells are stored row by row with their layer weights side by side: with width 512 and 4
  // layers, row 2 and column 3 start at (1024 + 3) * 4 = 4108.
  const std::size_t cell =
      (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column)) *
      static_cast<std::size_t>(layers);
  // All weights of the cell must fit in the data, or the loop below would read past its end.
  if (cell + static_cast<std::size_t>(layers) > record.mSplatmapData.size()) return false;
  // The highest layer with any weight is taken, whatever its share: weights of 0.9, 0.1 and 0 give
  // layer 1.
  int layer = -1;
  for (int l = 0; l < layers; ++l)
    if (record.mSplatmapData[cell + static_cast<std::size_t>(l)] > 0.0f) layer = l;
  if (layer < 0) return false;

  if (layer >= static_cast<int>(entry.splatmapIndexes.size())) {
    ReportOnce(Fault::ShortSplatmapIndexes, [&] {
      return "The terrain has texture layer " + std::to_string(layer) + " but its entry lists only " +
             std::to_string(entry.splatmapIndexes.size()) + " splat map indexes; the default ground is used.";
    });
    groundIndex = 0;
  } else {
    groundIndex = entry.splatmapIndexes[static_cast<std::size_t>(layer)].index;
  }
  return true;
}

// Returns a record in every case: the table's entry, its default entry, or the built-in one. The
// result is a reference, so the fallback is a member and not a local.
const GroundMaterialFrictions& Kestro_WheelCollider::CurrentGround() {
  const Kestro_GroundMaterials* table = GroundTable();
  if (table == nullptr || table->frictions.empty()) {
    ReportOnce(Fault::EmptyTable, [] {
      return std::string("The ground table is missing or empty; built-in tyre values are used.");
    });
    groundIndex = 0;
    return _fallbackGround;
  }
  if (groundIndex < 0 || groundIndex >= static_cast<int>(table->frictions.size())) {
    ReportOnce(Fault::GroundIndexOutOfRange, [&] {
      return "Ground index " + std::to_string(groundIndex) + " is outside the table of " +
             std::to_string(table->frictions.size()) + " grounds; the default ground is used.";
    });
    groundIndex = 0;
  }
  return table->frictions[static_cast<std::size_t>(groundIndex)];
}

void Kestro_WheelCollider::UpdateFrictions(engine::WheelCollider& c, const GroundMaterialFrictions& ground,
                                           float dt) {
  // Slip closes a fixed share of the gap per step to smooth out contact noise: at 0.02 s the share
  // is 0.2, so a jump from 0 to 1 reads 0.2, then 0.36.
  const float f = engine::Clamp01(dt * 10.0f);
  if (isGrounded) {
    wheelSlipAmountForward = engine::Lerp(wheelSlipAmountForward, wheelHit.forwardSlip, f);
    wheelSlipAmountSideways = engine::Lerp(wheelSlipAmountSideways, wheelHit.sidewaysSlip, f);
    // The mean of both sizes, so opposite signs do not cancel: 0.6 forward and -0.2 sideways aim
    // at 0.4.
    totalSlip =
        engine::Lerp(totalSlip, (std::abs(wheelHit.forwardSlip) + std::abs(wheelHit.sidewaysSlip)) / 2.0f, f);
  } else {
    wheelSlipAmountForward = engine::Lerp(wheelSlipAmountForward, 0.0f, f);
    wheelSlipAmountSideways = engine::Lerp(wheelSlipAmountSideways, 0.0f, f);
    totalSlip = engine::Lerp(totalSlip, 0.0f, f);
  }

  isSkidding = totalSlip >= ground.slip;
  forwardFrictionCurve.stiffness = ground.forwardStiffness;
  if (const Kestro_Axle* axle = connectedAxle.Get()) {
    const float h = handbrakeInput;
    // Cleared once read, or the share would grow with each step the handbrake is held.
    handbrakeInput = 0.0f;
    // A full handbrake share takes a fifth of the sideways grip, which lets the tail step out: 1.0
    // becomes 0.8.
    sidewaysFrictionCurve.stiffness =
        axle->tractionHelpedSidewaysStiffness * ground.sidewaysStiffness * (1.0f - h / 5.0f);
  }
  if (deflated) {
    forwardFrictionCurve.stiffness *= deflatedStiffnessMultiplier;
    sidewaysFrictionCurve.stiffness *= deflatedStiffnessMultiplier;
  }
  // Changes the values of the curves and not their stiffness, so the ground and puncture factors
  // above still hold.
  if (driftMode) Drift(dt);

  // The collider sees the curves only through these copies, so every change has to be made before
  // this point.
  c.forwardFriction = forwardFrictionCurve;
  c.sidewaysFriction = sidewaysFrictionCurve;
  c.wheelDampingRate = ground.damp;
}

void Kestro_WheelCollider::Drift(float dt) {
  const float vx = transform()->InverseTransformDirection(BodyVelocity()).x;
  // Sideways speed sets how much grip is lost: 10 m/s aims at 100 / 50 = 2, approached by a fifth
  // per 0.02 s step.
  sqrVel = engine::Lerp(sqrVel, vx * vx / 50.0f, engine::Clamp01(dt * 10.0f));
  // Wheelspin adds to the stored value each step while the smoothing above shrinks it, so it
  // levels off: without sideways speed, a slip of 0.1 settles at 0.5.
  if (wheelHit.forwardSlip > 0.0f) sqrVel += std::abs(wheelHit.forwardSlip);

  const bool front = transform()->localPosition().z >= 0.0f;
  // Front wheels may fall to half the minimum that the rear wheels keep.
  const float forwardMin = front ? minForwardStiffnessForDrift * 0.5f : minForwardStiffnessForDrift;
  // Subtracts from the default curve and not the current one, so the loss does not build up from
  // step to step.
  forwardFrictionCurve.extremumValue =
      std::clamp(forwardFrictionCurve_Def.extremumValue - sqrVel, forwardMin, maxForwardStiffnessForDrift);
  forwardFrictionCurve.asymptoteValue =
      std::clamp(forwardFrictionCurve_Def.asymptoteValue - sqrVel, forwardMin, maxForwardStiffnessForDrift);
  sidewaysFrictionCurve.extremumValue =
      std::clamp(sidewaysFrictionCurve_Def.extremumValue - sqrVel, minSidewaysStiffnessForDrift,
                 maxSidewaysStiffnessForDrift);
  sidewaysFrictionCurve.asymptoteValue =
      std::clamp(sidewaysFrictionCurve_Def.asymptoteValue - sqrVel, minSidewaysStiffnessForDrift,
                 maxSidewaysStiffnessForDrift);
}

void Kestro_WheelCollider::LaySkidmarks(const GroundMaterialFrictions& ground, float dt) {
  const Kestro_Settings* settings = Settings();
  drawSkid = settings != nullptr && settings->effectsCar;
  if (!drawSkid) return;
  const glm::vec3 velocity = BodyVelocity();
  if (totalSlip > ground.slip && glm::length(velocity) > kMovingSpeed && isGrounded &&
      !IsZero(wheelHit.normal) && !IsZero(wheelHit.point)) {
    // Moves the contact ahead by one step of travel, 0.2 m at 10 m/s and 0.02 s.
    const glm::vec3 point = wheelHit.point + velocity * dt;
    if (!IsZero(point) && std::abs(point.x) > 1.0f && std::abs(point.z) > 1.0f) {
      // The returned index goes back in on the next step to continue the trail; its strength is
      // the slip above the ground's limit.
      lastSkidmark = Kestro_SkidmarksManager::Instance()->AddSkidMark(
          point, wheelHit.normal, totalSlip - ground.slip, width, lastSkidmark, groundIndex);
      return;
    }
  }
  // Any step without a mark ends the trail, so the next skid is not joined to this one across the
  // gap.
  lastSkidmark = -1;
}

void Kestro_WheelCollider::SkidSound(const GroundMaterialFrictions& ground) {
  engine::AudioSource* source = skidAudioSource.Get();
  if (source == nullptr) return;
  if (totalSlip <= ground.slip) {
    source->SetVolume(0.0f);
    source->SetPitch(1.0f);
    if (source->volume() <= kSilentVolume && source->isPlaying()) source->Stop();
    return;
  }
  skidClip = ground.groundSound;
  skidVolume = ground.volume;
  // Set only when the ground brings another clip, so a skid on one surface keeps its sound
  // running.
  if (source->clip() != skidClip) source->SetClip(skidClip);
  // Without a clip there is nothing to start.
  if (skidClip && !source->isPlaying()) source->Play();
  // A car that barely moves is muted but its source is not stopped, so the skid is heard again as
  // soon as it moves.
  if (glm::length(BodyVelocity()) <= kMovingSpeed) {
    source->SetVolume(0.0f);
    source->SetPitch(1.0f);
    return;
  }
  // Louder with slip above the limit, and deeper as it gets louder: volume 1, slip 0.75 and limit
  // 0.25 give 0.5 and a pitch of 0.9.
  source->SetVolume(skidVolume * engine::Clamp01(totalSlip - ground.slip));
  source->SetPitch(1.0f - 0.2f * engine::Clamp01(source->volume()));
}

glm::vec3 Kestro_WheelCollider::BodyVelocity() {
  Kestro_CarController* car = CarController();
  engine::Rigidbody* body = car != nullptr ? car->Rigid() : nullptr;
  // Without a car or body the velocity is zero, which the skid marks and the sound treat as
  // standing still.
  return body != nullptr ? body->velocity() : glm::vec3(0.0f);
}

}  // namespace tarn
