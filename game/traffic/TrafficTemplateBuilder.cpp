/*
 * Turns authored car models into templates that can be instantiated by path. RegisterTemplates
 * checks each model and registers a closure that calls Build, which assembles physics, network
 * sync, visible parts, trigger and sound under one inactive root. The path list, meshes and
 * materials sit in one application-wide state, so cars of the same model share their assets.
 * TemplatePaths is empty until a registration has succeeded.
 */
#include "game/traffic/TrafficTemplateBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/scene/road/FloatingOriginTracker.h"
#include "game/traffic/Tarn_TrafficCar.h"
#include "game/traffic/ai/PhotonTrafficRigidbodyView.h"
#include "game/vehicle/effects/CarBlobShadow.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

namespace {

using engine::GameObject;

constexpr const char* kLitShader = "Lit";

// Reached through engine::Statics. The paths keep the authored order of the accepted models, which
// the pool builder's rotation follows; meshes and materials are created on first use.
struct TrafficTemplatesState {
  std::vector<std::string> paths;
  // Shared by every car of the application, as mesh and material assets are.
  std::map<std::string, engine::MeshPtr, std::less<>> meshes;
  engine::MaterialPtr paint, tyre;
};

// A box of `size` centred on the origin, one mesh per name in the application.
engine::MeshPtr BoxMesh(const std::string& name, glm::vec3 size) {
  TrafficTemplatesState& state = engine::Statics<TrafficTemplatesState>();
  // The name alone is the key: a second call with another size would get the first mesh back.
  // Callers therefore put the model name in it, and RegisterTemplates refuses a repeated model
  // name.
  if (auto it = state.meshes.find(name); it != state.meshes.end()) return it->second;
  engine::MeshPtr mesh = engine::CreateBoxMesh(name, size);
  state.meshes.emplace(name, mesh);
  return mesh;
}

// The slot is a reference into the shared state, so the first call fills it for later cars; the
// name matters only at that first call.
engine::MaterialPtr SharedMaterial(engine::MaterialPtr& slot, const char* name) {
  if (!slot) {
    slot = engine::Material::Create(kLitShader);
    slot->SetName(name);
  }
  return slot;
}

bool Positive(float value) { return std::isfinite(value) && value > 0.0f; }

// The solid box from the road up; the drive sets the velocity, so it slides on a
// surface without friction.
engine::BoxCollider* AddBody(GameObject* root, const TrafficCarModel& model) {
  auto* box = root->AddComponent<engine::BoxCollider>();
  // The pivot is at road level: a body 1.4 m high is centred at 0.7 and spans 0 to 1.4.
  box->SetCenter({0.0f, model.bodySize.y * 0.5f, 0.0f});
  box->SetSize(model.bodySize);
  if (auto material =
          engine::Resources::Load<engine::PhysicMaterial>(TrafficTemplateBuilder::BodyMaterialPath)) {
    box->SetSharedMaterial(material);
  } else {
    engine::Debug::LogError(std::string("[TrafficTemplateBuilder] no physic material at ") +
                            TrafficTemplateBuilder::BodyMaterialPath + ": " + model.name +
                            " keeps the default surface");
  }
  return box;
}

// A trigger a little larger than the body on a layer of its own, raised off the road.
engine::BoxCollider* AddVolume(GameObject* root, const TrafficCarModel& model) {
  constexpr float margin = TrafficTemplateBuilder::VolumeMargin, lift = TrafficTemplateBuilder::VolumeLift;
  // Width and length grow by the margin on both sides, while the bottom rises by the lift and the
  // top passes the roof by the margin. For example, a lift of 0.3 and a margin of 0.1 on a body
  // 1.4 high give a height of 1.2, spanning 0.3 to 1.5.
  const glm::vec3 size{model.bodySize.x + 2.0f * margin, model.bodySize.y - lift + margin,
                       model.bodySize.z + 2.0f * margin};
  // A layer is set on a game object, not on a collider, so the trigger needs a child of its own.
  GameObject* volume =
      TrafficTemplateBuilder::AddChild(root, TrafficTemplateBuilder::VolumeName,
                                       engine::LayerMask::NameToLayer(TrafficTemplateBuilder::VolumeLayer),
                                       {0.0f, lift + size.y * 0.5f, 0.0f});
  auto* box = volume->AddComponent<engine::BoxCollider>();
  box->SetIsTrigger(true);
  box->SetSize(size);
  return box;
}

// Front left, front right, rear left, rear right; each turns about its own x axis.
std::vector<engine::Ref<engine::Transform>> AddWheels(GameObject* root, const TrafficCarModel& model,
                                                      int layer) {
  TrafficTemplatesState& state = engine::Statics<TrafficTemplatesState>();
  // Height and length are both the diameter, and the box is centred on its origin, so the wheel
  // spins about its own middle.
  const engine::MeshPtr mesh =
      BoxMesh(model.name + "Wheel", {model.wheelWidth, 2.0f * model.wheelRadius, 2.0f * model.wheelRadius});
  const float x = model.track * 0.5f, z = model.wheelBase * 0.5f;
  struct Place {
    const char* name;
    glm::vec3 at;
  };
  // One radius up, the wheel just touches the road. A track of 1.6 and a wheel base of 2.8 put the
  // front left wheel at x = -0.8, z = 1.4.
  const Place places[] = {{"Wheel_FL", {-x, model.wheelRadius, z}},
                          {"Wheel_FR", {x, model.wheelRadius, z}},
                          {"Wheel_RL", {-x, model.wheelRadius, -z}},
                          {"Wheel_RR", {x, model.wheelRadius, -z}}};
  std::vector<engine::Ref<engine::Transform>> wheels;
  for (const Place& place : places) {
    GameObject* wheel = TrafficTemplateBuilder::AddChild(root, place.name, layer, place.at);
    wheel->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    wheel->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(SharedMaterial(state.tyre, "TrafficTyre"));
    wheels.emplace_back(wheel->transform());
  }
  return wheels;
}

engine::AudioSource* AddEngineSound(GameObject* root, const TrafficCarModel& model,
                                    const engine::AudioClip*& clipOut) {
  auto* source = root->AddComponent<engine::AudioSource>();
  const engine::AudioClipPtr clip = engine::AudioClip::Load(model.engineSound);
  // A missing clip is no reason to drop the car: the source is still added and returned, just
  // without a sound.
  if (!clip)
    engine::Debug::LogWarning("[TrafficTemplateBuilder] no engine sound at " + model.engineSound + " for " +
                              model.name);
  clipOut = clip.get();
  source->SetClip(clip);
  source->SetLoop(true);
  source->SetPlayOnAwake(false);  // the car plays it while it is active
  source->SetVolume(TrafficTemplateBuilder::EngineVolume);
  source->SetPitch(model.enginePitch);
  source->SetSpatialBlend(1.0f);
  source->SetMinDistance(TrafficTemplateBuilder::EngineMinDistance);
  source->SetMaxDistance(TrafficTemplateBuilder::EngineMaxDistance);
  return source;
}

}  // namespace

