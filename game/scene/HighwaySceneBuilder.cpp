#include "game/scene/HighwaySceneBuilder.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/camera/Camera.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/base/TraceData.h"
#include "game/core/ads/GadsmeSceneObjects.h"
#include "game/events/modes/TleSceneObjects.h"
#include "game/events/room/EventItemSpawner.h"
#include "game/events/room/EventRoomTemplates.h"
#include "game/events/room/EventVisibleObjects.h"
#include "game/modes/TrafficModeController.h"
#include "game/modes/career/CareerSceneObjects.h"
#include "game/modes/hunting/HuntingSceneObjects.h"
#include "game/modes/police/ChaseSceneObjects.h"
#include "game/modes/police/PatrolSceneObjects.h"
#include "game/scene/RaceScreensBuilder.h"
#include "game/scene/drift/MoneyFly.h"
#include "game/scene/hud/CarUiBuilder.h"
#include "game/scene/hud/CarUiManager.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/RoomPanelsBuilder.h"
#include "game/scene/hud/Tarn_UIGameOverPanel.h"
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"
#include "game/scene/road/CircleRoad.h"
#include "game/scene/road/LinesData.h"
#include "game/scene/road/PhysicRoadReseter.h"
#include "game/scene/road/RoadPath.h"
#include "game/scene/road/RoadPathLinker.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/SceneInitializer.h"
#include "game/scene/run/SoundFader.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/world/DroneController.h"
#include "game/scene/world/SceneDecor.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/Tarn_RoadPooling.h"
#include "game/traffic/TrafficContainer.h"
#include "game/traffic/TrafficPoolBuilder.h"
#include "game/ui/settings/SettingsSceneObjects.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/camera/CameraRigBuilder.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/effects/BlobShadowSystem.h"
#include "game/vehicle/hud/VehicleCanvasBuilder.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

namespace {

using engine::GameObject;

constexpr float kPeriod = 500.0f;  // m after which the road looks the same
// A lane centre, just past the origin; on a path map as far along the path, as far
// right of it and as high above it.
const glm::vec3 kSpawnPoint{1.75f, 0.5f, 5.0f};
constexpr float kSilentTime = 0.5f;  // s of silence before the scene's sound fades in
constexpr float kFadeTime = 1.5f;    // s of the fade
constexpr const char* kMasterVolume = "MasterVolume";
static_assert(TrafficPoolBuilder::FirstSceneViewId > HighwaySceneBuilder::GamePlayHandlerViewId,
              "the traffic's scene views leave the run controller's alone");

GameObject* Child(GameObject* parent, const std::string& name, glm::vec3 localPosition = glm::vec3(0.0f)) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->SetLocalPosition(localPosition);
  return go;
}

// A flat quad of the given size on the xz plane, facing up.
engine::MeshPtr Quad(const std::string& name, float width, float length) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = name;
  const float w = width * 0.5f, l = length * 0.5f;
  mesh->SetVertices({{-w, 0.0f, -l}, {-w, 0.0f, l}, {w, 0.0f, l}, {w, 0.0f, -l}});
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  mesh->RecalculateNormals();
  return mesh;
}

// The asphalt: one box collider the whole length of the road, its top at y = 0, and
// its surface drawn in 100 m sections, five to the 500 m after which it repeats.
void BuildRoad(GameObject* scene) {
  constexpr float start = HighwaySceneBuilder::GroundStart, end = HighwaySceneBuilder::GroundEnd;
  GameObject* road = Child(scene, "Road", {0.0f, -0.5f, (start + end) * 0.5f});
  auto* ground = road->AddComponent<engine::BoxCollider>();
  ground->SetSize({HighwaySceneBuilder::RoadWidth, 1.0f, end - start});
  if (auto asphalt = engine::Resources::Load<engine::PhysicMaterial>("Physics/Materials/Asphalt"))
    ground->SetSharedMaterial(asphalt);
  constexpr float sectionLength = 100.0f;
  const engine::MeshPtr section = Quad("RoadSection", HighwaySceneBuilder::RoadWidth, sectionLength);
  auto surface = engine::Material::Create("Lit");
  surface->SetName("Asphalt");
  for (float z = start + sectionLength * 0.5f; z < end; z += sectionLength) {
    GameObject* part = Child(scene, "RoadSection", {0.0f, 0.0f, z});
    part->AddComponent<engine::MeshFilter>()->SetSharedMesh(section);
    part->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(surface);
  }
}

