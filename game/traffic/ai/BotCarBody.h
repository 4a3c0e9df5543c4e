#pragma once

// The body every bot car is built on: a rigidbody with its box collider and a body mesh,
// four wheel colliders with sibling meshes on the layer "BotCar", moved with the world's
// re-centring and seen by a room through its network view. The career's cars, the
// patrol's racers and the hunting duel's bots put their driver on it.

#include <array>
#include <glm/glm.hpp>
#include <string>

namespace tarn::engine {
class BoxCollider;
class GameObject;
class Rigidbody;
class Transform;
class WheelCollider;
}  // namespace tarn::engine

namespace tarn {

class BotWings;

struct BotCarParts {
  engine::GameObject* root = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::BoxCollider* collider = nullptr;
  std::array<engine::WheelCollider*, 4> wheels{};  // front left, front right, rear left, rear right
  std::array<engine::Transform*, 4> meshes{};      // index-matched with the wheels
};

class BotCarBody {
 public:
  // A car of `bodySize` (m: width, height, length) and `mass` (kg) named `name`.
  static BotCarParts Build(const std::string& name, glm::vec3 bodySize, float mass);
  // Two opening wings on the roof's edges, closed on the body and opened a wing's width out.
  static BotWings* AddWings(const BotCarParts& car, glm::vec3 bodySize);

  BotCarBody() = delete;
};

}  // namespace tarn