// Reports the first problem met. The body size is checked before the wheels because it serves as
// their limit.
std::string TrafficCarModel::Problem() const {
  if (name.empty()) return "a model without a name";
  if (!Positive(bodySize.x) || !Positive(bodySize.y) || !Positive(bodySize.z)) return "a body without a size";
  // The look-ahead box of Tarn_TrafficCar spans 0.5 to 1.5 m above the pivot, so a body that
  // stayed below it would go unnoticed by the follower.
  if (bodySize.y < TrafficTemplateBuilder::MinBodyHeight)
    return "a body lower than the look-ahead of the car behind it";
  if (!Positive(mass)) return "no mass";
  if (!Positive(wheelRadius) || !Positive(wheelWidth) || 2.0f * wheelRadius > bodySize.y) return "bad wheels";
  // The limits are inclusive: a track exactly as wide as the body passes.
  if (!Positive(wheelBase) || wheelBase > bodySize.z || !Positive(track) || track > bodySize.x)
    return "wheels outside the body";
  if (!Positive(enginePitch)) return "no engine pitch";
  return {};
}

std::string TrafficTemplateBuilder::TemplatePath(std::string_view name) {
  return PathPrefix + std::string(name);
}

const std::vector<std::string>& TrafficTemplateBuilder::TemplatePaths() {
  return engine::Statics<TrafficTemplatesState>().paths;
}

