/*
 * Turns a car's authored camera points into marker objects under the car, lists them, and merges a
 * marker's values into a shared view. AddTo creates the markers first and collects them last,
 * because CollectPoints rebuilds the list from what it finds in the hierarchy. TryGetPoint
 * searches that list, so a marker added later stays unknown until the points are collected again.
 */
#include "game/tuning/garage/CarTuningCameraData.h"

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Math.h"

namespace tarn {

namespace {

// The flag decides, not the value: {true, 0} over a shared 5 gives 0, while {false, 3} gives 5.
float Pick(const ValuePair<bool, float>& pair, float shared) { return pair.first ? pair.second : shared; }

}  // namespace

CameraPosition CarTuningCameraPoint::CreateOverride(const CameraPosition& data,
                                                    glm::vec3 originPosition) const {
  CameraPosition view;
  // The result carries the point's own category, whatever category the shared view has.
  view.SecondCategory = _category;
  view.Fov = Pick(_data.Fov, data.Fov);
  view.XPos = Pick(_data.XPos, data.XPos);
  view.YPos = Pick(_data.YPos, data.YPos);
  view.ZPos = Pick(_data.ZPos, data.ZPos);
  view.YPosOffsetAmin = Pick(_data.YPosOffsetAmin, data.YPosOffsetAmin);
  view.XOffsetFromCenter = Pick(_data.XOffsetFromCenter, data.XOffsetFromCenter);
  // The shared entry's own pivot offset never counts once a car has a point.
  view.pivotOffsetFromSpawnPoint = transform()->TransformPoint(_data.offsetFromPoint) - originPosition;
  return view;
}

std::shared_ptr<CarTuningCameraPoints> CarTuningCameraPoints::ForCar(const std::string& key) {
  return engine::Resources::Load<CarTuningCameraPoints>("Cars/" + key + "/TuningCameraPoints");
}

bool CarTuningCameraData::TryGetPoint(TuningCategory category, CarTuningCameraPoint*& point) const {
  // References that yield null are passed over; of two points with one category, the earlier wins.
  for (const engine::Ref<CarTuningCameraPoint>& ref : _points) {
    CarTuningCameraPoint* candidate = ref.Get();
    if (candidate != nullptr && candidate->Category() == category) {
      point = candidate;
      return true;
    }
  }
  point = nullptr;
  return false;
}

void CarTuningCameraData::CollectPoints() {
  _points.clear();
  for (CarTuningCameraPoint* point : GetComponentsInChildren<CarTuningCameraPoint>(true))
    _points.emplace_back(point);
}

CarTuningCameraData* CarTuningCameraData::AddTo(engine::GameObject* car,
                                                const CarTuningCameraPoints& authored) {
  for (const CarTuningCameraPoints::Point& entry : authored.points) {
    engine::GameObject* marker =
        engine::GameObject::Create("CameraPoint_" + std::to_string(static_cast<int>(entry._category)));
    // Parented before the local pose is set, so the authored position and rotation are read in the
    // car's frame.
    marker->transform()->SetParent(car->transform(), false);
    marker->transform()->SetLocalPosition(entry.position);
    marker->transform()->SetLocalRotation(engine::Euler(entry.rotation));
    marker->SetLayer(car->layer());
    auto* point = marker->AddComponent<CarTuningCameraPoint>();
    point->_category = entry._category;
    point->_data = entry._data;
  }
  auto* data = car->AddComponent<CarTuningCameraData>();
  data->CollectPoints();
  return data;
}

}  // namespace tarn
