#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/json/JsonUtility.h"
#include "engine/render/Mesh.h"
#include "game/base/GameplaySettings.h"
#include "game/player/cars/CarInfoSO.h"
#include "game/tuning/garage/TuningCategoryData.h"
#include "game/tuning/properties/PropertyDefinition.h"
#include "game/tuning/properties/TuningType.h"

namespace tarn {

// The older per-element form of a category; kept in the data, read by nothing.
struct TuningDetailInfo {
  tarn::TuningType TuningType = tarn::TuningType::wheel;
  std::string PathTuning;
  int Price = 0;
  PointType State = PointType::Lock;

  TuningDetailInfo() = default;
  TuningDetailInfo(tarn::TuningType type, std::string path, int price, PointType state)
      : TuningType(type), PathTuning(std::move(path)), Price(price), State(state) {}
  TARN_FIELDS(TuningType, PathTuning, Price, State)
};

// One category of one car: which screen category and menu group show it, the part
// kind whose selection and bought keys it uses, and its elements (may be empty).
struct TuningDataCategoryInfo {
  TuningCategory Category = TuningCategory::None;
  TuningCategoryGroup MainCategory = TuningCategoryGroup::None;
  tarn::TuningType TuningType = tarn::TuningType::wheel;
  std::shared_ptr<TuningCategoryData> _data;
  std::vector<TuningDetailInfo> _oldData;

  TuningDataCategoryInfo() = default;
  TuningDataCategoryInfo(TuningCategory category, std::shared_ptr<TuningCategoryData> data)
      : Category(category), _data(std::move(data)) {}

  TuningCategoryData* Data() const { return _data.get(); }
};

// One wheel-diameter step: the tyre model it shows and the scale of the rims slot.
// The car's "WheelDiameter" property indexes the list of these.
struct WheelData {
  engine::MeshPtr wheelMeshes;
  float scale = 1.0F;

  // The tyre mesh authored at `<assets>/<path>.json` as {"size": {x, y, z}} (m, the
  // full extent along each axis; y and z are the diameter): a box of true bounds,
  // the same object for every load of one path. Null when there is no record.
  static engine::MeshPtr LoadTyreMesh(std::string_view path);
};

// A car's tuning catalogue: its categories in menu order, the wheel-diameter steps
// and the car's own defaults of the properties it overrides. Copies share the
// category data, so an element unlocked in memory is unlocked for every copy.
struct TuningData {
  CarHeights CarHeightKey = CarHeights::Low;  // height class: picks the chase-camera placement
  std::vector<TuningDataCategoryInfo> _availableCategories;
  std::vector<TuningCategory> _disabledCategories;  // hidden from the screens
  std::vector<WheelData> wheelData;
  std::vector<PropertyInstance> _defaultProperties;
  TARN_FIELDS(CarHeightKey)

  TuningData() = default;
  explicit TuningData(CarHeights heightKey) : CarHeightKey(heightKey) {}

  const std::vector<TuningDataCategoryInfo>& AvailableCategories() const { return _availableCategories; }
  const std::vector<TuningCategory>& DisabledCategories() const { return _disabledCategories; }
  const std::vector<PropertyInstance>& DefaultProperties() const { return _defaultProperties; }

  // The first entry of that category, or of that part kind; null when none.
  bool TryGetTuningCategory(TuningCategory category, const TuningDataCategoryInfo*& info) const;
  bool TryGetTuningCategory(tarn::TuningType type, const TuningDataCategoryInfo*& info) const;

  // Authoring steps; nothing in play calls them.
  void AddCategory(TuningDataCategoryInfo info) { _availableCategories.push_back(std::move(info)); }
  void EnableCategory(TuningCategory category);
  void DisableCategory(TuningCategory category) { _disabledCategories.push_back(category); }

  // Gives each default a property that fits its definition (as editing the asset does).
  void ValidateDefaults();
};

// One entry of the tuning holder's list: a car key and its catalogue.
struct CarTuningSettings {
  std::string _name;  // a label: the car key once one is set
  ScriptableIDPtr _carID;
  std::shared_ptr<tarn::TuningData> _tuningData;

  CarTuningSettings() = default;
  CarTuningSettings(ScriptableIDPtr id, std::shared_ptr<tarn::TuningData> data)
      : _carID(std::move(id)), _tuningData(std::move(data)) {}

  const ScriptableIDPtr& CarID() const { return _carID; }
  const std::shared_ptr<tarn::TuningData>& TuningData() const { return _tuningData; }

  void OnBeforeSerialize();
  TARN_FIELDS(_name, _carID, _tuningData)
};

}  // namespace tarn

namespace tarn::engine {

// The catalogue as authored: CarHeightKey, then the lists. Writing leaves empty lists
// out, as the content files do.
template <>
struct JsonFieldTraits<tarn::TuningData> {
  static void Write(JsonWriter& w, const tarn::TuningData& v);
  static bool Read(const Json& j, tarn::TuningData& v);
};

// A catalogue field holds the resource path of its asset; null is none.
template <>
struct JsonFieldTraits<std::shared_ptr<tarn::TuningData>> {
  static void Write(JsonWriter& w, const std::shared_ptr<tarn::TuningData>& v);
  static bool Read(const Json& j, std::shared_ptr<tarn::TuningData>& v);
};

}  // namespace tarn::engine
