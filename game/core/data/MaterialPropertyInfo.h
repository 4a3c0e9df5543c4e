#pragma once

#include <cstdint>
#include <string>

#include "engine/json/Fields.h"

namespace tarn {

// What kind of shader property a car part drives; the material appliers switch on it.
enum class MaterialPropertyType : std::int32_t {
  None = 0,
  Float = 1,
  Integer = 2,
  Color = 3,
  Vector = 4,
  Texture = 5,
  RenderTexture = 6,
  KeywordToggle = 7,
};

// The description of one shader property (an asset: load it through Resources so
// that every user shares one object).
class MaterialPropertyInfo {
 public:
  MaterialPropertyInfo() = default;
  MaterialPropertyInfo(MaterialPropertyType type, std::string materialPropertyName)
      : _propertyType(type), _materialPropertyName(std::move(materialPropertyName)) {}

  MaterialPropertyType PropertyType() const { return _propertyType; }
  const std::string& MaterialPropertyName() const { return _materialPropertyName; }

  TARN_FIELDS(_propertyType, _materialPropertyName)

 private:
  MaterialPropertyType _propertyType = MaterialPropertyType::None;
  std::string _materialPropertyName;
};

}  // namespace tarn
