/*
 * Keeps the list of cars the garage may show, steps through it as a ring, and holds one spawned
 * model on the stand. Activate has to run first: it fills the list, picks the current car and
 * creates the browsing behaviour, without which the arrows do nothing. The behaviour only keeps a
 * position and returns a car; the controller then stores it, spawns its model and raises the
 * events. Spawning may answer late, so requests are numbered and an outdated answer is discarded.
 */
#include "game/tuning/garage/GarageMenuController.h"

#include <utility>

#include "engine/core/Debug.h"
#include "game/core/services/ServiceContext.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/player/cars/PreloadCar.h"
#include "game/vehicle/CarRoot.h"

namespace tarn {

namespace {

std::string CarId(const CarInfoSO& car) { return car.Info().CarRootKey(); }

// A play-reward car is shown only once owned; every other car always.
bool IsVisible(const CarInfo& info, const CarsOpenController* owned) {
  // Without a CarsOpenController ownership cannot be confirmed, so play-reward cars stay hidden.
  if (info.CarOpenType != CarOpenType::PlayReward) return true;
  return owned != nullptr && owned->IsCarContains(info.CarRootKey());
}

}  // namespace

// ---- the browsing rule ----

void GarageMenuController::GarageBehaviour::Activate(GarageMenuController& controller) {
  // Activated takes no argument, so the controller has to be stored before it is called.
  Controller = &controller;
  Activated();
}

void DefaultGarageBehaviour::Activated() {
  std::string start;
  if (CarSelectedHandlerService* selection = ServiceContext::CarSelectedHandlerService()) {
    if (!selection->RewardedCar.empty()) {
      // The arrows continue from the car held before the rewarded one, which becomes
      // the selection again.
      start = selection->RewardedCar;
      selection->ResetRewardedSelectedCar();
    } else {
      start = selection->SelectedCarKey().value_or("");
    }
  }
  SelectedCarChanged(start);
}

void DefaultGarageBehaviour::SelectedCarChanged(const std::string& carId) {
  // Stays 0 when the id matches no visible car, so browsing then continues from the first one.
  _selectedCarIndex = 0;
  const GarageMenuController::CarList& cars = VisibleCars();
  for (std::size_t i = 0; i < cars.size(); ++i) {
    if (cars[i] && CarId(*cars[i]) == carId) {
      _selectedCarIndex = static_cast<int>(i);
      return;
    }
  }
}

std::shared_ptr<CarInfoSO> DefaultGarageBehaviour::Next() {
  const GarageMenuController::CarList& cars = VisibleCars();
  if (cars.empty()) return nullptr;
  const int count = static_cast<int>(cars.size());
  // Wraps at the end: with 3 cars, 1 goes to 2 and 2 goes to 0. A position left beyond a shortened
  // list also restarts at 0.
  _selectedCarIndex = (_selectedCarIndex < 0 || _selectedCarIndex + 1 >= count) ? 0 : _selectedCarIndex + 1;
  return cars[static_cast<std::size_t>(_selectedCarIndex)];
}

std::shared_ptr<CarInfoSO> DefaultGarageBehaviour::Previous() {
  const GarageMenuController::CarList& cars = VisibleCars();
  if (cars.empty()) return nullptr;
  const int count = static_cast<int>(cars.size());
  // A position past the end (a list that shrank) steps back from the end.
  _selectedCarIndex =
      (_selectedCarIndex <= 0 || _selectedCarIndex > count) ? count - 1 : _selectedCarIndex - 1;
  return cars[static_cast<std::size_t>(_selectedCarIndex)];
}

// ---- the carousel ----

void GarageMenuController::Activate() {
  const CarDataChecker* checker = CarDataChecker::instance();
  if (checker == nullptr) {
    engine::Debug::LogError(std::string(MissingCatalogueError), this);
    return;
  }
  // Filled before the behaviour is activated, since the behaviour looks up its starting position
  // in this list.
  FillVisibleCars();

  // The selection is read before the behaviour starts, because its activation may reset a rewarded
  // car. The stand then shows the rewarded car while the arrows continue from the earlier one. A
  // selected car that is not visible gives way to the first visible car.
  std::shared_ptr<CarInfoSO> current;
  if (const CarSelectedHandlerService* selection = ServiceContext::CarSelectedHandlerService())
    if (selection->SelectedCarKey()) current = FindVisible(*selection->SelectedCarKey());
  if (!current && !_visibleCars.empty()) current = _visibleCars.front();
  if (!current)
    engine::Debug::LogWarning("[GarageMenuController] No car is visible; the stand stays empty", this);
  _currentCarInfo = std::move(current);

  // Dropped before subscribing again, so a repeated Activate never has two handlers listening.
  _listCarsChanged.Reset();
  _listCarsChanged = CarsOpenController::OnListCarsChanged().Subscribe([this] { OnListCarsChanged(); });

  _currentBehaviour = std::make_unique<DefaultGarageBehaviour>();
  _currentBehaviour->Activate(*this);

  OnVisibleCarsChanged();
  SpawnCurrentCar();
  OnCurrentCarChanged();
}

void GarageMenuController::FillVisibleCars() {
  const CarDataChecker* checker = CarDataChecker::instance();
  const CarsOpenController* owned = CarsOpenController::Instance();
  // Null catalogue entries are left out, which lets FindVisible and CurrentCarIndex dereference
  // every entry unchecked. Without runtime data the list becomes empty but still counts as
  // created.
  CarList cars;
  if (checker != nullptr && checker->RuntimeData) {
    const CarList& catalogue = checker->RuntimeData->AllCars();
    cars.reserve(catalogue.size());
    for (const auto& entry : catalogue)
      if (entry && IsVisible(entry->Info(), owned)) cars.push_back(entry);
  }
  _visibleCars = std::move(cars);
  _visibleCarsCreated = true;
}

std::shared_ptr<CarInfoSO> GarageMenuController::FindVisible(std::string_view carId) const {
  for (const auto& car : _visibleCars)
    if (CarId(*car) == carId) return car;
  return nullptr;
}

void GarageMenuController::NextCar() {
  if (!_currentBehaviour) return;
  if (std::shared_ptr<CarInfoSO> car = _currentBehaviour->Next()) ChangeCar(std::move(car));
}

void GarageMenuController::PreviousCar() {
  if (!_currentBehaviour) return;
  if (std::shared_ptr<CarInfoSO> car = _currentBehaviour->Previous()) ChangeCar(std::move(car));
}

void GarageMenuController::ShowCarByKey(std::string_view key) {
  std::shared_ptr<CarInfoSO> car = FindVisible(key);
  if (!car || !_currentBehaviour) {
    engine::Debug::LogWarning("[GarageMenuController] No visible car " + std::string(key) + " to show", this);
    return;
  }
  ChangeCar(std::move(car));
  // Moves the arrows' position to the shown car: after showing the car at position 1 of 4, NextCar
  // goes to 2.
  _currentBehaviour->SelectedCarChanged(std::string(key));
}

// Spawns the same car afresh; OnCarSpawned follows, but OnCurrentCarChanged is not raised because
// the choice is unchanged.
void GarageMenuController::UpdateCurrentCar() {
  if (_currentCarInfo) SpawnCurrentCar();
}

void GarageMenuController::ChangeCar(std::shared_ptr<CarInfoSO> car) {
  // Stored before spawning: a spawner that answers at once raises OnCarSpawned before
  // OnCurrentCarChanged, and handlers of both must find the new car here.
  _currentCarInfo = std::move(car);
  SpawnCurrentCar();
  OnCurrentCarChanged();
}

void GarageMenuController::SpawnCurrentCar() {
  // The old model goes before the new one is requested, so CurrentCar is null until the spawner
  // answers.
  if (CarRoot* shown = _currentCar.Get()) engine::Destroy(shown->gameObject());
  _currentCar = nullptr;
  if (!_currentCarInfo) return;
  const std::uint64_t request = ++_spawnRequest;
  PreloadCar* spawner = _preloadCar.Get();
  if (spawner == nullptr) {
    engine::Debug::LogError("[GarageMenuController] No car spawner on the stand", this);
    // Answered with null, so that whoever waits for OnCarSpawned is still told.
    OnCarModelSpawned(request, nullptr);
    return;
  }
  // The callback may outlive this controller, so it holds a reference it can test instead of a
  // plain pointer.
  engine::Ref<GarageMenuController> self(this);
  spawner->SpawnCar(_currentCarInfo->Info().ID(), [self, request](CarRoot* car) {
    if (GarageMenuController* controller = self.Get()) {
      controller->OnCarModelSpawned(request, car);
    } else if (car != nullptr) {
      engine::Destroy(car->gameObject());  // nobody will ever take it off the stand
    }
  });
}

void GarageMenuController::OnCarModelSpawned(std::uint64_t request, CarRoot* car) {
  // After two quick steps requests 1 and 2 are open and _spawnRequest is 2: a late answer to 1 is
  // destroyed, and the answer to 2 is kept.
  if (request != _spawnRequest) {
    // A later request replaced this one (the spawner answered that one at once): this
    // model is not the current car, and nothing would remove it from the stand.
    if (car != nullptr) engine::Destroy(car->gameObject());
    return;
  }
  _currentCar = car;
  OnCarSpawned();
}

void GarageMenuController::OnListCarsChanged() {
  if (!_visibleCarsCreated || !_currentBehaviour || !_currentCarInfo) return;
  const std::size_t before = _visibleCars.size();
  FillVisibleCars();
  // Only a changed count goes further. The position is then looked up again, since a newly owned
  // car can enter ahead of the current one and move it, say, from 3 to 4. The model on the stand
  // is not respawned.
  if (_visibleCars.size() == before) return;
  _currentBehaviour->SelectedCarChanged(CarId(*_currentCarInfo));
  OnVisibleCarsChanged();
}

// The handler holds a plain pointer to this controller, so it must not stay subscribed after
// destruction.
void GarageMenuController::OnDestroy() { _listCarsChanged.Reset(); }

CarRoot* GarageMenuController::CurrentCar() const { return _currentCar.Get(); }

const CarInfo* GarageMenuController::CurrentCarInfo() const {
  return _currentCarInfo ? &_currentCarInfo->Info() : nullptr;
}

const GarageMenuController::CarList& GarageMenuController::VisibleCars() const { return _visibleCars; }

// Compares keys, not pointers; -1 means no list yet, no current car, or a current car that is not
// in the list.
int GarageMenuController::CurrentCarIndex() const {
  if (!_visibleCarsCreated || !_currentCarInfo) return -1;
  const std::string id = CarId(*_currentCarInfo);
  for (std::size_t i = 0; i < _visibleCars.size(); ++i)
    if (CarId(*_visibleCars[i]) == id) return static_cast<int>(i);
  return -1;
}

std::string GarageMenuController::FirstCarKey() const {
  if (_visibleCars.empty()) return {};
  return CarId(*_visibleCars.front());
}

}  // namespace tarn
