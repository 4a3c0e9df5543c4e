/*
 * Turns the tuning enums into text and gives panels their open and close steps. The name tables
 * are indexed by the enumerator's number, so their order must follow the enums. IsActive gates
 * both steps, so a repeated call does nothing and OnOpened or OnClosed runs once per change, after
 * the object and the flag are set.
 */
#include "game/tuning/ui/TuningPanel.h"

#include <array>

#include "engine/core/GameObject.h"

namespace tarn::TuningUI {

namespace {

// A number outside the table gives an empty string, never null, so callers can build a std::string
// from it. Panel 7 gives "CamberSlider", while 15 or -1 gives "".
template <std::size_t N, class E>
const char* NameOf(const std::array<const char*, N>& names, E value) {
  const auto index = static_cast<std::int32_t>(value);
  return index >= 0 && index < static_cast<std::int32_t>(N) ? names[static_cast<std::size_t>(index)] : "";
}

}  // namespace

const char* ToString(Panel panel) {
  static constexpr std::array<const char*, 15> kNames = {
      "FirstTuningPanel", "SecondTuningPanel", "ColorPanel",   "MetallicSlider",     "SmoothnesSlider",
      "TiningSlider",     "SupensionsSlider",  "CamberSlider", "WheelExitSlider",    "WheelDiameterSlider",
      "WheelScaleSlider", "DiskScaleSlider",   "AxlePanel",    "SwitchButtonsPanel", "SwitchColorPanel"};
  return NameOf(kNames, panel);
}

const char* ToString(TuningCategoryGroup group) {
  static constexpr std::array<const char*, 7> kNames = {"None", "Styling", "Wheels",  "Front",
                                                        "Side", "Back",    "Interior"};
  return NameOf(kNames, group);
}

const char* ToString(TuningCategory category) {
  static constexpr std::array<const char*, 21> kNames = {
      "None",         "BodyPaint",   "RimsPaint",  "GlassPaint",  "Rims",  "Stance",          "FrontBumper",
      "FrontStyling", "Hood",        "Headlights", "SideStyling", "Skirt", "Mirror",          "RearBumper",
      "Spoiler",      "BackStyling", "Exhaust",    "Skin",        "Roof",  "InteriorDecor_0", "Neon"};
  return NameOf(kNames, category);
}

void TuningPanel::Open() {
  if (IsActive) return;
  // A missing or already visible object skips only SetActive; the flag and the hook still follow.
  if (engine::GameObject* shown = panel.Get(); shown != nullptr && !shown->activeSelf())
    shown->SetActive(true);
  IsActive = true;
  OnOpened();
}

void TuningPanel::Close() {
  if (!IsActive) return;
  if (engine::GameObject* shown = panel.Get(); shown != nullptr && shown->activeSelf())
    shown->SetActive(false);
  IsActive = false;
  OnClosed();
}

}  // namespace tarn::TuningUI
