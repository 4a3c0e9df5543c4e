/*
 * Assembles whole car objects in code from authored records. Build loads the physics settings and
 * the equipment, lets CarTemplateBuilder make the bare car, and has Equip hang sounds, lamps,
 * exhausts, cameras and tuning on it, all inside one construction batch. The visible body is a
 * separate object from BuildView: the car carries only a loader with a path, and
 * RegisterViewTemplate registers the view under that same path. Gameplay and menu cars share most
 * steps and part ways in one branch of Equip. Materials live in application-wide statics, so cars
 * share them.
 */
#include "game/vehicle/assembly/CarObjectBuilder.h"

#include <array>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/EngineSound.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/network/PhotonPlayerSync.h"
#include "game/player/ScriptableID.h"
#include "game/scene/drift/DriftManager.h"
#include "game/scene/hud/Tarn_UIDynamicScoreDisplayer.h"
#include "game/scene/road/FloatingOriginTracker.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/scene/world/Destruction.h"
#include "game/scene/world/GiftTemplates.h"
#include "game/scene/world/PlayerNikname.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/TuningData.h"
#include "game/tuning/garage/CarTuningCameraData.h"
#include "game/tuning/parts/TuningTemplateSlots.h"
#include "game/tuning/parts/TuningTemplateWheels.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/addons/CarFallPreventer.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/assembly/CarEquipment.h"
#include "game/vehicle/assembly/CarView.h"
#include "game/vehicle/assembly/CarViewLoader.h"
#include "game/vehicle/camera/Kestro_Exterior_Cameras.h"
#include "game/vehicle/camera/Kestro_HoodCamera.h"
#include "game/vehicle/camera/Kestro_WheelCamera.h"
#include "game/vehicle/effects/CarBlobShadow.h"
#include "game/vehicle/effects/ChristmasCarFireworksPlayer.h"
#include "game/vehicle/effects/Kestro_Audio.h"
#include "game/vehicle/effects/Kestro_Exhaust.h"
#include "game/vehicle/effects/Kestro_Exhausts.h"
#include "game/vehicle/effects/Kestro_Light.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/effects/Kestro_PoliceSiren.h"
#include "game/vehicle/effects/Kestro_Rumble2.h"
#include "game/vehicle/effects/PoliceSignalHandler.h"
#include "game/vehicle/hud/Kestro_Visual_Dashboard.h"

