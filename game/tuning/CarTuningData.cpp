/*
 * Stores each car's saved property values and bought part ids. CarsData owns the records in a list
 * that keeps insertion order, while a map by car key points into them for lookup, so the two must
 * change together. Purchases go through that lookup and are ignored for an unknown car.
 */
#include "game/tuning/CarTuningData.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/text/Format.h"

namespace tarn {

namespace {

void LogAddedBefore(int id) {
  engine::Debug::LogError(engine::FormatString("This part is added before {0}", id));
}

}  // namespace

void BoughtParts::Add(TuningType type, int value) {
  // The kind is replaced even when the id turns out to be a duplicate.
  Type = type;
  if (std::find(Ids.begin(), Ids.end(), value) != Ids.end()) {
    LogAddedBefore(value);
    return;
  }
  Ids.push_back(value);
}

CarTuningData::CarTuningData(std::string carID) : _carID(std::move(carID)) {
  for (int i = 0; i < TuningTypeCount; ++i) BoughtParts.emplace(static_cast<TuningType>(i), std::set<int>{});
}

// The pointer refers into the map, so a later save of the same property changes what it shows.
const std::any* CarTuningData::FindProperty(std::string_view propertyID) const {
  const auto it = _savedProperties.find(propertyID);
  return it != _savedProperties.end() ? &it->second : nullptr;
}

std::vector<const CarTuningData*> CarsData::CarData() const {
  std::vector<const CarTuningData*> records;
  records.reserve(_carsData.size());
  for (const auto& record : _carsData) records.push_back(record.get());
  return records;
}

// Destroys the records, so pointers handed out by CarData or TryGetCarTuningData dangle
// afterwards.
void CarsData::Reset() {
  _byKey.clear();
  _carsData.clear();
}

bool CarsData::TryAddCarData(std::unique_ptr<CarTuningData> record) {
  if (!record || _byKey.contains(record->CarID())) return false;
  // Indexed before the move, since `record` is null once the list owns it; the record's own
  // address does not change.
  _byKey.emplace(record->CarID(), record.get());
  _carsData.push_back(std::move(record));
  return true;
}

bool CarsData::TryGetCarTuningData(std::string_view carID, CarTuningData*& record) const {
  const auto it = _byKey.find(carID);
  record = it != _byKey.end() ? it->second : nullptr;
  return record != nullptr;
}

void CarsData::SetBoughtPart(std::string_view carID, TuningType type, int id) {
  CarTuningData* record = nullptr;
  if (!TryGetCarTuningData(carID, record)) return;
  // insert reports false in `second` when the set already holds the id, which leaves the set
  // unchanged.
  if (!record->BoughtParts[type].insert(id).second) LogAddedBefore(id);
}

bool CarsData::IsPartBought(std::string_view carID, TuningType type, int id) const {
  CarTuningData* record = nullptr;
  if (!TryGetCarTuningData(carID, record)) return false;
  const auto it = record->BoughtParts.find(type);
  return it != record->BoughtParts.end() && it->second.contains(id);
}

}  // namespace tarn
