#pragma once

// The garage camera's views of the tuning categories: a shared table with one view per
// category, and the override a car's own camera point makes of a view. The tuning
// screen picks the opened category's view, lets the shown car's point (if any) replace
// it, and hands the result to the menu camera.

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/json/Fields.h"
#include "game/tuning/garage/ValuePair.h"
#include "game/tuning/properties/TuningType.h"

namespace tarn {

// One view of the garage camera.
struct CameraPosition {
  TuningCategory SecondCategory = TuningCategory::None;  // the category the view belongs to
  float Fov = 0.0f;                                      // degrees, field of view
  float XPos = 0.0f;                                     // degrees, the orbit's horizontal angle
  float YPos = 0.0f;                                     // the orbit's height
  float ZPos = 0.0f;                                     // the orbit's distance
  float YPosOffsetAmin = 0.0f;                           // vertical offset of the aim
  float XOffsetFromCenter = 0.0f;                        // sideways offset of the view from the car's centre
  glm::vec3 pivotOffsetFromSpawnPoint{0.0f};             // m, the orbit's pivot from the rig's origin
  TARN_FIELDS(SecondCategory, Fov, XPos, YPos, ZPos, YPosOffsetAmin, XOffsetFromCenter,
              pivotOffsetFromSpawnPoint)

  bool operator==(const CameraPosition&) const = default;
};

// The shared table (assets/Tuning/CameraPositionData.json), one entry per category.
struct CameraPositionData {
  static constexpr const char* ResourcePath = "Tuning/CameraPositionData";
  static constexpr float DefaultZPos = 5.0f;

  std::vector<CameraPosition> Data;
  TARN_FIELDS(Data)

  // The asset, or null when it is missing or does not parse (logged by Resources).
  static std::shared_ptr<CameraPositionData> Load();
  // Authoring step, never run in play: every entry's distance becomes DefaultZPos.
  void ResetZPos();
};

// What a car's camera point replaces in a shared view: each value is used when its
// `first` is set. The pivot always moves to the point.
struct CameraPositionOverride {
  ValuePair<bool, float> Fov;
  ValuePair<bool, float> XPos;
  ValuePair<bool, float> YPos;
  ValuePair<bool, float> ZPos;
  ValuePair<bool, float> YPosOffsetAmin;
  ValuePair<bool, float> XOffsetFromCenter;
  glm::vec3 offsetFromPoint{0.0f};  // m, in the point's own space: where the pivot lies from it
  TARN_FIELDS(Fov, XPos, YPos, ZPos, YPosOffsetAmin, XOffsetFromCenter, offsetFromPoint)
};

}  // namespace tarn