namespace tarn {

namespace {

using engine::GameObject;

constexpr const char* kLampGlowTexture = "Vehicle/Lamps/Glow";
constexpr const char* kLitShader = "Lit";
constexpr const char* kStandardShader = "Lit/Classic";
// A face 1.8 m wide needs at least 8 cells across, as 1.8 / 0.25 = 7.2. A smaller cell gives finer
// dents at the price of more vertices.
constexpr float kBodyCellSize = 0.25f;  // m, the largest cell of the body's faces

GameObject* Child(GameObject* parent, const std::string& name, glm::vec3 localPosition = glm::vec3(0.0f)) {
  return CarTemplateBuilder::AddChild(parent, name, localPosition);
}

// Materials shared by every car of the application, as material assets are.
struct CarMaterialsState {
  // Each slot stays null until its first use. A change made to one of these materials shows on
  // every car that uses it.
  engine::MaterialPtr lamp, glass, paint, lightBar, interior;
};

// Creates the material on the first request and returns that same one from then on. Once the slot
// is filled, `shader` and `name` are ignored, so all callers of a slot must pass the same pair, as
// the two users of the paint slot do.
engine::MaterialPtr SharedMaterial(engine::MaterialPtr& slot, const char* shader, const char* name) {
  if (!slot) {
    slot = engine::Material::Create(shader);
    slot->SetName(name);
  }
  return slot;
}

engine::MaterialPtr LampMaterial() {
  CarMaterialsState& state = engine::Statics<CarMaterialsState>();
  // AddLamps asks for this material once per lamp. The check keeps the texture from being loaded
  // and set again each time, which SharedMaterial's own check would not prevent.
  if (!state.lamp) {
    SharedMaterial(state.lamp, kStandardShader, "Lamp");
    // The lit lamp's glow; the lamp swaps in the empty texture while it is dark.
    state.lamp->SetTexture(Kestro_Light::EMISSION_MAP_NAME,
                           engine::Resources::Load<engine::Texture>(kLampGlowTexture));
  }
  return state.lamp;
}

// One row of the lamp table. Because positions are relative to the body's size, the same table
// fits bodies of different dimensions.
struct LampPlace {
  LightType type;
  const char* name;
  glm::vec3 position;  // in units of half the body's width, height and length
  bool rearFacing;
};

// Two of each kind; indicators front and rear on their own side.
constexpr std::array<LampPlace, 14> kLamps{{
    {LightType::Headlight_LowBeam, "LowBeam_L", {-0.7f, 0.0f, 1.0f}, false},
    {LightType::Headlight_LowBeam, "LowBeam_R", {0.7f, 0.0f, 1.0f}, false},
    {LightType::Headlight_HighBeam, "HighBeam_L", {-0.55f, 0.0f, 1.0f}, false},
    {LightType::Headlight_HighBeam, "HighBeam_R", {0.55f, 0.0f, 1.0f}, false},
    {LightType::Brakelight, "Brake_L", {-0.7f, 0.2f, -1.0f}, true},
    {LightType::Brakelight, "Brake_R", {0.7f, 0.2f, -1.0f}, true},
    {LightType::Taillight, "Tail_L", {-0.75f, 0.0f, -1.0f}, true},
    {LightType::Taillight, "Tail_R", {0.75f, 0.0f, -1.0f}, true},
    {LightType::Reverselight, "Reverse_L", {-0.4f, 0.0f, -1.0f}, true},
    {LightType::Reverselight, "Reverse_R", {0.4f, 0.0f, -1.0f}, true},
    {LightType::IndicatorLeftLight, "Indicator_FL", {-0.9f, 0.0f, 1.0f}, false},
    {LightType::IndicatorLeftLight, "Indicator_RL", {-0.9f, 0.0f, -1.0f}, true},
    {LightType::IndicatorRightLight, "Indicator_FR", {0.9f, 0.0f, 1.0f}, false},
    {LightType::IndicatorRightLight, "Indicator_RR", {0.9f, 0.0f, -1.0f}, true},
}};

// AddLamps uses the result twice, as the light's colour and as the glass's emissive colour, so the
// two match. Headlights and reverse lamps take the white default.
engine::Color LampColour(LightType type) {
  switch (type) {
    case LightType::Brakelight:
    case LightType::Taillight:
      return {1.0f, 0.05f, 0.02f, 1.0f};
    case LightType::IndicatorLeftLight:
    case LightType::IndicatorRightLight:
      return {1.0f, 0.55f, 0.0f, 1.0f};
    default:
      return engine::Color::white();
  }
}

// Makes one node per table row, carrying the light source and the Kestro_Light that ties the light
// to its glass. All the lamps of the car use the one glass mesh created here.
void AddLamps(GameObject* lightsNode, const CarShape& shape) {
  const glm::vec3 half = shape.bodySize * 0.5f;
  const engine::MeshPtr glassMesh = engine::CreateBoxMesh("LampGlass", {0.18f, 0.08f, 0.02f});
  for (const LampPlace& place : kLamps) {
    // On a body 1.8 m wide and 4.2 m long, LowBeam_L lands 0.7 * 0.9 = 0.63 m left of the centre
    // and 1.0 * 2.1 = 2.1 m ahead of it, which is on the front face.
    const glm::vec3 local = shape.bodyCenter + place.position * half;
    GameObject* node = Child(lightsNode, place.name, local);
    // The half turn makes the node's forward axis point out of the tail. The glass is this node or
    // a child of it, so it turns along.
    if (place.rearFacing) node->transform()->SetLocalRotation(engine::Euler(0.0f, 180.0f, 0.0f));
    auto* light = node->AddComponent<engine::Light>();
    const bool beam =
        place.type == LightType::Headlight_LowBeam || place.type == LightType::Headlight_HighBeam;
    // Only the headlights throw a cone ahead of the car. The other lamps glow round themselves,
    // with a tenth of the reach.
    light->SetType(beam ? engine::LightType::Spot : engine::LightType::Point);
    light->SetRange(beam ? 60.0f : 6.0f);
    light->SetSpotAngle(beam ? 70.0f : 30.0f);
    light->SetColor(LampColour(place.type));
    // Reverse and indicator lamps switch their glass on and off with them, so the
    // glass is an object of its own.
    const bool switchesGlass = place.type == LightType::Reverselight ||
                               place.type == LightType::IndicatorLeftLight ||
                               place.type == LightType::IndicatorRightLight;
    GameObject* glass = switchesGlass ? Child(node, "Glass") : node;
    glass->AddComponent<engine::MeshFilter>()->SetSharedMesh(glassMesh);
    auto* renderer = glass->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(LampMaterial());
    auto* lamp = node->AddComponent<Kestro_Light>();
    lamp->lightType = place.type;
    lamp->lightSource = light;
    lamp->emissiveRenderer = renderer;
    lamp->emissiveColor = LampColour(place.type);
    // Set only where the glass is an object of its own. For the other lamps the renderer sits on
    // the node that also holds the light and this component, so deactivating that object would
    // switch them off as well.
    if (switchesGlass) lamp->activeRendererObject = glass;
  }
}

// Gives each pipe its smoke, and a child node with the flame, its light and its flare. The pipes
// are grouped under one node that carries the Kestro_Exhausts component.
void AddExhausts(GameObject* addOns, const CarShape& shape, const CarEquipment& equipment) {
  GameObject* group = Child(addOns, "Exhausts");
  std::vector<glm::vec3> pipes = equipment.exhausts;
  // A record without pipes still gets one, left of the middle at the tail. For a body 1.8 m wide
  // and 4.2 m long with wheel nodes at 0.5 m it sits at (-0.54, 0.25, -2.1).
  if (pipes.empty())
    pipes.emplace_back(-shape.bodySize.x * 0.3f, shape.wheelHeight * 0.5f, -shape.bodySize.z * 0.5f);
  int index = 0;
  for (const glm::vec3& at : pipes) {
    GameObject* pipe = Child(group, "Exhaust_" + std::to_string(index++), at);
    pipe->transform()->SetLocalRotation(engine::Euler(0.0f, 180.0f, 0.0f));  // blows backwards
    auto* smoke = pipe->AddComponent<engine::ParticleSystem>();
    // Neither the smoke nor the flame starts by itself when the car wakes; each waits for a call
    // to play.
    smoke->main().playOnAwake = false;
    GameObject* flameNode = Child(pipe, "Flame");
    auto* flame = flameNode->AddComponent<engine::ParticleSystem>();
    flame->main().playOnAwake = false;
    auto* glow = flameNode->AddComponent<engine::Light>();
    glow->SetType(engine::LightType::Point);
    glow->SetRange(3.0f);
    // The flame's light starts dark, in step with the flame that is not playing yet.
    glow->SetIntensity(0.0f);
    flameNode->AddComponent<engine::LensFlare>();
    auto* exhaust = pipe->AddComponent<Kestro_Exhaust>();
    exhaust->flameOnCutOff = equipment.flameOnCutOff;
  }
  group->AddComponent<Kestro_Exhausts>();
}

void AddCameraMounts(GameObject* root, const CarShape& shape) {
  GameObject* mounts = Child(root, "ExteriorCameras");
  // The body's centre is the middle of its box, so half the height leads to the roof. A box
  // centred at 0.8 m and 0.6 m high has its top at 1.1 m, which puts the hood camera at 1.2 m.
  const float top = shape.bodyCenter.y + shape.bodySize.y * 0.5f;
  // The interior view sits at the driver's eyes; the wheel view low beside the front left wheel.
  GameObject* hood = Child(mounts, "HoodCamera", {-shape.track * 0.2f, top + 0.1f, 0.1f});
  // With a 1.8 m wide body, wheel nodes at 0.5 m and a 2.6 m wheelbase this is (-1.05, 0.3, 0.65),
  // which keeps the view 0.15 m clear of the body's left side.
  GameObject* wheel =
      Child(mounts, "WheelCamera",
            {-shape.bodySize.x * 0.5f - 0.15f, shape.wheelHeight * 0.6f, shape.wheelBase * 0.25f});
  auto* cameras = mounts->AddComponent<Kestro_Exterior_Cameras>();
  cameras->HoodCamera = hood->AddComponent<Kestro_HoodCamera>();
  cameras->_wheelCamera = wheel->AddComponent<Kestro_WheelCamera>();
}

void AddDashboard(GameObject* addOns, const CarShape& shape) {
  GameObject* node = Child(addOns, "Dashboard");
  const float belt = shape.bodyCenter.y + shape.bodySize.y * 0.25f;
  // A bare pivot without a mesh. BuildView places its visible steering wheel with the same
  // expression, so a change to one belongs in the other too.
  GameObject* wheel = Child(node, "SteeringWheel", {-shape.track * 0.2f, belt, 0.45f});
  auto* dashboard = node->AddComponent<Kestro_Visual_Dashboard>();
  dashboard->steeringWheel = wheel->transform();
  dashboard->steeringWheelRotateAround = Kestro_Visual_Dashboard::SteeringWheelRotateAround::ZAxis;
  dashboard->steeringAngleMultiplier = -6.0f;  // the wheel turns with the front wheels, 6 : 1
  dashboard->rPMDial.multiplier = -0.03f;      // 8000 rpm sweeps 240 degrees
  dashboard->speedDial.multiplier = -1.0f;     // 240 km/h sweeps 240 degrees
  GameObject* lamp = Child(node, "InteriorLight", {0.0f, belt + 0.3f, 0.0f});
  auto* interior = lamp->AddComponent<engine::Light>();
  interior->SetType(engine::LightType::Point);
  interior->SetRange(1.5f);
  Kestro_Visual_Dashboard::InteriorLight entry;
  entry.light = interior;
  entry.intensity = 0.4f;
  dashboard->interiorLights.push_back(entry);
}

// Puts the engine-sound sets below one node and lists them in a bridge component that knows the
// car's controller.
void AddEngineSound(CarParts& car, const CarEquipment& equipment) {
  GameObject* node = Child(car.root, "EngineSound");
  auto* bridge = node->AddComponent<Kestro_Rumble2>();
  bridge->kestro = car.controller;
  const char* names[] = {"Outside", "Interior"};
  // The place in the record decides the role: the first set becomes "Outside", the second
  // "Interior". Entries after the second are not read.
  for (std::size_t i = 0; i < equipment.engineSounds.size() && i < 2; ++i) {
    const std::shared_ptr<EngineSoundSetRecord> record =
        EngineSoundSetRecord::Load(equipment.engineSounds[i]);
    if (!record) {
      engine::Debug::LogError("[CarObjectBuilder] no engine-sound set at " + equipment.engineSounds[i]);
      // A set that cannot be loaded is logged and passed over, and the building of the car goes
      // on.
      continue;
    }
    auto* set = Child(node, names[i])->AddComponent<engine::EngineSound>();
    set->settings = record->ToSettings();
    bridge->rumble2.emplace_back(set);
  }
  // Assigned even when the record names no sets, so the root then holds a bridge with an empty
  // list.
  car.carRoot->rumble2 = bridge;
}

// Mounts the bar on the roof with two components: the signal handler gets the glowing material,
// the sound and the particles, and the siren gets the red and blue lights.
void AddPoliceSignal(GameObject* root, const CarShape& shape, const CarEquipment& equipment) {
  const float top = shape.bodyCenter.y + shape.bodySize.y * 0.5f;
  GameObject* bar = Child(root, "LightBar", {0.0f, top + 0.08f, -0.1f});
  bar->AddComponent<engine::MeshFilter>()->SetSharedMesh(
      engine::CreateBoxMesh("LightBar", {shape.bodySize.x * 0.7f, 0.1f, 0.25f}));
  auto* renderer = bar->AddComponent<engine::MeshRenderer>();
  // The housing takes the same paint slot as the bodies BuildView makes, so the bar shares their
  // material.
  CarMaterialsState& materials = engine::Statics<CarMaterialsState>();
  // Slot 1 glows; slot 0 is the bar's housing.
  renderer->SetSharedMaterials({SharedMaterial(materials.paint, kLitShader, "Paint"),
                                SharedMaterial(materials.lightBar, kStandardShader, "LightBarGlow")});
  auto* signal = bar->AddComponent<PoliceSignalHandler>();
  signal->lightRenderer = renderer;
  // Has to follow the order of the material list above. Swapping the two materials without
  // changing this index would point the handler at the housing.
  signal->materialIndex = 1;
  signal->emissionColor = {0.2f, 0.3f, 1.0f, 1.0f};
  signal->soundVolume = 0.6f;
  if (!equipment.sirenClip.empty()) signal->signalSound = engine::AudioClip::Load(equipment.sirenClip);
  auto* siren = bar->AddComponent<Kestro_PoliceSiren>();
  // The bar spans 0.35 of the body's width to each side and the flashes sit at 0.3, so they stay
  // within its ends: on a 1.8 m body, 0.54 m out on a bar reaching 0.63 m.
  const float halfBar = shape.bodySize.x * 0.3f;
  // Side 0 is the red flash on the left, side 1 the blue one on the right. Both begin with their
  // particles stopped and their light at zero intensity.
  for (int side = 0; side < 2; ++side) {
    GameObject* flash = Child(bar, side == 0 ? "Red" : "Blue", {side == 0 ? -halfBar : halfBar, 0.05f, 0.0f});
    auto* system = flash->AddComponent<engine::ParticleSystem>();
    system->main().playOnAwake = false;
    signal->particles.emplace_back(system);
    auto* light = flash->AddComponent<engine::Light>();
    light->SetType(engine::LightType::Point);
    light->SetRange(8.0f);
    light->SetIntensity(0.0f);
    light->SetColor(side == 0 ? engine::Color{1, 0, 0, 1} : engine::Color{0, 0, 1, 1});
    (side == 0 ? siren->redLights : siren->blueLights).emplace_back(light);
  }
}

// The tuning copies the physics record in again when the menu car is activated; the
// menu car's own copy of it keeps the body kinematic and the asset's gear array.
void KeepStandingWhenCopiedInto(CarParts& car) {
  if (car.container == nullptr || !car.container->CarSettingsData) return;
  // A reference into the record that the last line replaces. That assignment may release the
  // record, so `asset` must not be used after it.
  const CarSettings::CarSettingsData& asset = *car.container->CarSettingsData;
  // Works on a copy because the flag set next must not reach the loaded record, where it would
  // also hold still any driven car using it.
  auto standing = std::make_shared<CarSettings::CarSettingsData>(asset);
  standing->rigidbodySettings.isKinematic = true;
  // Joins the copy to the asset's gear array, so the ratios exist once and not in two versions
  // that could drift apart.
  standing->gearboxSettings.gearRatios.Share(asset.gearboxSettings.gearRatios);
  car.container->CarSettingsData = std::move(standing);
}

}  // namespace

// ---- authored records ----

std::shared_ptr<EngineSoundSetRecord> EngineSoundSetRecord::Load(const std::string& path) {
  return engine::Resources::Load<EngineSoundSetRecord>(path);
}

engine::EngineSoundSettings EngineSoundSetRecord::ToSettings() const {
  engine::EngineSoundSettings s;
  // Layers keep their authored order, and each gets an entry whether or not its clip loads, so
  // positions in the settings match those in the record.
  for (const Layer& l : layers) {
    engine::EngineSoundLayer layer;
    layer.name = l.name;
    layer.clip = engine::AudioClip::Load(l.clip);
    layer.minRPM = l.minRPM;
    layer.maxRPM = l.maxRPM;
    layer.fadeRPM = l.fadeRPM;
    layer.referenceRPM = l.referenceRPM;
    layer.volume = l.volume;
    s.layers.push_back(std::move(layer));
  }
  s.volume = volume;
  s.minPitch = minPitch;
  s.maxPitch = maxPitch;
  s.offThrottleVolume = offThrottleVolume;
  s.minDistance = minDistance;
  s.maxDistance = maxDistance;
  s.reverseGear = reverseGear;
  // An empty path means the set has no reverse clip: nothing is loaded and the field keeps its
  // default.
  if (!reverseClip.empty()) s.reverseClip = engine::AudioClip::Load(reverseClip);
  return s;
}

std::shared_ptr<CarEquipment> CarEquipment::ForCar(const std::string& key) {
  return engine::Resources::Load<CarEquipment>("Cars/" + key + "/Equipment");
}

// ---- the car object ----

std::string CarObjectBuilder::ViewPath(std::string_view key) {
  // For the key "Alpha" this gives "Cars/Alpha/[AlphaView]". Equip hands the path to the loader
  // and RegisterViewTemplate registers under it, so both must go on calling this method to meet at
  // the same string.
  return "Cars/" + std::string(key) + "/[" + std::string(key) + "View]";
}

// For the key "Alpha" this gives "Cars/Alpha/[AlphaMenu]". RegisterMenuTemplate does not call it;
// the path there comes from the caller.
std::string CarObjectBuilder::MenuPath(std::string_view key) {
  return "Cars/" + std::string(key) + "/[" + std::string(key) + "Menu]";
}

namespace {

// The near-miss pop-ups beside the car: a hidden world-space text the displayer copies
// into its pool once the car's root activates it on the local player's car.
void AddScoreDisplayer(CarParts& car) {
  constexpr glm::vec3 kPopUpPlace{-1.6f, 1.2f, 0.0f};  // m: left of the car; its height per car class
  GameObject* node = Child(car.root, "ScoreDisplayer");
  auto* display = node->AddComponent<Tarn_UIDynamicScoreDisplayer>();
  display->_settings =
      engine::Resources::Load<DynamicScoreDisplayerSetting>(DynamicScoreDisplayerSetting::ResourcePath);
  GameObject* popUp = engine::ui::CreateUIObject("NearMissText", node->transform());
  auto* place = popUp->GetComponent<engine::ui::RectTransform>();
  place->SetAnchoredPosition3D(kPopUpPlace);
  place->SetSizeDelta({4.0f, 1.0f});
  auto* text = popUp->AddComponent<engine::ui::WorldText>();
  text->SetFontSize(3.0f);
  // Without wrapping, a long pop-up stays on one line even when it outgrows the 4 units of width.
  text->SetEnableWordWrapping(false);
  text->SetRaycastTarget(false);
  text->SetText("+0 Near miss");
  // Only the text object is deactivated. The displayer's own node stays as created, since the
  // displayer has to be there to copy the text.
  popUp->SetActive(false);
  car.carRoot->scoreDisplayer = display;
}

}  // namespace

// Completes the bare car. Components get their references after AddComponent returns, so this has
// to run inside the construction batch that Build opens; otherwise they could wake with those
// fields still empty. What both uses need stands outside the branch on `use`; driving, network and
// collision parts go to gameplay cars alone.
void CarObjectBuilder::Equip(CarParts& car, const std::string& key, const CarShape& shape,
                             const CarEquipment& equipment, Use use) {
  GameObject* root = car.root;
  root->SetName(use == Use::Menu ? key + "Menu" : key);
  car.carRoot->_id = engine::Resources::Load<ScriptableID>("Cars/IDs/" + key);
  // A car without a tuning component skips both the data and the slots. Missing data is milder: it
  // is logged, and the slots are added to the component's defaults.
  if (CarTuning* tuning = car.carRoot->carTuning.Get()) {
    if (const auto authored = engine::Resources::Load<TuningData>("Cars/" + key + "/Tuning")) {
      tuning->tuningData = *authored;
    } else {
      engine::Debug::LogError("[CarObjectBuilder] no tuning data for car " + key + "; using the defaults");
    }
    TuningTemplateSlots::AddTo(root, *tuning, use == Use::Gameplay);
  }

  GameObject* viewNode = Child(root, ViewNodeName);
  auto* loader = viewNode->AddComponent<CarViewLoader>();
  loader->player = car.carRoot;
  // The car holds a path and no body mesh of its own from here. The path leads to the template
  // RegisterViewTemplate sets up for this key.
  loader->path = ViewPath(key);

  if (use == Use::Gameplay) {
    auto* handler = root->AddComponent<Tarn_PlayerHandler>();
    handler->carRoot = car.carRoot;
    handler->rigid = car.body;
    car.carRoot->playerHandler = handler;
    AddScoreDisplayer(car);
    // The world re-centres under a driving car: the car moves with it, body and all.
    root->AddComponent<FloatingOriginTracker>()->Rigidbody = car.body;
    PlayerNikname::AddTo(root);
    // Wall hits lose the running drift on drift maps; elsewhere it finds no manager.
    root->AddComponent<DriftCollision>();
    root->AddComponent<CarFallPreventer>()->_rigidbody = car.body;
    CarBlobShadow::AddTo(root, shape.bodySize);
    // What breaks the breakable props: a small trigger inside the body.
    Destruction::AddBreakerTo(root, shape.bodyCenter);
    // Its state stream: written where the car is driven, followed everywhere else.
    auto* sync = root->AddComponent<PhotonPlayerSync>();
    sync->carController = car.controller;
    sync->carRoot = car.carRoot;
    sync->m_Body = car.body;
    // Seasonal rooms hand out hats: every road car wears one on its roof.
    GiftTemplates::AddTo(*root, car.carRoot, shape.bodyCenter.y + shape.bodySize.y * 0.5f);
  } else {
    // A menu car is looked at and not driven, so forces and gravity must not move it and it takes
    // no control. The flag on the body alone would be lost when the tuning copies the record in,
    // hence the call two lines down.
    car.body->SetIsKinematic(true);
    car.controller->canControl = false;
    KeepStandingWhenCopiedInto(car);
    if (const auto points = CarTuningCameraPoints::ForCar(key)) CarTuningCameraData::AddTo(root, *points);
  }
  AddEngineSound(car, equipment);
  // Audio, lights and add-ons are each tested on their own: a car lacking one goes without the
  // equipment that hangs on it and still gets the rest.
  if (car.audio != nullptr) {
    if (const Kestro_Settings* settings = Kestro_Settings::Instance()) car.audio->TakeDefaultClips(*settings);
  }
  if (car.lights != nullptr) AddLamps(car.lights->gameObject(), shape);
  if (car.otherAddons != nullptr) {
    AddExhausts(car.otherAddons->gameObject(), shape, equipment);
    AddDashboard(car.otherAddons->gameObject(), shape);
  }
  AddCameraMounts(root, shape);
  if (equipment.policeSignal) AddPoliceSignal(root, shape, equipment);
  if (equipment.seasonalFireworks) ChristmasCarFireworksPlayer::AddTo(root);
  // The tuning's wheel models, rims and stance; the tuning lists its components and
  // parts once every one of them is in place.
  TuningTemplateWheels::Equip(car);
  if (CarTuning* tuning = car.carRoot->carTuning.Get()) tuning->CollectFromHierarchy();
}

// Builds the object a car shows: painted body, steering wheel and needle pivots, with a CarView
// that refers to them. It returns the view active and complete.
GameObject* CarObjectBuilder::BuildView(const std::string& key, const CarShape& shape) {
  GameObject* view = GameObject::Create(key + "View");
  // Inactive while it is put together, so its components do not wake before CarView's references
  // are set and the tuning parts are added. The matching activation is the last step.
  view->SetActive(false);
  CarMaterialsState& materials = engine::Statics<CarMaterialsState>();
  GameObject* body = Child(view, "Body", shape.bodyCenter);
  // Gridded, so a knock dents the body where it lands rather than moving whole corners.
  body->AddComponent<engine::MeshFilter>()->SetSharedMesh(
      engine::CreateBoxMesh(key + "Body", shape.bodySize, kBodyCellSize));
  body->AddComponent<engine::MeshRenderer>()->SetSharedMaterials(
      {SharedMaterial(materials.paint, kLitShader, "Paint"),
       SharedMaterial(materials.glass, kLitShader, "Glass")});
  // A quarter of the body's height above its centre: for a box centred at 0.8 m and 0.6 m high,
  // 0.8 + 0.15 = 0.95 m.
  const float belt = shape.bodyCenter.y + shape.bodySize.y * 0.25f;
  GameObject* wheel = Child(view, "SteeringWheel", {-shape.track * 0.2f, belt, 0.45f});
  wheel->AddComponent<engine::MeshFilter>()->SetSharedMesh(
      engine::CreateBoxMesh("SteeringWheel", {0.36f, 0.36f, 0.04f}));
  wheel->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
      SharedMaterial(materials.interior, kLitShader, "Interior"));
  // The cluster sits 0.2 m ahead of the steering wheel and 0.05 m above it, with the needles 0.16
  // m apart. All three are plain nodes without meshes; CarView keeps the two needles' transforms.
  GameObject* cluster = Child(view, "Cluster", {-shape.track * 0.2f, belt + 0.05f, 0.65f});
  GameObject* speed = Child(cluster, "SpeedNeedle", {-0.08f, 0.0f, 0.0f});
  GameObject* rpm = Child(cluster, "RpmNeedle", {0.08f, 0.0f, 0.0f});
  auto* carView = view->AddComponent<CarView>();
  carView->steeringWheel = wheel->transform();
  carView->speedArrow = speed->transform();
  carView->rpmArrow = rpm->transform();
  TuningTemplateSlots::AddViewParts(*carView, body);
  view->SetActive(true);
  return view;
}

