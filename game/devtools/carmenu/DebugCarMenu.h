#pragma once

// The car physics editor: edits the driving car's physics values while the game runs.
// Every edit goes to the car's components at once and into a CarSettings record, which
// saves to and loads from a file per car key in the data folder's car-settings/.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/devtools/carmenu/CarSettings.h"

namespace tarn::engine {
class GameObject;
class Rigidbody;
}  // namespace tarn::engine
namespace tarn::engine::ui {
class Button;
class Canvas;
class InputField;
class Slider;
class Text;
class Toggle;
}  // namespace tarn::engine::ui

namespace tarn {

class Kestro_Axle;
class Kestro_CarController;
class Kestro_Clutch;
class Kestro_Differential;
class Kestro_Engine;
class Kestro_Gearbox;
class Kestro_Stability;

class DebugCarMenu : public engine::Component {
 public:
  static constexpr int MaxGears = 8;
  static constexpr std::string_view Folder = "car-settings";

  // The found car's components, all present.
  struct Car;

  // "[Developer]"'s editor: the component on its kit-built canvas "DebugCanvas", closed.
  static DebugCarMenu* Create(engine::GameObject* parent);

  // A car key that names a file: 1 to 64 of A-Z a-z 0-9 _ -.
  static bool IsFileKey(std::string_view key);
  // The float's shortest text that reads back to it, in the invariant culture.
  static std::string FloatText(float value);

  // ---- the widgets (set by Create) ----
  engine::Ref<engine::ui::Canvas> DebugCanvas;
  engine::Ref<engine::GameObject> MainPanel;
  engine::Ref<engine::ui::Button> OpenDebug, CloseDebug, LoadCarSettings, SaveCarSettings,
      RefreshCarSettingsButton;
  engine::Ref<engine::ui::Toggle> ShowHideMainPanel;
  engine::Ref<engine::ui::Text> SelectedCarName, pathText;
  // The editing widgets, default labels and slider value labels, by their names
  // ("carMass", "FrontsteerSpeed", "default_ABS", "FrontsteerSpeedText", ...).
  std::map<std::string, engine::Ref<engine::ui::InputField>, std::less<>> fields;
  std::map<std::string, engine::Ref<engine::ui::Toggle>, std::less<>> toggles;
  std::map<std::string, engine::Ref<engine::ui::Slider>, std::less<>> sliders;
  std::map<std::string, engine::Ref<engine::ui::Text>, std::less<>> labels;
  engine::Ref<engine::ui::InputField> GearsCount;
  std::vector<engine::Ref<engine::ui::InputField>> gears;  // _1 to _8

  // ---- the found car ----
  engine::Ref<Kestro_CarController> controller;
  engine::Ref<engine::Rigidbody> Rigidbody;
  engine::Ref<Kestro_Engine> Engine;
  engine::Ref<Kestro_Clutch> Clutch;
  engine::Ref<Kestro_Gearbox> Gearbox;
  engine::Ref<Kestro_Differential> Differential;
  engine::Ref<Kestro_Axle> FrontAxle, RearAxle;
  engine::Ref<Kestro_Stability> Stability;
  std::optional<devtools::CarSettings> carSettings;
  std::optional<std::filesystem::path> Path;

  void FindCar();
  void ShowPanel() { FindCar(); }
  void SaveSettings();
  void LoadSave();

  // The change handlers of the widgets, by widget name (Change_<name>).
  void ChangeText(std::string_view widget, const std::string& text);
  void ChangeFlag(std::string_view widget, bool on);
  void ChangeSlider(std::string_view widget, float value);
  void Change_GearsCount(const std::string& text);
  void Change_Gear(int gear, const std::string& text);  // Change_1 to Change_8

  void Awake() override;
  void Update() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  std::optional<Car> FoundCar() const;
  void FillFromCar(Car& car);
  void Apply(Car& car);
  void ShowGearFields(int count);
  void SetLabel(std::string_view name, const std::string& text);
};

}  // namespace tarn
