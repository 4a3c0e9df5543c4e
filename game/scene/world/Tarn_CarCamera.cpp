/*
 * Places a camera over a car from the car's z alone, so sideways movement of the car does not
 * shift it. SetupData supplies the car and its body; until then LateUpdate leaves the camera where
 * Start put it. FixedUpdate smooths the speed that sets the pace of the opening glide. LateUpdate
 * eases the field of view, lets TopView place the camera, then stores the position and goal that
 * the next frame's glide starts from.
 */
#include "game/scene/world/Tarn_CarCamera.h"

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/camera/Camera.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/scene/run/Tarn_PlayerHandler.h"

namespace tarn {

namespace {
bool IsZero(const glm::vec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

void Tarn_CarCamera::Awake() { AudioListener = GetComponentInChildren<engine::AudioListener>(true); }

void Tarn_CarCamera::Start() {
  cam = GetComponentInChildren<engine::Camera>(true);
  transform()->SetPositionAndRotation(StartPosition, engine::Euler(StartRotation));
}

// The handler's own body reference is preferred, with a component search as the fallback. A null
// player leaves the current car in place.
void Tarn_CarCamera::SetupData(Tarn_PlayerHandler* player) {
  if (player == nullptr) return;
  playerCar = player->transform();
  engine::Rigidbody* body = player->rigid.Get();
  playerRigid = body != nullptr ? body : player->GetComponent<engine::Rigidbody>();
}

void Tarn_CarCamera::ChangeCamera() {
  cameraSwitchCount += 1;
  if (cameraSwitchCount >= 3) cameraSwitchCount = 0;
}

void Tarn_CarCamera::FixedUpdate() {
  const engine::Rigidbody* body = playerRigid.Get();
  if (body == nullptr) return;
  const float dt = engine::Time::fixedDeltaTime();
  // 3.6 turns m/s into km/h. A step of 0.02 s closes 3% of the gap to the real speed.
  speed += (glm::length(body->velocity()) * 3.6f - speed) * engine::Clamp01(dt * 1.5f);
}

void Tarn_CarCamera::LateUpdate() {
  if (!playerCar) return;
  const float dt = engine::Time::deltaTime();
  if (playerRigid) {
    if (engine::Camera* camera = cam.Get()) {
      const float fov = camera->fieldOfView();
      camera->SetFieldOfView(fov + (targetFieldOfView - fov) * engine::Clamp01(dt * 3.0f));
    }
    if (!gameover && cameraMode == 0) TopView(dt);
    if (cameraSwitchCount == 0) cameraMode = 0;
  }
  pastFollowerPosition = transform()->position();
  pastTargetPosition = targetPosition;
}

void Tarn_CarCamera::TopView(float dt) {
  engine::Transform* self = transform();
  // The rotation is eased first because the offset below is built from the resulting forward,
  // which keeps position and tilt matched. Once settled at 30 degrees, forward.z is about 0.87, so
  // the camera hangs about 10.4 m behind the car's z.
  self->SetRotation(engine::Lerp(self->rotation(), engine::Euler(rotation, 0.0f, 0.0f), dt * 2.0f));
  const glm::vec3 forward = self->forward();
  const float carZ = playerCar->position().z;
  targetPosition = {-forward.x * distance, height, carZ - forward.z * distance};
  const float sinceLoad = engine::Time::timeSinceLevelLoad();
  if (sinceLoad < GlideTime) {
    // Until GlideDelay has passed the glide is 0 and SmoothApproach returns the current position,
    // so the camera holds still. At 100 km/h and 2.5 s after loading it is 100 * 0.5 * 1 = 50.
    const float glide = speed * 0.5f * engine::Clamp(sinceLoad - GlideDelay, 0.0f, 10.0f);
    self->SetPosition(SmoothApproach(self->position(), pastFollowerPosition, pastTargetPosition,
                                     targetPosition, glide, dt));
  } else {
    self->SetPosition(targetPosition);
  }
  targetFieldOfView = topFOV;
}

glm::vec3 Tarn_CarCamera::SmoothApproach(const glm::vec3& current, const glm::vec3& past,
                                         const glm::vec3& pastTarget, const glm::vec3& target, float speed,
                                         float dt) {
  if (engine::Time::timeScale() == 0.0f || speed == 0.0f || !std::isfinite(speed)) return current;
  // A vector of exact zeros counts as no history, since the past positions start out that way.
  if (IsZero(past) || IsZero(pastTarget) || IsZero(target)) return current;
  // The small addend keeps the division below defined when dt is 0.
  const float t = dt * speed + 0.00001f;
  // Solves the approach exactly for a target moving evenly during the step, so the result depends
  // little on frame rate; v is how far the follower trails such a target. With a still target v is
  // 0, and a gap of 10 m at t = 1 shrinks to about 3.7 m.
  const glm::vec3 v = (target - pastTarget) / t;
  const glm::vec3 f = past - pastTarget + v;
  const glm::vec3 result = target - v + f * std::exp(-t);
  if (IsZero(result) || !IsFinite(result)) return current;
  return result;
}

}  // namespace tarn
