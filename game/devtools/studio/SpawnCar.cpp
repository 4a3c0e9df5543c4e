/*
 * Keeps one index into the car catalogue and rebuilds the displayed model from it. Awake() wires
 * the buttons, turns the spawn point and shows the first car; NextCar() and PreviousCar() move the
 * index and call ShowCar() again. ShowCar() replaces the model under the spawn point, updates the
 * name label and records the parts in carPhotoSettings, which also tells the following call that
 * there is a model to remove.
 */
#include "game/devtools/studio/SpawnCar.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/devtools/studio/CarPhoto.h"
#include "game/player/cars/CarData.h"
#include "game/tuning/CarTuning.h"
#include "game/vehicle/CarRoot.h"

namespace tarn {

void SpawnCar::Awake() {
  if (engine::ui::Button* button = left.Get())
    leftListener_ = button->onClick.AddListener([this] { PreviousCar(); });
  if (engine::ui::Button* button = right.Get())
    rightListener_ = button->onClick.AddListener([this] { NextCar(); });
  // Only the yaw is replaced; pitch and roll stay as the scene set them. This comes before
  // ShowCar() because the car is instantiated as a child of this point.
  if (engine::Transform* point = spawnPoint.Get()) {
    glm::vec3 euler = point->eulerAngles();
    euler.y = YRotationSpawnposition;
    point->SetEulerAngles(euler);
  }
  ShowCar();
}

void SpawnCar::OnDestroy() {
  if (engine::ui::Button* button = left.Get()) button->onClick.RemoveListener(leftListener_);
  if (engine::ui::Button* button = right.Get()) button->onClick.RemoveListener(rightListener_);
}

int SpawnCar::CarCount() const { return carData ? static_cast<int>(carData->AllCars().size()) : 0; }

void SpawnCar::NextCar() {
  const int count = CarCount();
  // An empty catalogue has nothing to step to (and the wrap would divide by zero).
  if (count == 0) return;
  // With 5 cars, index 4 becomes 5 % 5 = 0, the first car.
  currentCarIndex = (currentCarIndex + 1) % count;
  ShowCar();
}

void SpawnCar::PreviousCar() {
  const int count = CarCount();
  if (count == 0) return;
  // With 5 cars, index 0 would become -1, so it goes to 4, the last car.
  currentCarIndex = currentCarIndex - 1 < 0 ? count - 1 : currentCarIndex - 1;
  ShowCar();
}

void SpawnCar::TakePhoto() {
  if (CarPhoto* photo = carPhoto.Get()) photo->TakePhoto();
}

void SpawnCar::ShowCar() {
  // CarCount() is 0 without carData, so this range check also keeps the carData access below from
  // going through a null pointer.
  if (currentCarIndex < 0 || currentCarIndex >= CarCount()) return;
  engine::Transform* point = spawnPoint.Get();
  if (point == nullptr) return;
  if (carPhotoSettings) {
    // The old model is destroyed immediately, before its replacement is instantiated under the
    // same point.
    if (point->childCount() > 0) engine::DestroyImmediate(point->GetChild(0)->gameObject());
    carPhotoSettings.reset();
  }
  const auto& entry = carData->AllCars()[static_cast<std::size_t>(currentCarIndex)];
  // The index has already moved by now, so the next button press steps on from an empty entry.
  if (!entry) return;
  const CarInfo& info = entry->Info();
  const engine::Template* model = engine::Resources::LoadTemplate(info.pathForMenu);
  engine::GameObject* car = model != nullptr ? engine::Instantiate(*model, point) : nullptr;
  if (car == nullptr) {
    engine::Debug::LogError("The object you want to instantiate is null: " + info.pathForMenu, this);
    return;
  }
  if (auto* body = car->GetComponentInChildren<engine::Rigidbody>(true))
    body->SetInterpolation(engine::RigidbodyInterpolation::None);
  CarName = info.CarRootKey();
  if (engine::ui::TextLabel* label = carNameText.Get()) label->SetText(CarName);
  auto* root = car->GetComponent<CarRoot>();
  auto* tuning = car->GetComponent<CarTuning>();
  // Both parts are required; a car lacking either leaves carPhotoSettings empty.
  if (root != nullptr && tuning != nullptr) carPhotoSettings = CarPhotoSettings{root, tuning};
}

}  // namespace tarn
