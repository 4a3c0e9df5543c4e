#pragma once

#include <array>
#include <glm/glm.hpp>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::engine {
class AudioSource;
class Rigidbody;
}  // namespace tarn::engine
namespace tarn::platform::mp {
class NetworkView;
}

namespace tarn {

class CarRoot;
class Kestro_CarController;
class RoadPath;
class Tarn_GamePlayHandler;
class Tarn_TarnrunnerProperties;

// The road scorer and crash judge on every player car: on the local player's car it
// counts distance, points, near misses with combos and time above high speed, wrecks
// the car after hard knocks from traffic, keeps it on the road and turns the run into
// four money sums. On other players' cars it only starts the engine.
class Tarn_PlayerHandler : public engine::Component {
 public:
  using NearMissEvent =
      engine::Event<Tarn_PlayerHandler*, int, int>;  // player, score, side (0 left, 1 right)

  engine::Event<> Crashed;  // declared; nothing raises it
  engine::Ref<tarn::CarRoot> carRoot;
  engine::Ref<engine::Rigidbody> rigid;
  bool canCrash = true;
  float damage = 0.0f;        // wrecked at 50
  float DamageFactor = 2.0f;  // damage per unit of impact
  bool crashed = false;
  int Profitability = 0;  // bonus percent of this car
  float score = 0.0f;
  float timeLeft = 100.0f;
  int combo = 0, maxCombo = 0;
  float distanceToNextPlayer = -9999.0f;
  float speed = 0.0f;                                    // km/h
  float distance = 0.0f;                                 // km driven in the current run
  float highSpeedCurrent = 0.0f, highSpeedTotal = 0.0f;  // s
  float opposideDirectionCurrent = 0.0f, opposideDirectionTotal = 0.0f;
  int nearMisses = 0;
  float comboTime = 0.0f;  // s since the last near miss
  glm::vec3 previousPosition{0.0f};
  float distanceOnPath = 0.0f;
  engine::Ref<tarn::RoadPath> roadPath;
  std::string hitedNameRigth, hitedNameLeft;
  std::string currentTrafficCarNameLeft, currentTrafficCarNameRight;
  bool bombTriggered = false;
  float bombHealth = 100.0f;
  engine::Ref<engine::AudioSource> hornSource;
  bool teleport = false;

  static NearMissEvent& OnNearMiss();

  Kestro_CarController* CarController();
  bool IsCrashed() const { return crashed; }

  void Deactivate();
  void TeleportCar(bool heightCheck);
  int GetTotalMoney();
  void ApplyScore(std::array<int, 4>& scores);
  void FillScore(std::array<int, 4>& buffer);
  int GetProcentScore(float value) const;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace tarn
