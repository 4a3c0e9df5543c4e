/*
 * Builds the object trees for rims and neon kits out of records loaded as resources.
 * RegisterTemplates reads the index and registers one build callback per name; the callback loads
 * the record, so a missing one shows up at that point as a logged error and a null root. Both
 * builders hang child objects with box meshes under a root that carries the TuningPart. Their
 * materials come from a string-keyed store held per application, so a second build of a template
 * reuses the materials of the first, and writing to one would show on each instance that shares
 * it.
 */
#include "game/tuning/parts/RimsAndNeonTemplates.h"

#include <map>
#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Math.h"
#include "engine/render/Effects.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/tuning/parts/CarNeonsPart.h"
#include "game/tuning/parts/CarRims.h"
#include "game/tuning/parts/DiskMeshHelper.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/tuning/properties/PropertyDefinition.h"

namespace tarn {

namespace {

using engine::GameObject;

constexpr const char* kBrakeDiskMaterial = "BrakeDisk";
constexpr const char* kNeonStripShader = "Lit";
constexpr const char* kNeonDecalShader = "Unlit";

// Shared materials per template, made on the first build in an application.
struct TemplateMaterialsState {
  // SharedMaterials hands out references to these vectors. Inserting into a std::map does not move
  // its existing entries, so a reference stays valid while other templates are added.
  std::map<std::string, std::vector<engine::MaterialPtr>, std::less<>> byTemplate;
};

// The base colour is set on whatever shader the record names, while metallic and smoothness are
// set only where the shader has them, so one record type serves both lit and unlit materials.
engine::MaterialPtr MakeMaterial(const TemplateMaterialRecord& record) {
  engine::MaterialPtr material = engine::Material::Create(record.shader);
  material->SetName(record.name);
  material->SetColor("_BaseColor", record.color);
  if (material->HasProperty("_Metallic")) material->SetFloat("_Metallic", record.metallic);
  if (material->HasProperty("_Smoothness")) material->SetFloat("_Smoothness", record.smoothness);
  return material;
}

// The key alone decides the result: on a hit the records are ignored, even if they differ from
// those of the first call. Two different material lists therefore need two different keys.
const std::vector<engine::MaterialPtr>& SharedMaterials(const std::string& key,
                                                        const std::vector<TemplateMaterialRecord>& records) {
  auto& all = engine::Statics<TemplateMaterialsState>().byTemplate;
  auto it = all.find(key);
  if (it == all.end()) {
    std::vector<engine::MaterialPtr> made;
    made.reserve(records.size());
    for (const TemplateMaterialRecord& record : records) made.push_back(MakeMaterial(record));
    it = all.emplace(key, std::move(made)).first;
  }
  return it->second;
}

// The position is set after parenting, so it is an offset in the parent's space. The parent must
// not be null.
GameObject* Child(GameObject* parent, const std::string& name,
                  const glm::vec3& localPosition = glm::vec3(0.0F)) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->SetLocalPosition(localPosition);
  return go;
}

// Gives the path of the authored record, without the brackets of the template path: the record
// "Tuning/Rims/A" belongs to the template "Tuning/Rims/[A]".
std::string RecordPath(std::string_view folder, std::string_view name) {
  return std::string(folder) + "/" + std::string(name);
}

// An override whose definition does not load is logged and left out, so the result can be shorter
// than the records; the rest keep their order. The owner is used only in the log text.
std::vector<CarMaterialPropertyOverride> Overrides(const std::vector<MaterialOverrideRecord>& records,
                                                   const std::string& owner) {
  std::vector<CarMaterialPropertyOverride> overrides;
  for (const MaterialOverrideRecord& record : records) {
    PropertyDefinitionPtr definition = PropertyDefinition::Load(record._targetProperty);
    if (!definition) {
      engine::Debug::LogError("[Resources] " + owner +
                              " paints with a missing property definition: " + record._targetProperty);
      continue;
    }
    overrides.emplace_back(std::move(definition), record._propertyInfo);
  }
  return overrides;
}

}  // namespace

std::string RimsAndNeonTemplates::RimsPath(std::string_view name) {
  return "Tuning/Rims/[" + std::string(name) + "]";
}

std::string RimsAndNeonTemplates::NeonKitPath(std::string_view name) {
  return "Tuning/Neon/[" + std::string(name) + "]";
}

void RimsAndNeonTemplates::RegisterTemplates() {
  const std::shared_ptr<RimsAndNeonIndex> index = engine::Resources::Load<RimsAndNeonIndex>(IndexPath);
  if (!index) {
    engine::Debug::LogError("[Resources] no rims and neon index at " + std::string(IndexPath) +
                            "; no rims or neon kits can be mounted");
    return;
  }
  // The record is read when a template is instantiated, as the car templates do.
  for (const std::string& name : index->rims)
    engine::Resources::RegisterTemplate(RimsPath(name), [name] { return BuildRims(name); });
  // The name is captured by copy because the callback runs after this loop, when the index that
  // holds the strings may be gone.
  for (const std::string& name : index->neonKits)
    engine::Resources::RegisterTemplate(NeonKitPath(name), [name] { return BuildNeonKit(name); });
}

