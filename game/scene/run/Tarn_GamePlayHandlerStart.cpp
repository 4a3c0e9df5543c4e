// Starting a run: spawning the player's car and waiting for the room.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "engine/ui/Canvas.h"
#include "game/core/boot/LoadScreen.h"
#include "game/core/boot/Loading.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/connectivity/InternetTriggerConnectionHandler.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/network/RoomProtocol.h"
#include "game/player/cars/CarData.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/scene/hud/Tarn_UIGameOverPanel.h"
#include "game/scene/hud/UITimeBlocker.h"
#include "game/scene/road/RoadPath.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/DistanceHandler.h"
#include "game/scene/run/FinishRaceData.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/vehicle/Kestro.h"
#include "game/vehicle/Kestro_CarController.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

namespace {

namespace mp = platform::mp;

std::string Seconds(float seconds) { return engine::ToStringShortest(seconds); }

}  // namespace

// ---- starting a run ----

void Tarn_GamePlayHandler::Init() {
  // With no car service or no selection the key stays empty, which SpawnPlayerCar answers with the
  // default car and without a warning.
  std::string key;
  if (const CarSelectedHandlerService* cars = ServiceContext::CarSelectedHandlerService())
    key = cars->SelectedCarKey().value_or(std::string());
  Init(key);
}

void Tarn_GamePlayHandler::Init(const std::string& targetPlayerCarKey) {
  // This goes out before any waiting, so no car has been spawned for this run yet. Code that needs
  // the car has to use OnPlayerSpawned.
  OnRaceStarted().Invoke();
  if (IfIsCompetitiveMode()) {
    hasFinished = false;
    spawnRoutine = engine::StartCoroutine(*this, CompetitiveRace(targetPlayerCarKey));
  } else {
    spawnRoutine = engine::StartCoroutine(*this, SpawnCar(targetPlayerCarKey));
  }
}

// Besides returning the answer this stores it in IsCompetitiveMode. A property that is missing or
// not a bool counts as false. Without a room it returns before the assignment, and the member
// keeps its earlier value.
bool Tarn_GamePlayHandler::IfIsCompetitiveMode() {
  const mp::Room* room = mp::Network::CurrentRoom();
  if (room == nullptr) {
    engine::Debug::LogError("Some Problem whit room", this);
    return false;
  }
  const mp::Value* flag = room->CustomProperties().Find(RoomProtocol::IsCompetitiveKey);
  const bool* competitive = flag != nullptr ? flag->As<bool>() : nullptr;
  IsCompetitiveMode = competitive != nullptr && *competitive;
  return IsCompetitiveMode;
}

// Spawns the car for a run outside the competitive mode, after waiting for the scene, for the
// other cars and for the master's chunk number. The last two waits have time limits, so a silent
// peer delays the spawn but does not prevent it. The key is a copy because the coroutine outlives
// its caller's string.
engine::Task<> Tarn_GamePlayHandler::SpawnCar(std::string key) {
  co_await WaitForSceneReady();
  if (IsConnectionLost()) {
    LeaveAfterLostConnection();
    co_return;
  }

  // The count includes the local player, so 2 means that at least one other car can be expected.
  if (const mp::Room* room = mp::Network::CurrentRoom(); room != nullptr && room->PlayerCount() >= 2) {
    float clock = 0.0f;
    while (_players.empty() && !IsConnectionLost() && clock < PlayersWaitTimeout) {
      co_await engine::NextFrame();
      // Unscaled time keeps the limit running even when the time scale is zero.
      clock += engine::Time::unscaledDeltaTime();
    }
    if (_players.empty()) {
      engine::Debug::LogWarning("[Tarn_GamePlayHandler] No other player car in " +
                                    Seconds(PlayersWaitTimeout) + "s, spawning at the default point",
                                this);
    }
    // The room is read again because it may have gone during the wait. The gap grows with the
    // number of players: two give twice SpawnGapPerPlayer, three give three times, so later
    // joiners start further back.
    if (const mp::Room* now = mp::Network::CurrentRoom())
      PlaceSpawnBehindOthers(SpawnGapPerPlayer * static_cast<float>(now->PlayerCount()));
  }

  if (mp::Network::IsMasterClient()) {
    co_await engine::NextFrame();
  } else if (FloatingOrigin() != nullptr) {
    // Traffic positions are in the master's frame: wait a little for its chunk number.
    float clock = 0.0f;
    // Requests follow a fixed schedule until an answer, a lost connection or the time limit. With
    // an interval of 2 s and a limit of 5 s, for example, they would go out at about 2 s and 4 s.
    // Adding the interval to the planned time, and not to the clock, keeps frame lengths from
    // shifting the schedule.
    float nextRequest = MasterChunkRequestInterval;
    bool received = false;
    for (;;) {
      clock += engine::Time::unscaledDeltaTime();
      // Fetched again on each pass, because the object may be destroyed while the coroutine waits
      // for the next frame.
      Tarn_FixFloatingOrigin* origin = FloatingOrigin();
      if (origin == nullptr) break;
      if (clock >= nextRequest) {
        nextRequest += MasterChunkRequestInterval;
        ++_masterChunkRequests;
        origin->RequestMasterChunkIdAgain();
      }
      received = origin->MasterChunkReceived;
      if (received || IsConnectionLost() || clock >= MasterChunkWaitTimeout) break;
      co_await engine::NextFrame();
    }
    if (!received) {
      engine::Debug::LogWarning("[Tarn_GamePlayHandler] No master chunk in " +
                                    Seconds(MasterChunkWaitTimeout) + "s, spawning without it",
                                this);
    }
  }

  co_await engine::NextFrame();
  // The waits above also end when the connection is lost, so it has to be checked again before a
  // car is created.
  if (IsConnectionLost()) {
    LeaveAfterLostConnection();
    co_return;
  }
  const engine::Transform* spawn = spawnLocation.Get();
  if (spawn == nullptr) {
    engine::Debug::LogError("[Tarn_GamePlayHandler] No spawn location set, spawning at the origin", this);
    SpawnPlayerCar(key, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), minimumSpeed, false);
    co_return;
  }
  SpawnPlayerCar(key, spawn->position(), spawn->rotation(), minimumSpeed, false);
}