GameObject* TrafficTemplateBuilder::Build(const TrafficCarModel& model) {
  const int layer = engine::LayerMask::NameToLayer(CarLayer);
  GameObject* root = GameObject::Create(model.name);
  // Set before any component is added, so none of them wakes while its references are still unset.
  // Build returns the root still inactive.
  root->SetActive(false);
  root->SetLayer(layer);

  auto* body = root->AddComponent<engine::Rigidbody>();
  body->SetMass(model.mass);
  engine::BoxCollider* solid = AddBody(root, model);
  auto* tracker = root->AddComponent<FloatingOriginTracker>();
  // The tracker, the network sync and the car all get this one rigidbody, so each acts on the same
  // motion.
  tracker->Rigidbody = body;
  tracker->IsTraffic = true;
  // The master owns the traffic; every client's copy follows its stream.
  auto* view = root->AddComponent<platform::mp::NetworkView>();
  auto* sync = root->AddComponent<PhotonTrafficRigidbodyView>();
  sync->m_Body = body;
  view->ObservedComponents.emplace_back(sync);

  TrafficTemplatesState& state = engine::Statics<TrafficTemplatesState>();
  // Raised by half the height because the mesh is centred on its origin; this lines it up with the
  // solid box.
  GameObject* shell =
      TrafficTemplateBuilder::AddChild(root, "Body", layer, {0.0f, model.bodySize.y * 0.5f, 0.0f});
  shell->AddComponent<engine::MeshFilter>()->SetSharedMesh(BoxMesh(model.name + "Body", model.bodySize));
  shell->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(SharedMaterial(state.paint, "TrafficPaint"));

  auto* car = root->AddComponent<Tarn_TrafficCar>();
  car->rigid = body;
  car->bodyCollider = solid;
  car->triggerCollider = AddVolume(root, model);
  car->wheelModels = AddWheels(root, model, layer);
  car->engineSoundSource = AddEngineSound(root, model, car->engineSound);
  CarBlobShadow::AddTo(root, model.bodySize);
  return root;
}

int TrafficTemplateBuilder::RegisterTemplates() {
  std::vector<std::string>& paths = engine::Statics<TrafficTemplatesState>().paths;
  // Cleared before loading, so a failed load leaves the list empty and the next pool build tries
  // to register again.
  paths.clear();
  const auto data = engine::Resources::Load<TrafficCarsData>(TrafficCarsData::AssetPath);
  if (!data || data->Cars.empty()) {
    engine::Debug::LogError("[TrafficTemplateBuilder] no traffic car models at " +
                            std::string(TrafficCarsData::AssetPath) + ": the roads stay empty");
    return 0;
  }
  for (const TrafficCarModel& model : data->Cars) {
    std::string path = TemplatePath(model.name);
    // Checked before the duplicate test: a faulty model does not take its name, so a later valid
    // one with the same name can still be registered.
    if (const std::string problem = model.Problem(); !problem.empty()) {
      engine::Debug::LogError("[TrafficTemplateBuilder] traffic car '" + model.name +
                              "' left out: " + problem);
      continue;
    }
    if (std::find(paths.begin(), paths.end(), path) != paths.end()) {
      engine::Debug::LogError("[TrafficTemplateBuilder] traffic car '" + model.name +
                              "' authored twice: the first is kept");
      continue;
    }
    // The model is captured by value because the closure can be called after data, a local here,
    // has gone. The path is moved into the list only once this call has used it.
    engine::Resources::RegisterTemplate(path, [model]() -> GameObject* { return Build(model); });
    paths.push_back(std::move(path));
  }
  return static_cast<int>(paths.size());
}

GameObject* TrafficTemplateBuilder::AddChild(GameObject* parent, const std::string& name, int layer,
                                             glm::vec3 localPosition) {
  GameObject* go = GameObject::Create(name);
  go->SetLayer(layer);
  go->transform()->SetParent(parent->transform(), false);
  // Set after parenting, so the position is measured from the parent.
  go->transform()->SetLocalPosition(localPosition);
  return go;
}

}  // namespace tarn
