#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "game/remote/AnalyticsEnums.h"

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
class Tarn_GamePlayHandler : public engine::Component {
 public:
  static constexpr const char* FinishKey = "FinishOrder";
  static constexpr float PlayersWaitTimeout = 10.0f;         // s
  static constexpr float MasterChunkWaitTimeout = 6.0f;      // s
  static constexpr float MasterChunkRequestInterval = 2.0f;  // s
  static constexpr int MinimumRoomObjectViewId = 50000;      // views from here mark the room as loading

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
  bool isMultiplayer = false;
  bool isMainMenuClick = false;
  bool countdownStarted = false;
  bool paused = false;

  bool IsGameStarted() const { return _isGameStarted; }
  Tarn_PlayerHandler* Player() const { return _player.Get(); }
  platform::mp::NetworkView* OwnerMap() const { return _ownerMap.Get(); }
  const std::vector<engine::Ref<platform::mp::NetworkView>>& Players() const { return _players; }
  tarn::Linker* Linker() const;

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

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  bool _isGameStarted = false;
  engine::Ref<Tarn_PlayerHandler> _player;
  engine::Ref<platform::mp::NetworkView> _ownerMap;
  std::vector<engine::Ref<platform::mp::NetworkView>> _players;
};

}  // namespace tarn