// Moves the spawnLocation transform itself, which SpawnCar reads afterwards. If no other car is
// left in the list, it stays where it was.
void Tarn_GamePlayHandler::PlaceSpawnBehindOthers(float gap) {
  engine::Transform* spawn = spawnLocation.Get();
  if (spawn == nullptr) return;
  // The type is written as tarn::RoadPath because the member of the same name hides it inside this
  // class. Without a usable path the straight-road rule further down applies.
  const tarn::RoadPath* road = NeedLinePath ? RoadPath.Get() : nullptr;
  if (road != nullptr && road->Path() != nullptr) {
    // A road that bends: behind along the path, the spawn's own lane and height kept,
    // facing along the road there. The rearmost car is the one least far along the
    // path from its start.
    std::optional<float> rearmost;
    for (const engine::Ref<mp::NetworkView>& entry : _players) {
      const mp::NetworkView* view = entry.Get();
      if (view == nullptr) continue;
      const float along = road->DistanceOfClosestPoint(view->transform()->position());
      // With cars at 300 and 450 along the path and a gap of 20, the smaller value wins and the
      // spawn goes to 280.
      if (!rearmost || along < *rearmost) rearmost = along;
    }
    if (!rearmost) return;
    const glm::vec3 own = spawn->position();
    const tarn::RoadPath::Frame here = road->FrameAt(road->DistanceOfClosestPoint(own));
    // The signed offset to the right of the path is taken at the old place and applied along the
    // right vector of the new one, so the lane is kept even where the road has turned.
    const float sideways = glm::dot(own - here.point, here.right);
    const float above = own.y - here.point.y;
    const tarn::RoadPath::Frame there = road->FrameAt(*rearmost - gap);
    spawn->SetPositionAndRotation(
        there.point + there.right * sideways + glm::vec3(0.0f, above + SpawnLift, 0.0f),
        engine::LookRotation(there.forward));
    return;
  }
  // Behind the rearmost car, so nobody spawns into a car that is already driving.
  const engine::Transform* rearmost = nullptr;
  for (const engine::Ref<mp::NetworkView>& entry : _players) {
    const mp::NetworkView* view = entry.Get();
    if (view == nullptr) continue;
    // On a straight road the cars drive towards +z, so the smallest z is the rearmost. Cars at z
    // 120 and 80 with a gap of 20 put the spawn at 60, with its own x kept.
    if (rearmost == nullptr || view->transform()->position().z < rearmost->position().z)
      rearmost = view->transform();
  }
  if (rearmost == nullptr) return;
  const glm::vec3 own = spawn->position();
  spawn->SetPosition({own.x, own.y + SpawnLift, rearmost->position().z - gap});
}