// A prop of the road piece: a cone or a sign on the shoulder, kinematic or loose.
engine::Rigidbody* Prop(GameObject* piece, const char* name, glm::vec3 at, glm::vec3 size, bool kinematic) {
  GameObject* go = Child(piece, name, at);
  go->AddComponent<engine::BoxCollider>()->SetSize(size);
  auto* body = go->AddComponent<engine::Rigidbody>();
  body->SetMass(kinematic ? 50.0f : 4.0f);
  body->SetIsKinematic(kinematic);
  GameObject* look = Child(go, std::string(name) + "Mesh");
  look->AddComponent<engine::MeshFilter>()->SetSharedMesh(Quad(std::string(name) + "Face", size.x, size.z));
  look->AddComponent<engine::MeshRenderer>();
  return body;
}

// The pooled road piece: props on both shoulders, kept in place by its resetter.
RoadPathLinker* BuildRoadPiece(GameObject* scene) {
  GameObject* piece = Child(scene, "RoadPiece", {0.0f, 0.0f, kPeriod * 0.5f});
  std::vector<engine::Ref<engine::Rigidbody>> props;
  for (float z : {-120.0f, 0.0f, 120.0f}) {
    props.emplace_back(Prop(piece, "Cone", {-8.2f, 0.35f, z}, {0.4f, 0.7f, 0.4f}, false));
    props.emplace_back(Prop(piece, "Cone", {8.2f, 0.35f, z + 40.0f}, {0.4f, 0.7f, 0.4f}, false));
  }
  props.emplace_back(Prop(piece, "Sign", {-11.0f, 2.0f, 60.0f}, {2.0f, 4.0f, 0.2f}, true));
  props.emplace_back(Prop(piece, "Sign", {11.0f, 2.0f, -60.0f}, {2.0f, 4.0f, 0.2f}, true));
  // The event rooms put their decorations where the signs stand.
  const std::vector<engine::Ref<GameObject>> signs{props[props.size() - 2]->gameObject(),
                                                   props.back()->gameObject()};
  // Billboards beside the road, a banner placement each, facing the oncoming car.
  GadsmeSceneObjects::AddBillboard(piece, "highway-billboard-left", {-14.0f, 5.0f, -200.0f}, {8.0f, 4.0f},
                                   false);
  GadsmeSceneObjects::AddBillboard(piece, "highway-billboard-right", {14.0f, 5.0f, 200.0f}, {8.0f, 4.0f},
                                   false);
  auto* resetter = piece->AddComponent<PhysicRoadReseter>();
  resetter->rigidbodies = std::move(props);
  auto* linker = piece->AddComponent<RoadPathLinker>();
  linker->_physicResetter = resetter;
  linker->_visibleObjects = piece->AddComponent<EventVisibleObjects>();
  linker->_spawner = piece->AddComponent<EventItemSpawner>();
  EventRoomTemplates::DressRoadPiece(*linker, -kPeriod * 0.5f, kPeriod * 0.5f - 1.0f, signs);
  return linker;
}

std::vector<engine::Ref<LinesData>> BuildLanes(GameObject* scene) {
  GameObject* group = Child(scene, "Lanes");
  std::vector<engine::Ref<LinesData>> lanes;
  lanes.reserve(HighwaySceneBuilder::LaneCentres.size());
  for (float x : HighwaySceneBuilder::LaneCentres)
    lanes.emplace_back(Child(group, "Lane", {x, 0.0f, 0.0f})->AddComponent<LinesData>());
  for (std::size_t i = 0; i < lanes.size(); ++i) {
    if (i > 0) lanes[i]->leftLine = lanes[i - 1];
    if (i + 1 < lanes.size()) lanes[i]->rightLine = lanes[i + 1];
  }
  return lanes;
}

