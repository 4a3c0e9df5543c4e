#pragma once

#include <memory>
#include <string_view>

namespace tarn {

class CarPropertiesByTuningType;
class CarTuningsHelper;

// The tuning subsystem's scene objects, as the editor would place them.
class TuningSceneObjects {
 public:
  TuningSceneObjects() = delete;

  static constexpr std::string_view HelperValuesPath = "Tuning/CarTuningsHelper";

  // The tuning holder with its authored scene values (`HelperValuesPath`), kept
  // across scene loads. The boot scene adds it right after the car catalogue.
  static CarTuningsHelper* AddCarTuningsHelper();
  // Gives a holder that has not woken yet the authored values.
  static void ApplySceneValues(CarTuningsHelper& helper, std::string_view path = HelperValuesPath);

  // The kind-to-definition table authored at `<assets>/<path>.json` as
  // {"_availableProperties": [{"tuningType": <int>, "definition": "<path>"}, ...]};
  // the same object for every load of one path. Null when there is no record.
  static std::shared_ptr<CarPropertiesByTuningType> LoadCarPropertiesByTuningType(std::string_view path);
};

}  // namespace tarn
