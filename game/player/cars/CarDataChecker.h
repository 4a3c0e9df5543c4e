#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "game/base/IRemoteCompleteListener.h"
#include "game/player/cars/CarData.h"

namespace tarn {

struct CarPrices;

// Holds the working copies of the car catalogue that the game reads. Once remote
// configuration completes it applies remote prices and drops blocked cars.
class CarDataChecker : public engine::Component, public IRemoteCompleteListener {
 public:
  // Declared with the checker; nothing uses it.
  struct DataVariant {
    std::vector<ScriptableIDPtr> RemoveCarsIds;
    std::vector<CarInfo> ChangeInfos;
    int SortingOrder = 0;
  };

  // The live checker, or null.
  static CarDataChecker* instance();

  void Awake() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

  void RemoteComplete() override;
  // A price below 0 is refused with an error naming the car; the catalogue's stands.
  void ChangeCarPrices(const CarPrices& carPrices);
  void RemoveBlockedCars();
  std::vector<std::shared_ptr<CarInfoSO>> GetTLECars() const;
  // Drops the event cars the player does not own.
  void RemoveTLECars();
  void ChangeCarOpenType(std::string_view carID, CarOpenType type);

  // Game-facing copy: remote prices and removals apply here.
  std::shared_ptr<CarData> RuntimeData;
  // Never changed after creation: every authored car.
  std::shared_ptr<CarData> AllCars;
  // The authored catalogue, set in the scene.
  std::shared_ptr<CarData> Data;
  std::string LastOpenedCar;
  std::vector<ScriptableIDPtr> removeIds;
};

}  // namespace tarn
