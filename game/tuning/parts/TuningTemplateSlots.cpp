#include "game/tuning/parts/TuningTemplateSlots.h"

#include <array>
#include <set>
#include <string_view>

#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/CarTuningSyncer.h"
#include "game/tuning/TuningData.h"
#include "game/tuning/garage/TuningCategoryData.h"
#include "game/tuning/parts/AnotherPartTuning.h"
#include "game/tuning/parts/CarCameraOffsetByPart.h"
#include "game/tuning/parts/Skin.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/tuning/parts/TuningPartSlot.h"
#include "game/vehicle/addons/PlayerWings.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/assembly/CarView.h"

namespace tarn {

namespace {

using engine::GameObject;

constexpr const char* kPartShader = "Lit";

// One material for every part, as a shared asset is; the skins write copies.
struct PartTemplatesState {
  engine::MaterialPtr paint;
};

engine::MaterialPtr PartPaint() {
  PartTemplatesState& state = engine::Statics<PartTemplatesState>();
  if (!state.paint) {
    state.paint = engine::Material::Create(kPartShader);
    state.paint->SetName("PartPaint");
  }
  return state.paint;
}

// How an authored part looks: its box and how far it raises the race camera.
struct PartLook {
  const char* name;
  glm::vec3 size;    // m; a bumper's x is its car's body width plus `size.x`
  bool carWide;      // the width follows the car's body
  float cameraRise;  // m
};

constexpr std::array<PartLook, 4> kLooks{{
    {"Spoiler_1", {1.3f, 0.05f, 0.3f}, false, 0.0f},
    // The tall wing would stand in the chase camera's line of sight.
    {"Spoiler_2", {1.45f, 0.08f, 0.35f}, false, 0.1f},
    {"FrontBumper_1", {0.02f, 0.3f, 0.2f}, true, 0.0f},
    {"FrontBumper_2", {0.04f, 0.35f, 0.25f}, true, 0.0f},
}};
constexpr PartLook kOtherLook{"", {0.3f, 0.3f, 0.3f}, false, 0.0f};

const PartLook& LookOf(std::string_view name) {
  for (const PartLook& look : kLooks)
    if (name == look.name) return look;
  return kOtherLook;
}

// The catalogue items whose spoilers carry movable wings.
constexpr std::array<std::string_view, 2> kWingedItems{"CareerSpoiler01", "EventSpoiler01"};
// A wing's end plate; a flap's local scale x of 0.5 puts it at the wing's tip when off
// and near the middle when on, with the default slide factors.
constexpr glm::vec3 kFlapSize{0.1f, 0.22f, 0.32f};
constexpr float kFlapScale = 0.5f;

bool IsWinged(const CarPartInfo& element) {
  const GameItemInfoPtr& item = element.GlobalGameItem();
  if (!item) return false;
  for (std::string_view winged : kWingedItems)
    if (item->ID() == winged) return true;
  return false;
}

// Two flaps on the part, the left one mirrored so that each slides out along its own x.
void AddWings(GameObject* root, TuningPart* part, const glm::vec3& partSize) {
  auto* wings = root->AddComponent<PlayerWings>();
  wings->_tuningPart = part;
  for (const float side : {1.0f, -1.0f}) {
    GameObject* flap = CarTemplateBuilder::AddChild(root, side > 0.0f ? "FlapRight" : "FlapLeft");
    engine::Transform* at = flap->transform();
    at->SetLocalScale({side * kFlapScale, 1.0f, 1.0f});
    at->SetLocalPosition({side * kFlapScale * wings->_settings.Positions.y, partSize.y, 0.0f});  // off
    flap->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::CreateBoxMesh("WingFlap", kFlapSize));
    flap->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(PartPaint());
    auto* surface = flap->AddComponent<AnotherPartTuning>();
    surface->_skinType = SkinType::Body;
    surface->TakeOwnRenderer();
    wings->wings.emplace_back(at);
  }
}

GameObject* BuildPart(const std::string& name, const std::string& carKey, bool winged) {
  const PartLook& look = LookOf(name);
  glm::vec3 size = look.size;
  if (look.carWide) size.x += CarTemplateBuilder::ShapeFor(carKey).bodySize.x;

  GameObject* root = GameObject::Create(name);
  auto* part = root->AddComponent<TuningPart>();
  GameObject* mesh = CarTemplateBuilder::AddChild(root, "Mesh");
  mesh->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::CreateBoxMesh(name, size));
  mesh->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(PartPaint());
  auto* surface = mesh->AddComponent<AnotherPartTuning>();
  surface->_skinType = SkinType::Body;
  surface->TakeOwnRenderer();
  if (winged) AddWings(root, part, size);
  part->CollectAnotherParts();
  if (look.cameraRise > 0.0f) {
    auto* rise = root->AddComponent<CarCameraOffsetByPart>();
    rise->_part = part;
    rise->_heightOffset = look.cameraRise;
  }
  return root;
}

