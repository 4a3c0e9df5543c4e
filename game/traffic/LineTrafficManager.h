#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <stop_token>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

class LinesData;
class Linker;
class Tarn_FixFloatingOrigin;
class Tarn_GamePlayHandler;
class Tarn_PlayerHandler;
class Tarn_TrafficCar;
class TrafficContainer;
class TrafficOnPlayer;

enum class TrafficSpawnState : std::uint8_t { None = 0, Full = 1, Half = 2, Quarter = 3 };

enum class TrafficEventCode : std::uint8_t {
  EnableTraffic = 50,
  DisableTraffic = 51,
  UpdateTrafficTransform = 52,
};

// The road traffic of a driving scene. It keeps a quota of pooled cars driving on the
// lanes around every player car and registered bot: idle cars are activated ahead of
// or behind a car, cars out of every car's window are parked. In a room only the
// master runs it and streams it (events 50, 51, 52); the others apply the stream to
// their copy of the same pool. Offline the client is the master.
class LineTrafficManager : public engine::Component, public platform::mp::CallbackTarget {
 public:
  static constexpr glm::vec3 ParkingPosition{0.0f, -10.0f, 0.0f};
  static constexpr float InitialSpawnDelay = 0.1f;      // s after the player's car spawns
  static constexpr float ChunkPause = 0.1f;             // s a world shift holds the traffic
  static constexpr float SameLaneWidth = 1.0f;          // m along x: one lane
  static constexpr float OtherPlayerClearance = 50.0f;  // m around other player cars
  static constexpr float FarSweepMargin = 50.0f;        // m beyond the forward window
  static constexpr float SnapDistance = 5.0f;           // m: a farther stream correction jumps
  static constexpr float ReactivationGuard = 0.2f;      // s of game time
  static constexpr int MaxChunkDistance = 1000;         // chunks: a farther stream record is no position

  // m from the car, the nearest the initial spawn places a car
  static constexpr float MinInitialSpawnDistance = 10.0f;

  engine::Ref<tarn::TrafficContainer> _trafficContainer;
  float minSpeed = 14.0f;                     // m/s
  float maxSpeed = 21.0f;                     // m/s
  float spawnForvardDistance = 180.0f;        // m ahead, normal running
  float spawnBackDistance = 80.0f;            // m behind, normal running
  float minDistanceBetweenCars = 10.0f;       // m along z within a lane
  float nearCarsBackDistance = 100.0f;        // m: window behind a car
  float nearCarsForvardDistance = 300.0f;     // m: window ahead of a car
  std::vector<engine::Ref<LinesData>> lines;  // lane markers, left to right
  // What the master's events held that was dropped: one line per sender and kind per window.
  platform::mp::PeerLogLimiter _peerDropLog;
  int maxCountCarNearOnePlayer = 10;
  int maxCountCar = 10;
  std::vector<std::unique_ptr<TrafficOnPlayer>> PlayerTraffic;
  std::vector<engine::Ref<platform::mp::NetworkView>> Bots;
  bool CanDisableTraffic = false;
  tarn::TrafficSpawnState TrafficSpawnState = tarn::TrafficSpawnState::Full;
  glm::vec3 NearBotCheckOffset{0.0f};  // m, extra clearance at the initial spawn
  int currentCarOn = 0;
  bool needTraffic = false;
  int detectorLayers = 0;
  float updateTime = 0.5f;        // s to the next pass
  float _updateConstTime = 0.2f;  // s, period of the pass
  bool isChangeChunk = false;
  std::map<const Tarn_TrafficCar*, float> lastActivationTimes;  // game time of the last activation
  float sendRate = 0.2f;                                        // s, period of the stream
  float timer = 0.0f;
  bool waitForMasterSync = false;
  float waitTimeAfterMaster = 1.0f;  // s
  float offsetZ = 50.0f;             // m behind the player beyond which colliders may go off
  platform::mp::RaiseEventOptions _raiseEventOptions;
  TrafficOnPlayer* player = nullptr;  // the entry of the last player car of the initial spawn
  engine::Ref<Tarn_GamePlayHandler> _gameplayHandler;
  engine::Ref<Tarn_FixFloatingOrigin> _fixFloatingOrigin;

