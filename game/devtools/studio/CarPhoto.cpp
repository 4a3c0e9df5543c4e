/*
 * Renders a camera into a texture on a button press and writes the result as a PNG named after the
 * current car. Awake ties the button to TakePhoto and OnDestroy unties it. Once the set-up check
 * has passed, success and failure alike end in lastPhoto_, where an empty error means the file was
 * written.
 */
#include "game/devtools/studio/CarPhoto.h"

#include <filesystem>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/render/CameraSnapshot.h"
#include "engine/render/PngEncoder.h"
#include "engine/ui/Button.h"
#include "game/devtools/studio/SpawnCar.h"

namespace tarn {

namespace {
constexpr std::size_t kLongestKey = 64;
}

// The key becomes part of a path, so dots and slashes are refused: "../a" fails at its first
// character.
bool CarPhoto::IsFileKey(const std::string& key) {
  if (key.empty() || key.size() > kLongestKey) return false;
  for (const char c : key) {
    const bool allowed =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

void CarPhoto::Awake() {
  if (engine::ui::Button* button = photoButton.Get())
    photoListener_ = button->onClick.AddListener([this] { TakePhoto(); });
}

void CarPhoto::OnDestroy() {
  if (engine::ui::Button* button = photoButton.Get()) button->onClick.RemoveListener(photoListener_);
}

void CarPhoto::TakePhoto() {
  engine::Camera* camera = targetCamera.Get();
  if (camera == nullptr || !renderTexture) {
    engine::Debug::LogError("Camera or RenderTexture is not assigned", this);
    return;
  }
  engine::RenderSnapshot(*camera, *renderTexture);
  ++photosTaken_;
  Photo photo;
  // Without a turntable the key stays empty, which IsFileKey refuses below.
  photo.key = spawnCar ? spawnCar->CarName : std::string();
  photo.width = renderTexture->width;
  photo.height = renderTexture->height;
  if (!IsFileKey(photo.key)) {
    // The message cuts an overlong key to 64 characters; photo.key keeps it whole.
    photo.error = "the car key '" + photo.key.substr(0, kLongestKey) +
                  "' does not name a file: a key is 1 to 64 of A-Z, a-z, 0-9, _ and -";
    engine::Debug::LogError("[CarPhoto] " + photo.error, this);
    lastPhoto_ = std::move(photo);
    return;
  }
  photo.path = std::string(PhotoFolder) + "/" + photo.key + ".png";
  const std::filesystem::path& data = engine::Application::Require().persistentDataPath();
  if (data.empty()) {
    photo.error = "no data folder";
  } else if (const std::optional<std::string> failed =
                 engine::WritePngDurably(data / photo.path, *renderTexture)) {
    photo.error = *failed;
  }
  if (photo.error.empty())
    engine::Debug::Log("[CarPhoto] " + photo.path + " written", this);
  else
    engine::Debug::LogError("[CarPhoto] cannot write " + photo.path + ": " + photo.error, this);
  // Moved last, because the messages above still read photo.
  lastPhoto_ = std::move(photo);
}

}  // namespace tarn
