#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::engine::ui {
class CanvasGroup;
class TextGraphic;
}  // namespace tarn::engine::ui

namespace tarn {

// A short notice on the vehicle canvas (the input stage's debug texts): shown with
// its text for `time` seconds, then hidden.
class Kestro_UI_Informer : public engine::Component {
 public:
  static constexpr const char* ShowState = "Show";  // the animator state that shows the notice

  engine::Ref<engine::ui::TextGraphic> informerText;  // on its own object, which is shown and hidden
  engine::Ref<engine::ui::CanvasGroup> cGroup;
  float timer = 0.0f;  // s left
  float time = 3.0f;   // s a notice stays

  // The informer in the scene, found on first use and cached.
  static Kestro_UI_Informer* Instance();
  void Display(const std::string& text);

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  void ShowLabel(bool visible);
  engine::Subscription _informerSubscription;
};

}  // namespace tarn
