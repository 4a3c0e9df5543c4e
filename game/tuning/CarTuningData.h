#pragma once

#include <any>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/tuning/properties/TuningType.h"

namespace tarn {

// A kind and its bought item ids. Declared with the store; the per-kind sets of
// CarTuningData are what hold bought parts.
class BoughtParts {
 public:
  TuningType Type = TuningType::wheel;
  std::vector<int> Ids;

  // Appends `value` unless it is listed already (then logs the engine error).
  void Add(TuningType type, int value);
};

// One car's saved tuning: the values the player kept, by property id, and the
// elements bought for each part kind.
class CarTuningData {
 public:
  explicit CarTuningData(std::string carID);

  const std::string& CarID() const { return _carID; }

  // Inserts or overwrites.
  template <class T>
  void SaveProperty(std::string_view propertyID, T value) {
    _savedProperties.insert_or_assign(std::string(propertyID), std::any(std::move(value)));
  }
  bool ContainsProperty(std::string_view propertyID) const { return FindProperty(propertyID) != nullptr; }
  // False and the default when absent, or when the value is of another kind than T.
  template <class T>
  bool TryGetProperty(std::string_view propertyID, T& value) const {
    const std::any* saved = FindProperty(propertyID);
    const T* typed = saved != nullptr ? std::any_cast<T>(saved) : nullptr;
    value = typed != nullptr ? *typed : T{};
    return typed != nullptr;
  }
  const std::any* FindProperty(std::string_view propertyID) const;

  // One set for every kind, from the start.
  std::map<TuningType, std::set<int>> BoughtParts;

 private:
  std::string _carID;
  std::map<std::string, std::any, std::less<>> _savedProperties;
};

// Every car's record, by car key.
class CarsData {
 public:
  // All records, in the order they were added.
  std::vector<const CarTuningData*> CarData() const;
  void Reset();
  // Stores the record under its car key unless the key has one (that one stays). A
  // null record is ignored. True when stored.
  bool TryAddCarData(std::unique_ptr<CarTuningData> record);
  bool TryGetCarTuningData(std::string_view carID, CarTuningData*& record) const;
  // Nothing for a car without a record; an id already bought logs the engine error
  // "This part is added before <id>".
  void SetBoughtPart(std::string_view carID, TuningType type, int id);
  bool IsPartBought(std::string_view carID, TuningType type, int id) const;

 private:
  std::vector<std::unique_ptr<CarTuningData>> _carsData;
  std::map<std::string, CarTuningData*, std::less<>> _byKey;
};

}  // namespace tarn
