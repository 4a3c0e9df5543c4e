#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "tarn_test/AppFixture.h"
// The parts a test reaches, complete.
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_AeroDynamics.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/effects/Kestro_Lights.h"

namespace tarn::test {

// The run controller with its run switched by the test: the spawn that normally starts
// a run is not what these tests are about.
class TestRun : public Tarn_GamePlayHandler {
 public:
  void Begin() { _isGameStarted = true; }
  void End() { _isGameStarted = false; }
};

// Who owns a car's network view.
enum class CarOwner { Local, Remote, NoView };

// A driving scene (build index 3, not the main menu) with the registry, the run
// controller and flat ground whose top is at y = 0; frames of one physics step each.
class DrivingSceneTest : public AppFixture {
 protected:
  static constexpr float kStep = 0.02f;  // s, one fixed step per frame
  static constexpr int kSceneIndex = 3;
  static constexpr const char* kCarKey = "Rio";

  void SetUp() override;
  // Adds the scene's own objects after the registry, the run controller and the ground.
  virtual void BuildScene() {}

  // A whole gameplay car object of the authored Rio, placed before it wakes.
  CarParts SpawnCar(const glm::vec3& position, CarOwner owner = CarOwner::Local,
                    const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  // A car standing still that reports `speedKmh` to everyone reading its speed: its
  // controller is switched off, so nothing recomputes the value.
  static void HoldSpeed(const CarParts& car, float speedKmh);

  void Step(int frames = 1) { Frames(frames, kStep); }

  Linker* linker = nullptr;
  TestRun* run = nullptr;
  engine::GameObject* ground = nullptr;

 private:
  int nextViewId_ = 1;
};

// Static flat ground whose top is at y = 0.
engine::GameObject* BuildGround(float size = 2000.0f);

}  // namespace tarn::test