void CarObjectBuilder::RegisterViewTemplate(const std::string& key) {
  // Registers the way to build the view and builds nothing yet; the shape is looked up when the
  // callback runs. The callback outlives this call, so it holds its own copy of `key`.
  engine::Resources::RegisterTemplate(
      ViewPath(key), [key]() -> GameObject* { return BuildView(key, CarTemplateBuilder::ShapeFor(key)); });
}

// Returns the finished root, or null when the car has no physics settings, since nothing can be
// built without them. Missing equipment does not stop the build.
GameObject* CarObjectBuilder::Build(const std::string& key, Use use) {
  auto settings = CarSettings::CarSettingsData::ForCar(key);
  if (!settings) {
    engine::Debug::LogError("[CarTemplateBuilder] no physics settings for car " + key);
    return nullptr;
  }
  std::shared_ptr<CarEquipment> equipment = CarEquipment::ForCar(key);
  if (!equipment) {
    engine::Debug::LogError("[CarObjectBuilder] no equipment for car " + key +
                            "; it gets lamps and mounts only");
    // An empty record stands in, which means no engine sets, no light bar and no fireworks, while
    // AddExhausts falls back to its single default pipe.
    equipment = std::make_shared<CarEquipment>();
  }
  const CarShape shape = CarTemplateBuilder::ShapeFor(key);
  // One batch: the parts added here are in place before anything of the car wakes.
  engine::World& world = engine::Application::Require().world();
  world.BeginConstruction();
  GameObject* root = nullptr;
  // A batch that was begun has to be ended on every way out. On an exception the handler closes it
  // first and then rethrows, so the world does not stay in construction and the caller still
  // learns of the failure.
  try {
    CarParts car = CarTemplateBuilder::Build(std::move(settings), shape);
    Equip(car, key, shape, *equipment, use);
    root = car.root;
  } catch (...) {
    world.EndConstruction();
    throw;
  }
  world.EndConstruction();
  return root;
}

// Each run of the callback builds a new menu car. If the key has no physics settings, Build's null
// goes on to whoever asked for the template.
void CarObjectBuilder::RegisterMenuTemplate(const std::string& path, const std::string& key) {
  engine::Resources::RegisterTemplate(path, [key]() -> GameObject* { return Build(key, Use::Menu); });
}

}  // namespace tarn
