#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/math/Color.h"
#include "game/core/data/MaterialPropertyInfo.h"

namespace tarn::engine {
class GameObject;
}

namespace tarn {

// A shared material of a template, as its asset sets it.
struct TemplateMaterialRecord {
  std::string name;
  std::string shader = "Lit";
  engine::Color color = engine::Color::white();  // "_BaseColor"
  float metallic = 0.0F;
  float smoothness = 0.5F;
  TARN_FIELDS(name, shader, color, metallic, smoothness)
};

// One material override: the bag property (a definition's resource path) and the
// shader property it drives.
struct MaterialOverrideRecord {
  std::string _targetProperty;
  MaterialPropertyInfo _propertyInfo;
  TARN_FIELDS(_targetProperty, _propertyInfo)
};

// One painted material slot of a rims disc.
struct DiskMaterialRecord {
  int _materialIndex = 0;
  std::vector<MaterialOverrideRecord> _properties;
  TARN_FIELDS(_materialIndex, _properties)
};

// A set of rims, authored at "Tuning/Rims/<name>": the rim's size at the stock
// diameter, its materials (slot order) and which of them take the car's rims paint,
// and the brake disc inside.
struct RimsRecord {
  glm::vec3 rimSize{0.2F, 0.44F, 0.44F};  // m: width, height, length
  std::vector<TemplateMaterialRecord> materials;
  std::vector<DiskMaterialRecord> _availableMaterials;
  float brakeDiskRadius = 0.2F;  // m
  float brakeDiskWidth = 0.03F;  // m
  TARN_FIELDS(rimSize, materials, _availableMaterials, brakeDiskRadius, brakeDiskWidth)
};

// One strip of a neon kit, in the kit's (the car's) space.
struct NeonStripRecord {
  std::string name;
  glm::vec3 position{0.0F};
  glm::vec3 size{0.05F, 0.02F, 1.0F};     // m, the glowing bar
  glm::vec3 decalSize{0.6F, 0.6F, 1.5F};  // m: width, height, projection depth
  float _rendererLightIntensity = 1.0F;   // exposure steps
  TARN_FIELDS(name, position, size, decalSize, _rendererLightIntensity)
};

// A neon kit, authored at "Tuning/Neon/<name>": its template colour and its strips.
struct NeonKitRecord {
  engine::Color color = engine::Color::white();
  std::vector<NeonStripRecord> strips;
  TARN_FIELDS(color, strips)
};

// Which rims and neon kits exist, authored at "Tuning/TuningTemplates".
struct RimsAndNeonIndex {
  std::vector<std::string> rims;
  std::vector<std::string> neonKits;
  TARN_FIELDS(rims, neonKits)
};

// The rims ("Tuning/Rims/[<name>]") and neon kit ("Tuning/Neon/[<name>]") templates
// the catalogues mount. A rims template is a TuningPart with CarRims, its rim mesh
// with a DiskMeshHelper over the painted slots, and a BrakeDisk; a neon kit is a
// TuningPart with CarNeonsPart and a CarNeon per strip. Each template's shared
// materials are made once per application and never written by a car.
class RimsAndNeonTemplates {
 public:
  RimsAndNeonTemplates() = delete;

  static constexpr const char* IndexPath = "Tuning/TuningTemplates";

  static std::string RimsPath(std::string_view name);
  static std::string NeonKitPath(std::string_view name);

  // Registers a template for every entry of the index (logged when it is missing).
  static void RegisterTemplates();

  // The objects of one template; null (logged) when its record is missing.
  static engine::GameObject* BuildRims(const std::string& name);
  static engine::GameObject* BuildNeonKit(const std::string& name);
};

}  // namespace tarn
