#include "game/vehicle/assembly/CarViewLoader.h"

#include "engine/core/Resources.h"
#include "game/base/DebugLogger.h"
#include "game/core/boot/Loading.h"
#include "game/tuning/CarTuning.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/assembly/CarView.h"

namespace tarn {

void CarViewLoader::Start() {
  if (!player) return;
  // Not awaited: the load runs on its own and only the destruction token ends it.
  LoadAsync(_destroyed.get_token()).Forget();
}

void CarViewLoader::OnDestroy() {
  _destroyed.request_stop();
  if (engine::GameObject* view = spawnedCar.Get()) engine::Destroy(view);
}

engine::Task<> CarViewLoader::LoadAsync(std::stop_token token) {
  const engine::Template* asset = co_await engine::Resources::LoadTemplateTask(path, token);
  // The loader may be gone by the time the load resumes us: touch nothing of it then.
  if (token.stop_requested()) co_return;
  if (asset == nullptr) {
    CarTuning::Logger().Error("CarViewLoader: can't load car view at: " + path + "!", this);
    co_return;
  }

  engine::GameObject* view = nullptr;
  if (engine::Transform* spawnPoint = _spawnPoint.Get()) {
    view = engine::Instantiate(*asset, spawnPoint);
    if (view != nullptr) view->transform()->SetParent(transform(), true);
  } else {
    view = engine::Instantiate(*asset, transform());
  }
  spawnedCar = view;

  co_await engine::NextFrame(token);
  if (token.stop_requested()) co_return;

  engine::GameObject* placed = spawnedCar.Get();
  CarView* carView = placed != nullptr ? placed->GetComponent<CarView>() : nullptr;
  CarRoot* root = player.Get();
  if (carView == nullptr || root == nullptr) {
    CarTuning::Logger().Error("[CarViewLoader] Spawned car is missing CarView component!", placed);
    co_return;
  }
  carView->LoadedFinish(root, Loading::IsMainMenu());
}

}  // namespace tarn