// The record is checked before the first object is created, so a failed build leaves no partial
// tree behind.
GameObject* RimsAndNeonTemplates::BuildRims(const std::string& name) {
  const std::string path = RecordPath("Tuning/Rims", name);
  const std::shared_ptr<RimsRecord> record = engine::Resources::Load<RimsRecord>(path);
  if (!record) {
    engine::Debug::LogError("[Resources] no rims record at " + path);
    return nullptr;
  }
  GameObject* root = GameObject::Create(name);
  auto* part = root->AddComponent<TuningPart>();
  root->AddComponent<CarRims>();

  GameObject* rim = Child(root, "Rim");
  rim->AddComponent<engine::MeshFilter>()->SetSharedMesh(
      engine::CreateBoxMesh(name + "Rim", record->rimSize));
  auto* renderer = rim->AddComponent<engine::MeshRenderer>();
  // The renderer takes the materials in record order, and the _materialIndex of each painted slot
  // below counts in that same order.
  renderer->SetSharedMaterials(SharedMaterials(path, record->materials));
  auto* helper = rim->AddComponent<DiskMeshHelper>();
  helper->_part = part;
  helper->_meshRenderer = renderer;
  // A slot is added even when none of its overrides could be loaded, so the helper's count follows
  // the record's painted slots.
  for (const DiskMaterialRecord& slot : record->_availableMaterials)
    helper->_availableMaterials.emplace_back(slot._materialIndex, Overrides(slot._properties, path));
  // Validate has to follow the loop, since the overrides it checks are added there.
  helper->Validate();

  // The disc sits inside the rim, on the hub.
  GameObject* disc = Child(root, "BrakeDisk");
  // The box takes full extents while the record holds a radius: the defaults, radius 0.2 and width
  // 0.03, give a box of 0.03 x 0.4 x 0.4 m.
  const float diameter = record->brakeDiskRadius * 2.0F;
  disc->AddComponent<engine::MeshFilter>()->SetSharedMesh(
      engine::CreateBoxMesh(name + "BrakeDisk", {record->brakeDiskWidth, diameter, diameter}));
  // Stored under a constant key instead of the record's path, so all rims share one disc material.
  // The list is rebuilt on each call but read only on the first.
  const std::vector<TemplateMaterialRecord> discMaterial = {
      {kBrakeDiskMaterial, "Lit", {0.35F, 0.35F, 0.37F, 1.0F}, 0.9F, 0.4F}};
  disc->AddComponent<engine::MeshRenderer>()->SetSharedMaterials(
      SharedMaterials(kBrakeDiskMaterial, discMaterial));
  disc->AddComponent<BrakeDisk>()->Radius = record->brakeDiskRadius;
  return root;
}

// Each strip becomes a node with a CarNeon and two children, the glowing bar and the ground light.
// A record without strips still gives a valid root, with an empty _neons list.
GameObject* RimsAndNeonTemplates::BuildNeonKit(const std::string& name) {
  const std::string path = RecordPath("Tuning/Neon", name);
  const std::shared_ptr<NeonKitRecord> record = engine::Resources::Load<NeonKitRecord>(path);
  if (!record) {
    engine::Debug::LogError("[Resources] no neon kit record at " + path);
    return nullptr;
  }
  GameObject* root = GameObject::Create(name);
  auto* part = root->AddComponent<TuningPart>();
  auto* kit = root->AddComponent<CarNeonsPart>();
  kit->_tuningPart = part;
  const TemplateMaterialRecord glow{name + "Strip", kNeonStripShader, record->color, 0.0F, 0.5F};
  const TemplateMaterialRecord ground{name + "Ground", kNeonDecalShader, record->color, 0.0F, 0.5F};
  // The suffixes keep the two materials apart. With the bare path for both, the second call would
  // return the strip's material for the decal. One record goes in, so front() has an element to
  // return.
  const engine::MaterialPtr stripMaterial = SharedMaterials(path + "#strip", {glow}).front();
  const engine::MaterialPtr decalMaterial = SharedMaterials(path + "#decal", {ground}).front();
  for (const NeonStripRecord& entry : record->strips) {
    // The strip's offset sits on this node, so the bar and the light stay at its origin and move
    // with it.
    GameObject* stripNode = Child(root, "Neon_" + entry.name, entry.position);
    auto* strip = stripNode->AddComponent<CarNeon>();
    strip->_rendererLightIntensity = entry._rendererLightIntensity;
    GameObject* bar = Child(stripNode, "Glow");
    bar->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::CreateBoxMesh(name + "Strip", entry.size));
    auto* renderer = bar->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(stripMaterial);
    strip->_renderers.emplace_back(renderer);
    // The ground light projects straight down from the strip.
    GameObject* light = Child(stripNode, "GroundLight");
    // The quarter turn about x lays the local z axis along the vertical, so the z of decalSize
    // becomes the reach towards the ground (1.5 m by default) and x and y the patch it covers (0.6
    // x 0.6 m).
    light->transform()->SetLocalRotation(engine::Euler(90.0F, 0.0F, 0.0F));
    auto* decal = light->AddComponent<engine::DecalProjector>();
    decal->SetMaterial(decalMaterial);
    decal->SetSize(entry.decalSize);
    strip->_decal = decal;
    kit->_neons.emplace_back(strip);
  }
  return root;
}

}  // namespace tarn
