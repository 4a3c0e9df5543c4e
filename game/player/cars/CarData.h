#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Sprite.h"
#include "game/player/cars/CarInfoSO.h"

namespace tarn {

// The authored car catalogue. Order matters: the first car is the default one.
class CarData {
 public:
  static constexpr std::string_view ResourcePath = "Cars/Catalogue";

  // The authored catalogue (shared per application), or null when it cannot be read.
  static std::shared_ptr<CarData> Load(std::string_view path = ResourcePath);

  std::vector<std::shared_ptr<CarInfoSO>> _allCars;
  TARN_FIELDS(_allCars)

  const std::vector<std::shared_ptr<CarInfoSO>>& AllCars() const { return _allCars; }

  // Every entry cloned, in order; the clones keep their identity assets.
  std::shared_ptr<CarData> Copy() const;
  CarInfo& GetDefaultCarInfo();
  // Both expect a car of the catalogue (std::out_of_range otherwise).
  CarInfo& GetInfo(const ScriptableIDPtr& id);
  CarInfo& GetInfo(std::string_view carKey);
  // Exact, case-sensitive key match; the first entry wins.
  bool TryGetCarInfoByKey(std::string_view key, CarInfo*& info);
  // Copies the changeable members onto the entry of the same identity.
  void ChangeInfo(const CarInfo& carInfo);
  void ChangeInfo(const CarInfoSO& so);
  void RemoveCarByID(const ScriptableIDPtr& id);
  void RemoveCarsByIds(const std::vector<ScriptableIDPtr>& ids);

 private:
  CarInfoSO* Find(const ScriptableIDPtr& id);
};

// The photo of each car in the garage.
struct CarsPhoto {
  ScriptableIDPtr _scriptableID;
  engine::SpritePtr _photo;
};

struct GaragePhotoData {
  std::vector<CarsPhoto> carsPhotos;
  engine::SpritePtr GetPhotoByScriptableID(const ScriptableIDPtr& id) const;
};

// The style of a garage tile of one car type.
struct GarageTypeData {
  CarType carType = CarType::Stock;
  engine::SpritePtr range;
  engine::SpritePtr tab;
  engine::SpritePtr blick;
  engine::Color color = engine::Color::white();
};

}  // namespace tarn
