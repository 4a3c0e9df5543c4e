/*
 * Translates tuning enums into the strings used in stored property keys. Each lookup goes through
 * Tables, so the first one builds all five maps and later ones only search them. The two part-kind
 * maps are derived from ToString, while the wheel, color and material maps are written out by
 * hand. GetKey returns views into the map strings, which stay valid as long as the tables do.
 */
#include "game/tuning/properties/TuningKeys.h"

#include "engine/core/Application.h"

namespace tarn {

namespace {

// Filled once per application, in this order, when the table is first used.
struct KeyTables {
  std::map<TuningType, std::string> tuningKeys;
  std::map<WheelType, std::string> wheelKeys;
  std::map<ColorType, std::string> colorKeys;
  std::map<CarMaterialType, std::string> meshKeys;
  std::map<TuningType, std::string> tuningTypeKey;

  KeyTables() {
    // Walks the values 0 to TuningTypeCount - 1, so a new part kind gets its keys only once that
    // count and the names in ToString include it.
    for (int i = 0; i < TuningTypeCount; ++i) {
      const auto type = static_cast<TuningType>(i);
      const std::string name = ToString(type);
      switch (type) {
        // Written out because ToString gives "wheelDiameter" with a small w, and the key must
        // match exactly.
        case TuningType::wheelDiameter:
          tuningKeys.emplace(type, "WheelDiameter");
          break;
        // These two use the bare name: neon maps to "neon", while spoiler maps to
        // "spoilerTuningSelected".
        case TuningType::decorInside_0:
        case TuningType::neon:
          tuningKeys.emplace(type, name);
          break;
        default:
          tuningKeys.emplace(type, name + "TuningSelected");
          break;
      }
    }
    wheelKeys = {
        {WheelType::suspensionFront, "suspensionFront"}, {WheelType::camberFront, "camberFront"},
        {WheelType::wheelExitFront, "wheelExitFront"},   {WheelType::suspensionRear, "suspensionRear"},
        {WheelType::camberRear, "camberRear"},           {WheelType::wheelExitRear, "wheelExitRear"},
        {WheelType::wheelScaleFront, "wheelScaleFront"}, {WheelType::wheelScaleRear, "wheelScaleRear"},
        {WheelType::widthFront, "widthFront"},           {WheelType::widthRear, "widthRear"}};
    colorKeys = {{ColorType::ColorBody, "colorBody"},
                 {ColorType::ColorDisk, "colorDisk"},
                 {ColorType::ColorDiskSecond, "colorDiskSecond"},
                 {ColorType::ColorWindow, "colorWindow"}};
    // These keys can't be derived from the enumerators: SmoothnessBody is "smoothBody".
    // WheelWidthFront and WheelWidthRear share their strings with the WheelType widths, so either
    // enum leads to the same key.
    meshKeys = {{CarMaterialType::MetallicBody, "metallicBody"},
                {CarMaterialType::SmoothnessBody, "smoothBody"},
                {CarMaterialType::MetallicDisk, "metallicDisk"},
                {CarMaterialType::SmoothnessDisk, "smoothDisk"},
                {CarMaterialType::MetallicDiskSecond, "metallicDiskSecond"},
                {CarMaterialType::SmoothnessDiskSecond, "smoothDiskSecond"},
                {CarMaterialType::Toner, "toner"},
                {CarMaterialType::WheelWidthFront, "widthFront"},
                {CarMaterialType::WheelWidthRear, "widthRear"}};
    for (int i = 0; i < TuningTypeCount; ++i) {
      const auto type = static_cast<TuningType>(i);
      // Leaves 26 entries for 27 kinds; code that searches this map must handle a miss for
      // wheelDiameter.
      if (type == TuningType::wheelDiameter) continue;
      const std::string name = ToString(type);
      const bool bare = type == TuningType::decorInside_0 || type == TuningType::neon;
      // Spoiler gives "spoilerTuning" here, without the "Selected" of its property id; neon is the
      // same in both maps.
      tuningTypeKey.emplace(type, bare ? name : name + "Tuning");
    }
  }
};

const KeyTables& Tables() { return engine::Statics<KeyTables>(); }

template <class Map, class Key>
std::optional<std::string_view> Find(const Map& map, Key key) {
  // A value outside the enum, such as one cast from a stored number, finds no entry and yields
  // nullopt.
  const auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return std::string_view(it->second);
}

}  // namespace

std::optional<std::string_view> TuningKeys::GetKey(TuningType type) {
  return Find(Tables().tuningKeys, type);
}
std::optional<std::string_view> TuningKeys::GetKey(WheelType type) { return Find(Tables().wheelKeys, type); }
std::optional<std::string_view> TuningKeys::GetKey(ColorType type) { return Find(Tables().colorKeys, type); }
std::optional<std::string_view> TuningKeys::GetKey(CarMaterialType type) {
  return Find(Tables().meshKeys, type);
}

const std::map<TuningType, std::string>& TuningKeys::tuningTypeKey() { return Tables().tuningTypeKey; }

}  // namespace tarn
