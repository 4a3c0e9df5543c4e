#pragma once

// The interceptor car: a body on the layer "BotCar" with four wheel colliders and their
// meshes behind a WheelColliderHandler, the PoliceInterceptController with the shared
// driving assets and the default preset, a catch trigger a little larger than the car
// that meets only the player's car's layer, and the world's re-centring. The modes add what their police cars
// carry beyond it.

#include <glm/glm.hpp>

namespace tarn::engine {
class BoxCollider;
class GameObject;
class Rigidbody;
}  // namespace tarn::engine

namespace tarn {

class PoliceInterceptController;
class WheelColliderHandler;

struct PoliceInterceptorParts {
  engine::GameObject* root = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::BoxCollider* catchTrigger = nullptr;
  WheelColliderHandler* wheels = nullptr;
  PoliceInterceptController* controller = nullptr;
};

class PoliceInterceptorBuilder {
 public:
  static constexpr const char* TemplatePath = "Police/Interceptor";
  static constexpr const char* Layer = "BotCar";
  // The layer of the player's car, the one thing the catch trigger reports.
  static constexpr const char* CatchLayer = "Kestro_Vehicle";
  static constexpr float Mass = 1500.0f;                  // kg
  static constexpr glm::vec3 BodySize{1.9f, 1.0f, 4.6f};  // m: width, height, length
  static constexpr float BodyLift = 0.35f;                // m of the body's underside above the origin
  static constexpr float CatchFloor = 0.6f;   // m of the catch trigger's underside above the origin
  static constexpr float CatchMargin = 0.6f;  // m the catch trigger reaches past the body
  static constexpr float WheelBase = 2.8f;    // m
  static constexpr float Track = 1.6f;        // m
  static constexpr float WheelHeight = 0.6f;  // m, the wheel nodes above the origin

  // One interceptor, built whole (call inside a construction batch or Instantiate).
  static PoliceInterceptorParts Build();
  static PoliceInterceptorParts Parts(engine::GameObject* root);
  // The template at TemplatePath.
  static void RegisterTemplate();

  PoliceInterceptorBuilder() = delete;
};

}  // namespace tarn
