/*
 * Checks the player's camera rig and the cameras around it: target choice, mode changes,
 * following, orbiting, occlusion, hood and wheel mounts, the fixed and cinematic rigs, auto focus
 * and the showroom camera. Most tests write a field on the camera or the car, run fixed steps so
 * that the camera's late update reacts, and then read transforms and targetFieldOfView. Enabling a
 * car makes it the target, so a loop over cases hands the same camera from car to car, and camera
 * fields carry over unless a case resets them. A mode written straight to cameraMode needs a step
 * with an active car, or a new target, before the rig follows it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/audio/AudioListener.h"
#include "engine/camera/Camera.h"
#include "engine/core/Time.h"
#include "engine/input/VirtualInput.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "game/scene/run/Linker.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/camera/CameraRigBuilder.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/camera/Kestro_CinematicCamera.h"
#include "game/vehicle/camera/Kestro_Exterior_Cameras.h"
#include "game/vehicle/camera/Kestro_FOVForCinematicCamera.h"
#include "game/vehicle/camera/Kestro_FixedCamera.h"
#include "game/vehicle/camera/Kestro_HoodCamera.h"
#include "game/vehicle/camera/Kestro_ShowroomCamera.h"
#include "game/vehicle/camera/Kestro_WheelCamera.h"
#include "game/vehicle/input/Kestro_InputManager.h"

namespace tarn {
namespace {

using engine::GameObject;
using test::BuildTestCar;
using test::TestCar;

constexpr float kKmh = 1.0f / 3.6f;  // m/s per km/h

// The camera mounts a test car gets.
struct Mounts {
  bool hood = false;
  bool wheel = false;
};

// A gameplay scene's camera side: the registry, the camera rig and (per test) one car,
// which becomes the player's car and the camera's target when it is enabled.
class CameraTest : public test::VehicleFixture {
 protected:
  CameraTest() {
    UseNeutralSettings();
    // The registry comes before the rig, which has to find it to take the camera slot while it is
    // being built.
    GameObject::Create("Linker")->AddComponent<Linker>();
    camera = CameraRigBuilder::Build();
  }

  // The hood and wheel fields keep the last mount made, even after a car without mounts is added,
  // so read them only in a test that asked for that mount. The mounts join a car that is already
  // enabled and already the target, so the camera has to find them after it took the car.
  TestCar AddCar(Mounts mounts = {}) {
    TestCar car = BuildTestCar();
    if (mounts.hood)
      hood = Child(car.root, "HoodCamera", {0.0f, 1.2f, 0.8f})->AddComponent<Kestro_HoodCamera>();
    if (mounts.wheel)
      wheel = Child(car.root, "WheelCamera", {1.0f, 0.5f, 0.0f})->AddComponent<Kestro_WheelCamera>();
    return car;
  }
  static GameObject* Child(GameObject* parent, const std::string& name, glm::vec3 local = glm::vec3(0.0f)) {
    GameObject* go = GameObject::Create(name);
    // With false the child keeps its local pose instead of its world pose, so the position set
    // next is in the parent's frame.
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalPosition(local);
    return go;
  }
  static GameObject* Wall(glm::vec3 center, glm::vec3 size) {
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition(center);
    wall->AddComponent<engine::BoxCollider>()->SetSize(size);
    return wall;
  }
  engine::Transform* rig() const { return camera->transform(); }
  engine::Transform* pivot() const { return camera->pivot->transform(); }
  // The rig's heading before its fixed pitch and tilt, relative to the car's.
  float HeadingOffCar(const TestCar& car) const {
    // The difference is signed and wraps at 180 degrees, so a view turned right round may read 180
    // or -180. Tests for a half turn therefore compare the absolute value.
    return engine::DeltaAngle(car.root->transform()->eulerAngles().y,
                              engine::EulerAngles(camera->TPSLastRotation).y);
  }
  // Frames of one physics step with the car's body held at a velocity (car frame).
  void Drive(const TestCar& car, glm::vec3 localVelocity, int frames) {
    for (int i = 0; i < frames; ++i) {
      // Set again before each step because the simulation changes the velocity during the step.
      // The direction is converted from the car's current frame, and the spin is zeroed so that
      // the heading holds.
      car.body->SetVelocity(car.root->transform()->TransformDirection(localVelocity));
      car.body->SetAngularVelocity(glm::vec3(0.0f));
      Step();
    }
  }
  // A car floating at `height` with gravity off, so a test holds its speed exactly.
  static void Float(const TestCar& car, float height) {
    car.body->SetUseGravity(false);
    // x and z go back to 0 as well, so a car that has rolled away returns above the origin.
    car.body->SetPosition({0.0f, height, 0.0f});
  }

  Kestro_Camera* camera = nullptr;
  Kestro_HoodCamera* hood = nullptr;
  Kestro_WheelCamera* wheel = nullptr;
};

// ---- the rig in the scene ----

TEST_F(CameraTest, TheRigCarriesPivotAndMainCameraAndTheFirstCameraOwnsTheRegistrySlot) {
  engine::Camera* view = camera->actualCamera.Get();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(engine::Camera::main(), view);
  EXPECT_NE(view->GetComponent<engine::AudioListener>(), nullptr);
  // The order rig, pivot, engine camera matters: modes place and parent the rig as a whole, while
  // the top view backs away by moving the pivot inside it.
  EXPECT_EQ(view->transform()->parent(), pivot());
  EXPECT_EQ(pivot()->parent(), rig());
  EXPECT_EQ(pivot()->gameObject()->name(), "Pivot");
  EXPECT_EQ(Linker::Instance()->Kestro_Camera.Get(), camera);
  EXPECT_EQ(Kestro_SceneManager::Instance()->activePlayerCamera.Get(), camera);
  EXPECT_EQ(camera->Linker(), Linker::Instance());

  Kestro_Camera* second = CameraRigBuilder::Build();
  EXPECT_EQ(Linker::Instance()->Kestro_Camera.Get(), camera);  // the second one never reaches the slot
  EXPECT_EQ(Kestro_SceneManager::Instance()->activePlayerCamera.Get(), second);  // it announced itself last
}

TEST_F(CameraTest, ARigWithoutPivotGetsOneAndKeepsTheCamerasWorldPose) {
  GameObject* bare = GameObject::Create("Rig");
  // Kept inactive until the child camera and the component are in place, so that the component
  // wakes up to a complete hierarchy when the object is switched on.
  bare->SetActive(false);
  GameObject* view = Child(bare, "View", {0.0f, 2.0f, -3.0f});
  view->AddComponent<engine::Camera>();
  auto* rigCamera = bare->AddComponent<Kestro_Camera>();
  bare->SetActive(true);
  ASSERT_NE(rigCamera->pivot.Get(), nullptr);
  EXPECT_EQ(rigCamera->pivot->transform()->parent(), bare->transform());
  EXPECT_EQ(view->transform()->parent(), rigCamera->pivot->transform());
  // The rig stands at the origin, so the child's local offset is also its world position. Putting
  // the new pivot in between must leave that unchanged.
  EXPECT_EQ(view->transform()->position(), glm::vec3(0.0f, 2.0f, -3.0f));
}

TEST_F(CameraTest, PostProcessingIsOnExactlyWhenBloomHoldsOne) {
  struct Case {
    const char* name;
    bool stored;
    int value;
    bool on;
  };
  for (const Case& c : std::vector<Case>{{"absent", false, 0, false},
                                         {"zero", true, 0, false},
                                         {"one", true, 1, true},
                                         {"two", true, 2, false}}) {
    // Removes what the last case stored, so that the absent case is really absent. The preference
    // is written before the rig is built, and a new rig is built per case.
    engine::PlayerPrefs::DeleteKey("Bloom");
    if (c.stored) engine::PlayerPrefs::SetInt("Bloom", c.value);
    Kestro_Camera* built = CameraRigBuilder::Build();
    const auto* data = built->actualCamera->GetComponent<engine::UniversalAdditionalCameraData>();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->renderPostProcessing(), c.on) << c.name;
  }
}

TEST_F(CameraTest, WhileNotRenderingTheEngineCameraIsOff) {
  GameObject* view = camera->actualCamera->gameObject();
  // There is no car in this test, so the switch has to work without a target.
  camera->ToggleCamera(false);
  Step();
  EXPECT_FALSE(view->activeSelf());
  // An inactive object's camera does not count as the main one, so code that asks for main() gets
  // null until the view is switched on again.
  EXPECT_EQ(engine::Camera::main(), nullptr);
  camera->ToggleCamera(true);
  Step();
  EXPECT_TRUE(view->activeSelf());
}

// ---- targets and modes ----

TEST_F(CameraTest, TheCarEnabledLastBecomesTheTargetAndRemovingItDetachesTheRig) {
  TestCar car = AddCar({.hood = true});
  EXPECT_EQ(camera->cameraTarget.playerVehicle.Get(), car.controller);
  EXPECT_EQ(camera->cameraTarget.HoodCamera(), hood);
  EXPECT_EQ(camera->cameraTarget.WheelCamera(), nullptr);
  camera->cameraMode = CameraMode::FPS;
  Step();
  EXPECT_EQ(rig()->parent(), hood->transform());
  // In the hood view the rig is a child of the car's mount. It has to be unparented here, or it
  // would share the fate of the car that is being let go.
  camera->RemoveTarget();
  EXPECT_EQ(rig()->parent(), nullptr);
  EXPECT_EQ(camera->cameraTarget.playerVehicle.Get(), nullptr);
}

TEST_F(CameraTest, TheCycleOffersOnlyTheModesThatAreOnAndPossible) {
  struct Case {
    const char* name;
    Mounts mounts;
    bool top, fixed, cinematic;
    std::vector<CameraMode> cycle;
  };
  using M = CameraMode;
  // FPS needs a hood mount and WHEEL a wheel mount; the other switchable modes follow their flags,
  // and TPS closes the round. For "hood only, rigs off" the first change gives FPS, the next
  // passes over WHEEL, FIXED, CINEMATIC and TOP to reach TPS, and the third is back at FPS.
  const std::vector<Case> cases{
      {"no mounts, no top view", {}, false, true, true, {M::FIXED, M::CINEMATIC, M::TPS, M::FIXED}},
      {"every mode",
       {true, true},
       true,
       true,
       true,
       {M::FPS, M::WHEEL, M::FIXED, M::CINEMATIC, M::TOP, M::TPS}},
      {"hood only, rigs off", {true, false}, false, false, false, {M::FPS, M::TPS, M::FPS}},
      {"top only", {}, true, false, false, {M::TOP, M::TPS}},
  };
  for (const Case& c : cases) {
    AddCar(c.mounts);  // becomes the target
    // Restarts the round, because the count is left wherever the previous case ended and the
    // expected lists start after TPS.
    camera->cameraSwitchCount = 0;
    camera->useTopCameraMode = c.top;
    camera->useFixedCameraMode = c.fixed;
    camera->useCinematicCameraMode = c.cinematic;
    for (std::size_t i = 0; i < c.cycle.size(); ++i) {
      camera->ChangeCamera();
      EXPECT_EQ(camera->cameraMode, c.cycle[i]) << c.name << ", change " << i + 1;
    }
  }
  // Offering the rigs makes them in a scene that lacks them.
  EXPECT_NE(engine::FindObjectOfType<Kestro_FixedCamera>(true), nullptr);
  EXPECT_NE(engine::FindObjectOfType<Kestro_CinematicCamera>(true), nullptr);
}

TEST_F(CameraTest, SettingTheModeDirectlyResetsTheRigOnTheNextLateUpdate) {
  using M = CameraMode;
  struct Case {
    M mode;
    float fieldOfView;
  };
  AddCar({.hood = true, .wheel = true});
  // Both values differ from each other and from the other modes' values, so a mix-up between the
  // two mounts would show.
  camera->hoodCameraFOV = 65.0f;
  camera->wheelCameraFOV = 55.0f;
  for (const Case& c : std::vector<Case>{{M::FPS, 65.0f},
                                         {M::WHEEL, 55.0f},
                                         {M::FIXED, 60.0f},
                                         {M::CINEMATIC, 30.0f},
                                         {M::TOP, camera->minimumOrtSize},
                                         {M::TPS, camera->TPSMinimumFOV}}) {
    engine::Transform* before = rig()->parent();
    // A leftover zoom, so that the check for 0 after the step proves the reset cleared it.
    camera->zoomScroll = 3.0f;
    camera->cameraMode = c.mode;
    // Writing the field alone moves nothing; the parent changes in the late update that notices
    // the new mode.
    EXPECT_EQ(rig()->parent(), before) << static_cast<int>(c.mode);
    Step();
    EXPECT_EQ(camera->lastCameraMode, c.mode);
    EXPECT_FLOAT_EQ(camera->targetFieldOfView, c.fieldOfView) << static_cast<int>(c.mode);
    EXPECT_EQ(camera->zoomScroll, 0.0f);
    engine::Transform* expected = nullptr;
    switch (c.mode) {
      case M::FPS:
        expected = hood->transform();
        break;
      case M::WHEEL:
        expected = wheel->transform();
        break;
      case M::FIXED:
        expected = Kestro_FixedCamera::Instance()->transform();
        EXPECT_TRUE(Kestro_FixedCamera::Instance()->canTrackNow);
        break;
      case M::CINEMATIC:
        expected = Kestro_CinematicCamera::Instance()->pivot->transform();
        // CINEMATIC follows FIXED in the list so that the fixed rig already exists with tracking
        // on. Leaving its mode has to turn the tracking off.
        EXPECT_FALSE(Kestro_FixedCamera::Instance()->canTrackNow);
        break;
      // TOP and TPS place the rig in world space, so it must have no parent.
      default:
        break;
    }
    EXPECT_EQ(rig()->parent(), expected) << static_cast<int>(c.mode);
    if (expected != nullptr) {
      EXPECT_EQ(rig()->localPosition(), glm::vec3(0.0f));
    }
  }
}

TEST_F(CameraTest, AModeChosenWhileTheCarIsAwayStillSetsTheRigUpForTheNextCar) {
  TestCar first = AddCar({.hood = true});
  camera->cameraMode = CameraMode::FPS;
  Step();
  ASSERT_EQ(rig()->parent(), hood->transform());
  first.root->SetActive(false);  // no late updates without an active car
  camera->cameraMode = CameraMode::TPS;
  Step();
  AddCar({.hood = true});  // the new target: the rig is reset for TPS
  EXPECT_EQ(rig()->parent(), nullptr);
  // Going back to FPS works only if the reset for the new car recorded TPS as the last mode. With
  // FPS still recorded this write would look like no change, and the rig would stay without its
  // mount.
  camera->cameraMode = CameraMode::FPS;
  Step();
  EXPECT_EQ(rig()->parent(), hood->transform());
}

TEST_F(CameraTest, TheStartRotationIsTheFirstOrbitAndIsUsedOnce) {
  // The axes cross over: the rotation's x is the pitch and becomes orbitY, its y is the heading
  // and becomes orbitX. So {10, 30} gives orbitX 30 and orbitY 10.
  camera->TPSStartRotation = {10.0f, 30.0f, 0.0f};
  AddCar();
  EXPECT_EQ(camera->orbitX, 30.0f);
  EXPECT_EQ(camera->orbitY, 10.0f);
  EXPECT_EQ(camera->TPSStartRotation, glm::vec3(0.0f));
  // The start rotation was cleared when it was used, so a second reset falls back to an orbit of
  // 0.
  camera->ResetCamera();
  EXPECT_EQ(camera->orbitX, 0.0f);
}

TEST_F(CameraTest, TheAutomaticChangeMovesOnEveryTenSeconds) {
  AddCar();
  camera->useAutoChangeCamera = true;
  Seconds(9.9f, kStep);
  EXPECT_EQ(camera->cameraMode, CameraMode::TPS);
  Seconds(0.2f, kStep);
  // The car has no mounts, so FPS and WHEEL are passed over and FIXED comes next.
  EXPECT_EQ(camera->cameraMode, CameraMode::FIXED);
  // After 10.1 s in all the timer has restarted at about 10 s and holds roughly 0.1 s.
  EXPECT_LT(camera->autoChangeCameraTimer, 0.2f);
}

// ---- behind the car ----

TEST_F(CameraTest, TheViewBehindTheCarSitsAtDistanceAndHeightAndWidensWithSpeed) {
  TestCar car = AddCar();
  Step(50);
  const glm::vec3 carPosition = car.root->transform()->position();
  const glm::vec3 offset = rig()->position() - carPosition;
  // The car stands near the origin facing +Z, so "behind" is negative z and the world offset can
  // be compared with the settings directly. TPSOffset.z shifts the view along the same axis.
  EXPECT_NEAR(offset.z, -camera->TPSDistance + camera->TPSOffset.z, 0.05f);
  EXPECT_NEAR(offset.y, camera->TPSHeight, 0.1f);
  EXPECT_NEAR(offset.x, 0.0f, 1e-3f);
  EXPECT_NEAR(engine::EulerAngles(rig()->rotation()).x, camera->TPSPitch, 0.5f);
  EXPECT_FLOAT_EQ(camera->targetFieldOfView, camera->TPSMinimumFOV);

  Float(car, 5.0f);
  Drive(car, {0.0f, 0.0f, 75.0f * kKmh}, 5);
  EXPECT_NEAR(camera->targetFieldOfView, 50.0f, 0.5f);  // half way to 150 km/h
}

// The counter moves by one per frame between 1 and -1, and the view faces backwards only while it
// is below 0. Reversing takes it 1, 0, -1, so a single reverse frame does not swing the view;
// going forwards takes it from -1 to 0, which already turns the view back.
TEST_F(CameraTest, AutoReverseTurnsOnTheSecondReverseFrameAndBackOnTheFirstForwardOne) {
  TestCar car = AddCar();
  car.input->SetEnabled(false);  // its automatic reverse would undo the test's gear
  Step(100);
  ASSERT_EQ(camera->directionCounter, 1);
  ASSERT_NEAR(HeadingOffCar(car), 0.0f, 0.05f);

  car.gearbox->reverseGearEngaged = true;
  Step();
  EXPECT_EQ(camera->directionCounter, 0);
  EXPECT_NEAR(HeadingOffCar(car), 0.0f, 0.05f);  // not yet
  Step();
  EXPECT_EQ(camera->directionCounter, -1);
  EXPECT_GT(HeadingOffCar(car), 0.5f);  // turning round to look forward along the travel
  Step(150);
  EXPECT_NEAR(std::abs(HeadingOffCar(car)), 180.0f, 0.5f);

  car.gearbox->reverseGearEngaged = false;
  Step();
  EXPECT_EQ(camera->directionCounter, 0);
  EXPECT_LT(std::abs(HeadingOffCar(car)), 179.5f);  // turning back at once
  Step(150);
  EXPECT_NEAR(HeadingOffCar(car), 0.0f, 0.5f);
}

TEST_F(CameraTest, LookingBackTurnsTheViewRoundAtOnceWhileTheKeyIsHeld) {
  engine::VirtualInput input;
  TestCar car = AddCar();
  Step(20);
  input.Press(engine::KeyCode::B);
  Step();
  EXPECT_TRUE(camera->lookBackNow);
  // One step is enough for the half turn, so looking back skips the smoothing that the automatic
  // reverse goes through.
  EXPECT_NEAR(std::abs(HeadingOffCar(car)), 180.0f, 0.5f);
  input.Release(engine::KeyCode::B);
  Step();
  EXPECT_FALSE(camera->lookBackNow);
  Step(100);
  EXPECT_NEAR(HeadingOffCar(car), 0.0f, 0.5f);

  camera->SetEnabled(false);  // a disabled camera no longer listens
  Kestro_InputManager::LookBackCamera(true);
  EXPECT_FALSE(camera->lookBackNow);
}

TEST_F(CameraTest, AnAirborneCarIsFollowedWithElevenSecondsOfSmoothingUntilItLands) {
  struct Case {
    const char* name;
    float height;                // m the car is lifted to before it turns
    float minTurned, maxTurned;  // degrees of 90 the view has followed after 0.5 s
  };
  for (const Case& c :
       std::vector<Case>{{"on the ground", 0.0f, 60.0f, 90.0f}, {"in the air", 3.0f, 0.0f, 1.0f}}) {
    TestCar car = AddCar();
    Step(60);  // past the first second, and settled
    car.body->SetPosition(car.root->transform()->position() + glm::vec3(0.0f, c.height, 0.0f));
    Step(2);  // the wheels have lost the ground, if lifted
    car.body->SetRotation(engine::Euler(0.0f, 90.0f, 0.0f));
    car.body->SetAngularVelocity(glm::vec3(0.0f));
    // 25 steps of 0.02 s are the 0.5 s the limits refer to. With the 2 steps before, the lifted
    // car has fallen for 0.54 s, while a 3 m drop at 9.81 m/s² takes about 0.78 s, so it is still
    // in the air here.
    Step(25);
    // The car has turned by 90 degrees. A view that has not followed is 90 degrees behind and
    // reads -90, giving 0; a view that has caught up reads 0, giving 90.
    const float turned = 90.0f + HeadingOffCar(car);
    EXPECT_GE(turned, c.minTurned) << c.name;
    EXPECT_LE(turned, c.maxTurned) << c.name;
    Seconds(2.0f, kStep);  // landed by now
    EXPECT_TRUE(car.controller->IsGrounded()) << c.name;
    EXPECT_GT(90.0f + HeadingOffCar(car), 60.0f) << c.name;
    // The next case builds its car in the same place, so this one has to be out of the way.
    car.root->SetActive(false);
  }
}

TEST_F(CameraTest, SomethingBetweenCarAndCameraPullsTheCameraInFrontOfIt) {
  struct Case {
    const char* name;
    bool wall;
    bool trigger;
    bool maskedOut;
    bool pulledIn;
  };
  const int wallLayer = engine::LayerMask::NameToLayer("Water");
  for (const Case& c :
       std::vector<Case>{{"open road", false, false, false, false},
                         {"a wall", true, false, false, true},
                         {"a trigger volume", true, true, false, false},
                         {"a wall on a layer the camera ignores", true, false, true, false}}) {
    TestCar car = AddCar();
    // ~(1 << wallLayer) clears the wall's bit and keeps the rest. In the other cases the car's own
    // colliders are in the mask too, and the open-road case proves that they do not count as an
    // obstacle.
    camera->occlusionLayerMask =
        c.maskedOut ? ~(1 << wallLayer) : engine::Physics::AllLayers;  // the car's layer too
    GameObject* wall = nullptr;
    if (c.wall) {
      // It covers x from -5 to 5 and y from 0 to 6, so the line from the car to a camera more than
      // 6 m behind it cannot pass beside or over it.
      wall = Wall({0.0f, 3.0f, -3.5f}, {10.0f, 6.0f, 0.2f});  // its face towards the car at z = -3.4
      wall->GetComponent<engine::BoxCollider>()->SetIsTrigger(c.trigger);
      wall->SetLayer(wallLayer);
    }
    Step(30);
    const glm::vec3 at = rig()->position();
    if (c.pulledIn) {
      EXPECT_NEAR(at.z, -3.4f + 0.2f, 1e-3f) << c.name;  // the hit point plus 0.2 m along the normal
      EXPECT_NEAR(at.x, 0.0f, 1e-3f) << c.name;
      EXPECT_TRUE(camera->occluded) << c.name;
    } else {
      EXPECT_LT(at.z, -6.0f) << c.name;
      EXPECT_FALSE(camera->occluded) << c.name;
    }
    car.root->SetActive(false);
    if (wall != nullptr) engine::Destroy(wall);
    // Gives the engine a frame to drop the old wall and car before the next case builds its own.
    Step();
  }
}

TEST_F(CameraTest, AnOccludedWheelViewFallsBackBehindTheCar) {
  AddCar({.wheel = true});
  camera->cameraMode = CameraMode::WHEEL;
  Step();
  ASSERT_EQ(rig()->parent(), wheel->transform());
  // Set by hand in place of a wall. A view fixed to a mount is not pulled in as the view behind
  // the car is; the camera leaves the mode instead and uses up the flag, so the new mode starts
  // unblocked.
  camera->occluded = true;
  Step();
  EXPECT_EQ(camera->cameraMode, CameraMode::TPS);
  EXPECT_EQ(rig()->parent(), nullptr);
  EXPECT_FALSE(camera->occluded);
}

// ---- orbiting ----

TEST_F(CameraTest, DragsTurnTheViewByTheirSpeedsAndMarkItTurned) {
  struct Case {
    const char* name;
    bool pointer;
    glm::vec2 delta;
    float orbitX, orbitY;
  };
  // Pointer movement is scaled by 0.1, so {100, 50} gives 10 and -5. The overload with two floats
  // scales by 10, so {1, -0.5} gives 10 and 5. Both negate the vertical part.
  for (const Case& c : std::vector<Case>{{"pointer", true, {100.0f, 50.0f}, 10.0f, -5.0f},
                                         {"degrees", false, {1.0f, -0.5f}, 10.0f, 5.0f}}) {
    camera->orbitX = camera->orbitY = 0.0f;
    camera->changedRotation = false;
    // Starts above 0 to show that a drag restarts the wait before the orbit is reset.
    camera->orbitResetTimer = 1.0f;
    if (c.pointer) {
      camera->OnDrag(c.delta);
    } else {
      camera->OnDrag(c.delta.x, c.delta.y);
    }
    EXPECT_FLOAT_EQ(camera->orbitX, c.orbitX) << c.name;
    EXPECT_FLOAT_EQ(camera->orbitY, c.orbitY) << c.name;
    EXPECT_TRUE(camera->changedRotation) << c.name;
    EXPECT_EQ(camera->orbitResetTimer, 0.0f) << c.name;
  }
}

TEST_F(CameraTest, TheOrbitTurnsTheViewRoundTheCar) {
  TestCar car = AddCar();
  Step(20);
  camera->OnDrag(9.0f, 0.0f);  // 90 degrees at sensitivity 100
  // Otherwise the automatic reset could take the orbit back while the view is still turning
  // towards it.
  camera->orbitReset = false;
  Step(50);
  EXPECT_NEAR(HeadingOffCar(car), 90.0f, 0.5f);
  const glm::vec3 offset = rig()->position() - car.root->transform()->position();
  EXPECT_LT(offset.x, -5.0f);  // looking along +X from the car's left
}

TEST_F(CameraTest, ADragInTheHoodViewStopsTheDriftLookUntilTheOrbitResetClearsIt) {
  struct Case {
    const char* name;
    float speed;  // km/h
    int frames;   // after the drag
    bool cleared;
  };
  const glm::vec3 slide(0.5f, 0.0f, 1.0f);  // sliding to the right, about 27 degrees off the heading
  // At 0.02 s a step, 110, 75 and 150 frames are 2.2, 1.5 and 3 s. The cases show that the reset
  // needs both conditions: a wait that ends between 1.5 and 2.2 s, and a speed limit between the
  // slow and the fast cases. The slow car never gets its view back, however long it waits here.
  for (const Case& c : std::vector<Case>{{"fast, 2.2 s later", 30.0f, 110, true},
                                         {"fast, 1.5 s later", 30.0f, 75, false},
                                         {"slow, 3 s later", 20.0f, 150, false}}) {
    TestCar car = AddCar({.hood = true});
    Float(car, 5.0f);
    camera->changedRotation = false;  // as the last case left it
    camera->driftAngle = camera->driftAngleVelocity = 0.0f;
    camera->cameraMode = CameraMode::FPS;
    // The slide's z is 1, so the forward part equals c.speed: 30 km/h is 8.33 m/s forwards and
    // 4.17 m/s to the right.
    const glm::vec3 velocity = slide * c.speed * kKmh;  // c.speed forwards
    Drive(car, velocity, 80);
    ASSERT_EQ(rig()->parent(), hood->transform()) << c.name;
    EXPECT_GT(camera->driftAngle, 20.0f) << c.name;  // looking into the slide
    // Until the driver drags, the drift look writes the orbit itself, so the two are equal.
    EXPECT_EQ(camera->orbitX, camera->driftAngle) << c.name;

    // A large drag away from the slide, so the dragged orbit cannot be mistaken for the drift
    // angle.
    camera->OnDrag(-100.0f, 0.0f);
    const float dragged = camera->orbitX;
    Drive(car, velocity, c.frames);
    EXPECT_EQ(camera->changedRotation, !c.cleared) << c.name;
    if (c.cleared) {
      EXPECT_NE(camera->orbitX, dragged) << c.name;  // the drift look has the view again
    } else {
      EXPECT_EQ(camera->orbitX, dragged) << c.name;
    }
    camera->cameraMode = CameraMode::TPS;
    car.root->SetActive(false);
    Step();
  }
}

// ---- the scene rigs ----

TEST_F(CameraTest, TheFixedRigZoomsWithDistanceAndJumpsAheadWhenTheCarIsTooFar) {
  TestCar car = AddCar();
  camera->cameraMode = CameraMode::FIXED;
  Step();
  Kestro_FixedCamera* fixed = Kestro_FixedCamera::Instance();
  // 20 m to the side and 2 m up, so the distance is √(20² + 2²) ≈ 20.1 m, near enough for the rig
  // to stay put and only zoom and aim.
  fixed->transform()->SetPosition({20.0f, 2.0f, 0.0f});
  Step();
  EXPECT_NEAR(fixed->distance, 20.1f, 0.2f);
  // 1.5 × 20 / 50 of the way from 60 to 20 degrees.
  EXPECT_NEAR(camera->targetFieldOfView, 60.0f + (20.0f - 60.0f) * 0.6f, 0.5f);
  EXPECT_NEAR(
      engine::Angle(fixed->transform()->forward(), car.root->transform()->position() - glm::vec3(20, 2, 0)),
      0.0f, 1.0f);

  // Farther than maxDistance, so the rig must choose a new place. The car faces +Z from near the
  // origin, which is why "ahead" is checked as a large positive z below.
  fixed->transform()->SetPosition({0.0f, 2.0f, 200.0f});
  Step();
  const float afterJump = engine::Distance(fixed->transform()->position(), car.root->transform()->position());
  EXPECT_NEAR(afterJump, 0.9f * fixed->maxDistance, 5.5f);  // ahead of the car, a few metres up
  EXPECT_GT(fixed->transform()->position().z, 40.0f);
}

TEST_F(CameraTest, TheFixedRigLandsOnWhatTheRayMeetsAndStepsTowardsTheCar) {
  AddCar();
  camera->cameraMode = CameraMode::FIXED;
  Step();
  // The near face is at 30 - 0.5 = 29.5 m, closer than the 40 m and more that the rig otherwise
  // jumps ahead, so the ray meets the wall first. The width leaves room for a ray that goes off to
  // one side.
  Wall({0.0f, 4.0f, 30.0f}, {80.0f, 10.0f, 1.0f});
  Kestro_FixedCamera* fixed = Kestro_FixedCamera::Instance();
  fixed->ChangePosition();
  const glm::vec3 at = fixed->transform()->position();
  EXPECT_NEAR(at.z, 29.5f - 5.0f, 0.5f);  // 5 m from the wall's face, back towards the car
  EXPECT_LT(at.z, 29.5f);
}

TEST_F(CameraTest, AnOccludedFixedViewMovesTheRig) {
  AddCar();
  camera->cameraMode = CameraMode::FIXED;
  Step();
  Kestro_FixedCamera* fixed = Kestro_FixedCamera::Instance();
  const glm::vec3 before = fixed->transform()->position();
  camera->occluded = true;
  Step();
  // The flag is used up by the move, so one obstruction does not send the rig to a new place on
  // each later step.
  EXPECT_FALSE(camera->occluded);
  EXPECT_NE(fixed->transform()->position(), before);
}

TEST_F(CameraTest, TheCinematicRigSwingsRoundToFaceTheCarFromAheadWithTheScenesFieldOfView) {
  TestCar car = AddCar();
  camera->cameraMode = CameraMode::CINEMATIC;
  Step();
  Kestro_CinematicCamera* cinematic = Kestro_CinematicCamera::Instance();
  ASSERT_EQ(rig()->parent(), cinematic->pivot->transform());
  auto* fov = Child(cinematic->pivot.Get(), "Lens")->AddComponent<Kestro_FOVForCinematicCamera>();
  // The value goes from this component to the cinematic rig's targetFOV and from there to the
  // camera's targetFieldOfView. 42 differs from the 30 the mode starts with, so finding it at both
  // ends proves that it was passed on.
  fov->FOV = 42.0f;
  // The rig approaches its place smoothly, so it gets time to settle before the tight position
  // check.
  Seconds(4.0f, kStep);
  const glm::vec3 carPosition = car.root->transform()->position();
  // The car faces +Z, so 10 m ahead of it is +10 in z, and facing back towards it is a heading of
  // 180 degrees.
  EXPECT_NEAR(engine::Distance(cinematic->transform()->position(), carPosition + glm::vec3(0, 0, 10)), 0.0f,
              0.05f);
  EXPECT_NEAR(engine::DeltaAngle(cinematic->transform()->eulerAngles().y, 180.0f), 0.0f, 0.5f);
  EXPECT_FLOAT_EQ(cinematic->targetFOV, 42.0f);
  EXPECT_FLOAT_EQ(camera->targetFieldOfView, 42.0f);
  EXPECT_NEAR(engine::Distance(rig()->position(), cinematic->pivot->transform()->position()), 0.0f, 1e-4f);
}

TEST_F(CameraTest, TheTopViewLooksDownFromItsDistanceAheadOfTheCar) {
  TestCar car = AddCar();
  camera->useOrthoForTopCamera = true;
  camera->cameraMode = CameraMode::TOP;
  Float(car, 5.0f);
  Drive(car, {0.0f, 0.0f, 50.0f * kKmh}, 3);
  engine::Camera* view = camera->actualCamera.Get();
  EXPECT_TRUE(view->orthographic());
  EXPECT_NEAR(camera->topCameraDistanceOffset, 5.0f, 0.1f);  // half the speed of full offset
  EXPECT_NEAR(view->orthographicSize(), 15.0f, 0.1f);
  // The rig sits on the point being looked at and carries the tilt. The viewing distance comes
  // from pushing the pivot back along the rig's own z axis.
  EXPECT_EQ(pivot()->localPosition(), glm::vec3(0.0f, 0.0f, -camera->topCameraDistance));
  EXPECT_LT(engine::Angle(rig()->rotation(), engine::Euler(camera->topCameraAngle)), 0.01f);
  const glm::vec3 ahead = car.root->transform()->position() + car.root->transform()->forward() * 5.0f;
  EXPECT_NEAR(engine::Distance(rig()->position(), ahead), 0.0f, 0.2f);

  camera->cameraMode = CameraMode::TPS;
  Step();
  // The projection belongs to the one engine camera that the modes share, so leaving the top view
  // has to restore perspective for the next mode.
  EXPECT_FALSE(view->orthographic());
}

// ---- mounts ----

TEST_F(CameraTest, AHoodJointWithoutBodyIsTiedToTheCarOrRemovedWithAnError) {
  struct Case {
    const char* name;
    bool underCar;
    bool connected;
    bool removed;
  };
  for (const Case& c : std::vector<Case>{{"on a car", true, false, false},
                                         {"already connected", true, true, false},
                                         {"on no car", false, false, true}}) {
    // The error is looked for per case, so messages from the case before must not remain.
    log().Clear();
    TestCar car = AddCar();
    GameObject* parent = c.underCar ? car.root : GameObject::Create("Loose car");
    GameObject* mount = Child(parent, "HoodCamera");
    auto* body = mount->AddComponent<engine::Rigidbody>();
    auto* joint = mount->AddComponent<engine::ConfigurableJoint>();
    engine::Rigidbody* other = nullptr;
    if (c.connected) {
      other = GameObject::Create("Other")->AddComponent<engine::Rigidbody>();
      joint->SetConnectedBody(other);
    }
    // Added after the body and the joint so that it finds both when it starts up.
    auto* hoodCamera = mount->AddComponent<Kestro_HoodCamera>();
    Step();
    const std::string error =
        "Hood camera of the Loose car has configurable joint with no connected body! Disabling rigid and "
        "joint of "
        "the camera.";
    if (c.removed) {
      EXPECT_TRUE(log().Contains(error)) << c.name;
      EXPECT_EQ(mount->GetComponent<engine::ConfigurableJoint>(), nullptr) << c.name;
      EXPECT_EQ(mount->GetComponent<engine::Rigidbody>(), nullptr) << c.name;
      EXPECT_EQ(hoodCamera->Joint.Get(), nullptr) << c.name;
    } else {
      EXPECT_TRUE(log().Errors().empty()) << c.name;
      EXPECT_EQ(hoodCamera->Joint.Get(), joint) << c.name;
      // A connection made beforehand is kept; the car's body is filled in only where the joint had
      // none.
      EXPECT_EQ(joint->connectedBody(), c.connected ? other : car.body) << c.name;
      EXPECT_EQ(mount->GetComponent<engine::Rigidbody>(), body) << c.name;
    }
    car.root->SetActive(false);
  }
}

TEST_F(CameraTest, PuttingTheCameraOnTheHoodStopsItsBodyInterpolatingForOneStep) {
  TestCar car = AddCar();
  GameObject* mount = Child(car.root, "HoodCamera", {0.0f, 1.2f, 0.8f});
  auto* body = mount->AddComponent<engine::Rigidbody>();
  // Set explicitly so that both the switch to None and the return to Interpolate can be seen.
  // Without the return, the mount would stay uninterpolated after the first use of the hood view.
  body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
  mount->AddComponent<engine::ConfigurableJoint>();
  mount->AddComponent<Kestro_HoodCamera>();
  camera->SetTarget(car.controller);
  camera->cameraMode = CameraMode::FPS;
  Step();
  EXPECT_EQ(body->interpolation(), engine::RigidbodyInterpolation::None);
  Step();
  EXPECT_EQ(body->interpolation(), engine::RigidbodyInterpolation::Interpolate);
}

TEST_F(CameraTest, ExteriorCamerasJoinTheCarsAddOnHolderOrSwitchOff) {
  // The lambda is called on the spot to make a shape that differs from the default in one field:
  // the add-on holder that the exterior cameras register with.
  TestCar car = BuildTestCar(nullptr, [] {
    test::TestCarShape shape;
    shape.addOns = true;
    return shape;
  }());
  ASSERT_NE(car.otherAddons, nullptr);
  GameObject* holder = Child(car.root, "ExteriorCameras");
  // Off until the wheel mount is in place, so that the component is enabled with its mount already
  // below it.
  holder->SetActive(false);
  auto* exterior = holder->AddComponent<Kestro_Exterior_Cameras>();
  auto* wheelMount = Child(holder, "WheelCamera")->AddComponent<Kestro_WheelCamera>();
  holder->SetActive(true);
  EXPECT_EQ(car.otherAddons->_exteriorCameras.Get(), exterior);
  EXPECT_EQ(exterior->WheelCamera(), wheelMount);

  auto* loose = GameObject::Create("Loose")->AddComponent<Kestro_Exterior_Cameras>();
  // With no car above it there is no holder to join, so the component disables itself.
  EXPECT_FALSE(loose->enabled());
}

// ---- framing ----

TEST_F(CameraTest, AutoFocusFramesTheMeasuredObjectsOverThreeSeconds) {
  auto box = [](float half) {
    GameObject* go = GameObject::Create("Box");
    auto mesh = std::make_shared<engine::Mesh>();
    // Two opposite corners are enough to give the mesh bounds with an extent of `half` on each
    // axis; no triangles are needed for measuring.
    mesh->SetVertices({glm::vec3(-half), glm::vec3(half)});
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    go->AddComponent<engine::MeshRenderer>();
    return go;
  };
  AddCar();
  GameObject* truck = box(2.0f);
  GameObject* trailer = box(3.0f);
  camera->AutoFocus(truck, trailer);  // extents 2 + 3
  // One of the three seconds has passed, so the distance must lie strictly between its start and
  // the final 14 m. The later 2.1 s bring the total to 3.1 s, past the end of the move.
  Seconds(1.0f, kStep);
  EXPECT_GT(camera->TPSDistance, 6.5f);
  EXPECT_LT(camera->TPSDistance, 14.0f);
  Seconds(2.1f, kStep);
  EXPECT_FLOAT_EQ(camera->TPSDistance, 14.0f);
  EXPECT_FLOAT_EQ(camera->TPSHeight, 3.25f);

  camera->AutoFocus();  // the test car has nothing to measure
  // Exactly one message: the request is dropped when nothing can be measured and is not tried
  // again each frame. The distance stays at 14 m instead of shrinking to fit an empty size.
  EXPECT_EQ(log().Count("[Kestro_Camera] Nothing to focus on: no visible bounds. Keeping the distance."), 1u);
  Seconds(1.0f, kStep);
  EXPECT_FLOAT_EQ(camera->TPSDistance, 14.0f);
}

// ---- showroom ----

TEST_F(CameraTest, TheShowroomCameraCirclesItsTargetAndSaysWhenItHasNone) {
  auto* showroom = GameObject::Create("Showroom")->AddComponent<Kestro_ShowroomCamera>();
  // Runs a frame without a target, which must end in a message and leave the component usable for
  // the rest of the test.
  Step();
  EXPECT_TRUE(log().Contains("Camera target not found!"));

  GameObject* target = GameObject::Create("Car on display");
  target->transform()->SetPosition({1.0f, 0.0f, 2.0f});
  showroom->target = target->transform();
  // With smoothing on, the camera would lag behind its orbit and the exact checks below would not
  // hold.
  showroom->smooth = false;
  showroom->OnDrag(glm::vec2(0.0f, 100.0f));  // down past the lowest angle
  // The drag stores the angle unclamped, so -20 is visible here. The limit minY is applied when
  // the following steps run.
  EXPECT_FLOAT_EQ(showroom->orbitY, -20.0f);
  Step(10);
  EXPECT_FLOAT_EQ(showroom->orbitY, showroom->minY);
  // 10 steps of 0.02 s turn the camera for 0.2 s at orbitSpeed, starting from a heading of 0
  // because the drag had no horizontal part.
  EXPECT_NEAR(showroom->orbitX, 10 * kStep * showroom->orbitSpeed, 1e-4f);
  const glm::vec3 offset = showroom->transform()->position() - target->transform()->position();
  // The camera stays on a sphere of radius `distance` round the target, and the next check has it
  // look at the centre.
  EXPECT_NEAR(engine::Magnitude(offset), showroom->distance, 1e-4f);
  EXPECT_NEAR(engine::Angle(showroom->transform()->forward(), -offset), 0.0f, 0.01f);

  showroom->ToggleAutoRotation(false);
  const float heading = showroom->orbitX;
  Step(5);
  EXPECT_EQ(showroom->orbitX, heading);
}

}  // namespace
}  // namespace tarn
