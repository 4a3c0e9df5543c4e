#pragma once

#include <memory>
#include <string>

#include "engine/json/JsonUtility.h"
#include "game/base/Nullable.h"
#include "game/player/ScriptableID.h"
#include "game/player/cars/CarOpenType.h"

namespace tarn {

using ScriptableIDPtr = std::shared_ptr<const ScriptableID>;

// One car of the catalogue.
struct CarInfo {
  // Identity of the car; authored as the resource path of its identity asset.
  ScriptableIDPtr _id;
  std::string path;         // resource path of the gameplay template
  std::string pathForMenu;  // resource path of the menu and garage model
  int price = 0;            // in money, or puzzle currency for PuzzleCurrency cars
  Nullable<std::string> realPriceKey;
  tarn::CarOpenType CarOpenType = tarn::CarOpenType::Currency;
  bool Preview = false;
  TARN_FIELDS(_id, path, pathForMenu, price, realPriceKey, CarOpenType, Preview)

  const ScriptableIDPtr& ID() const { return _id; }
  // The car key; empty without an identity.
  std::string CarRootKey() const;
  bool IsPremiumCar() const { return realPriceKey.has_value(); }
  CarType GetCarType() const;
};

// The data asset that wraps one catalogue entry.
struct CarInfoSO {
  CarInfo _info;
  TARN_FIELDS(_info)
  const CarInfo& Info() const { return _info; }
  CarInfo& Info() { return _info; }
};

}  // namespace tarn

namespace tarn::engine {

// An identity field holds the resource path of its asset, so a loaded record refers to
// the one shared asset of that path.
template <>
struct JsonFieldTraits<tarn::ScriptableIDPtr> {
  static void Write(JsonWriter& w, const tarn::ScriptableIDPtr& v);
  static bool Read(const Json& j, tarn::ScriptableIDPtr& v);
};

}  // namespace tarn::engine

namespace tarn::engine {

// Catalogue entries are authored inline: each element is one CarInfoSO record.
template <>
struct JsonFieldTraits<std::shared_ptr<tarn::CarInfoSO>> {
  static void Write(JsonWriter& w, const std::shared_ptr<tarn::CarInfoSO>& v) {
    if (v)
      JsonFieldTraits<tarn::CarInfoSO>::Write(w, *v);
    else
      w.Null();
  }
  static bool Read(const Json& j, std::shared_ptr<tarn::CarInfoSO>& v) {
    auto entry = std::make_shared<tarn::CarInfoSO>();
    if (!JsonFieldTraits<tarn::CarInfoSO>::Read(j, *entry)) return false;
    v = std::move(entry);
    return true;
  }
};

}  // namespace tarn::engine
