#include "game/player/cars/PreloadCar.h"

#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/vehicle/CarRoot.h"

namespace tarn {

namespace {

const CarInfo* FindRuntimeCar(const ScriptableIDPtr& carID) {
  const CarDataChecker* checker = CarDataChecker::instance();
  if (carID == nullptr || checker == nullptr || !checker->RuntimeData) return nullptr;
  for (const auto& entry : checker->RuntimeData->AllCars())
    if (entry && entry->Info().ID() == carID) return &entry->Info();
  return nullptr;
}

// The running mark of one spawn. It is cleared however the routine ends, also when
// the routine is stopped with its component, so a stopped spawn never blocks the next
// one; once cleared it is left alone, since the callback may start the next spawn.
class SpawningMark {
 public:
  explicit SpawningMark(bool& flag) : flag_(&flag) { *flag_ = true; }
  SpawningMark(const SpawningMark&) = delete;
  SpawningMark& operator=(const SpawningMark&) = delete;
  ~SpawningMark() { Clear(); }
  void Clear() {
    if (flag_ != nullptr) *std::exchange(flag_, nullptr) = false;
  }

 private:
  bool* flag_;
};

}  // namespace

void PreloadCar::SpawnCar(const ScriptableIDPtr& carID, const SpawnCallback& callback) {
  if (_isSpawning) {
    if (callback) callback(nullptr);
    return;
  }
  const CarInfo* info = FindRuntimeCar(carID);
  if (info == nullptr) {
    engine::Debug::LogError(
        "[PreloadCar] Car " + (carID ? carID->ID() : std::string("(none)")) + " is not in the catalogue",
        this);
    if (callback) callback(nullptr);
    return;
  }
  // The routine keeps its own copy: a refused start (inactive spawner) destroys the
  // task, and the callback still answers.
  if (!engine::StartCoroutine(*this, Spawn(info->pathForMenu, callback)) && callback) callback(nullptr);
}

engine::Task<> PreloadCar::Spawn(std::string path, SpawnCallback callback) {
  SpawningMark mark(_isSpawning);
  const engine::Template* asset = co_await engine::Resources::LoadTemplateTask(std::move(path));
  CarRoot* car = nullptr;
  if (asset != nullptr) {
    const engine::Transform* at = spawnPosition ? spawnPosition.Get() : transform();
    if (engine::GameObject* model = engine::Instantiate(*asset, at->position(), at->rotation()))
      car = model->GetComponent<CarRoot>();
  }
  mark.Clear();
  if (callback) callback(car);
}

}  // namespace tarn
