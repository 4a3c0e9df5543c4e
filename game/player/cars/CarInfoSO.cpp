/*
 * Derives a car's key and garage category from its record, and converts identity assets to and
 * from their resource paths in JSON.
 */
#include "game/player/cars/CarInfoSO.h"

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

std::string CarInfo::CarRootKey() const { return _id ? _id->ID() : std::string(); }

CarType CarInfo::GetCarType() const {
  switch (CarOpenType) {
    // Inside CarInfo the member CarOpenType hides the enum of that name, hence the tarn:: prefix.
    case tarn::CarOpenType::Premium:
    case tarn::CarOpenType::Police:
      return CarType::Premium;
    case tarn::CarOpenType::Career:
      return CarType::Career;
    // The remaining ways of obtaining a car, such as Currency, Ad or TLE, share the stock tile.
    default:
      return CarType::Stock;
  }
}

}  // namespace tarn

namespace tarn::engine {

void JsonFieldTraits<tarn::ScriptableIDPtr>::Write(JsonWriter& w, const tarn::ScriptableIDPtr& v) {
  Resources::WriteAssetPath(w, v.get());
}

bool JsonFieldTraits<tarn::ScriptableIDPtr>::Read(const Json& j, tarn::ScriptableIDPtr& v) {
  if (j.is_null()) {
    v = nullptr;
    return true;
  }
  if (!j.is_string()) return false;
  v = Resources::Load<tarn::ScriptableID>(j.get_ref<const std::string&>());
  // A path that loads nothing fails the read, whereas an explicit null above is accepted as no
  // identity.
  return v != nullptr;
}

}  // namespace tarn::engine
