#pragma once

// The photo studio's turntable: shows the catalogue's cars one at a time at its spawn
// point, the previous and next buttons stepping through them (wrapping at both ends),
// and hands the photo button's press to the scene's CarPhoto.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace tarn::engine {
class Transform;
namespace ui {
class Button;
class TextLabel;
}  // namespace ui
}  // namespace tarn::engine

namespace tarn {

class CarData;
class CarPhoto;
class CarRoot;
class CarTuning;

// The shown car's parts a photo session could tune.
struct CarPhotoSettings {
  engine::Ref<tarn::CarRoot> CarRoot;
  engine::Ref<tarn::CarTuning> CarTuning;
};

class SpawnCar : public engine::Component {
 public:
  engine::Ref<tarn::CarPhoto> carPhoto;
  engine::Ref<engine::ui::TextLabel> carNameText;
  engine::Ref<engine::ui::Button> left;
  engine::Ref<engine::ui::Button> right;
  std::shared_ptr<tarn::CarData> carData;
  engine::Ref<engine::Transform> spawnPoint;
  float YRotationSpawnposition = 0.0F;  // degrees of yaw given to the spawn point
  std::optional<tarn::CarPhotoSettings> carPhotoSettings;
  int currentCarIndex = 0;
  std::string CarName;

  void Awake() override;
  void OnDestroy() override;

  void NextCar();
  void PreviousCar();
  void TakePhoto();
  // The tuning of a shown car is not part of the studio.
  void ApplyTuning() {}

  bool WantsFrameCallbacks() const override { return false; }

 private:
  void ShowCar();
  int CarCount() const;

  std::uint64_t leftListener_ = 0;
  std::uint64_t rightListener_ = 0;
};

}  // namespace tarn
