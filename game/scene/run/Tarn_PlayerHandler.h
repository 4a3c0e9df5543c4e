#pragma once

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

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
struct Tarn_TarnrunnerProperties;

// The road scorer and crash judge on every player car: on the local player's car it
// counts distance, points, near misses with combos and time above high speed, wrecks
// the car after hard knocks from traffic, keeps it on the road and turns the run into
// four money sums. On other players' cars it only starts the engine.
class Tarn_PlayerHandler : public engine::Component {
 public:
  using NearMissEvent =
      engine::Event<Tarn_PlayerHandler*, int, int>;  // player, score, side (0 left, 1 right)

  static constexpr float WreckDamage = 50.0f;
  static constexpr float ComboTimeout = 2.0f;             // s without a near miss that ends a combo
  static constexpr float DistanceStartDelay = 2.0f;       // s after the start before distance counts
  static constexpr float MaxCountedStep = 0.2f;           // km; a longer jump in one frame is not driven
  static constexpr float NearMissProbeLength = 2.0f;      // m to each side
  static constexpr float GroundProbeLength = 10.0f;       // m below the first wheel
  static constexpr float WheelForcePointDistance = 0.4f;  // m
  static constexpr float LowestHeight = -25.0f, HighestHeight = 150.0f;  // m before a reset
  static constexpr float SideBorder = 15.0f;                             // m of |x| before a reset
  static constexpr float ResetAhead = 15.0f;                             // m a reset moves the car on
  static constexpr float ResetHeight = 2.0f;                             // m above the road after a reset
  static constexpr glm::vec3 ResetVelocity{0.0f, 0.0f, 12.0f};           // m/s after a reset
  static constexpr int LeftSide = 0, RightSide = 1;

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
  engine::Ref<Kestro_CarController> carController;
  engine::Ref<Tarn_GamePlayHandler> _gameplayHandler;
  std::shared_ptr<const Tarn_TarnrunnerProperties> _tarnrunnerProperties;
  engine::Ref<platform::mp::NetworkView> photonView;
  bool _startCheckDist = false;
  bool teleport = false;  // template setting: suppresses distance counting
  std::array<int, 4> _scoreBuffer{};

  static NearMissEvent& OnNearMiss();

  Kestro_CarController* CarController();
  bool IsCrashed() const { return crashed; }
  int MinimumSpeedToScore() const;
  int MinimumSpeedToHighSpeed() const;
  int TotalDistanceMoneyMP() const;
  int TotalNearMissMoneyMP() const;
  int TotalOverspeedMoneyMP() const;
  int TotalOppositeDirectionMP() const;
  int TotalDistanceMoneyMPOnline() const;
  int TotalNearMissMoneyMPOnline() const;
  int TotalOverspeedMoneyMPOnline() const;
  int TotalOppositeDirectionMPOnline() const;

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

 private:
  // No network view, or one of this client: the car this handler scores.
  bool IsLocal() const;
  bool RunStarted() const;
  const Tarn_TarnrunnerProperties& Properties() const;
  void CreateHorn();
  void SnapToGround();
  void SetWheelForcePoints();
  engine::Task<> DelayedDistanceStart();
  void StatusCheck();
  // One side of the near-miss probe; false ends this step's check.
  bool ProbeSide(int side);
};

}  // namespace tarn
