#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "game/tuning/properties/PropertyDefinition.h"

namespace tarn {

// The car's property definitions by role, for code that needs a particular one (the
// window tint, the neon colour). The slots hold the very assets the default car bag
// lists, so a bag accepts them.
class PropertiesLibrary {
 public:
  enum class Slot : std::size_t {
    BodyColorPropertyDefinition,
    WindowColorPropertyDefinition,
    WindowTonerPropertyDefinition,
    BodyMetallicPropertyDefinition,
    BodySmoothnessPropertyDefinition,
    skin,
    wheelDiameter,
    DiskColor,
    SecondDiskColor,
    wheelScaleFront,
    wheelScaleRear,
    wheelWidthFront,
    wheelWidthRear,
    metallicDisk,
    smoothnessDisk,
    secondMetallicDisk,
    secondSmoothnessDisk,
    suspensionHeightFront,
    camberAngleFront,
    wheelExitFront,
    suspensionHeightRear,
    camberAngleRear,
    wheelExitRear,
    neonColor_0,
  };
  static constexpr std::size_t SlotCount = 24;

  // The slot's name, as the asset's record names it.
  static std::string_view SlotName(Slot slot);

  // The library authored at `<assets>/<path>.json` as {"<slot name>": "<definition
  // path>", ...}; the same object for every load of one path. A slot naming a missing
  // definition is logged and stays empty. Null when there is no record.
  static std::shared_ptr<PropertiesLibrary> Load(std::string_view path);

  const PropertyDefinitionPtr& Get(Slot slot) const { return _slots[static_cast<std::size_t>(slot)]; }
  void Set(Slot slot, PropertyDefinitionPtr definition) {
    _slots[static_cast<std::size_t>(slot)] = std::move(definition);
  }

  // One getter per slot; Set(Slot::<name>, ...) is each slot's setter.
#define TARN_LIBRARY_SLOT(name) \
  const PropertyDefinitionPtr& name() const { return Get(Slot::name); }
  TARN_LIBRARY_SLOT(BodyColorPropertyDefinition)
  TARN_LIBRARY_SLOT(WindowColorPropertyDefinition)
  TARN_LIBRARY_SLOT(WindowTonerPropertyDefinition)
  TARN_LIBRARY_SLOT(BodyMetallicPropertyDefinition)
  TARN_LIBRARY_SLOT(BodySmoothnessPropertyDefinition)
  TARN_LIBRARY_SLOT(skin)
  TARN_LIBRARY_SLOT(wheelDiameter)
  TARN_LIBRARY_SLOT(DiskColor)
  TARN_LIBRARY_SLOT(SecondDiskColor)
  TARN_LIBRARY_SLOT(wheelScaleFront)
  TARN_LIBRARY_SLOT(wheelScaleRear)
  TARN_LIBRARY_SLOT(wheelWidthFront)
  TARN_LIBRARY_SLOT(wheelWidthRear)
  TARN_LIBRARY_SLOT(metallicDisk)
  TARN_LIBRARY_SLOT(smoothnessDisk)
  TARN_LIBRARY_SLOT(secondMetallicDisk)
  TARN_LIBRARY_SLOT(secondSmoothnessDisk)
  TARN_LIBRARY_SLOT(suspensionHeightFront)
  TARN_LIBRARY_SLOT(camberAngleFront)
  TARN_LIBRARY_SLOT(wheelExitFront)
  TARN_LIBRARY_SLOT(suspensionHeightRear)
  TARN_LIBRARY_SLOT(camberAngleRear)
  TARN_LIBRARY_SLOT(wheelExitRear)
  TARN_LIBRARY_SLOT(neonColor_0)
#undef TARN_LIBRARY_SLOT

 private:
  std::array<PropertyDefinitionPtr, SlotCount> _slots;
};

}  // namespace tarn
