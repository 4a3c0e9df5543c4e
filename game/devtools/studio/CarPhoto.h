#pragma once

// The photo studio's camera work: the photo button snapshots `targetCamera` into
// `renderTexture` and keeps it as `photos/<car key>.png` in the data folder, replaced
// durably. A key outside the file-name rule ([A-Za-z0-9_-]{1,64}) names no file: the
// photo is taken but not kept, and one error names the rule.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

namespace tarn::engine {
class Camera;
namespace ui {
class Button;
}
}  // namespace tarn::engine

namespace tarn {

class SpawnCar;

class CarPhoto : public engine::Component {
 public:
  static constexpr const char* PhotoFolder = "photos";

  // What the last press made of its photo.
  struct Photo {
    std::string key;    // the car's key
    int width = 0;      // pixels
    int height = 0;     // pixels
    std::string path;   // relative to the data folder: "photos/<key>.png"
    std::string error;  // empty when the file was written
  };

  engine::Ref<engine::Camera> targetCamera;
  engine::Texture2DPtr renderTexture;
  engine::Ref<tarn::SpawnCar> spawnCar;
  engine::Ref<engine::ui::Button> photoButton;

  void Awake() override;
  void OnDestroy() override;

  void TakePhoto();

  // The last photo taken; none before the first (or when the set-up was missing).
  const std::optional<Photo>& lastPhoto() const { return lastPhoto_; }
  // Counts every photo taken, kept or not.
  int photosTaken() const { return photosTaken_; }

  // The car keys a file may be named after.
  static bool IsFileKey(const std::string& key);

  bool WantsFrameCallbacks() const override { return false; }

 private:
  std::uint64_t photoListener_ = 0;
  std::optional<Photo> lastPhoto_;
  int photosTaken_ = 0;
};

}  // namespace tarn