  LineTrafficManager();
  ~LineTrafficManager() override;

  tarn::TrafficContainer* TrafficContainer() const;
  const std::vector<engine::Ref<Tarn_TrafficCar>>& TrafficCars() const;
  const std::vector<engine::Ref<LinesData>>& Lines() const { return lines; }
  // Whether x lies on the road's lanes (the outer lanes' centres widened by a
  // verge); true when the scene has no lanes to judge by.
  bool OnLaneLayout(float x) const;
  // A line about what the master sent that was dropped, rate-limited per sender and kind.
  void DropFromMaster(int sender, const std::string& kind, const std::string& line);
  tarn::Linker* Linker() const;
  float MinDistanceBetweenCars() const { return minDistanceBetweenCars; }
  void SetMinDistanceBetweenCars(float value) { minDistanceBetweenCars = value; }
  glm::vec3 GetNearBotCheckOffset() const { return NearBotCheckOffset; }
  void SetNearBotCheckOffset(const glm::vec3& value) { NearBotCheckOffset = value; }

  // Subscribed to the player-spawned event; the argument is not read.
  void Init(Tarn_PlayerHandler* spawned);
  void SetTrafficSatte(tarn::TrafficSpawnState state);
  void AddBot(engine::Transform* bot);
  void RemoveBot(engine::Transform* bot);
  LinesData* GetRandomLine() const;

  void InitialSpawnTraffic();
  void UpdateMaxCountCars();
  // One attempt to activate a car for the entry; true when a car was activated.
  bool TrySpawnTraffic(TrafficOnPlayer& entry, bool initial);
  void OffCar(Tarn_TrafficCar* car);

  // Room synchronisation. `sender` is the actor the server stamped on the event: what
  // is dropped is logged once per event and sender per window.
  void SyncTrafficCar(int index, float carSpeed, int sender);
  void SyncOffTrafficCar(int index, int sender);
  void ClearMasterSyncFlag();
  // A boxed number as float: NaN when it is no number.
  static float ConvertToFloat(const platform::mp::Value& value);
  void OnMasterClientSwitched(const platform::mp::Player& newMaster) override;
  void OnPlayerEnteredRoom(const platform::mp::Player& newPlayer) override;
  // Events 50, 51 and 52; every other code is ignored.
  void OnEvent(const platform::mp::EventData& data) override;
  // The room side (events, stream, master hand-over), in LineTrafficManagerSync.cpp.
  void RaiseEnableTraffic(int index, float carSpeed);
  void RaiseDisableTraffic(int index);
  // Master only, every frame: one event 52 every sendRate while any car is active.
  void UpdateTrafficStream(float dt);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;

 private:
  bool IsMasterOrOffline() const;
  // The registry's controllers, taken again while empty: they may wake after this.
  Tarn_GamePlayHandler* GameplayHandler();
  Tarn_FixFloatingOrigin* FloatingOrigin();
  // Drops every entry and the `player` pointer into them.
  void ClearEntries();
  // The candidate position passes the lane, other-player and clearance-box rules.
  bool IsPlaceFree(const TrafficOnPlayer& entry, const Tarn_TrafficCar& candidate, const glm::vec3& position,
                   bool initial);
  // Takes the car out of every entry that counts it.
  void ForgetEntries(Tarn_TrafficCar& car);
  void TrafficPass();
  void RefreshEntries();
  void ServeEntry(TrafficOnPlayer& entry);
  void FarSweep();
  void UpdateCollidersBehindPlayer();
  void SendTrafficState();
  void AnnounceActiveCars();
  void OnTrafficState(const platform::mp::EventData& data);
  engine::Task<> InitialSpawnLater();
  engine::Task<> OnResetRoad(glm::vec3 offset);

  const std::vector<engine::Ref<Tarn_TrafficCar>> _noCars;  // the car list without a container
  bool _noLaneLogged = false;
  std::vector<Tarn_TrafficCar*> _parked;
  engine::Subscription _playerSpawned;
  engine::Subscription _resetRoad;
  // Cancels the pending end of a hold when the hold starts again.
  std::stop_source _masterSyncHold;
};

}  // namespace tarn
