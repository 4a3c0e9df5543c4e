/*
 * Loads a fixed table of property definitions from a JSON record and shares it by path. A load
 * first looks for an already registered library, then reads and parses the record, resolves each
 * slot's definition path, and registers the result last. The slot number is the link between the
 * enum, the name list and the stored pointers.
 */
#include "game/tuning/properties/PropertiesLibrary.h"

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

namespace {

// The order must match `Slot`, since its values index this array: `skin` is 5 and reads the sixth
// name. A list that is too short still compiles and leaves empty names at the end.
constexpr std::array<std::string_view, PropertiesLibrary::SlotCount> kSlotNames = {
    "BodyColorPropertyDefinition",
    "WindowColorPropertyDefinition",
    "WindowTonerPropertyDefinition",
    "BodyMetallicPropertyDefinition",
    "BodySmoothnessPropertyDefinition",
    "skin",
    "wheelDiameter",
    "DiskColor",
    "SecondDiskColor",
    "wheelScaleFront",
    "wheelScaleRear",
    "wheelWidthFront",
    "wheelWidthRear",
    "metallicDisk",
    "smoothnessDisk",
    "secondMetallicDisk",
    "secondSmoothnessDisk",
    "suspensionHeightFront",
    "camberAngleFront",
    "wheelExitFront",
    "suspensionHeightRear",
    "camberAngleRear",
    "wheelExitRear",
    "neonColor_0",
};

}  // namespace

std::string_view PropertiesLibrary::SlotName(Slot slot) { return kSlotNames[static_cast<std::size_t>(slot)]; }

std::shared_ptr<PropertiesLibrary> PropertiesLibrary::Load(std::string_view path) {
  if (auto known = engine::Resources::Find<PropertiesLibrary>(path)) return known;
  const std::optional<std::string> text = engine::Resources::ReadAssetFile(std::string(path) + ".json");
  if (!text) return nullptr;
  auto library = std::make_shared<PropertiesLibrary>();
  try {
    const engine::Json record = engine::JsonUtility::Parse(*text);
    for (std::size_t i = 0; i < SlotCount; ++i) {
      const auto it = record.find(std::string(kSlotNames[i]));
      // An absent key or a non-string value leaves the slot null without a log line.
      if (it == record.end() || !it->is_string()) continue;
      PropertyDefinitionPtr definition = PropertyDefinition::Load(it->get<std::string>());
      if (!definition)
        engine::Debug::LogError("[Resources] " + std::string(path) +
                                " names a missing property definition: " + it->get<std::string>());
      library->_slots[i] = std::move(definition);
    }
  } catch (const std::exception& e) {
    engine::Debug::LogError("[Resources] " + std::string(path) + " could not be read: " + e.what());
    return nullptr;
  }
  // Registration comes only after every slot has been tried, so a record that throws midway leaves
  // nothing registered here.
  engine::Resources::Register<PropertiesLibrary>(std::string(path), library);
  return library;
}

}  // namespace tarn
