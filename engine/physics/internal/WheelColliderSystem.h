#pragma once

// Private to engine/physics: the wheels of one application (application state), run as
// a pre-step callback of its physics world. The model itself is in WheelCollider.h; its
// building blocks are in WheelModel.h.

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/core/Event.h"
#include "engine/physics/internal/PhysicsWorldImpl.h"
#include "engine/physics/internal/WheelModel.h"

namespace tarn::engine {

class PhysicsWorld;
class Rigidbody;
class Transform;
class WheelCollider;

namespace detail {

// A body's response to an impulse, with frozen axes taking none.
struct BodyResponse {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 invMass{0.0f};  // per world axis
  glm::mat3 invInertia{0.0f};
  glm::vec3 com{0.0f};

  glm::vec3 Linear(const glm::vec3& j) const { return invMass * j; }
  glm::vec3 Angular(const glm::vec3& r, const glm::vec3& j) const { return invInertia * glm::cross(r, j); }
};

}  // namespace detail

class WheelColliderSystem {
 public:
  void Add(WheelCollider& wheel);
  void Remove(WheelCollider& wheel);

 private:
  using BodyResponse = detail::BodyResponse;
  // Where a wheel's node sits on its body (see MountOf).
  struct Mount {
    glm::vec3 top{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  // One grounded or airborne wheel in one step.
  struct Work {
    WheelCollider* wheel = nullptr;
    bool grounded = false;
    glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};  // the node's, turned with the body
    glm::vec3 up{0.0f}, top{0.0f}, app{0.0f}, point{0.0f}, normal{0.0f}, fwd{0.0f}, side{0.0f};
    glm::vec3 rApp{0.0f};
    glm::vec3 angF{0.0f}, angS{0.0f}, angN{0.0f};
    glm::vec3 groundVelocity{0.0f};
    Rigidbody* ground = nullptr;
    float travelMax = 0.0f, travel = 0.0f, strutCosine = 1.0f, allowedClosing = 0.0f;
    float share = 0.0f;  // this wheel's part of the body's mass among the grounded wheels, kg
    float spring = 0.0f;
    float radius = 0.3f, invInertia = 1.0f, omegaDriven = 0.0f, brakeSpin = 0.0f, omega = 0.0f;
    float staticShare = 0.0f;
    float lambdaF = 0.0f, lambdaS = 0.0f, lambdaN = 0.0f;
    float nextF = 0.0f, nextS = 0.0f, nextN = 0.0f;
    wheel_model::AxisSolution solF, solS;
    // Fixed for the step: the curves' knots, dt × grip, and the strut's share of each direction.
    wheel_model::CurveKnots knotsF, knotsS;
    float dtStiffF = 0.0f, dtStiffS = 0.0f;
    float upFwd = 0.0f, upSide = 0.0f;
  };
  struct Group {
    Rigidbody* body = nullptr;
    std::vector<WheelCollider*> wheels;
  };

  void Step(float dt);
  void StepBody(PhysicsWorld& world, Group& group, float dt);
  void Prepare(PhysicsWorld& world, const BodyResponse& resp, WheelCollider& wheel, const Mount& mount,
               const glm::vec3& v0, const glm::vec3& w0, float dt, Work& k, detail::GroundRay& ray);
  void Touch(Rigidbody& body, const BodyResponse& resp, const glm::vec3& v0, const glm::vec3& w0, float dt,
             float g, const detail::GroundRay& ray, Work& k);
  void Solve(const Rigidbody& body, const BodyResponse& resp, float dt, glm::vec3& v, glm::vec3& w);
  static void Apply(const BodyResponse& resp, const Work& k, float f, float s, float n, glm::vec3& v,
                    glm::vec3& w);
  void SolveWheel(Work& k, float dt, const glm::vec3& v, const glm::vec3& w);
  void Finish(Rigidbody& body, Work& k, float dt, bool simulated);
  static Mount MountOf(const WheelCollider& wheel, const Transform& bodyNode);
  static void PrefetchWheel(const WheelCollider& wheel);
  static Mount CachedMountOf(WheelCollider& wheel, const Transform& bodyNode, bool& moved);
  bool UpdateSprungMasses(Rigidbody& body, const std::vector<WheelCollider*>& wheels);

  std::vector<WheelCollider*> wheels_;
  std::vector<Group> groups_;
  // This step's group of each body, open-addressed by the body's address (at most half
  // full): a scene of many cars finds a body's group without walking every earlier one.
  std::vector<std::uint32_t> groupSlots_;
  std::vector<Work> work_;
  std::vector<detail::GroundRay> rays_;  // of the group being stepped, as its wheels
  std::vector<glm::vec2> positions_;
  std::vector<Mount> mounts_;  // of the group being stepped, as its wheels
  std::vector<float> shares_;
  std::vector<glm::vec3> forces_, points_;  // on the body being stepped, with where they act
  Subscription preStep_;
};

}  // namespace tarn::engine
