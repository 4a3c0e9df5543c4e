#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "game/tuning/CarTuningData.h"
#include "game/tuning/TuningData.h"
#include "game/tuning/TuningInfo.h"
#include "game/tuning/parts/Skin.h"
#include "game/tuning/parts/StanceLimits.h"
#include "game/tuning/properties/PropertyBag.h"

namespace tarn {

class CarPropertiesByTuningType;
class DebugLogger;
class GameItemByTuningType;
class PropertiesLibrary;

// The holder of every car's tuning: the catalogue of each car, what the player saved
// and bought for it, and the lookups between reward items and catalogue elements.
//
// One live instance holds the role (the first one created); the store is rebuilt
// from the preference store at its first frame and again after a cloud restore.
// Saved values live under "<car key><property id>", bought elements under
// "<car key><kind fragment>Buy<item id>", each in the car's own cloud chunk.
class CarTuningsHelper : public engine::Component {
 public:
  using GameItemToTuningInfoMap = std::map<std::string, std::vector<BaseTuningInfo*>, std::less<>>;
  template <class T>
  using PropertyWriter = std::function<void(std::string_view carID, const std::string& key, const T& value)>;

  // Scene values, set before the object wakes.
  std::shared_ptr<PropertyBag> _propertyBag;  // every tuning property, in wire order
  std::shared_ptr<tarn::PropertiesLibrary> _propertiesLibrary;
  std::shared_ptr<CarPropertiesByTuningType> _propertiesByTuningType;
  std::shared_ptr<GameItemByTuningType> _gameItemByTuningType;
  SkinPtr _carsDefaultSkin;
  std::vector<CarTuningSettings> carsTuningSettings;
  std::shared_ptr<tarn::StanceLimits> _stanceLimits;

  // The logger tagged "CarTuningsHelper".
  static DebugLogger& Logger();

  static CarTuningsHelper* Instance();
  // The live instance's store; null without one.
  static CarsData* CarData();
  static std::shared_ptr<PropertyBag> DefaultCarPropertyBag();
  static tarn::PropertiesLibrary* PropertiesLibrary();
  static Skin* CarsDefaultSkin();
  static CarPropertiesByTuningType* PropertiesByTuningType();
  // The live instance's limits, else the authored defaults.
  static const tarn::StanceLimits& StanceLimits();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Rebuilds the live instance's store from the preference store. Without the car
  // catalogue the store stays empty.
  void LoadAllCarsTuning();

  static std::string GetKey(std::string_view carID, std::string_view propertyID);
  static std::string GetBuyKey(std::string_view carID, std::string_view tuningTypeKey, int itemID);

  // False and the default when the car has no record or nothing saved under the id.
  template <class T>
  static bool TryGetCarProperty(std::string_view carID, std::string_view propertyID, T& value) {
    const CarTuningData* record = FindRecord(carID);
    if (record == nullptr) {
      value = T{};
      return false;
    }
    return record->TryGetProperty(propertyID, value);
  }
  template <class T>
  static T GetCarProperty(std::string_view carID, std::string_view propertyID, T defaultValue) {
    T value{};
    return TryGetCarProperty(carID, propertyID, value) ? value : defaultValue;
  }
  static bool HasSavedProperty(std::string_view carID, std::string_view propertyID);

