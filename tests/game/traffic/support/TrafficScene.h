#pragma once

// A driving scene cut down to what the road traffic meets: the registry, the floating
// origin, a run controller switched by the test, flat ground whose top is at y = 0, and
// on demand the four lanes of the highway, a pool of simple traffic cars and the lane
// traffic manager. The client is in its offline room, so it is the master.

#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/scene/road/LinesData.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/Tarn_TrafficCar.h"
#include "game/traffic/TrafficContainer.h"
#include "platform/multiplayer/NetworkView.h"
#include "tarn_test/AppFixture.h"

namespace tarn::test {

// The run controller with its run switched by the test.
class TrafficRun : public Tarn_GamePlayHandler {
 public:
  void Begin() { _isGameStarted = true; }
  void End() { _isGameStarted = false; }
};

// The shape of a test traffic car: a box standing on its pivot.
struct TrafficCarShape {
  glm::vec3 size{1.8f, 1.5f, 4.2f};  // m
  float mass = 1200.0f;              // kg
};

// A car around which traffic is held: a body on the root with its network view,
// moved with the world. It floats (no gravity) between two lanes, so it meets no car.
struct TestPlayerCar {
  engine::GameObject* root = nullptr;
  engine::Rigidbody* body = nullptr;
  platform::mp::NetworkView* view = nullptr;

  float Z() const { return root->transform()->position().z; }
  void Place(float z) const;
  void Drive(float speed) const { body->SetVelocity({0.0f, 0.0f, speed}); }
};

class TrafficSceneTest : public AppFixture {
 protected:
  static constexpr float kStep = 0.02f;  // s, one fixed step per frame
  static constexpr std::array<float, 4> kLaneX{-5.25f, -1.75f, 1.75f, 5.25f};
  static constexpr float kPlayerX = 0.0f;  // between the two middle lanes

  void SetUp() override;

  // A traffic car at the position; the pool's cars are made with it too.
  Tarn_TrafficCar* MakeTrafficCar(const std::string& name, const glm::vec3& position,
                                  const TrafficCarShape& shape = {});
  // The lanes, a container of `poolSize` cars and the manager (cars park at its start).
  void BuildTraffic(int poolSize = 12);
  TestPlayerCar MakePlayer(float z, float speed = 0.0f, bool addToRun = true);
  // An object with a network view only, for a bot.
  engine::GameObject* MakeBot(float z);
  // Makes the player's car the vehicle kit's active one, so the world re-centres on it.
  void FollowWithFloatingOrigin(const TestPlayerCar& car);

  void Step(int frames = 1) { Frames(frames, kStep); }
  std::vector<Tarn_TrafficCar*> ActiveCars() const;
  static bool IsParked(const Tarn_TrafficCar* car);
  static glm::vec3 Position(const Tarn_TrafficCar* car) { return car->transform()->position(); }

  Linker* linker = nullptr;
  Tarn_FixFloatingOrigin* origin = nullptr;
  TrafficRun* run = nullptr;
  engine::GameObject* ground = nullptr;
  LineTrafficManager* manager = nullptr;
  TrafficContainer* container = nullptr;
  std::vector<Tarn_TrafficCar*> pool;
  std::vector<LinesData*> lanes;
  engine::PhysicMaterialPtr slippery;
  engine::AudioClipPtr engineClip;

 private:
  int nextViewId_ = 1;
};

}  // namespace tarn::test
