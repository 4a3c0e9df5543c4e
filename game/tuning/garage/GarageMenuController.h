#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/player/cars/CarInfoSO.h"

namespace tarn {

class CarRoot;
class PreloadCar;

// The main menu's garage carousel. It keeps which cars may be browsed (the run-time
// catalogue without the play-reward cars the player does not own), which one is
// current, and the one model of it on the stand. The browsing position lives in a
// behaviour beside it: at activation the current car follows the selected car while
// the position may start from the key held before a temporary rewarded selection.
// The menu drives it and listens to its events; it writes nothing to the store.
class GarageMenuController : public engine::Component {
 public:
  using CarList = std::vector<std::shared_ptr<CarInfoSO>>;

  // The browsing rule: where the arrows go from the current position.
  class GarageBehaviour {
   public:
    virtual ~GarageBehaviour() = default;

    GarageMenuController* Controller = nullptr;

    void Activate(GarageMenuController& controller);
    virtual void Activated() = 0;
    virtual void SelectedCarChanged(const std::string& carId) = 0;
    // The car at the new position; null when there are no visible cars.
    virtual std::shared_ptr<CarInfoSO> Next() = 0;
    virtual std::shared_ptr<CarInfoSO> Previous() = 0;
  };

  static constexpr std::string_view MissingCatalogueError =
      "CarDataChecker is not initialized. Please ensure it is set up correctly.";

  engine::Event<> OnCarSpawned;
  engine::Event<> OnCurrentCarChanged;
  engine::Event<> OnVisibleCarsChanged;

  engine::Ref<PreloadCar> _preloadCar;  // editor-set: spawns the menu models on the stand

  // Builds the carousel and shows the first car. Called once by the main menu.
  void Activate();
  void NextCar();
  void PreviousCar();
  // Shows the visible car with that id and lets the arrows continue from it; a key no
  // visible car has changes nothing.
  void ShowCarByKey(std::string_view key);
  // Spawns the current car's model again.
  void UpdateCurrentCar();

  // The model now on the stand; null while one loads or when the spawn gave none.
  CarRoot* CurrentCar() const;
  // The current car's catalogue entry; null before activation.
  const CarInfo* CurrentCarInfo() const;
  const CarList& VisibleCars() const;
  bool IsActivated() const { return _currentBehaviour != nullptr; }
  // -1 while the list does not exist (or holds no current car).
  int CurrentCarIndex() const;
  // Empty while the list does not exist or is empty.
  std::string FirstCarKey() const;

  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void FillVisibleCars();
  std::shared_ptr<CarInfoSO> FindVisible(std::string_view carId) const;
  void ChangeCar(std::shared_ptr<CarInfoSO> car);
  void SpawnCurrentCar();
  void OnCarModelSpawned(std::uint64_t request, CarRoot* car);
  void OnListCarsChanged();

  engine::Ref<CarRoot> _currentCar;
  std::shared_ptr<CarInfoSO> _currentCarInfo;
  CarList _visibleCars;
  bool _visibleCarsCreated = false;  // the list exists from activation on
  std::unique_ptr<GarageBehaviour> _currentBehaviour;
  engine::Subscription _listCarsChanged;
  // Numbers the spawn requests: only the answer to the latest one reaches the stand.
  std::uint64_t _spawnRequest = 0;
};

// The carousel's only rule: step through the visible list, wrapping at both ends.
class DefaultGarageBehaviour : public GarageMenuController::GarageBehaviour {
 public:
  void Activated() override;
  void SelectedCarChanged(const std::string& carId) override;
  std::shared_ptr<CarInfoSO> Next() override;
  std::shared_ptr<CarInfoSO> Previous() override;

  const GarageMenuController::CarList& VisibleCars() const { return Controller->VisibleCars(); }

  int _selectedCarIndex = 0;
};

}  // namespace tarn
