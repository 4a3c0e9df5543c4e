/*
 * Spawns the local player's car in a free-roam scene and puts a car back at a random spawn point
 * on request. Start initialises the game controller and fades the sound in, then launches a
 * coroutine that waits for the room, picks a point, resolves the selected car and instantiates it
 * over the network. The new car is announced through the shared OnCarSpawned event, from which
 * GameController sends its start analytics. RespawnCar stands apart from that sequence and only
 * shares the choice of a spawn point with it.
 */
#include "game/scene/run/FreeRoomController.h"

#include <algorithm>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/device/Random.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/network/RoomProtocol.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/SoundFader.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro.h"
#include "game/vehicle/Kestro_CarController.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

namespace mp = platform::mp;

namespace {
struct FreeRoomControllerEvents {
  FreeRoomController::CarSpawnedEvent onCarSpawned;
};
}  // namespace

FreeRoomController::CarSpawnedEvent& FreeRoomController::OnCarSpawned() {
  return engine::Statics<FreeRoomControllerEvents>().onCarSpawned;
}

tarn::Linker* FreeRoomController::Linker() const { return tarn::Linker::Instance(); }

void FreeRoomController::Awake() {
  if (tarn::Linker* linker = Linker())
    if (SoundFader* fader = linker->SoundFader.Get()) fader->Init();
}

void FreeRoomController::Start() {
  onlineMode = AdditionalParamsService::ItsOnline();
  if (tarn::Linker* linker = Linker()) {
    // Init comes before the spawn routine because it records the mode that the start analytics
    // read once OnCarSpawned is raised.
    if (GameController* game = linker->GameController.Get()) game->Init();
    if (SoundFader* fader = linker->SoundFader.Get()) fader->FadeFromSilent();
  }
  engine::StartCoroutine(*this, SpawnRoutine());
}

engine::Transform* FreeRoomController::RandomSpawnPoint() const {
  if (spawnLocation.empty()) return nullptr;
  // An unset entry in the list comes back as null, just as an empty list does, so callers cover
  // both with one test.
  return spawnLocation[static_cast<std::size_t>(
                           engine::Random::Range(0, static_cast<int>(spawnLocation.size())))]
      .Get();
}

engine::Task<> FreeRoomController::SpawnRoutine() {
  // The car is made through the network, so a connection alone is not enough; the routine holds
  // until the client is also in a room, and it has no timeout.
  co_await engine::WaitUntil([] { return mp::Network::IsConnectedAndReady() && mp::Network::InRoom(); });
  engine::Transform* point = RandomSpawnPoint();
  if (point == nullptr) {
    engine::Debug::LogError("[FreeRoomController] No spawn point: no car is spawned", this);
    co_return;
  }
  CarDataChecker* checker = CarDataChecker::instance();
  const std::shared_ptr<CarData> catalogue = checker != nullptr ? checker->AllCars : nullptr;
  if (!catalogue || catalogue->AllCars().empty()) {
    engine::Debug::LogError("[FreeRoomController] No car catalogue: no car is spawned", this);
    co_return;
  }
  std::string key;
  if (const CarSelectedHandlerService* selection = ServiceContext::CarSelectedHandlerService())
    key = selection->SelectedCarKey().value_or(std::string());
  CarInfo* info = nullptr;
  if (!catalogue->TryGetCarInfoByKey(key, info)) {
    // As the gameplay controller's spawn does: a car the catalogue lacks is its default car.
    engine::Debug::LogWarning(
        "[FreeRoomController] The catalogue has no car \"" + key + "\": spawning the default car", this);
    info = &catalogue->GetDefaultCarInfo();
  }
  engine::GameObject* car = mp::Network::Instantiate(info->path, point->position(), point->rotation());
  if (car == nullptr) {
    engine::Debug::LogError("[FreeRoomController] The car template \"" + info->path + "\" made nothing",
                            this);
    co_return;
  }
  player = car->GetComponent<CarRoot>();
  // The player field is filled before the event, so a listener can already read it; the argument
  // is null if the template has no CarRoot.
  OnCarSpawned().Invoke(player.Get());
  if (Kestro_CarController* controller = car->GetComponent<Kestro_CarController>())
    Kestro::RegisterPlayerVehicle(controller, true, true);
  if (mp::NetworkView* view = car->GetComponent<mp::NetworkView>()) {
    const mp::Player* owner = view->Owner();
    // Set only when the spawned car belongs to the master client; for another owner the field
    // keeps its previous value.
    if (owner != nullptr && owner->isMasterClient) ownerMap = view;
  }
  // The master client alone marks the room as loaded, and only after its car exists: each early
  // exit above leaves the property unwritten.
  if (onlineMode && mp::Network::IsMasterClient() && mp::Network::IsConnected())
    if (mp::Room* room = mp::Network::CurrentRoom()) RoomProtocol::WriteIsLoaded(*room, true);
}

void FreeRoomController::RespawnCar(Kestro_CarController* car) {
  if (car == nullptr) return;
  engine::Transform* point = RandomSpawnPoint();
  if (point == nullptr) return;
  const glm::vec3 spot = point->position();
  const glm::quat rotation = point->rotation();
  float ground = 0.0f;
  // The higher of spawn point and ground is taken, so a point below the surface does not bury the
  // car. A point at 2.0 over ground at 2.4 gives 2.4, and the lift makes it 2.9; without a ground
  // hit the point's own height counts.
  const float base = TryGetGroundHeight(spot, car, ground) ? std::max(spot.y, ground) : spot.y;
  const glm::vec3 position{spot.x, base + RespawnLift, spot.z};
  if (engine::Rigidbody* body = car->Rigid()) {
    // Both velocities are cleared so that the car does not carry its old speed and spin to the new
    // place.
    body->SetVelocity(glm::vec3(0.0f));
    body->SetAngularVelocity(glm::vec3(0.0f));
    body->SetPosition(position);
    body->SetRotation(rotation);
  }
  car->transform()->SetPositionAndRotation(position, rotation);
}

bool FreeRoomController::TryGetGroundHeight(const glm::vec3& point, const Kestro_CarController* ignored,
                                            float& height) {
  // Starting above the point lets the ray find ground that lies higher than it. For a point at
  // height 5 the ray runs from 15 down to -15.
  const glm::vec3 origin = point + engine::Vector3Up * GroundProbeHeight;
  const engine::Transform* skip = ignored != nullptr ? ignored->transform() : nullptr;
  for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(
           origin, engine::Vector3Down, GroundProbeDistance, engine::Physics::DefaultRaycastLayers,
           engine::QueryTriggerInteraction::Ignore)) {
    const engine::Collider* collider = hit.collider();
    if (collider == nullptr) continue;
    // Colliders under the ignored car are passed over, so a car standing at the spot is not
    // mistaken for the ground.
    if (skip != nullptr && collider->transform()->IsChildOf(skip)) continue;
    height = hit.point.y;
    return true;
  }
  // Written on failure as well, so the height means something only when the result is true.
  height = 0.0f;
  return false;
}

}  // namespace tarn
