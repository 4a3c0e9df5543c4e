#pragma once

#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "TestCar.h"
#include "VehicleFixture.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/drivetrain/Kestro_AeroDynamics.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_Limiter.h"
#include "game/vehicle/drivetrain/Kestro_Nos.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"

namespace tarn::test {

// A test car with its stability aids, aerodynamics, nitrous and limiter added as
// child nodes, the way a car template carries them.
class AidsFixture : public VehicleFixture {
 protected:
  template <class T>
  static T* AddOn(TestCar& car, const std::string& name) {
    engine::GameObject* node = engine::GameObject::Create(name);
    node->transform()->SetParent(car.root->transform(), false);
    return node->AddComponent<T>();
  }

  // A car hanging in the air without gravity: nothing but the test moves it.
  static TestCar FloatingCar(TestCarShape shape = {}) {
    shape.position = {0.0f, 5.0f, 0.0f};
    TestCar car = BuildTestCar(nullptr, shape);
    car.body->SetUseGravity(false);
    car.body->SetDrag(0.0f);
    return car;
  }

  // Stops the controller's per-frame copying, so the inputs and derived values a test
  // writes into it stay as written.
  static void FreezeController(TestCar& car) { car.controller->SetCanControl(false); }

  // The wheels' smoothed slips: front left, front right, rear left, rear right.
  static void SetSlips(TestCar& car, const std::array<float, 4>& forward,
                       const std::array<float, 4>& sideways) {
    for (int i = 0; i < 4; ++i) {
      car.wheels[static_cast<std::size_t>(i)]->wheelSlipAmountForward = forward[static_cast<std::size_t>(i)];
      car.wheels[static_cast<std::size_t>(i)]->wheelSlipAmountSideways =
          sideways[static_cast<std::size_t>(i)];
    }
  }
  // Clears what the aids request of the wheels, as the wheels' own step would.
  static void ClearWheelRequests(TestCar& car) {
    for (Kestro_WheelCollider* w : car.wheels) {
      w->brakeTorque = 0.0f;
      w->cutTractionTCS = w->cutBrakeABS = w->cutTractionESP = 0.0f;
    }
  }
  static void SetGrounded(TestCar& car, bool grounded) {
    car.front->isGrounded = car.rear->isGrounded = grounded;
  }
};

}  // namespace tarn::test
