/*
 * Implements lookup, cloning and editing of the car catalogue, plus the garage photo lookup.
 * Entries are found in two ways: by identity asset, compared as a pointer, or by the text key that
 * asset holds. Lookups hand out references into the stored entries, so writing through them edits
 * this catalogue. Callers that need to edit without touching the loaded asset work on a Copy.
 */
#include "game/player/cars/CarData.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

std::shared_ptr<CarData> CarData::Load(std::string_view path) {
  return engine::Resources::Load<CarData>(path);
}

std::shared_ptr<CarData> CarData::Copy() const {
  auto copy = std::make_shared<CarData>();
  copy->_allCars.reserve(_allCars.size());
  // Each CarInfoSO is cloned, but its _id pointer is copied as it is, so an identity taken from
  // one copy still finds its car in another. Entries must not be null.
  for (const auto& entry : _allCars) copy->_allCars.push_back(std::make_shared<CarInfoSO>(*entry));
  return copy;
}

CarInfo& CarData::GetDefaultCarInfo() {
  if (_allCars.empty()) throw std::out_of_range("the car catalogue is empty");
  return _allCars.front()->Info();
}

// Compares pointers, not texts: two separate assets with the same ID text do not match. A null id
// matches the first entry that has no identity.
CarInfoSO* CarData::Find(const ScriptableIDPtr& id) {
  for (const auto& entry : _allCars)
    if (entry->Info().ID() == id) return entry.get();
  return nullptr;
}

CarInfo& CarData::GetInfo(const ScriptableIDPtr& id) {
  if (CarInfoSO* entry = Find(id)) return entry->Info();
  throw std::out_of_range("no such car in the catalogue");
}

CarInfo& CarData::GetInfo(std::string_view carKey) {
  CarInfo* info = nullptr;
  if (TryGetCarInfoByKey(carKey, info)) return *info;
  throw std::out_of_range("no car " + std::string(carKey) + " in the catalogue");
}

bool CarData::TryGetCarInfoByKey(std::string_view key, CarInfo*& info) {
  for (const auto& entry : _allCars) {
    if (entry->Info().CarRootKey() == key) {
      // The pointer leads into the entry itself and stays valid while some owner keeps that entry,
      // even if the vector is reordered.
      info = &entry->Info();
      return true;
    }
  }
  info = nullptr;
  return false;
}

// The identity is the search key and is left alone; a car that is not in the catalogue is ignored.
void CarData::ChangeInfo(const CarInfo& carInfo) {
  CarInfoSO* entry = Find(carInfo.ID());
  if (entry == nullptr) return;
  CarInfo& target = entry->Info();
  target.price = carInfo.price;
  target.CarOpenType = carInfo.CarOpenType;
  target.path = carInfo.path;
  target.pathForMenu = carInfo.pathForMenu;
  target.realPriceKey = carInfo.realPriceKey;
  target.Preview = carInfo.Preview;
}

// Unlike the CarInfo overload, this one carries over the price alone.
void CarData::ChangeInfo(const CarInfoSO& so) {
  if (CarInfoSO* entry = Find(so.Info().ID())) entry->Info().price = so.Info().price;
}

void CarData::RemoveCarByID(const ScriptableIDPtr& id) {
  auto it = std::find_if(_allCars.begin(), _allCars.end(),
                         [&](const std::shared_ptr<CarInfoSO>& entry) { return entry->Info().ID() == id; });
  // Erasing keeps the order of the rest, so removing the first car makes the next one the default.
  if (it != _allCars.end()) _allCars.erase(it);
}

void CarData::RemoveCarsByIds(const std::vector<ScriptableIDPtr>& ids) {
  for (const auto& id : ids) RemoveCarByID(id);
}

engine::SpritePtr GaragePhotoData::GetPhotoByScriptableID(const ScriptableIDPtr& id) const {
  for (const CarsPhoto& photo : carsPhotos)
    if (photo._scriptableID == id) return photo._photo;
  return nullptr;
}

}  // namespace tarn
