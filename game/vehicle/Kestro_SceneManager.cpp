/*
 * Keeps track of the player's car, camera and canvas and of the live cars by listening to spawn
 * and destroy events. Awake subscribes and applies the settings, Start launches the terrain scan,
 * and Update notices a changed player car and raises the vehicle event. The RegisterPlayer
 * overloads and the spawn handler all end in the one-argument RegisterPlayer, which also points
 * the camera at the car. The two outgoing events live in a static record outside the component, so
 * listeners can subscribe without holding a manager.
 */
#include "game/vehicle/Kestro_SceneManager.h"

#include <algorithm>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Events.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/hud/Kestro_UIManager.h"

namespace tarn {

namespace {

struct Kestro_SceneManagerEvents {
  engine::Event<> behaviorChanged;
  engine::Event<> vehicleChanged;
};

Kestro_SceneManagerEvents& Events() { return engine::Statics<Kestro_SceneManagerEvents>(); }

}  // namespace

Kestro_SceneManager::Kestro_SceneManager() = default;
Kestro_SceneManager::~Kestro_SceneManager() = default;

engine::Event<>& Kestro_SceneManager::OnBehaviorChanged() { return Events().behaviorChanged; }
engine::Event<>& Kestro_SceneManager::OnVehicleChanged() { return Events().vehicleChanged; }

void Kestro_SceneManager::Awake() {
  _subscriptions.push_back(Kestro_Events::OnKestroCameraSpawned().Subscribe(
      [this](Kestro_Camera* camera) { activePlayerCamera = camera; }));
  _subscriptions.push_back(Kestro_Events::OnKestroSpawned().Subscribe([this](Kestro_CarController* car) {
    // A car that announces its spawn again is not listed twice, but it can still become the player
    // below.
    const bool known =
        std::any_of(allVehicles.begin(), allVehicles.end(),
                    [car](const engine::Ref<Kestro_CarController>& v) { return v.Get() == car; });
    if (!known) allVehicles.emplace_back(car);
    if (registerLastVehicleAsPlayer) RegisterPlayer(car);
  }));
  _subscriptions.push_back(Kestro_Events::OnKestroDestroyed().Subscribe([this](Kestro_CarController* car) {
    auto it = std::find_if(allVehicles.begin(), allVehicles.end(),
                           [car](const engine::Ref<Kestro_CarController>& v) { return v.Get() == car; });
    if (it != allVehicles.end()) allVehicles.erase(it);
  }));
  _subscriptions.push_back(Kestro_Events::OnKestroUISpawned().Subscribe(
      [this](Kestro_UIManager* canvas) { activePlayerCanvas = canvas; }));

  Kestro_Settings* settings = Kestro_Settings::Instance();
  // The subscriptions come before this exit, so cars and cameras are tracked even when the
  // settings resource is missing.
  if (settings == nullptr) return;
  if (settings->useTelemetry) {
    if (const engine::Template* panel = engine::Resources::LoadTemplate(settings->KestroTelemetry))
      engine::Instantiate(*panel, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  }
  if (settings->overrideFixedTimeStep) engine::Time::SetFixedDeltaTime(settings->fixedTimeStep);
}

void Kestro_SceneManager::Start() {
  engine::StartCoroutine(*this, ScanTerrains());
  if (engine::Application::Require().platform() == engine::RuntimePlatform::Android) {
    if (Kestro_Settings* settings = Kestro_Settings::Instance()) settings->mobileControllerEnabled = true;
  }
}

void Kestro_SceneManager::Update() {
  if (Kestro_CarController* active = activePlayerVehicle.Get()) {
    // The event goes out before lastActivePlayerVehicle is updated, so a listener can still read
    // the previous car there. With no active car the old value stays: going from car A to none and
    // back to A raises nothing, while A to B raises one event.
    if (active != lastActivePlayerVehicle.Get()) OnVehicleChanged().Invoke();
    lastActivePlayerVehicle = active;
  }
  if (engine::Camera* main = engine::Camera::main()) activeMainCamera = main;
}

// The handlers capture this, so they must be dropped before the component goes away.
void Kestro_SceneManager::OnDestroy() { _subscriptions.clear(); }

void Kestro_SceneManager::RegisterPlayer(Kestro_CarController* vehicle) {
  activePlayerVehicle = vehicle;
  if (Kestro_Camera* camera = activePlayerCamera.Get()) camera->SetTarget(vehicle);
}

void Kestro_SceneManager::RegisterPlayer(Kestro_CarController* vehicle, bool isControllable) {
  // Control is set before registration, so the car is already in the wanted state when the camera
  // receives it.
  if (vehicle != nullptr) vehicle->SetCanControl(isControllable);
  RegisterPlayer(vehicle);
}

void Kestro_SceneManager::RegisterPlayer(Kestro_CarController* vehicle, bool isControllable,
                                         bool engineState) {
  if (vehicle != nullptr) {
    vehicle->SetCanControl(isControllable);
    vehicle->SetEngine(engineState);
  }
  RegisterPlayer(vehicle);
}

void Kestro_SceneManager::DeRegisterPlayer() {
  // Control is taken away first because the car can no longer be reached through the handle once
  // it is cleared.
  if (Kestro_CarController* active = activePlayerVehicle.Get()) active->SetCanControl(false);
  activePlayerVehicle = nullptr;
  if (Kestro_Camera* camera = activePlayerCamera.Get()) camera->RemoveTarget();
}

// Writes the shared settings before raising the event, so listeners that ask for the selected
// preset get the new one. The override flag must be on, or SelectedBehaviorType returns null
// whatever the index. The index is not checked here; that method rejects one out of range.
void Kestro_SceneManager::SetBehavior(int behaviorIndex) {
  if (Kestro_Settings* settings = Kestro_Settings::Instance()) {
    settings->overrideBehavior = true;
    settings->behaviorSelectedIndex = behaviorIndex;
  }
  OnBehaviorChanged().Invoke();
}

void Kestro_SceneManager::ChangeCamera() {
  if (Kestro_Camera* camera = activePlayerCamera.Get()) camera->ChangeCamera();
}

void Kestro_SceneManager::Transport(const glm::vec3& position, const glm::quat& rotation) {
  Transport(activePlayerVehicle.Get(), position, rotation);
}

void Kestro_SceneManager::Transport(Kestro_CarController* vehicle, const glm::vec3& position,
                                    const glm::quat& rotation) {
  if (vehicle == nullptr) return;
  // Both velocities are cleared so the car does not carry its old motion to the new pose. A car
  // without a body is moved through its transform instead.
  if (engine::Rigidbody* body = vehicle->Rigid()) {
    body->SetVelocity(glm::vec3(0.0f));
    body->SetAngularVelocity(glm::vec3(0.0f));
    body->SetPosition(position);
    body->SetRotation(rotation);
  } else {
    vehicle->transform()->SetPositionAndRotation(position, rotation);
  }
  for (const auto& wheel : vehicle->AllWheelColliders()) {
    if (Kestro_WheelCollider* w = wheel.Get()) {
      if (engine::WheelCollider* collider = w->WheelCollider()) collider->motorTorque = 0.0f;
    }
  }
}

// Runs as a coroutine across several physics steps and fills one record per active terrain. If it
// ends early, terrainsInitialized keeps its value, so readers should check that flag before using
// the records.
engine::Task<> Kestro_SceneManager::ScanTerrains() {
  if (terrains.empty()) co_return;
  co_await engine::WaitForFixedUpdate();
  allTerrains.clear();
  for (engine::Terrain* t : engine::Terrain::activeTerrains()) allTerrains.emplace_back(t);
  co_await engine::WaitForFixedUpdate();
  if (allTerrains.empty()) co_return;
  // Replaces the records set in the scene with blank ones that match allTerrains index for index.
  // A terrain skipped below keeps a blank record at its index, with zero sizes and no layers.
  terrains.assign(allTerrains.size(), Terrains{});
  for (std::size_t i = 0; i < allTerrains.size(); ++i) {
    engine::Terrain* terrain = allTerrains[i].Get();
    if (terrain == nullptr) continue;
    const engine::TerrainDataPtr& data = terrain->terrainData();
    if (!data) {
      engine::Debug::LogError(
          "Terrain data of the " + terrain->gameObject()->name() + " is missing! Check the terrain data...",
          terrain);
      co_await engine::NextFrame();
      continue;
    }
    Terrains& record = terrains[i];
    record.terrain = terrain;
    record.mTerrainData = data;
    record.alphamapWidth = data->alphamapWidth;
    record.alphamapHeight = data->alphamapHeight;
    record.mSplatmapData = data->GetAlphamaps(0, 0, data->alphamapWidth, data->alphamapHeight);
    // The sizes are widened before multiplying so a large map cannot overflow int. A 512 × 512 map
    // has 262144 cells, so 1048576 weights give 4 layers; a map with no cells gives 0 and avoids a
    // division by zero.
    const std::size_t cells =
        static_cast<std::size_t>(data->alphamapWidth) * static_cast<std::size_t>(data->alphamapHeight);
    const std::size_t layers = cells == 0 ? 0 : record.mSplatmapData.size() / cells;  // whole layers only
    record.mNumTextures = static_cast<float>(layers);
  }
  terrainsInitialized = true;
}

}  // namespace tarn
