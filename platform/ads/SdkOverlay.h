#pragma once

// What a hosted SDK draws over the game while it has the screen (a full-screen ad, the
// store's review sheet): one label on a canvas above every other.

#include <string>

#include "engine/core/Ref.h"

namespace tarn::engine {
class GameObject;
}

namespace tarn::platform {

class SdkOverlay {
 public:
  static constexpr int SortingOrder = 32000;

  SdkOverlay() = default;
  SdkOverlay(const SdkOverlay&) = delete;
  SdkOverlay& operator=(const SdkOverlay&) = delete;
  ~SdkOverlay() = default;

  // Shows `text` (replacing what showed), on the current application. What shows is
  // the application's: it goes with it, so the overlay never outlives its target.
  void Show(const std::string& name, const std::string& text);
  void Hide();
  bool shown() const;

 private:
  engine::Ref<engine::GameObject> root_;
};

// Seconds as an SDK writes them: "15", "2.5".
std::string SecondsText(double seconds);

}  // namespace tarn::platform