void Tarn_GamePlayHandler::SpawnPlayerCar(const std::string& key, const glm::vec3& position,
                                          const glm::quat& rotation, float velocityZ, bool warmUp) {
  const CarDataChecker* checker = CarDataChecker::instance();
  // The shared pointer is held to the end of the method because info points into the catalogue.
  // CarData::Load is the fallback when the checker is absent or has no catalogue.
  std::shared_ptr<CarData> catalogue = checker != nullptr ? checker->AllCars : nullptr;
  if (!catalogue) catalogue = CarData::Load();
  if (!catalogue || catalogue->AllCars().empty()) {
    engine::Debug::LogError("[Tarn_GamePlayHandler] No car catalogue, the player car cannot be spawned",
                            this);
    // Returning here, or after a failed creation below, leaves _isGameStarted untouched and raises
    // no spawn event.
    return;
  }
  CarInfo* info = nullptr;
  if (!catalogue->TryGetCarInfoByKey(key, info)) {
    info = &catalogue->GetDefaultCarInfo();
    // A new player has selected nothing yet: the default car is simply theirs.
    if (!key.empty())
      engine::Debug::LogWarning("[Tarn_GamePlayHandler] Car \"" + key +
                                    "\" is not in the catalogue, spawning the default car " +
                                    info->CarRootKey(),
                                this);
  }

  engine::GameObject* car = mp::Network::Instantiate(info->path, position, rotation, 0);
  if (car == nullptr) {
    engine::Debug::LogError("[Tarn_GamePlayHandler] The player car " + info->path + " could not be created",
                            this);
    return;
  }
  _player = car->GetComponent<Tarn_PlayerHandler>();
  curentPlayer = car->GetComponent<mp::NetworkView>();
  // The master's own car becomes the owner view right away; on another client this method leaves
  // _ownerMap alone.
  if (mp::Network::IsMasterClient()) _ownerMap = curentPlayer.Get();

  Tarn_PlayerHandler* player = Player();
  if (player != nullptr && NeedLinePath) player->roadPath = RoadPath.Get();

  kestro_Car = car->GetComponent<Kestro_CarController>();
  engine::Rigidbody* body = kestro_Car ? kestro_Car->Rigid() : car->GetComponent<engine::Rigidbody>();
  // Along the spawn's forward: +z on a straight road, along the path on one that bends.
  if (body != nullptr) body->SetVelocity(rotation * glm::vec3(0.0f, 0.0f, velocityZ));

  // The flag reads true when collisions damage the car.
  if (player != nullptr) player->canCrash = AdditionalParamsService::NoDamage();

  SetUIAlpha(1.0f);
  if (LoadScreen* screen = LoadScreen::Instance()) screen->Hide();

  if (Kestro_CarController* controller = kestro_Car.Get()) {
    Kestro::RegisterPlayerVehicle(controller, true, true);
    // A competitive start passes true here and the car is held until the countdown ends; SpawnCar
    // passes false, so the car can be driven at once.
    controller->OverrideControl = warmUp;
  }

  // Only the connected master of an online game marks the room as loaded, and only now that its
  // car exists.
  if (onlineMode && mp::Network::IsMasterClient() && mp::Network::IsConnected()) {
    if (mp::Room* room = mp::Network::CurrentRoom()) RoomProtocol::WriteIsLoaded(*room, true);
  }

  // Set before the event, so subscribers to OnPlayerSpawned already find the run started. It is
  // also set for a car without a player handler, which gets an error and no event.
  _isGameStarted = true;
  if (player == nullptr) {
    engine::Debug::LogError("[Tarn_GamePlayHandler] The player car " + info->path + " has no player handler",
                            this);
    return;
  }
  OnPlayerSpawned().Invoke(player);
}

void Tarn_GamePlayHandler::AddPlayer(mp::NetworkView* playerView) {
  if (playerView == nullptr) return;
  _players.emplace_back(playerView);
  // The view is in the list by now in any case. Only a view id from MinimumRoomObjectViewId
  // upwards, on a connected client in a room, goes on to reset the room's loaded flag.
  if (playerView->ViewID() < MinimumRoomObjectViewId) return;
  if (!mp::Network::IsConnected()) return;
  if (mp::Room* room = mp::Network::CurrentRoom()) RoomProtocol::WriteIsLoaded(*room, false);
}

void Tarn_GamePlayHandler::RemoveDestroyedPlayers() {
  // A Ref tests false once its object is gone, so this removes exactly the dead entries and keeps
  // the order of the rest.
  std::erase_if(_players, [](const engine::Ref<mp::NetworkView>& view) { return !view; });
}

}  // namespace tarn
