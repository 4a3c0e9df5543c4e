/*
 * Puts one text label on its own top-sorted canvas and takes it away again, holding only a
 * reference to the canvas object.
 */
#include "platform/ads/SdkOverlay.h"

#include "engine/core/GameObject.h"
#include "engine/text/Format.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace tarn::platform {

void SdkOverlay::Show(const std::string& name, const std::string& text) {
  Hide();
  engine::GameObject* root = engine::ui::CreateUIObject(name);
  // Keeps the overlay up when a scene change happens while it shows.
  engine::DontDestroyOnLoad(root);
  auto* canvas = root->AddComponent<engine::ui::Canvas>();
  canvas->SetRenderMode(engine::ui::RenderMode::ScreenSpaceOverlay);
  canvas->SetSortingOrder(SortingOrder);
  engine::GameObject* labelObject = engine::ui::CreateUIObject("Text", root->transform());
  auto* label = labelObject->AddComponent<engine::ui::TextLabel>();
  // The label itself does not catch taps.
  label->SetRaycastTarget(false);
  label->SetText(text);
  root_ = engine::Ref<engine::GameObject>(root);
}

void SdkOverlay::Hide() {
  if (engine::GameObject* root = root_.Get()) engine::Destroy(root);
  // Cleared at once, so shown() is false as soon as Hide returns.
  root_ = {};
}

bool SdkOverlay::shown() const { return root_.Get() != nullptr; }

std::string SecondsText(double seconds) { return engine::ToStringShortest(seconds); }

}  // namespace tarn::platform
