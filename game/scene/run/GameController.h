#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/base/AnalyticsEnums.h"
#include "platform/multiplayer/Client.h"

namespace tarn::engine {
class Camera;
}

namespace tarn {

class CarRoot;
class DroneController;
class Kestro_Camera;
class Linker;
class Tarn_CarCamera;
class OnlineRoomInfoPanel;
class Tarn_PlayerHandler;

// The scene's rain: it falls around the camera it is given, which follows the view in use.
class RainScript : public engine::Component {
 public:
  engine::Ref<engine::Camera> _camera;
  void SetCamera(engine::Camera* camera);
  engine::Camera* Camera() const;
  bool WantsFrameCallbacks() const override { return false; }
};

// The per-scene state of a driving scene: the mode and map played, the run's clock,
// the camera view, the cars present, and the analytics of a run's start and end. It
// switches between the car cameras and the drone and keeps the in-room player panel
// up to date from the room client's callbacks.
class GameController : public engine::Component, public platform::mp::CallbackTarget {
 public:
  // One car in the scene and the room player who controls its network view.
  struct PlayerInfo {
    engine::Ref<tarn::CarRoot> carRoot;
    std::optional<platform::mp::Player> player;
  };

  using SetModeEvent = engine::Event<ModeType, Tarn_PlayerHandler*>;
  static SetModeEvent& SetMode();
  engine::Event<FinishedType> FinishType;
  engine::Event<> OnCameraModeChanged;  // raised at the end of every camera-mode change

  // ---- scene settings ----
  tarn::TraceName _traceName = tarn::TraceName::None;
  std::string moneyFly;  // template path of the money pop-up
  engine::Ref<DroneController> drone;
  engine::Ref<engine::GameObject> loadPanel;
  engine::Ref<Kestro_Camera> mainCarCamera;
  engine::Ref<tarn::Tarn_CarCamera> topCarCamera;
  engine::Ref<engine::Camera> _additionalCamera;
  int maxCameraType = 3;
  int currentCamera = 0;                                   // 0 chase, 1 hood, 2 top
  engine::Ref<engine::GameObject> cameraBtn, topPanelBtn;  // not used by the game
  engine::Ref<RainScript> rainScript;

  tarn::TraceName TraceName() const { return _traceName; }
  Kestro_Camera* MainCarCamera() const { return mainCarCamera.Get(); }
  DroneController* Drone() const { return drone.Get(); }
  const std::vector<PlayerInfo>& Players() const { return playerInfo; }
  tarn::Linker* Linker() const;

  void Init();
  void SendFinishAnalytic(FinishedType type, int money, platform::mp::DisconnectCause cause, int tleItems);
  // Appends, without a duplicate check.
  void AddPlayer(tarn::CarRoot* carRoot, const platform::mp::Player* player);
  void ShowLoadPanel();
  void AddMoneyFly(int count);
  void ChangeCameraMode();
  void StatusDrone(bool status);
  void ActiveMainCamera();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

  void OnDisconnected(platform::mp::DisconnectCause cause) override;
  void OnJoinedRoom() override;
  void OnPlayerEnteredRoom(const platform::mp::Player& newPlayer) override;
  void OnPlayerLeftRoom(const platform::mp::Player& otherPlayer) override;

 protected:
  std::vector<PlayerInfo> playerInfo;
  bool _isPlaying = false;
  float _playtime = 0.0f;  // s of scaled time
  ModeType _currentModeType = ModeType::Offline;
  int _currentCameraType = 1;  // 1 outside view, 0 hood view
  int _currentCareerLevel = 0;

 private:
  void OnPlayerSpawned(Tarn_PlayerHandler* player);
  void OnPlayerCarSpawned(tarn::CarRoot* car);
  void SendStartAnalytics(Tarn_PlayerHandler* player, const std::string& carKey);
  InviteInRoomType StartSource();
  // The in-room player panel; null (with a warning when the main UI lacks it) when absent.
  OnlineRoomInfoPanel* RoomInfoPanel() const;
  void InitRoomInfoPanel();
  tarn::CarRoot* LocalCar() const;

  engine::Subscription _changedCamera, _freeRoomCarSpawned, _playerSpawned;
  bool _callbacksAdded = false;
};

}  // namespace tarn
