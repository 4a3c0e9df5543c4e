/*
 * Builds the flying money label as a registered template and runs its one flight. EnsureTemplate
 * has to run before the template path is used to make a copy, and moneyCount has to be set before
 * Start, which writes the text once and then moves the label to the money counter.
 */
#include "game/scene/drift/MoneyFly.h"

#include "engine/core/Resources.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/scene/run/Linker.h"
#include "game/vehicle/hud/Kestro_UIManager.h"

namespace tarn {

std::string MoneyFly::LabelText(int amount) {
  return "+ <color=green> " + std::to_string(amount) + "$</color>";
}

std::string MoneyFly::EnsureTemplate() {
  if (engine::Resources::LoadTemplate(TemplatePath) == nullptr) {
    engine::Resources::RegisterTemplate(TemplatePath, [] {
      engine::GameObject* made = engine::ui::CreateUIObject("MoneyFly");
      auto* rect = made->GetComponent<engine::ui::RectTransform>();
      rect->SetSizeDelta({320.0f, 60.0f});
      auto* label = made->AddComponent<engine::ui::TextLabel>();
      label->SetFontSize(40.0f);
      label->SetAlignment(engine::ui::TextAlignmentOptions::Center);
      // Keeps the label from catching taps meant for controls beneath it.
      label->SetRaycastTarget(false);
      made->AddComponent<MoneyFly>()->text = label;
      return made;
    });
  }
  return TemplatePath;
}

void MoneyFly::Start() {
  if (engine::ui::TextGraphic* label = text.Get()) label->SetText(LabelText(moneyCount));
  const Linker* linker = Linker::Instance();
  const Kestro_UIManager* canvas = linker != nullptr ? linker->Kestro_UIManager.Get() : nullptr;
  const engine::ui::Image* counter = canvas != nullptr ? canvas->moneyPos.Get() : nullptr;
  if (counter == nullptr) return;
  engine::Ref<engine::GameObject> self(gameObject());
  // The target is the counter's local position, so the flight ends on the counter only if both
  // share the same parent space.
  engine::TweenLocalMove(*transform(), counter->transform()->localPosition(), FlightSeconds)
      .SetTarget(this)
      .OnComplete([self] {
        // The reference is looked up again because the label may already be gone when the tween
        // completes.
        if (engine::GameObject* label = self.Get()) engine::Destroy(label);
      });
}

}  // namespace tarn