bool IsMounted(const TuningDataCategoryInfo& category) {
  return dynamic_cast<const CarPartCategoryData*>(category.Data()) != nullptr;
}

}  // namespace

std::string TuningTemplateSlots::TemplateName(std::string_view path) {
  const std::size_t open = path.rfind('[');
  const std::size_t close = path.rfind(']');
  if (open != std::string_view::npos && close != std::string_view::npos && close > open)
    return std::string(path.substr(open + 1, close - open - 1));
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void TuningTemplateSlots::AddTo(GameObject* root, CarTuning& tuning, bool gameplay) {
  GameObject* node = CarTemplateBuilder::AddChild(root, SlotsNodeName);
  std::set<TuningType> slotted;
  for (const TuningDataCategoryInfo& category : tuning.tuningData.AvailableCategories()) {
    // A slot shows the first category of its kind; a second one would fight it.
    if (!IsMounted(category) || !slotted.insert(category.TuningType).second) continue;
    GameObject* at = CarTemplateBuilder::AddChild(node, std::string("Slot_") + ToString(category.TuningType));
    at->AddComponent<TuningPartSlot>()->_type = category.TuningType;
  }
  root->AddComponent<CarSkinTuning>();
  if (gameplay) root->AddComponent<CarTuningSyncer>()->_tuning = &tuning;
}

void TuningTemplateSlots::AddViewParts(CarView& view, GameObject* body) {
  auto* part = body->AddComponent<TuningPart>();
  const std::array<SkinType, 2> surfaces{SkinType::Body, SkinType::Window};
  view.anotherParts.clear();
  for (std::size_t slot = 0; slot < surfaces.size(); ++slot) {
    auto* surface = body->AddComponent<AnotherPartTuning>();
    surface->_skinType = surfaces[slot];
    surface->indexMat = static_cast<int>(slot);
    surface->TakeOwnRenderer();
    view.anotherParts.emplace_back(surface);
  }
  part->CollectAnotherParts();
  view._parts.clear();
  // As the view's authoring lists them: inactive children too, the view is still built inactive.
  for (TuningPart* listed : view.GetComponentsInChildren<TuningPart>(true)) view._parts.emplace_back(listed);
}

void TuningTemplateSlots::RegisterPartTemplates() {
  for (const AuthoredCar& car : CarTemplateBuilder::AuthoredCars()) {
    const std::string key = car.key;
    const auto tuning = engine::Resources::Load<TuningData>("Cars/" + key + "/Tuning");
    if (!tuning) continue;
    for (const TuningDataCategoryInfo& category : tuning->AvailableCategories()) {
      const auto* parts = dynamic_cast<const CarPartCategoryData*>(category.Data());
      if (parts == nullptr || category.TuningType == TuningType::neon) continue;
      for (const CarPartInfo& element : parts->AvailableElements()) {
        const std::string& path = element.ElementPath();
        if (path.empty() || engine::Resources::LoadTemplate(path) != nullptr) continue;
        engine::Resources::RegisterTemplate(
            path, [name = TemplateName(path), key, winged = IsWinged(element)]() -> GameObject* {
              return BuildPart(name, key, winged);
            });
      }
    }
  }
}

}  // namespace tarn
