// The authored cars on a flat asphalt proving ground (a triangle-mesh road), made
// from their catalogue templates and driven in phases: settle, launch to top speed,
// brake from 100 km/h with and without ABS, hold a steady circle with ESP, and come
// back from lying on the roof.
//
// Each figure must lie in a range plausible for such a car, and within a tolerance of
// its recorded value in proving_ground_golden.json, so a change in handling shows.
// After an intended change, regenerate the recorded values in one process:
//   TARN_UPDATE_GOLDEN=1 build/dev/tests/tarn_game_vehicle_tests --gtest_filter='*ProvingGround*'

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Mesh.h"
#include "game/tuning/garage/TuningSceneObjects.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/assembly/CarBodyShape.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/drivetrain/Kestro_AeroDynamics.h"
#include "game/vehicle/drivetrain/Kestro_Differential.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/drivetrain/Kestro_Limiter.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "game/vehicle/input/Kestro_Inputs.h"
#include "support/Launch.h"
#include "support/VehicleFixture.h"

namespace tarn {
namespace {

using test::VehicleFixture;

constexpr float kStep = 0.02f;
constexpr float kRoadHalfWidth = 150.0f;     // m
constexpr float kRoadHalfLength = 10000.0f;  // m: room for a slow climb to top speed
constexpr float kStartZ = -kRoadHalfLength + 50.0f;

// ---- recorded values ----------------------------------------------------------------

std::string GoldenPath() {
  return std::string(TARN_SOURCE_DIR) + "/tests/game/vehicle/proving_ground_golden.json";
}

bool UpdatingGolden() {
  const char* v = std::getenv("TARN_UPDATE_GOLDEN");
  return v != nullptr && std::string(v) == "1";
}

nlohmann::json ReadGolden() {
  std::ifstream in(GoldenPath());
  if (!in) return nlohmann::json::object();
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str(), nullptr, false);
}

// The plausible range always holds; the recorded value within `tolerance` (a share of
// it) unless the file is being regenerated, when the measured value is stored.
void CheckFigure(const std::string& car, const std::string& figure, double value, double low, double high,
                 double tolerance) {
  EXPECT_GE(value, low) << car << " " << figure;
  EXPECT_LE(value, high) << car << " " << figure;
  if (UpdatingGolden()) {
    nlohmann::json golden = ReadGolden();
    if (golden.is_discarded()) golden = nlohmann::json::object();
    golden[car][figure] = std::round(value * 1000.0) / 1000.0;
    std::ofstream(GoldenPath()) << golden.dump(2) << "\n";
    return;
  }
  const nlohmann::json golden = ReadGolden();
  ASSERT_FALSE(golden.is_discarded()) << GoldenPath() << " does not parse";
  ASSERT_TRUE(golden.contains(car) && golden[car].contains(figure))
      << car << " " << figure << " has no recorded value; run with TARN_UPDATE_GOLDEN=1";
  const double recorded = golden[car][figure].get<double>();
  EXPECT_NEAR(value, recorded, std::abs(recorded) * tolerance) << car << " " << figure << " changed";
}

// ---- the ground ---------------------------------------------------------------------

// Flat asphalt at y = 0: a long strip of 20 m quads of two triangles each.
engine::GameObject* BuildRoad() {
  constexpr float kCell = 20.0f;
  const int across = static_cast<int>(2.0f * kRoadHalfWidth / kCell);
  const int along = static_cast<int>(2.0f * kRoadHalfLength / kCell);
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "ProvingGround";
  for (int z = 0; z <= along; ++z)
    for (int x = 0; x <= across; ++x)
      mesh->vertices.emplace_back(-kRoadHalfWidth + x * kCell, 0.0f, -kRoadHalfLength + z * kCell);
  auto at = [across](int x, int z) { return z * (across + 1) + x; };
  for (int z = 0; z < along; ++z)
    for (int x = 0; x < across; ++x) {
      mesh->triangles.insert(mesh->triangles.end(), {at(x, z), at(x, z + 1), at(x + 1, z)});
      mesh->triangles.insert(mesh->triangles.end(), {at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
    }
  engine::GameObject* road = engine::GameObject::Create("Road");
  road->AddComponent<engine::MeshCollider>()->SetSharedMesh(mesh);
  return road;
}

// ---- the scenarios ------------------------------------------------------------------

// What a scenario changes about the car and how it is driven.
struct Knobs {
  bool abs = true;
  bool esp = true;
  bool upsideDown = false;
  glm::vec3 start{0.0f, 0.3f, kStartZ};
};

struct Driver {
  float throttle = 0.0f, brake = 0.0f, steer = 0.0f;
};

class ProvingGroundTest : public VehicleFixture {
 protected:
  ProvingGroundTest() {
    UseNeutralSettings();
    BuildRoad();
    CarTemplateBuilder::RegisterTemplates();
  }

  // The car of `key` from its catalogue template, settled on the road at rest.
  CarParts Spawn(const std::string& key, const Knobs& knobs = {}) {
    const engine::Template* source = engine::Resources::LoadTemplate(CarTemplateBuilder::TemplatePath(key));
    EXPECT_NE(source, nullptr) << key;
    if (source == nullptr) return {};
    const glm::quat rotation = knobs.upsideDown ? engine::Euler(0.0f, 0.0f, 180.0f) : glm::quat(1, 0, 0, 0);
    const glm::vec3 start = knobs.upsideDown ? knobs.start + glm::vec3(0.0f, 1.6f, 0.0f) : knobs.start;
    CarParts car = CarTemplateBuilder::Parts(engine::Instantiate(*source, start, rotation));
    inputs_ = std::make_shared<Kestro_Inputs>();
    if (car.input != nullptr) car.input->OverrideInputs(inputs_);
    if (car.stability != nullptr) {
      car.stability->ABS = knobs.abs;
      car.stability->ESP = knobs.esp;
    }
    return car;
  }

  void Drive(const Driver& d) {
    inputs_->throttleInput = d.throttle;
    inputs_->brakeInput = d.brake;
    inputs_->steerInput = d.steer;
  }

  static int GroundedWheels(const CarParts& car) {
    int n = 0;
    for (const Kestro_WheelCollider* w : car.wheels) n += w != nullptr && w->isGrounded ? 1 : 0;
    return n;
  }

  // Full throttle from rest: the time to 100 km/h, then on until the speed stops
  // growing. Returns false when 100 km/h is not reached in `limit` seconds.
  using Launch = test::Launch;
  Launch FullThrottle(CarParts& car, float limit = 150.0f) {
    Drive({1.0f, 0.0f, 0.0f});
    return test::MeasureLaunch([this] { Step(); }, [&car] { return car.controller->speed; }, kStep, limit);
  }

  void SpeedUpTo(CarParts& car, float kmh) {
    Drive({1.0f, 0.0f, 0.0f});
    for (int i = 0; i < 3000 && car.controller->speed < kmh; ++i) Step();
  }

  struct Braking {
    float distance = 0.0f;  // m from the brakes going on to a stop
    int longestLock = 0;    // steps one wheel stayed locked above 5 km/h
  };
  Braking BrakeToStop(CarParts& car) {
    Braking result;
    Drive({0.0f, 1.0f, 0.0f});
    const glm::vec3 from = car.body->position();
    std::array<int, 4> locked{};
    for (int i = 0; i < 1500 && car.controller->speed > 0.5f; ++i) {
      Step();
      const float roadSpeed = std::abs(car.controller->speed);
      for (int w = 0; w < 4; ++w) {
        const engine::WheelCollider* c = car.colliders[w];
        // Locked: the wheel turns at under a tenth of the speed of the road under it.
        const float wheelKmh = std::abs(c->rpm()) * 2.0f * engine::PI * c->radius * 60.0f / 1000.0f;
        locked[w] = roadSpeed > 5.0f && c->isGrounded() && wheelKmh < 0.1f * roadSpeed ? locked[w] + 1 : 0;
        result.longestLock = std::max(result.longestLock, locked[w]);
      }
    }
    const glm::vec3 to = car.body->position();
    result.distance = glm::length(glm::vec2(to.x - from.x, to.z - from.z));
    return result;
  }

  std::shared_ptr<Kestro_Inputs> inputs_;
};

// The top speed the authored values allow: where the drive force of the top gear
// meets the body's drag, or the engine's maximum speed in that gear, whichever is lower.
float ForceBalanceTopSpeed(const CarSettings::CarSettingsData& s) {
  const auto& e = s.engineSettings;
  const float ratio = s.gearboxSettings.gearRatios.back() * s.differentialSettings.finalDriveRatio;
  const float radius = s.axlesRearSettings.wheelSettings.radius;
  const engine::AnimationCurve curve =
      Kestro_Engine::DefaultTorqueCurve(e.minEngineRPM, e.maxTorqueAtRPM, e.maxEngineRPM);
  const float boost = e.turboCharged
                          ? Kestro_Engine::TurboTorqueFactor(e.maxTurboChargePsi, e.maxTurboChargePsi,
                                                             e.turboChargerCoEfficient)
                          : 1.0f;
  float best = 0.0f;
  for (float kmh = 20.0f; kmh < 400.0f; kmh += 0.5f) {
    const float ms = kmh / 3.6f;
    const float rpm = ms / (2.0f * engine::PI * radius) * 60.0f * ratio;
    if (rpm > e.maxEngineRPM) break;
    const float drive = curve.Evaluate(rpm) * e.maximumTorqueAsNM * boost * ratio / radius;
    const float drag = s.rigidbodySettings.mass * s.rigidbodySettings.drag * ms;
    if (drive < drag) break;
    best = kmh;
  }
  return best;
}

class ProvingGround : public ProvingGroundTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProvingGround, SettlesThenLaunchesToItsForceBalanceTopSpeed) {
  const std::string key = GetParam();
  CarParts car = Spawn(key);
  ASSERT_NE(car.controller, nullptr);
  Step(60);
  EXPECT_EQ(GroundedWheels(car), 4) << key;
  EXPECT_LT(std::abs(car.controller->speed), 0.5f) << key << " creeps at rest";
  const float rideHeight = car.body->position().y;
  EXPECT_GT(rideHeight, -0.2f) << key;
  EXPECT_LT(rideHeight, 0.3f) << key;

  const Launch launch = FullThrottle(car);
  EXPECT_EQ(GroundedWheels(car), 4) << key << " left the road";
  EXPECT_LT(std::abs(car.body->position().x), 5.0f) << key << " drifts sideways under full throttle";
  ASSERT_GT(launch.to100, 0.0f) << key << " never reaches 100 km/h; top " << launch.topSpeed;
  const float expectedTop = ForceBalanceTopSpeed(*car.container->CarSettingsData);
  EXPECT_NEAR(launch.topSpeed, expectedTop, expectedTop * 0.08f)
      << key << " top speed against the force balance";
  EXPECT_EQ(car.controller->currentGear,
            static_cast<int>(car.container->CarSettingsData->gearboxSettings.gearRatios.size()) - 1)
      << key << " ends in its top gear";
  CheckFigure(key, "zeroTo100s", launch.to100, 4.0, 15.0, 0.08);
  CheckFigure(key, "topSpeedKmh", launch.topSpeed, 150.0, 280.0, 0.03);
}

TEST_P(ProvingGround, BrakesFrom100WithAndWithoutABS) {
  const std::string key = GetParam();
  for (const bool abs : {false, true}) {
    Knobs knobs;
    knobs.abs = abs;
    knobs.start.x = abs ? 40.0f : -40.0f;
    CarParts car = Spawn(key, knobs);
    ASSERT_NE(car.controller, nullptr);
    Step(50);
    SpeedUpTo(car, 100.0f);
    ASSERT_GE(car.controller->speed, 100.0f) << key;
    const Braking braking = BrakeToStop(car);
    EXPECT_LT(car.controller->speed, 1.0f) << key;
    if (abs) {
      EXPECT_LE(braking.longestLock, 3) << key << " a wheel stayed locked with ABS";
      CheckFigure(key, "brake100AbsM", braking.distance, 18.0, 70.0, 0.06);
    } else {
      EXPECT_GT(braking.longestLock, 10) << key << " full brakes without ABS should lock the wheels";
      CheckFigure(key, "brake100NoAbsM", braking.distance, 18.0, 90.0, 0.06);
    }
    engine::DestroyImmediate(car.root);
  }
}

TEST_P(ProvingGround, HoldsASteadyCircleWithESP) {
  const std::string key = GetParam();
  Knobs knobs;
  knobs.start = {0.0f, 0.3f, 0.0f};
  CarParts car = Spawn(key, knobs);
  ASSERT_NE(car.controller, nullptr);
  Step(50);
  // Half steering at about 40 km/h, the throttle held by a simple speed keeper.
  constexpr float kTarget = 40.0f;
  auto keep = [&] {
    const float error = kTarget - car.controller->speed;
    Drive({std::clamp(0.1f * error, 0.0f, 1.0f), error < -5.0f ? 0.3f : 0.0f, 0.5f});
  };
  for (int i = 0; i < 500; ++i) {  // 10 s to settle into the circle
    keep();
    Step();
  }
  std::vector<glm::vec2> path;
  float minSpeed = 1e9f, maxSpeed = 0.0f;
  for (int i = 0; i < 500; ++i) {
    keep();
    Step();
    const glm::vec3 p = car.body->position();
    path.emplace_back(p.x, p.z);
    minSpeed = std::min(minSpeed, car.controller->speed);
    maxSpeed = std::max(maxSpeed, car.controller->speed);
  }
  // Least-squares circle through the path (Kåsa's fit): x² + z² + a·x + b·z + c = 0.
  double sxx = 0, sxz = 0, szz = 0, sx = 0, sz = 0, sxr = 0, szr = 0, sr = 0;
  const double n = static_cast<double>(path.size());
  for (const glm::vec2& p : path) {
    const double x = p.x, z = p.y, r = x * x + z * z;
    sxx += x * x, sxz += x * z, szz += z * z, sx += x, sz += z, sxr += x * r, szr += z * r, sr += r;
  }
  // Normal equations of the three unknowns, solved by Cramer's rule.
  const double m[3][3] = {{sxx, sxz, sx}, {sxz, szz, sz}, {sx, sz, n}};
  const double v[3] = {-sxr, -szr, -sr};
  auto det = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det(m);
  ASSERT_GT(std::abs(d), 1e-9) << key << " drove no circle";
  double solved[3];
  for (int k = 0; k < 3; ++k) {
    double mk[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) mk[r][c] = c == k ? v[r] : m[r][c];
    solved[k] = det(mk) / d;
  }
  const double cx = -solved[0] / 2, cz = -solved[1] / 2;
  const double radius = std::sqrt(cx * cx + cz * cz - solved[2]);
  double worst = 0.0;
  for (const glm::vec2& p : path) worst = std::max(worst, std::abs(std::hypot(p.x - cx, p.y - cz) - radius));
  EXPECT_LT(worst, 0.05 * radius + 0.5) << key << " wanders off its line";
  EXPECT_GT(minSpeed, kTarget - 8.0f) << key;
  EXPECT_LT(maxSpeed, kTarget + 8.0f) << key;
  EXPECT_EQ(GroundedWheels(car), 4) << key;
  CheckFigure(key, "circleRadiusM", radius, 5.0, 60.0, 0.06);
}

TEST_P(ProvingGround, AFlippedCarIsPutBackOnItsWheels) {
  const std::string key = GetParam();
  Knobs knobs;
  knobs.upsideDown = true;
  knobs.start = {-80.0f, 0.3f, 0.0f};
  CarParts car = Spawn(key, knobs);
  ASSERT_NE(car.aero, nullptr);
  Step(50);
  EXPECT_LT(glm::dot(car.root->transform()->up(), glm::vec3(0, 1, 0)), -0.5f) << key << " lies on its roof";
  EXPECT_EQ(GroundedWheels(car), 0) << key;
  // The reset waits autoResetTime seconds of lying still, then lifts the car upright.
  const float wait = car.aero->autoResetTime + 1.0f;
  Step(static_cast<int>(wait / kStep));
  Step(100);  // and it falls back onto its wheels
  EXPECT_GT(glm::dot(car.root->transform()->up(), glm::vec3(0, 1, 0)), 0.95f) << key;
  EXPECT_EQ(GroundedWheels(car), 4) << key;
  EXPECT_LT(std::abs(car.controller->speed), 2.0f) << key;
}

INSTANTIATE_TEST_SUITE_P(AuthoredCars, ProvingGround, ::testing::Values("Rio", "Kitten", "Bison", "Patrol"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// Every authored car has a catalogue template, and what it makes carries the record
// and the body it was authored with.
TEST_F(ProvingGroundTest, EveryAuthoredCarHasATemplateThatCarriesItsRecordAndBody) {
  TuningSceneObjects::AddCarTuningsHelper();  // the boot scene's, which every driven car's tuning reads
  for (const AuthoredCar& authored : CarTemplateBuilder::AuthoredCars()) {
    const engine::Template* source =
        engine::Resources::LoadTemplate(CarTemplateBuilder::TemplatePath(authored.key));
    ASSERT_NE(source, nullptr) << authored.key;
    CarParts car =
        CarTemplateBuilder::Parts(engine::Instantiate(*source, {0, 0.3f, 0}, glm::quat(1, 0, 0, 0)));
    const auto record = CarSettings::CarSettingsData::ForCar(authored.key);
    EXPECT_EQ(car.container->CarSettingsData, record) << authored.key;
    EXPECT_FLOAT_EQ(car.body->mass(), record->rigidbodySettings.mass) << authored.key;
    EXPECT_FLOAT_EQ(car.colliders[0]->radius, record->axlesFrontSettings.wheelSettings.radius)
        << authored.key;
    EXPECT_TRUE(car.front->isSteer) << authored.key;
    EXPECT_EQ(car.front->isPower, authored.drive != DriveLayout::Rear) << authored.key;
    EXPECT_EQ(car.rear->isPower, authored.drive != DriveLayout::Front) << authored.key;
    EXPECT_EQ(car.frontDifferential != nullptr, authored.drive == DriveLayout::All) << authored.key;
    const auto body = CarBodyShape::ForCar(authored.key);
    ASSERT_NE(body, nullptr) << authored.key;
    EXPECT_EQ(authored.drive, body->Layout()) << authored.key;
    EXPECT_EQ(car.root->GetComponent<engine::BoxCollider>()->size(), body->bodySize) << authored.key;
    const glm::vec3 frontLeft = car.wheels[0]->transform()->localPosition();
    const glm::vec3 rearRight = car.wheels[3]->transform()->localPosition();
    EXPECT_NEAR(frontLeft.z - rearRight.z, body->wheelBase, 1e-4f) << authored.key;
    EXPECT_NEAR(rearRight.x - frontLeft.x, body->track, 1e-4f) << authored.key;
    EXPECT_NEAR(car.aero->COM->localPosition().y, body->centerOfMassHeight, 1e-5f) << authored.key;
    // Both differentials of a four-wheel drive turn at the record's ratio, whichever the engine follows.
    if (car.frontDifferential != nullptr) {
      EXPECT_FLOAT_EQ(car.frontDifferential->finalDriveRatio, record->differentialSettings.finalDriveRatio);
    }
    EXPECT_FLOAT_EQ(car.controller->Differential()->finalDriveRatio,
                    record->differentialSettings.finalDriveRatio)
        << authored.key;
    EXPECT_NE(car.stability, nullptr) << authored.key;
    EXPECT_NE(car.nos, nullptr) << authored.key;
    EXPECT_EQ(car.limiter->limitSpeedAtGear.size(), record->gearboxSettings.gearRatios.size())
        << authored.key;
    // The wheels keep the authored grip as their own, not the engine collider's defaults.
    EXPECT_FLOAT_EQ(car.wheels[2]->forwardFrictionCurve_Def.extremumSlip,
                    record->axlesRearSettings.wheelSettings.forwardFrictionExtremumSlip)
        << authored.key;
    engine::DestroyImmediate(car.root);
  }
  EXPECT_TRUE(log().Errors().empty());
}

}  // namespace
}  // namespace tarn
