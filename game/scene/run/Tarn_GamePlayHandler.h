#pragma once

#include <array>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "game/base/AnalyticsEnums.h"
#include "platform/multiplayer/Client.h"

namespace tarn::engine {
class Transform;
}
namespace tarn::engine::ui {
class CanvasGroup;
}
namespace tarn::platform::mp {
class NetworkView;
struct Player;
}  // namespace tarn::platform::mp

namespace tarn {

struct FinishRaceData;
class GameController;
class Kestro_CarController;
class RoadPath;
class Tarn_FixFloatingOrigin;
class Tarn_PlayerHandler;
class UITimeBlocker;
class Linker;

// The four money sums of a run: distance, near misses, overspeed, opposite direction.
using RunScores = std::array<int, 4>;

// The run controller of a driving scene: it spawns the local player's car once the
// scene and the room are ready, keeps the race list of the cars in the scene, turns a
// crash or a departure into the static events that end a run, and performs the exits.
//
// Offline play runs through the client's local room, so the same waits and the same
// networked creation happen there. The room, player-left and disconnect callbacks are
// written but the controller does not register for them on its own: normal play ends
// a lost run through the client-state handler instead.
class Tarn_GamePlayHandler : public engine::Component, public platform::mp::CallbackTarget {
 public:
  static constexpr const char* FinishKey = "FinishOrder";
  static constexpr float PlayersWaitTimeout = 10.0f;         // s
  static constexpr float MasterChunkWaitTimeout = 6.0f;      // s
  static constexpr float MasterChunkRequestInterval = 2.0f;  // s
  static constexpr int MinimumRoomObjectViewId = 50000;      // views from here mark the room as loading
  static constexpr float SpawnLift = 2.0f;                   // m above the spawn point behind the others
  static constexpr float SpawnGapPerPlayer = 5.0f;           // m behind the rearmost car, per player
  static constexpr double CompetitiveStartDelay = 5.0;       // s of server time before the start
  static constexpr double MaxCompetitiveStartAhead = 10.0;   // s: a later start is not one of ours
  static constexpr double MaxCompetitiveStartBehind = 10.0;  // s: nor is one this long past

  // What peers sent that was dropped: one line per sender and kind per window.
  platform::mp::PeerLogLimiter _dropLog;
  static constexpr float OwnerCheckDelay = 1.0f;        // s after the map owner left
  static constexpr float FinishOrderRetryDelay = 0.1f;  // s

  using PlayerEvent = engine::Event<Tarn_PlayerHandler*>;
  using ScoresEvent = engine::Event<Tarn_PlayerHandler*, const RunScores&>;
  using RoomPlayerEvent = engine::Event<const platform::mp::Player&>;

  static engine::Event<>& OnRaceStarted();
  static PlayerEvent& OnPlayerSpawned();
  static ScoresEvent& OnPlayerDied();
  static ScoresEvent& OnPlayerExitOnline();
  static engine::Event<>& OnPaused();
  static engine::Event<>& OnResumed();
  static RoomPlayerEvent& OnEnteredPlayer();
  static RoomPlayerEvent& OnExitPlayer();

  // ---- scene settings and state ----
  engine::Ref<engine::Transform> spawnLocation;
  std::vector<engine::Ref<engine::Transform>> spawnLocations;
  engine::Ref<UITimeBlocker> uITimeBlocker;
  bool onlineMode = false;
  bool IsCompetitiveMode = false;
  std::shared_ptr<FinishRaceData> _finishRaceData;
  bool hasFinished = false;
  bool _leavingAfterLostConnection = false;
  bool _isLeaving = false;
  bool hasReceivedReward = false;
  int CompetitiveIndex = 0;
  int CurrencyAfterFinish = 0;
  bool NeedTeleport = true;
  engine::Ref<tarn::RoadPath> RoadPath;
  bool NeedLinePath = false;
  bool IgnoreSideBorders = false;
  std::vector<engine::Ref<engine::ui::CanvasGroup>> _allUI;
  float minimumSpeed = 20.0f;  // m/s forward at a free-play spawn
  engine::Ref<tarn::GameController> gameController;
  engine::Ref<platform::mp::NetworkView> curentPlayer;
  engine::Ref<Kestro_CarController> kestro_Car;
  engine::Ref<Tarn_FixFloatingOrigin> _fixFloatingOrigin;
  engine::Coroutine spawnRoutine;
  bool isMultiplayer = false;
  bool isMainMenuClick = false;
  bool countdownStarted = false;
  bool paused = false;

