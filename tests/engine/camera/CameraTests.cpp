/*
 * Checks the camera's projection, the choice of the live virtual camera, and the rig parts that
 * place and aim one. A virtual camera works out a state from its rig: a body gives the position, a
 * composer or the path the orientation. On each Tick the brain picks the winning virtual camera
 * and applies its position, field of view and roll to the real camera beside it. The rig tests
 * skip the brain and call UpdateCameraState directly, so they need no real camera and no frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/DollyPath.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Application.h"
#include "engine/device/Device.h"
#include "engine/math/Math.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

// Compares each component with an absolute tolerance. It serves pixels as well as metres, and
// callers in a loop add a SCOPED_TRACE, as a failure is reported at these lines.
void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3F) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraTest : public test::AppFixture {
 protected:
  Camera* MakeCamera(const std::string& name, const std::string& tag = "Untagged") {
    GameObject* go = GameObject::Create(name);
    go->SetTag(tag);
    return go->AddComponent<Camera>();
  }
  // The component is enabled as soon as it is added, so the order of these calls is also the order
  // of activation, which decides between equal priorities. Priority is set afterwards and counts
  // from the next Tick.
  VirtualCamera* MakeVirtual(const std::string& name, int priority, const glm::vec3& at = {}) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    auto* v = go->AddComponent<VirtualCamera>();
    v->Priority = priority;
    return v;
  }
  Transform* MakeTarget(const glm::vec3& at, float yaw = 0.0F) {
    Transform* t = GameObject::Create("target")->transform();
    t->SetPositionAndRotation(at, Euler(0.0F, yaw, 0.0F));
    return t;
  }
};

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  Camera* plain = MakeCamera("plain");
  Camera* first = MakeCamera("first", "MainCamera");
  Camera* second = MakeCamera("second", "MainCamera");
  EXPECT_EQ(Camera::main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  second->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  first->SetEnabled(true);  // creation order, not enable order
  second->gameObject()->SetActive(true);
  EXPECT_EQ(Camera::main(), first);
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{plain, first, second}));
}

TEST_F(CameraTest, ProjectsWorldPointsToPixelsWithSignedDepth) {
  ASSERT_EQ(Screen::width(), 1920);
  ASSERT_EQ(Screen::height(), 1080);
  Camera* camera = MakeCamera("camera", "MainCamera");
  // Half the height seen at 10 m is 10 * tan(30°) = 5.77 m, and half the width is that times 16/9,
  // or 10.26 m. A point at both limits must land exactly on the corner pixel (1920, 1080), so y
  // grows upwards from the bottom of the screen.
  const float halfHeight = 10.0F * std::tan(30.0F * Deg2Rad);  // fov 60 at 10 m
  const float halfWidth = halfHeight * 1920.0F / 1080.0F;
  struct Case {
    const char* name;
    glm::vec3 world;
    glm::vec3 screen;
  };
  const Case cases[] = {
      {"centre", {0.0F, 0.0F, 10.0F}, {960.0F, 540.0F, 10.0F}},
      {"top right corner", {halfWidth, halfHeight, 10.0F}, {1920.0F, 1080.0F, 10.0F}},
      {"left is -x", {-halfWidth * 0.5F, 0.0F, 10.0F}, {480.0F, 540.0F, 10.0F}},
      // Behind the camera the depth is negative and the picture is mirrored.
      {"behind", {0.0F, halfHeight, -10.0F}, {960.0F, 0.0F, -10.0F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectVec(camera->WorldToScreenPoint(c.world), c.screen);
  }

  // Turned to look along +X from (0, 0, -10): +Z world is now to its left.
  camera->transform()->SetPositionAndRotation({0.0F, 0.0F, -10.0F}, Euler(0.0F, 90.0F, 0.0F));
  ExpectVec(camera->WorldToScreenPoint({10.0F, 0.0F, -10.0F}), {960.0F, 540.0F, 10.0F});
  EXPECT_LT(camera->WorldToScreenPoint({10.0F, 0.0F, -5.0F}).x, 960.0F);
  const glm::vec3 p{7.0F, 2.0F, -12.0F};
  // The depth returned in z is what makes the way back possible; a pixel alone would give a whole
  // ray of points.
  ExpectVec(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p)), p);
  const Ray ray = camera->ScreenPointToRay({960.0F, 540.0F, 0.0F});
  ExpectVec(ray.origin, {0.3F, 0.0F, -10.0F});  // on the near plane
  ExpectVec(ray.direction, {1.0F, 0.0F, 0.0F});

  // Orthographic, covering the right half of the screen.
  camera->transform()->SetPositionAndRotation({0.0F, 0.0F, 0.0F}, QuaternionIdentity());
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(5.0F);
  camera->SetRect({0.5F, 0.0F, 0.5F, 1.0F});
  EXPECT_EQ(camera->pixelWidth(), 960);
  // The aspect ratio is that of the camera's own rectangle, 960 x 1080, not of the screen: 5 * 960
  // / 1080 = 4.44 m.
  const float orthoHalfWidth = 5.0F * 960.0F / 1080.0F;
  ExpectVec(camera->WorldToScreenPoint({orthoHalfWidth, 5.0F, 3.0F}), {1920.0F, 1080.0F, 3.0F});
  // The rectangle starts at pixel 960 and is 960 wide, so its centre is at 960 + 480 = 1440. Depth
  // does not move the point on the screen in this projection.
  ExpectVec(camera->WorldToScreenPoint({0.0F, 0.0F, 40.0F}), {1440.0F, 540.0F, 40.0F});
}

TEST_F(CameraTest, BrainAppliesTheLiveVirtualCameraByPriorityThenActivation) {
  Camera* main = MakeCamera("Main Camera", "MainCamera");
  auto* brain = main->gameObject()->AddComponent<CameraBrain>();
  std::vector<std::pair<VirtualCamera*, VirtualCamera*>> switches;
  Subscription sub = brain->cameraActivated.Subscribe(
      [&](VirtualCamera* incoming, VirtualCamera* outgoing) { switches.emplace_back(incoming, outgoing); });

  VirtualCamera* garage = MakeVirtual("garage", 10, {1.0F, 2.0F, 3.0F});
  garage->m_Lens.FieldOfView = 40.0F;
  VirtualCamera* drone = MakeVirtual("drone", 10, {5.0F, 5.0F, 5.0F});
  drone->m_Lens.FieldOfView = 70.0F;
  drone->m_Lens.Dutch = 30.0F;
  VirtualCamera* ride = MakeVirtual("ride", 20, {0.0F, 9.0F, 0.0F});
  // Switched off before the first Tick, so its priority of 20 does not count yet and the two
  // cameras at 10 compete.
  ride->SetEnabled(false);

  Tick();
  EXPECT_EQ(brain->ActiveVirtualCamera(), drone);  // equal priority: enabled last
  ExpectVec(main->transform()->position(), {5.0F, 5.0F, 5.0F});
  EXPECT_FLOAT_EQ(main->fieldOfView(), 70.0F);
  // The dutch angle rolls the camera, not the virtual camera's own object.
  EXPECT_NEAR(Angle(main->transform()->rotation(), QuaternionIdentity()), 30.0F, 1e-3F);
  EXPECT_NEAR(Angle(drone->transform()->rotation(), QuaternionIdentity()), 0.0F, 1e-3F);

  ride->SetEnabled(true);
  Tick();
  EXPECT_EQ(brain->ActiveVirtualCamera(), ride);
  ExpectVec(main->transform()->position(), {0.0F, 9.0F, 0.0F});
  ride->SetEnabled(false);
  // No Tick runs between these calls, so the brain does not see drone as the winner in the
  // meantime, and the last switch recorded is from ride to garage. Switching garage off and on
  // makes it the latest enabled, which beats drone at the same priority.
  garage->SetEnabled(false);
  garage->SetEnabled(true);  // now the latest of the two at priority 10
  Tick();
  EXPECT_EQ(brain->ActiveVirtualCamera(), garage);
  EXPECT_FLOAT_EQ(main->fieldOfView(), 40.0F);
  EXPECT_EQ(switches, (std::vector<std::pair<VirtualCamera*, VirtualCamera*>>{
                          {drone, nullptr}, {ride, drone}, {garage, ride}}));
}

TEST_F(CameraTest, OrbitalBodyCirclesTheFollowedObjectAndTheComposerAims) {
  Transform* car = MakeTarget({10.0F, 0.0F, 0.0F}, 90.0F);
  VirtualCamera* vcam = MakeVirtual("menu camera", 10);
  vcam->Follow = car;
  vcam->LookAt = car;
  auto* orbit = vcam->AddRigComponent<OrbitalBody>();
  // Five metres behind and two above the followed object, before the axis turns the offset around
  // the vertical.
  orbit->m_FollowOffset = {0.0F, 2.0F, -5.0F};
  auto* composer = vcam->AddRigComponent<AimComposer>();
  composer->m_TrackedObjectOffset = {0.0F, 1.0F, 0.0F};
  ASSERT_EQ(vcam->GetRigComponent<OrbitalBody>(), orbit);

  struct Case {
    const char* name;
    BindingMode binding;
    AxisState axis;
    float expectedValue;
    glm::vec3 expectedPosition;
  };
  // An axis holds a value, its two limits and whether it wraps. With the car's heading of 90 and
  // an axis of 90 the offset turns by 180, so (0, 2, -5) becomes (0, 2, 5) and the camera stands
  // at (10, 2, 5). In world axes it turns by 90 alone, to (-5, 2, 0), giving (5, 2, 0). A value of
  // 200 wraps to 200 - 360 = -160, while 120 without wrapping is held at 90.
  const Case cases[] = {
      // The car faces +X and the orbit turns a further quarter: the camera sits at
      // the car's left (+Z), 5 m out.
      {"locked to the car's heading",
       BindingMode::LockToTargetWithWorldUp,
       {90.0F, -180.0F, 180.0F, true},
       90.0F,
       {10.0F, 2.0F, 5.0F}},
      {"world axes", BindingMode::WorldSpace, {90.0F, -180.0F, 180.0F, true}, 90.0F, {5.0F, 2.0F, 0.0F}},
      {"wrapped past the end",
       BindingMode::WorldSpace,
       {200.0F, -180.0F, 180.0F, true},
       -160.0F,
       {10.0F + 5.0F * std::sin(160.0F * Deg2Rad), 2.0F, -5.0F * std::cos(160.0F * Deg2Rad)}},
      {"clamped", BindingMode::WorldSpace, {120.0F, -90.0F, 90.0F, false}, 90.0F, {5.0F, 2.0F, 0.0F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orbit->m_BindingMode = c.binding;
    orbit->m_XAxis = c.axis;
    // One call does it all: it writes the wrapped or clamped value back into the axis, returns the
    // state and moves the virtual camera's own transform, each of which is checked below.
    const CameraState& state = vcam->UpdateCameraState();
    EXPECT_NEAR(orbit->m_XAxis.Value, c.expectedValue, 1e-4F);
    ExpectVec(state.position, c.expectedPosition);
    ExpectVec(vcam->transform()->position(), c.expectedPosition);
    // The aim goes from the camera to the car's position plus the tracked offset, so to (10, 1,
    // 0). The car's turn about the vertical leaves that offset unchanged.
    const glm::vec3 aim = Normalize(glm::vec3(10.0F, 1.0F, 0.0F) - c.expectedPosition);
    ExpectVec(state.rawOrientation * Vector3Forward, aim);
  }
}

TEST_F(CameraTest, DollyBodyRidesItsPathInEveryUnit) {
  GameObject* track = GameObject::Create("track");
  track->transform()->SetPosition({0.0F, 1.0F, 0.0F});
  auto* path = track->AddComponent<DollyPath>();
  // Waypoints are relative to the track's object, which stands 1 m up, hence y = 1 in the expected
  // positions. The virtual camera starts away from the path, so the body has to move it.
  path->m_Waypoints = {{{0.0F, 0.0F, 0.0F}}, {{10.0F, 0.0F, 0.0F}}, {{10.0F, 0.0F, 10.0F}}};
  VirtualCamera* vcam = MakeVirtual("preview", 10, {3.0F, 3.0F, 3.0F});
  auto* dolly = vcam->AddRigComponent<DollyBody>();
  dolly->m_Path = path;
  const float length = path->PathLength();
  EXPECT_GT(length, 20.0F);  // the curve bulges past the straight 20 m
  EXPECT_LT(length, 23.0F);

  struct Case {
    PathPositionUnits units;
    float position;
    glm::vec3 expected;
  };
  // In path units a whole number is a waypoint, so this open path runs from 0 to 2 and 7 is held
  // at 2. The two legs mirror each other and are equally long, which puts the normalized middle,
  // 0.5, on the corner waypoint. The last row turns path unit 1 into a distance and must arrive at
  // the same corner.
  const Case cases[] = {
      {PathPositionUnits::PathUnits, 0.0F, {0.0F, 1.0F, 0.0F}},
      {PathPositionUnits::PathUnits, 1.0F, {10.0F, 1.0F, 0.0F}},
      {PathPositionUnits::PathUnits, 7.0F, {10.0F, 1.0F, 10.0F}},  // clamped to the end
      {PathPositionUnits::Normalized, 0.5F, {10.0F, 1.0F, 0.0F}},
      {PathPositionUnits::Distance, length, {10.0F, 1.0F, 10.0F}},
      {PathPositionUnits::Distance,
       path->FromPathUnits(1.0F, PathPositionUnits::Distance),
       {10.0F, 1.0F, 0.0F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    dolly->m_PositionUnits = c.units;
    dolly->m_PathPosition = c.position;
    ExpectVec(vcam->UpdateCameraState().position, c.expected, 2e-2F);
  }

  // Looping adds a third leg from the last waypoint to the first, so the path now runs from 0 to
  // 3, and 3 is the same point as 0. While it was open, 3 would have been held at the last
  // waypoint.
  path->m_Looped = true;
  dolly->m_PositionUnits = PathPositionUnits::PathUnits;
  dolly->m_PathPosition = 3.0F;  // once round: back at the first waypoint
  ExpectVec(vcam->UpdateCameraState().position, {0.0F, 1.0F, 0.0F});
  dolly->m_CameraUp = DollyBody::CameraUpMode::Path;
  dolly->m_PathPosition = 1.0F;
  // The tangent is taken after the path was closed, as the extra leg may change the curve. There
  // is no composer or target here, so the orientation comes from the path.
  const glm::vec3 along = Normalize(path->EvaluateTangent(1.0F));
  ExpectVec(vcam->UpdateCameraState().rawOrientation * Vector3Forward, along);
}

}  // namespace
}  // namespace tarn::engine