// The lane traffic with its lanes and its pool: the maps with traffic offline or online
// get the cars their settings ask for, the others an empty pool.
LineTrafficManager* BuildTraffic(GameObject* scene, TraceName map) {
  GameObject* holder = Child(scene, "LineTrafficManager");
  auto* traffic = holder->AddComponent<LineTrafficManager>();
  traffic->lines = BuildLanes(scene);
  const auto traces = engine::Resources::Load<TraceData>(TraceData::AssetPath);
  const TraceSettings* trace = traces ? traces->Find(map) : nullptr;
  const bool wanted = trace != nullptr && (trace->NeedTraffic || trace->NeedTrafficOnline);
  std::optional<TrafficMapSettings> settings = TrafficSettingsData::Find(map);
  if (!settings) {
    if (wanted)
      engine::Debug::LogWarning("[HighwaySceneBuilder] no traffic settings for " + ToString(map) +
                                ": the defaults are used");
    settings.emplace();
  }
  traffic->minSpeed = settings->minSpeed;
  traffic->maxSpeed = settings->maxSpeed;
  traffic->_trafficContainer = TrafficPoolBuilder::Build(holder, wanted ? settings->poolSize : 0);
  return traffic;
}

SoundFader* BuildSoundFader(GameObject* scene) {
  auto* fader = Child(scene, "SoundFader")->AddComponent<SoundFader>();
  SoundFader::MixerAssembler master;
  master.Mixer = Tarn_CreateAudioSource::GetMixer();
  master.VolumeParam = kMasterVolume;
  master.DeffaultVolume = 0.0f;
  if (master.Mixer) fader->_mixers.push_back(master);
  fader->_silentTime = kSilentTime;
  fader->_fadeTime = kFadeTime;
  return fader;
}

}  // namespace

std::string HighwaySceneBuilder::SceneName(TraceName map) { return "Tarn" + ToString(map); }

void HighwaySceneBuilder::Register() {
  const auto traces = engine::Resources::Load<TraceData>(TraceData::AssetPath);
  if (!traces) {
    engine::Debug::LogError("[HighwaySceneBuilder] no map list: no driving scene is registered");
    return;
  }
  for (const TraceSettings& trace : traces->Traces) {
    const bool driving = trace.TraceType == TraceType::Straight || trace.TraceType == TraceType::Circle;
    if (!driving || trace.SceneIndex < 0) continue;
    const TraceName map = trace.TraceName;
    engine::SceneManager::RegisterScene(trace.SceneIndex, SceneName(map), [map] { Build(map); });
  }
  RaceScreensBuilder::RegisterTemplates();
}