  bool IsGameStarted() const { return _isGameStarted; }
  Tarn_PlayerHandler* Player() const { return _player.Get(); }
  platform::mp::NetworkView* OwnerMap() const { return _ownerMap.Get(); }
  const std::vector<engine::Ref<platform::mp::NetworkView>>& Players() const { return _players; }
  tarn::Linker* Linker() const;
  glm::vec3 lastPos() const { return _lastPos; }

  // ---- operations ----
  void Init();
  void Init(const std::string& targetPlayerCarKey);
  // Appends the view; a view id from 50000 in a room also marks the room not loaded.
  void AddPlayer(platform::mp::NetworkView* playerView);
  void ExitPlayer(Tarn_PlayerHandler* player);
  void ExitPlayerBtn(bool online);
  void PlayerCrashed(Tarn_PlayerHandler* player);
  void MainMenu(InterstitialTriggerType trigger);
  void DefaultMainMenu() { DefaultMainMenu(-1); }
  void DefaultMainMenu(int tleItem);
  bool RestartGame() { return Restart(true, true); }
  bool Restart(bool allowAds, bool sendAnalytics);
  void AnalyticEventRestart(int tleItems);
  void Paused();
  bool IsConnectionLost() const;

  // Moves the spawn point `gap` metres behind the rearmost car of the race list, 2 m
  // higher: along z on a straight road, along the road path on a path map. Nothing
  // moves while the list holds no car.
  void PlaceSpawnBehindOthers(float gap);
  // The local car: created through the room client at the pose, handed to the vehicle
  // kit and announced. A key the catalogue lacks takes its default car.
  void SpawnPlayerCar(const std::string& key, const glm::vec3& position, const glm::quat& rotation,
                      float velocityZ, bool warmUp);
  // What the result-screen exit reports: CrashCar, RaceMode or Home.
  FinishedType MainMenuFinishType() const;
  // The money a restart reports: none in a live event or a career run.
  int RestartAnalyticMoney() const;
  // Times the spawn asked the floating origin again for the master's chunk this run.
  int MasterChunkRequests() const { return _masterChunkRequests; }

  // ---- network entry points ----
  void OnEventReceived(const platform::mp::EventData& data);
  void OnClientStateChanged(platform::mp::ClientState previous, platform::mp::ClientState state);
  // The remote procedure "SetOwner": the view with that id owns the map.
  void SetOwner(int viewId);
  // Whether `sender` may name the owner through view `viewId`: its owner or the master.
  bool MayNameOwner(int viewId, int sender) const;
  void OnPlayerEnteredRoom(const platform::mp::Player& newPlayer) override;
  void OnPlayerLeftRoom(const platform::mp::Player& player) override;
  void OnDisconnected(platform::mp::DisconnectCause cause) override;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return true; }

 protected:
  bool _isGameStarted = false;
  engine::Ref<Tarn_PlayerHandler> _player;
  engine::Ref<platform::mp::NetworkView> _ownerMap;
  std::vector<engine::Ref<platform::mp::NetworkView>> _players;

 private:
  void DropFromPeer(int sender, const std::string& kind, const std::string& line);
  Tarn_FixFloatingOrigin* FloatingOrigin();
  bool IfIsCompetitiveMode();
  void LeaveAfterLostConnection();
  void SetUIAlpha(float alpha);
  void RemoveDestroyedPlayers();
  bool GameOverPanelShown() const;
  bool AllPlayersReady() const;
  void UnblockCar();
  void OnFinished();
  void FinalizeFinish(const std::string& nickName, const std::vector<std::string>& order);
  platform::mp::NetworkView* OwnView() const;

  engine::Task<> WaitForSceneReady();
  engine::Task<> SpawnCar(std::string key);
  engine::Task<> CompetitiveRace(std::string key);
  engine::Task<> DelayCheckLeft();
  engine::Task<> RegisterFinish();

  glm::vec3 _lastPos{0.0f};
  int _masterChunkRequests = 0;
  engine::Subscription _eventSubscription;
  engine::Subscription _stateSubscription;
  engine::Subscription _finishSubscription;
  engine::Subscription _countdownSubscription;
};

}  // namespace tarn