  // Keeps the value in memory, then writes it and marks it for the cloud: floats as
  // floats, ints as ints, bools as 1 or 0, colours as "r|g|b". Any other type is
  // logged and kept in memory only.
  template <class T>
  static void SaveCarProperty(std::string_view carID, std::string_view propertyID, T value) {
    StoreInMemory(carID, propertyID, std::any(value));
    const std::string key = GetKey(carID, propertyID);
    if constexpr (std::is_same_v<T, float>) {
      WriteFloat(carID, key, value);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
      WriteInt(carID, key, value);
    } else if constexpr (std::is_same_v<T, engine::Color>) {
      WriteColor(carID, key, value);
    } else if constexpr (std::is_same_v<T, bool>) {
      WriteBool(carID, key, value);
    } else {
      LogUnsupportedSave(propertyID, typeid(T).name());
    }
  }
  template <class T>
  static void SaveCarProperty(std::string_view carID, std::string_view propertyID, T value,
                              const std::type_identity_t<PropertyWriter<T>>& writer) {
    StoreInMemory(carID, propertyID, std::any(value));
    if (writer) writer(carID, GetKey(carID, propertyID), value);
  }
  static void SaveCarProperty(std::string_view carID, std::string_view propertyID, std::int32_t value);
  static void SaveCarProperty(std::string_view carID, std::string_view propertyID, float value);
  static void SaveCarProperty(std::string_view carID, std::string_view propertyID,
                              const engine::Color& value);

  // Marks the element bought and writes its key; nothing when it is bought already.
  static void SetBoughtPart(std::string_view carID, TuningType type, int itemID);
  static bool IsPartBought(std::string_view carID, TuningType type, int itemID);

  // A new copy of the default bag with the car's catalogue defaults (no notification).
  static std::shared_ptr<PropertyBag> GetCarDefaultProperties(std::string_view carID);
  // Sets every property of the bag that the car has a saved value for, with notification.
  static void LoadCarProperties(std::string_view carID, PropertyBag& propertyBag);

  // The car's catalogue. Before the holder exists it logs an error and returns false,
  // leaving `result` as it was.
  static bool TryGetCarTuningData(std::string_view carID, TuningData& result);
  static bool TryGetCarTuningData(std::string_view carID, std::shared_ptr<TuningData>& result);
  // The part kind of a reward item; an item no kind lists is `combine`. False only
  // without a holder or its item lists.
  static bool TryGetGameItemType(std::string_view itemID, TuningType& type);
  // Reward item id to the catalogue elements it unlocks, one per car and kind. Built
  // on the first call that finds the car catalogue and kept for the run; until the
  // catalogue exists every call gives an empty map, and none is kept, so an early
  // call cannot leave the reward locks without their elements.
  static const GameItemToTuningInfoMap& GetGameItemToTuningInfoMap();

  // The stored form of a colour: red, green and blue in shortest round-trip form with
  // '.' as the decimal point, joined by '|'.
  static std::string ColorToText(const engine::Color& color);
  // Reads that form, alpha 1. Each piece is read strictly (sign, digits, '.',
  // exponent; no group separators; beyond float range fails); a piece with ',' and
  // no '.' is read again with ',' as the point, as older saves wrote it. Anything
  // else is white.
  static engine::Color ColorFromText(std::string_view text);

 private:
  static CarTuningData* FindRecord(std::string_view carID);
  static void StoreInMemory(std::string_view carID, std::string_view propertyID, std::any value);
  static void WriteFloat(std::string_view carID, const std::string& key, float value);
  static void WriteInt(std::string_view carID, const std::string& key, std::int32_t value);
  static void WriteColor(std::string_view carID, const std::string& key, const engine::Color& value);
  static void WriteBool(std::string_view carID, const std::string& key, bool value);
  static void LogUnsupportedSave(std::string_view propertyID, std::string_view typeName);

  const TuningData* FindTuningData(std::string_view carID) const;
  static void RepairStockWheelScales(std::string_view carID, TuningData& data);
  void LoadCar(CarTuningData& record);
  void LoadProperty(const PropertyDefinition* definition, CarTuningData& record);
  // The stance limits of a camber, offset or width id; null for any other.
  static const FloatRange* StanceRange(std::string_view propertyID);
  float MigrateWheelValue(std::string_view carID, std::string_view propertyID, const std::string& fullKey,
                          float value) const;
  void LoadBoughtParts(TuningType type, CarTuningData& record);

  CarsData _carsData;
  std::map<std::string, std::shared_ptr<TuningData>, std::less<>> _carsTuningData;
  std::optional<GameItemToTuningInfoMap> _gameItemToTuningInfoMap;
};

}  // namespace tarn
