#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/json/Fields.h"
#include "game/tuning/properties/TuningType.h"

namespace tarn {
class CarRoot;
}

namespace tarn::TuningUI {

// What a panel of the tuning screen is; the screen switches between the first two.
enum class Panel : std::int32_t {
  FirstTuningPanel = 0,
  SecondTuningPanel = 1,
  ColorPanel = 2,
  MetallicSlider = 3,
  SmoothnesSlider = 4,
  TiningSlider = 5,
  SupensionsSlider = 6,
  CamberSlider = 7,
  WheelExitSlider = 8,
  WheelDiameterSlider = 9,
  WheelScaleSlider = 10,
  DiskScaleSlider = 11,
  AxlePanel = 12,
  SwitchButtonsPanel = 13,
  SwitchColorPanel = 14,
};

// The enumerator's name ("CamberSlider"): slider panels' objects are named by it.
const char* ToString(Panel panel);
// "Styling", "FrontBumper": the group and category buttons' objects carry them.
const char* ToString(TuningCategoryGroup group);
const char* ToString(TuningCategory category);

class ITuningPanel {
 public:
  virtual ~ITuningPanel() = default;
  virtual Panel PanelType() const = 0;
  virtual void Open() = 0;
  virtual void Close() = 0;
};

// A sub-panel the screen or a view opens and closes.
class TuningPanel : public engine::Component, public ITuningPanel {
 public:
  Panel type = Panel::FirstTuningPanel;
  engine::Ref<engine::GameObject> panel;
  engine::Ref<tarn::CarRoot> CarRoot;  // the car being tuned, set when the screen opens
  bool IsActive = false;

  Panel PanelType() const override { return type; }
  void Open() override;
  void Close() override;

  virtual void Save() {}
  virtual void ReturnSaveValue() {}
  virtual void OnOpened() {}
  virtual void OnClosed() {}

  bool WantsFrameCallbacks() const override { return false; }
};

// One category a group offers (the panel list is kept, not read).
struct AdditionalPanels {
  TuningCategory SecondCategory = TuningCategory::None;
  std::vector<Panel> Panels;
  TARN_FIELDS(SecondCategory, Panels)
};

// One group's entry: its title key, its picture and the categories it offers.
struct OpenPanels {
  TuningCategoryGroup category = TuningCategoryGroup::None;
  std::string Key;
  std::string Image;  // sprite name
  std::vector<AdditionalPanels> additionalPanels;
  TARN_FIELDS(category, Key, Image, additionalPanels)
};

// assets/Tuning/UI/TuningPanelData.json.
struct TuningPanelData {
  static constexpr std::string_view ResourcePath = "Tuning/UI/TuningPanelData";
  std::vector<OpenPanels> openPanels;
  TARN_FIELDS(openPanels)
};

}  // namespace tarn::TuningUI
