#include "game/vehicle/camera/CameraRigBuilder.h"

#include "engine/audio/AudioListener.h"
#include "engine/camera/Camera.h"
#include "engine/core/Object.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderPipeline.h"
#include "game/ui/settings/CameraDist.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/camera/Kestro_Camera.h"

namespace tarn {

namespace {

// Only the scenery hides the car: cars passing between the car and the camera
// would make the view jump back and forth.
int OcclusionMask() {
  const int cars = engine::LayerMask::GetMask(
      {"Kestro_Vehicle", "Kestro_WheelCollider", "TrafficCar", "BotCar", "TrafficCarVolume"});
  return engine::Physics::DefaultRaycastLayers & ~cars;
}

}  // namespace

Kestro_Camera* CameraRigBuilder::Build() {
  // The camera announces itself when enabled; the scene manager must be there to
  // hear it, or the player's car never reaches the camera.
  Kestro_SceneManager::Instance();

  engine::GameObject* rig = engine::GameObject::Create(RigName);
  rig->SetActive(false);
  engine::GameObject* pivot = engine::GameObject::Create(PivotName);
  pivot->transform()->SetParent(rig->transform(), false);
  engine::GameObject* view = engine::GameObject::Create(CameraName);
  view->SetTag(engine::Camera::kMainCameraTag);
  view->transform()->SetParent(pivot->transform(), false);
  view->AddComponent<engine::Camera>();
  view->AddComponent<engine::UniversalAdditionalCameraData>();
  view->AddComponent<engine::AudioListener>();
  view->AddComponent<CameraDist>();

  auto* camera = rig->AddComponent<Kestro_Camera>();
  camera->occlusionLayerMask = OcclusionMask();
  rig->SetActive(true);
  return camera;
}

}  // namespace tarn
