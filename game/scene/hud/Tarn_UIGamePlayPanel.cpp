/*
 * Feeds the driving HUD from the bound player handler. Activate binds a handler and shows the
 * content, Update slides the two badges and moves the damage bar, and LateUpdate rewrites the
 * counters whose values differ from the last ones seen. Deactivate clears the binding, which makes
 * both frame callbacks return at once. Awake has to come first, since it finds the badges and
 * fills the percent strings that Update indexes.
 */
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <string_view>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/text/Format.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_PlayerHandler.h"

namespace tarn {

namespace {

// Finds the image a counter sits on by searching up from its text. A missing text gives null,
// which SlideBadge ignores.
engine::ui::Image* BadgeOf(const engine::ui::RichText* text) {
  return text != nullptr ? text->gameObject()->GetComponentInParent<engine::ui::Image>(true) : nullptr;
}

void SetShown(engine::GameObject* go, bool shown) {
  if (go != nullptr) go->SetActive(shown);
}

// "<prefix><value under pattern><suffix>" written through a buffer on the stack: these
// labels change nearly every frame. False when it does not fit (the caller formats).
bool SetNumberText(engine::ui::RichText& text, std::string_view prefix, double value,
                   std::string_view pattern, std::string_view suffix) {
  if (!std::isfinite(value)) return false;
  std::array<char, 64> line{};
  if (prefix.size() + suffix.size() >= line.size()) return false;
  std::copy(prefix.begin(), prefix.end(), line.begin());
  // Prefix and suffix are set aside first, so the suffix always has space after the digits. For
  // "High speed " and " s" that leaves 64 - 11 - 2 = 51 characters; 12.34 under "0.0" then reads
  // "High speed 12.3 s".
  const std::size_t room = line.size() - prefix.size() - suffix.size();
  const std::size_t digits =
      engine::FormatCustomTo(std::span<char>(line.data() + prefix.size(), room), value, pattern);
  if (digits == 0) return false;
  std::copy(suffix.begin(), suffix.end(), line.begin() + static_cast<std::ptrdiff_t>(prefix.size() + digits));
  text.SetText(std::string_view(line.data(), prefix.size() + digits + suffix.size()));
  return true;
}

bool SetCountText(engine::ui::RichText& text, std::string_view prefix, int value) {
  std::array<char, 48> line{};
  if (prefix.size() >= line.size()) return false;
  std::copy(prefix.begin(), prefix.end(), line.begin());
  // to_chars writes no terminating zero, so the text's length comes from the end pointer.
  const auto [end, error] = std::to_chars(line.data() + prefix.size(), line.data() + line.size(), value);
  if (error != std::errc()) return false;
  text.SetText(std::string_view(line.data(), static_cast<std::size_t>(end - line.data())));
  return true;
}

}  // namespace

void Tarn_UIGamePlayPanel::Awake() {
  Linker::Register(&Linker::Tarn_UIGameplayPanel, this);
  comboMImage = BadgeOf(combo.Get());
  highSpeedImage = BadgeOf(highSpeed.Get());
  // Entry i holds "i%", from "0%" to "100%", which is why Update clamps its percent to 0..100
  // before indexing.
  for (std::size_t i = 0; i < _percentageCache.size(); ++i) _percentageCache[i] = std::to_string(i) + "%";
  // The counters are rewritten nearly every frame and grow with play ("High speed
  // 10.0 s", "59%"): their room is made here, not when a value first gains a digit.
  for (const engine::Ref<engine::ui::RichText>* label : {&score, &highSpeed, &combo, &damageText})
    if (engine::ui::RichText* text = label->Get()) text->Reserve(LabelRoom);
}

// A null handler is accepted: the content is shown, the damage bar and its percent are hidden, and
// the frame callbacks do nothing.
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

// Asks for the state in the hierarchy, so the block also counts as hidden when one of its parents
// is switched off.
bool Tarn_UIGamePlayPanel::StatsShown() const {
  const engine::GameObject* stats = _stats.Get();
  return stats != nullptr && stats->activeInHierarchy();
}

void Tarn_UIGamePlayPanel::SlideBadge(engine::ui::Image* badge, bool shown, float& offset) const {
  if (badge == nullptr) return;
  const float target = shown ? 0.0F : HiddenSlide;
  // Covers a share of the remaining way each frame. Hiding from 0 with a frame of 0.02 s covers a
  // tenth: the offset goes to -50, then -95, and on towards -500.
  const float next = offset + (target - offset) * engine::Clamp01(BadgeSlideRate * engine::Time::deltaTime());
  // Once the step is too small to change the float, or no time has passed, the rectangle is left
  // untouched.
  if (next == offset) return;
  engine::ui::RectTransform* rect = badge->rectTransform();
  const glm::vec2 at = rect->anchoredPosition();
  // Moves by the change in offset instead of setting an absolute x, so the badge keeps the place
  // its layout gave it. Offset 0 is that place, and offset must change only together with the
  // rectangle.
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
  // A car that cannot crash has its bar switched off by Activate, so the work on the bar and its
  // percent ends here.
  if (slider == nullptr || !slider->gameObject()->activeInHierarchy()) return;
  slider->SetValue(bound->damage);
  const float max = slider->maxValue();
  // The percent is read back from the slider, so it agrees with the bar. A value of 59.9 out of
  // 100 is cut to "59%", and a maximum of 0 gives 0 instead of a division by zero.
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
    // Remembered even when there is no label, so the same value is not handled again next frame.
    // The formatting SetText runs only if the stack buffer version refuses.
    lastMoney = money;
    if (engine::ui::RichText* text = score.Get();
        text != nullptr && !SetNumberText(*text, "Money ", money, "0", ""))
      text->SetText("Money {0:0}", money);
  }
  if (bound->highSpeedCurrent != lastSpeed) {
    lastSpeed = bound->highSpeedCurrent;
    if (engine::ui::RichText* text = highSpeed.Get();
        text != nullptr && !SetNumberText(*text, "High speed ", lastSpeed, "0.0", " s"))
      text->SetText("High speed {0:0.0} s", lastSpeed);
  }
  if (bound->combo != lastCombo) {
    lastCombo = bound->combo;
    if (engine::ui::RichText* text = combo.Get();
        text != nullptr && !SetCountText(*text, "Combo \u00d7", lastCombo))
      text->SetText("Combo \u00d7{0}", lastCombo);
  }
}

}  // namespace tarn
