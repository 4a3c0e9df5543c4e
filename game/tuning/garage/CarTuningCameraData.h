#pragma once

// A car's own camera points: markers on the car that replace some values of the shared
// view of a tuning category (CameraPositionData) and aim the garage camera at the
// marker. The car's CarTuningCameraData lists the points found under it.

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/json/Fields.h"
#include "game/tuning/garage/CameraPositionData.h"
#include "game/tuning/properties/TuningType.h"

namespace tarn {

// A marker placed on the car's model.
class CarTuningCameraPoint : public engine::Component {
 public:
  TuningCategory _category = TuningCategory::None;
  CameraPositionOverride _data;

  TuningCategory Category() const { return _category; }

  // A new view: `data` with the values the override sets, and the pivot at the point
  // (offsetFromPoint taken through the point's transform) measured from `originPosition`,
  // the world position of the camera rig's origin. `data` is left as it is.
  CameraPosition CreateOverride(const CameraPosition& data, glm::vec3 originPosition) const;

  bool WantsFrameCallbacks() const override { return false; }
};

// A car's camera points as authored (assets/Cars/<key>/TuningCameraPoints.json).
struct CarTuningCameraPoints {
  struct Point {
    TuningCategory _category = TuningCategory::None;
    glm::vec3 position{0.0f};  // m, in the car's frame
    glm::vec3 rotation{0.0f};  // degrees, Euler angles in the car's frame
    CameraPositionOverride _data;
    TARN_FIELDS(_category, position, rotation, _data)
  };
  std::vector<Point> points;
  TARN_FIELDS(points)

  // The record at "Cars/<key>/TuningCameraPoints", or null when the car has none.
  static std::shared_ptr<CarTuningCameraPoints> ForCar(const std::string& key);
};

// Sits on the car; the points it knows, in the order they were found.
class CarTuningCameraData : public engine::Component {
 public:
  std::vector<engine::Ref<CarTuningCameraPoint>> _points;

  // The first listed point of `category`; false and null when there is none.
  bool TryGetPoint(TuningCategory category, CarTuningCameraPoint*& point) const;
  // Authoring step: lists every camera point under the car.
  void CollectPoints();

  // Authoring a car template: a marker under `car` for each authored point and the
  // car's camera data listing them.
  static CarTuningCameraData* AddTo(engine::GameObject* car, const CarTuningCameraPoints& authored);

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
