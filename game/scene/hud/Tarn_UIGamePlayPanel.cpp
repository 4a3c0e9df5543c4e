#include "game/scene/hud/Tarn_UIGamePlayPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_PlayerHandler.h"

namespace tarn {

namespace {

engine::ui::Image* BadgeOf(const engine::ui::RichText* text) {
  return text != nullptr ? text->gameObject()->GetComponentInParent<engine::ui::Image>(true) : nullptr;
}

void SetShown(engine::GameObject* go, bool shown) {
  if (go != nullptr) go->SetActive(shown);
}

}  // namespace

void Tarn_UIGamePlayPanel::Awake() {
  Linker::Register(&Linker::Tarn_UIGameplayPanel, this);
  comboMImage = BadgeOf(combo.Get());
  highSpeedImage = BadgeOf(highSpeed.Get());
  for (std::size_t i = 0; i < _percentageCache.size(); ++i) _percentageCache[i] = std::to_string(i) + "%";
}

void Tarn_UIGamePlayPanel::Activate(Tarn_PlayerHandler* bound) {
  player = bound;
  // The damage percent goes with its bar: a car that cannot crash shows neither.
  const bool damage = bound != nullptr && bound->canCrash;
  if (engine::ui::Slider* slider = damageSlider.Get()) SetShown(slider->gameObject(), damage);
  if (engine::ui::RichText* text = damageText.Get()) SetShown(text->gameObject(), damage);
  SetShown(content.Get(), true);
}

void Tarn_UIGamePlayPanel::Deactivate() {
  player = nullptr;
  SetShown(content.Get(), false);
}

void Tarn_UIGamePlayPanel::SetStatsPanelState(bool isActive) { SetShown(_stats.Get(), isActive); }

bool Tarn_UIGamePlayPanel::StatsShown() const {
  const engine::GameObject* stats = _stats.Get();
  return stats != nullptr && stats->activeInHierarchy();
}

void Tarn_UIGamePlayPanel::SlideBadge(engine::ui::Image* badge, bool shown, float& offset) const {
  if (badge == nullptr) return;
  const float target = shown ? 0.0F : HiddenSlide;
  const float next = offset + (target - offset) * engine::Clamp01(BadgeSlideRate * engine::Time::deltaTime());
  if (next == offset) return;
  engine::ui::RectTransform* rect = badge->rectTransform();
  const glm::vec2 at = rect->anchoredPosition();
  rect->SetAnchoredPosition({at.x + (next - offset), at.y});
  offset = next;
}

void Tarn_UIGamePlayPanel::Update() {
  Tarn_PlayerHandler* bound = player.Get();
  if (bound == nullptr) return;
  if (StatsShown()) {
    SlideBadge(comboMImage.Get(), bound->combo > 1, _comboSlide);
    SlideBadge(highSpeedImage.Get(), bound->highSpeedCurrent > 0.1F, _highSpeedSlide);
  }
  engine::ui::Slider* slider = damageSlider.Get();
  if (slider == nullptr || !slider->gameObject()->activeInHierarchy()) return;
  slider->SetValue(bound->damage);
  const float max = slider->maxValue();
  const float ratio = max != 0.0F ? slider->value() / max * 100.0F : 0.0F;
  const int percent = std::clamp(static_cast<int>(std::trunc(ratio)), 0, 100);
  if (engine::ui::RichText* text = damageText.Get())
    text->SetText(std::string_view(_percentageCache[percent]));
}

void Tarn_UIGamePlayPanel::LateUpdate() {
  Tarn_PlayerHandler* bound = player.Get();
  if (bound == nullptr || !StatsShown()) return;
  const float money = static_cast<float>(bound->GetTotalMoney());
  if (money != lastMoney) {
    lastMoney = money;
    if (engine::ui::RichText* text = score.Get()) text->SetText("Money {0:0}", money);
  }
  if (bound->highSpeedCurrent != lastSpeed) {
    lastSpeed = bound->highSpeedCurrent;
    if (engine::ui::RichText* text = highSpeed.Get()) text->SetText("High speed {0:0.0} s", lastSpeed);
  }
  if (bound->combo != lastCombo) {
    lastCombo = bound->combo;
    if (engine::ui::RichText* text = combo.Get()) text->SetText("Combo \u00d7{0}", lastCombo);
  }
}

}  // namespace tarn