void HighwaySceneBuilder::Build(TraceName map) {
  GameObject* scene = GameObject::Create(SceneName(map));

  // The registry first, then the floating origin: what is created after them finds them.
  auto* linker = Child(scene, "Linker")->AddComponent<Linker>();
  GameObject* standBy = Child(scene, "SceneCamera", {0.0f, 6.0f, -12.0f});
  standBy->transform()->SetLocalEulerAngles({15.0f, 0.0f, 0.0f});
  standBy->AddComponent<engine::Camera>();
  linker->sceneCamera = standBy;
  linker->SoundFader = BuildSoundFader(scene);
  auto* origin = Child(scene, "FloatingOrigin")->AddComponent<Tarn_FixFloatingOrigin>();

  // Every car announces itself to the vehicle kit; the player's is registered by the run.
  Kestro_SceneManager::Instance()->registerLastVehicleAsPlayer = false;
  Kestro_Camera* camera = CameraRigBuilder::Build();
  VehicleCanvasBuilder::Build();

  // A circle map's loop never moves: no world shifts (the master's chunk stays 0) and
  // no pooled road. A map whose loop cannot be laid gets the highway instead.
  const auto traces = engine::Resources::Load<TraceData>(TraceData::AssetPath);
  const TraceSettings* trace = traces ? traces->Find(map) : nullptr;
  RoadPath* path =
      trace != nullptr && trace->TraceType == TraceType::Circle ? CircleRoad::Build(scene, map) : nullptr;
  if (path != nullptr) {
    origin->UseReset = false;
  } else {
    BuildRoad(scene);
    RoadPathLinker* piece = BuildRoadPiece(scene);
    GadsmeSceneObjects::AddBillboard(scene, "highway-screen", {-18.0f, 9.0f, 400.0f}, {16.0f, 9.0f}, true);
    GadsmeSceneObjects::AddHolder(scene);
    auto* pool = Child(scene, "RoadPooling")->AddComponent<Tarn_RoadPooling>();
    pool->roadObjects.roadObject = piece;
  }
  if (path != nullptr) GadsmeSceneObjects::AddHolder(scene);

  auto* game = Child(scene, "GameController")->AddComponent<GameController>();
  game->_traceName = map;
  game->mainCarCamera = camera;
  game->moneyFly = MoneyFly::EnsureTemplate();
  game->drone = DroneController::Build(scene->transform());
  GameObject* loadPanel = Child(scene, "LoadPanel");
  loadPanel->SetActive(false);
  game->loadPanel = loadPanel;

  // The run controller is a scene object of the room: its view is the room's.
  GameObject* run = Child(scene, "GamePlayHandler");
  run->AddComponent<platform::mp::NetworkView>()->sceneViewId = GamePlayHandlerViewId;
  auto* handler = run->AddComponent<Tarn_GamePlayHandler>();
  engine::Transform* spawn = Child(run, "SpawnLocation", kSpawnPoint)->transform();
  handler->spawnLocation = spawn;
  if (path != nullptr) {
    handler->RoadPath = path;
    handler->NeedLinePath = true;
    handler->IgnoreSideBorders = true;
    const RoadPath::Frame frame = path->FrameAt(kSpawnPoint.z);
    spawn->SetPositionAndRotation(
        frame.point + frame.right * kSpawnPoint.x + glm::vec3(0.0f, kSpawnPoint.y, 0.0f),
        engine::LookRotation(frame.forward));
  }

  // After the registry, the floating origin and the run controller: the traffic takes
  // the last two from the registry when it is created.
  BuildTraffic(scene, map);

  // The race screens, each a canvas of its own; the run fades the HUD's while it starts.
  const RaceScreens screens = RaceScreensBuilder::Build(scene->transform());
  MainUIController* mainUi = screens.mainUI;
  GameObject* ui = mainUi->gameObject();
  RoomPanelsBuilder::AddRoomLists(*mainUi);
  handler->_allUI = {screens.hudGroup, screens.mainUIGroup};
  SettingsSceneObjects::AddHidden(Child(scene, "SettingsScreen")->transform());
  CarUiManager* carUi = CarUiBuilder::Build(ui->transform(), mainUi);
  // The main UI's own link to the bar: the drone's height keys and the exits reach it here.
  mainUi->carUiManager = carUi;
  RoomPanelsBuilder::AddChat(*scene, *mainUi, carUi);
  // The teleport button sits in the top menu, where the R key reaches it while the menu is closed.
  if (engine::ui::RectTransform* topMenu = mainUi->TopMenuRect(); topMenu != nullptr && carUi != nullptr) {
    if (engine::ui::Button* teleport = carUi->teleportBtn.Get()) {
      teleport->transform()->SetParent(topMenu->transform(), false);
      if (auto* rect = teleport->GetComponent<engine::ui::RectTransform>()) {
        rect->SetAnchorMin({0.5F, 0.5F});
        rect->SetAnchorMax({0.5F, 0.5F});
        rect->SetAnchoredPosition({0.0F, 0.0F});
      }
    }
  }

  // Last: the mode starter reads the registry when it is created.
  GameObject* modes = Child(scene, "Modes");
  auto* freeRoam = modes->AddComponent<TrafficModeController>();
  auto* initializer = modes->AddComponent<SceneInitializer>();
  initializer->_modes.emplace_back(freeRoam);
  CareerSceneObjects::AddTo(scene, ui, *initializer);
  TleSceneObjects::AddTo(scene, ui, *initializer);
  ChaseSceneObjects::AddTo(scene, ui, *initializer);
  PatrolSceneObjects::AddTo(scene, *initializer);
  // The straight maps hold the hunting duel, disabled: no mode of the game starts it.
  if (trace != nullptr && trace->TraceType == TraceType::Straight) HuntingSceneObjects::AddTo(scene, ui);

  // Every car's soft shadow, drawn as one mesh in world space.
  GameObject* shadows = Child(scene, "BlobShadows");
  shadows->AddComponent<engine::MeshFilter>();
  shadows->AddComponent<engine::MeshRenderer>();
  shadows->AddComponent<BlobShadowSystem>();

  // Lamps, balloons and props off the driven road.
  SceneDecor::AddTo(scene, map, path);
}

}  // namespace tarn
