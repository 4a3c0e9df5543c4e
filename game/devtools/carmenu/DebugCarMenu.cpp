/*
 * Ties a table of editable values to the panel's widgets, the running car's components and the
 * record that is saved as JSON. FindCar resolves the car, starts a fresh record, picks its file
 * and reads the car into both record and panel. After that each widget handler writes one value to
 * car and record together, while LoadSave goes the other way, from file to record to car and
 * panel. Awake must run before these, because it wires the handlers and builds the gear list that
 * the later code indexes. Gear ratios are handled apart from the table, through an array shared by
 * gearbox and record.
 */
#include "game/devtools/carmenu/DebugCarMenu.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/io/DurableFile.h"
#include "engine/json/JsonUtility.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_Clutch.h"
#include "game/vehicle/drivetrain/Kestro_Differential.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"

namespace tarn {

// Raw pointers for the length of one call, resolved afresh by FoundCar rather than stored.
// FoundCar fills them by position, so a change in the member order here must be matched there.
struct DebugCarMenu::Car {
  engine::Rigidbody* body = nullptr;
  Kestro_Engine* engine = nullptr;
  Kestro_Clutch* clutch = nullptr;
  Kestro_Gearbox* gearbox = nullptr;
  Kestro_Differential* differential = nullptr;
  Kestro_Axle* front = nullptr;
  Kestro_Axle* rear = nullptr;
  Kestro_Stability* stability = nullptr;
};

namespace {

using Car = DebugCarMenu::Car;
using devtools::CarSettings;

// The kind decides which widget map a row is looked up in (fields, toggles or sliders) and which
// half of the row is set: the flag half for Toggle, the number half for Text and Slider.
enum class Kind { Text, Toggle, Slider };

// One edited value: its widget, its default label, the record's member and the car's field.
struct Value {
  Kind kind;
  std::string_view widget;
  std::string_view defaultLabel;
  // A row sets either number with its two accessors or flag with its two, and the other three stay
  // null. Code must check the kind, or the member pointer, before it uses them.
  float CarSettings::*number = nullptr;
  bool CarSettings::*flag = nullptr;
  float (*getNumber)(const Car&) = nullptr;
  void (*setNumber)(Car&, float) = nullptr;
  bool (*getFlag)(const Car&) = nullptr;
  void (*setFlag)(Car&, bool) = nullptr;
  float min = 0.0F;  // a slider's range
  float max = 1.0F;
};

// Expands to two arguments, a getter and then a setter, in the order the row builders take them.
// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// constexpr. The setter stores the number as given, without clamping.
#define TARN_NUMBER(part, field) \
  [](const Car& c) { return c.part->field; }, [](Car& c, float v) { c.part->field = v; }
#define TARN_FLAG(part, field) \
  [](const Car& c) { return c.part->field; }, [](Car& c, bool v) { c.part->field = v; }

// The three builders fill Value by position and put nullptr in the unused half, so a new member in
// the middle of Value would shift their arguments.
constexpr Value Text(std::string_view widget, std::string_view defaultLabel, float CarSettings::*member,
                     float (*get)(const Car&), void (*set)(Car&, float)) {
  return {Kind::Text, widget, defaultLabel, member, nullptr, get, set, nullptr, nullptr};
}
constexpr Value Flag(std::string_view widget, std::string_view defaultLabel, bool CarSettings::*member,
                     bool (*get)(const Car&), void (*set)(Car&, bool)) {
  return {Kind::Toggle, widget, defaultLabel, nullptr, member, nullptr, nullptr, get, set};
}
// The range travels with the row but is not applied by the setter, so a number loaded from a file
// reaches the car even when it lies outside it.
constexpr Value Slide(std::string_view widget, std::string_view defaultLabel, float CarSettings::*member,
                      float (*get)(const Car&), void (*set)(Car&, float), float min, float max) {
  return {Kind::Slider, widget, defaultLabel, member, nullptr, get, set, nullptr, nullptr, min, max};
}

// Every value but the gears, in the record's order. Clutch inertia is a slider whose
// value the panel shows in its label only.
constexpr std::array kValues{
    Text(
        "carMass", "default_CarMass", &CarSettings::CarMass, [](const Car& c) { return c.body->mass(); },
        [](Car& c, float v) { c.body->SetMass(v); }),
    Text("minEngineRPM", "default_minEngineRPM", &CarSettings::minEngineRPM,
         TARN_NUMBER(engine, minEngineRPM)),
    Text("maxEngineRPM", "default_maxEngineRPM", &CarSettings::maxEngineRPM,
         TARN_NUMBER(engine, maxEngineRPM)),
    Flag("autoCreateNMCurve", "default_autoCreateNMCurve", &CarSettings::autoCreateNMCurve,
         TARN_FLAG(engine, autoCreateNMCurve)),
    Text("maxTorqueAtRPM", "default_maxTorqueAtRPM", &CarSettings::maxTorqueAtRPM,
         TARN_NUMBER(engine, maxTorqueAtRPM)),
    Text("maximumTorqueAsNM", "default_maximumTorqueAsNM", &CarSettings::maximumTorqueAsNM,
         TARN_NUMBER(engine, maximumTorqueAsNM)),
    Flag("automaticClutch", "default_automaticClutch", &CarSettings::automaticClutch,
         TARN_FLAG(clutch, automaticClutch)),
    Slide("clutchInertiaSlider", "default_clutchInertia", &CarSettings::clutchInertia,
          TARN_NUMBER(clutch, clutchInertia), 0.0F, 1.0F),
    Text("engageRPM", "default_engageRPM", &CarSettings::engageRPM, TARN_NUMBER(clutch, engageRPM)),
    Text("shiftUpRPM", "default_shiftUpRPM", &CarSettings::shiftUpRPM, TARN_NUMBER(gearbox, shiftUpRPM)),
    Text("shiftDownRPM", "default_shiftDownRPM", &CarSettings::shiftDownRPM,
         TARN_NUMBER(gearbox, shiftDownRPM)),
    Text("finalDriveRatio", "default_finalDriveRatio", &CarSettings::finalDriveRatio,
         TARN_NUMBER(differential, finalDriveRatio)),
    Flag("FrontisSteer", "default_FrontisSteer", &CarSettings::FrontisSteer, TARN_FLAG(front, isSteer)),
    Text("FrontmaxSteerAngle", "default_FrontmaxSteerAngle", &CarSettings::FrontmaxSteerAngle,
         TARN_NUMBER(front, maxSteerAngle)),
    Slide("FrontsteerSpeed", "default_FrontsteerSpeed", &CarSettings::FrontsteerSpeed,
          TARN_NUMBER(front, steerSpeed), 0.0F, 3.0F),
    Slide("FrontsteerMultiplier", "default_FrontsteerMultiplier", &CarSettings::FrontsteerMultiplier,
          TARN_NUMBER(front, steerMultiplier), 0.0F, 2.0F),
    Flag("FrontisBrake", "default_FrontisBrake", &CarSettings::FrontisBrake, TARN_FLAG(front, isBrake)),
    Text("FrontmaxBrakeTorque", "default_FrontmaxBrakeTorque", &CarSettings::FrontmaxBrakeTorque,
         TARN_NUMBER(front, maxBrakeTorque)),
    Slide("FrontbrakeMultiplier", "default_FrontbrakeMultiplier", &CarSettings::FrontbrakeMultiplier,
          TARN_NUMBER(front, brakeMultiplier), 0.0F, 2.0F),
    Flag("FrontisHandbrake", "default_FrontisHandbrake", &CarSettings::FrontisHandbrake,
         TARN_FLAG(front, isHandbrake)),
    Slide("FronthandbrakeMultiplier", "default_FronthandbrakeMultiplier",
          &CarSettings::FronthandbrakeMultiplier, TARN_NUMBER(front, handbrakeMultiplier), 0.0F, 2.0F),
    Flag("RearisSteer", "default_RearisSteer", &CarSettings::RearisSteer, TARN_FLAG(rear, isSteer)),
    Text("RearmaxSteerAngle", "default_RearmaxSteerAngle", &CarSettings::RearmaxSteerAngle,
         TARN_NUMBER(rear, maxSteerAngle)),
    Slide("RearsteerSpeed", "default_RearsteerSpeed", &CarSettings::RearsteerSpeed,
          TARN_NUMBER(rear, steerSpeed), 0.0F, 3.0F),
    Slide("RearsteerMultiplier", "default_RearsteerMultiplier", &CarSettings::RearsteerMultiplier,
          TARN_NUMBER(rear, steerMultiplier), 0.0F, 2.0F),
    Flag("RearisBrake", "default_RearisBrake", &CarSettings::RearisBrake, TARN_FLAG(rear, isBrake)),
    Text("RearmaxBrakeTorque", "default_RearmaxBrakeTorque", &CarSettings::RearmaxBrakeTorque,
         TARN_NUMBER(rear, maxBrakeTorque)),
    Slide("RearbrakeMultiplier", "default_RearbrakeMultiplier", &CarSettings::RearbrakeMultiplier,
          TARN_NUMBER(rear, brakeMultiplier), 0.0F, 2.0F),
    Flag("RearisHandbrake", "default_RearisHandbrake", &CarSettings::RearisHandbrake,
         TARN_FLAG(rear, isHandbrake)),
    Slide("RearhandbrakeMultiplier", "default_RearhandbrakeMultiplier", &CarSettings::RearhandbrakeMultiplier,
          TARN_NUMBER(rear, handbrakeMultiplier), 0.0F, 2.0F),
    Flag("ABS", "default_ABS", &CarSettings::ABS, TARN_FLAG(stability, ABS)),
    Slide("ABSIntensity", "default_ABSIntensity", &CarSettings::ABSIntensity,
          TARN_NUMBER(stability, ABSIntensity), 0.0F, 1.0F),
    Slide("engageABSThreshold", "default_engageABSThreshold", &CarSettings::engageABSThreshold,
          TARN_NUMBER(stability, engageABSThreshold), 0.0F, 1.0F),
    Flag("ESP", "default_ESP", &CarSettings::ESP, TARN_FLAG(stability, ESP)),
    Slide("ESPIntensity", "default_ESPIntensity", &CarSettings::ESPIntensity,
          TARN_NUMBER(stability, ESPIntensity), 0.0F, 1.0F),
    Slide("engageESPThreshold", "default_engageESPThreshold", &CarSettings::engageESPThreshold,
          TARN_NUMBER(stability, engageESPThreshold), 0.0F, 1.0F),
    Flag("TCS", "default_TCS", &CarSettings::TCS, TARN_FLAG(stability, TCS)),
    Slide("TCSIntensity", "default_TCSIntensity", &CarSettings::TCSIntensity,
          TARN_NUMBER(stability, TCSIntensity), 0.0F, 1.0F),
    Slide("engageTCSThreshold", "default_engageTCSThreshold", &CarSettings::engageTCSThreshold,
          TARN_NUMBER(stability, engageTCSThreshold), 0.0F, 1.0F),
    Flag("steeringHelper", "default_steeringHelper", &CarSettings::steeringHelper,
         TARN_FLAG(stability, steeringHelper)),
    Slide("steerHelperStrength", "default_steerHelperStrength", &CarSettings::steerHelperStrength,
          TARN_NUMBER(stability, steerHelperStrength), 0.0F, 1.0F),
    Flag("tractionHelper", "default_tractionHelper", &CarSettings::tractionHelper,
         TARN_FLAG(stability, tractionHelper)),
    Slide("tractionHelperStrength", "default_tractionHelperStrength", &CarSettings::tractionHelperStrength,
          TARN_NUMBER(stability, tractionHelperStrength), 0.0F, 1.0F),
    Flag("angularDragHelper", "default_angularDragHelper", &CarSettings::angularDragHelper,
         TARN_FLAG(stability, angularDragHelper)),
    Slide("angularDragHelperStrength", "default_angularDragHelperStrength",
          &CarSettings::angularDragHelperStrength, TARN_NUMBER(stability, angularDragHelperStrength), 0.0F,
          1.0F),
    Flag("turnHelper", "default_turnHelper", &CarSettings::turnHelper, TARN_FLAG(stability, turnHelper)),
    Slide("turnHelperStrength", "default_turnHelperStrength", &CarSettings::turnHelperStrength,
          TARN_NUMBER(stability, turnHelperStrength), 0.0F, 1.0F),
    Flag("turboCharged", "default_turboCharged", &CarSettings::TurboCharged, TARN_FLAG(engine, turboCharged)),
    Text("maxTurboChargedPSIText", "default_MaxTurboChargedPSIText", &CarSettings::MaxTurboChargedPSI,
         TARN_NUMBER(engine, maxTurboChargePsi)),
    Text("turboChargedCoefficientText", "default_TurboChargedCoefficientText",
         &CarSettings::TurboChargedCoefficient, TARN_NUMBER(engine, turboChargerCoEfficient)),
};

#undef TARN_NUMBER
#undef TARN_FLAG

// The one slider that breaks the naming rule: its label is not the widget name plus "Text", and
// neither FillFromCar nor Apply moves its handle. Both test for this name before they treat a row
// as an ordinary slider.
constexpr std::string_view kClutchSlider = "clutchInertiaSlider";
constexpr std::string_view kClutchLabel = "clutchInertia";
// 65536 bytes. A file of exactly this size still loads, as LoadSave refuses only larger ones.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

// Returns a pointer into the static table, or null for a name without a row, such as "GearsCount"
// or "_1", which have handlers of their own. The handlers test for null before use.
const Value* Find(std::string_view widget) {
  for (const Value& value : kValues)
    if (value.widget == widget) return &value;
  return nullptr;
}

// A slider's value label: its name with "Text" appended, but the clutch inertia's.
std::string ValueLabel(std::string_view slider) {
  // "FrontsteerSpeed" gives "FrontsteerSpeedText", while "clutchInertiaSlider" gives
  // "clutchInertia".
  return slider == kClutchSlider ? std::string(kClutchLabel) : std::string(slider) + "Text";
}

// Uses from_chars, which ignores the locale, so the decimal mark is a point on each machine, as in
// the text FloatText writes.
std::optional<float> ParseFloat(const std::string& text) {
  float value = 0.0F;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be used up. "12kg" parses 12 but stops at the k, so it is refused; empty
  // text and a number too large for a float are refused as well. The caller gets nullopt and
  // leaves the old value in place.
  if (ec != std::errc() || ptr != end || text.empty()) {
    engine::Debug::LogException(
        std::invalid_argument("Input string was not in a correct format: '" + text + "'"));
    return std::nullopt;
  }
  return value;
}

std::optional<int> ParseWhole(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // For a whole number, "4.5" stops at the point and is refused rather than cut to 4.
  if (ec != std::errc() || ptr != end || text.empty()) {
    engine::Debug::LogException(
        std::invalid_argument("Input string was not in a correct format: '" + text + "'"));
    return std::nullopt;
  }
  return value;
}

// A stored record is outside input: every number finite and not negative, at most eight gears.
std::optional<std::string> Refusal(const CarSettings& record) {
  // Apply indexes the gear fields by the record's own count without clamping it, and there are
  // MaxGears of them, so this limit keeps that loop in range.
  if (record.gearRatios.size() > static_cast<std::size_t>(DebugCarMenu::MaxGears)) return "more than 8 gears";
  for (float ratio : record.gearRatios)
    if (!std::isfinite(ratio) || ratio < 0.0F) return "a gear ratio that is not a finite number of 0 or more";
  // Toggle rows have a null number pointer and are skipped, since a bool has no range to check.
  // The message names the first row that fails, in table order.
  for (const Value& value : kValues)
    if (value.number != nullptr && (!std::isfinite(record.*value.number) || record.*value.number < 0.0F))
      return std::string(value.widget) + " is not a finite number of 0 or more";
  return std::nullopt;
}

}  // namespace

// The key becomes a single file name inside the settings folder. Without dots or slashes in the
// allowed set it cannot name another folder or bring its own extension.
bool DebugCarMenu::IsFileKey(std::string_view key) {
  if (key.empty() || key.size() > 64) return false;
  // Spelled-out ASCII ranges keep the answer the same in any locale, which the character class
  // functions do not promise.
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::string DebugCarMenu::FloatText(float value) {
  std::array<char, 32> buffer{};
  // Without a format argument to_chars picks the shorter of fixed and scientific notation, so 0.1F
  // gives "0.1" and 100000 gives "1e+05"; ParseFloat reads both. The longest float text is about
  // 15 characters, so 32 are enough and the error code need not be checked.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return {buffer.data(), result.ptr};
}

void DebugCarMenu::Awake() {
  // The list is rebuilt from the fields map, which must be filled before this runs. Clearing first
  // keeps it at MaxGears entries if Awake is called again.
  gears.clear();
  for (int n = 1; n <= MaxGears; ++n) {
    auto it = fields.find("_" + std::to_string(n));
    // A missing field still takes a slot, as an empty reference, so gears[n - 1] stays the field
    // of gear n.
    gears.push_back(it != fields.end() ? it->second : engine::Ref<engine::ui::InputField>());
  }
  if (engine::ui::Button* refresh = RefreshCarSettingsButton.Get())
    refresh->onClick.AddListener([this] { FindCar(); });
  if (engine::ui::Text* name = SelectedCarName.Get()) name->SetText("NONE");
  for (auto& [name, field] : fields) {
    engine::ui::InputField* input = field.Get();
    if (input == nullptr) continue;
    if (name == "GearsCount") {
      input->onValueChanged.AddListener([this](const std::string& text) { Change_GearsCount(text); });
    } else if (name.size() == 2 && name[0] == '_') {
      // "_3" gives '3' - '0' = 3, the gear number counted from 1 that Change_Gear expects.
      const int gear = name[1] - '0';
      input->onValueChanged.AddListener([this, gear](const std::string& text) { Change_Gear(gear, text); });
    } else {
      // The handler keeps its own copy of the name, as it runs long after this loop's binding has
      // gone.
      input->onValueChanged.AddListener(
          [this, widget = name](const std::string& text) { ChangeText(widget, text); });
    }
  }
  // A toggle without a row in the table gets no listener here.
  for (auto& [name, toggle] : toggles)
    if (engine::ui::Toggle* t = toggle.Get(); t != nullptr && Find(name) != nullptr)
      t->onValueChanged.AddListener([this, widget = name](bool on) { ChangeFlag(widget, on); });
  for (auto& [name, slider] : sliders)
    if (engine::ui::Slider* s = slider.Get())
      s->onValueChanged.AddListener([this, widget = name](float v) { ChangeSlider(widget, v); });
  if (engine::ui::Text* path = pathText.Get())
    if (engine::Application* app = engine::Application::Current())
      path->SetText(app->persistentDataPath().string());
  if (engine::ui::Button* load = LoadCarSettings.Get()) load->onClick.AddListener([this] { LoadSave(); });
  if (engine::ui::Button* save = SaveCarSettings.Get()) save->onClick.AddListener([this] { SaveSettings(); });
  // Under "[Developer]" it goes with that kept object; alone it keeps itself.
  if (transform()->parent() == nullptr) engine::DontDestroyOnLoad(gameObject());
}

void DebugCarMenu::Update() {
  engine::ui::Button* load = LoadCarSettings.Get();
  if (load == nullptr) return;
  std::error_code ec;
  // Checked each frame, so the load button becomes usable soon after a first save and goes dead if
  // the file disappears. The error_code overload turns a file system error into false instead of
  // an exception. With no Path the answer is false too.
  const bool exists = Path && std::filesystem::is_regular_file(*Path, ec);
  if (load->interactable() != exists) load->SetInteractable(exists);
}

// The gate for the handlers: it gives a car only when FindCar has made a record and each component
// still resolves. A caller that gets a car may therefore dereference carSettings without another
// test.
std::optional<DebugCarMenu::Car> DebugCarMenu::FoundCar() const {
  if (!carSettings) return std::nullopt;
  Car car{Rigidbody.Get(),    Engine.Get(),    Clutch.Get(),   Gearbox.Get(),
          Differential.Get(), FrontAxle.Get(), RearAxle.Get(), Stability.Get()};
  if (car.body == nullptr || car.engine == nullptr || car.clutch == nullptr || car.gearbox == nullptr ||
      car.differential == nullptr || car.front == nullptr || car.rear == nullptr || car.stability == nullptr)
    return std::nullopt;
  return car;
}

void DebugCarMenu::FindCar() {
  auto* found = engine::FindObjectOfType<Kestro_CarController>();
  // With no car in the scene the earlier car, record and path are left as they were.
  if (found == nullptr) return;
  controller = found;
  Rigidbody = found->Rigid();
  Engine = found->Engine();
  Clutch = found->Clutch();
  Gearbox = found->Gearbox();
  Differential = found->Differential();
  FrontAxle = found->FrontAxle();
  RearAxle = found->RearAxle();
  Stability = found->Stability();
  // Must come before the FoundCar call below, which returns nothing while there is no record. It
  // also drops the values and shared gear array of the previous car.
  carSettings.emplace();
  const CarRoot* root = found->carRoot.Get();
  const std::string key = root != nullptr ? root->key() : std::string();
  if (engine::ui::Text* name = SelectedCarName.Get()) name->SetText(key);
  // Cleared before the new key is judged, so a car whose key is refused cannot save over, or load
  // from, the file of the car before it.
  Path.reset();
  engine::Application* app = engine::Application::Current();
  // A car without a root has an empty key and ends up here too. It can still be edited live; only
  // saving and loading do nothing, because Path stays empty.
  if (!IsFileKey(key)) {
    engine::Debug::LogError(
        "DebugCarMenu: a car key names a settings file only when it is 1 to 64 of "
        "A-Z a-z 0-9 _ -; this car's settings are not saved");
  } else if (app != nullptr && !app->persistentDataPath().empty()) {
    // Key "van_2" gives car-settings/van_2.json under the data folder.
    Path = app->persistentDataPath() / Folder / (key + ".json");
  }
  if (std::optional<Car> car = FoundCar()) FillFromCar(*car);
}

void DebugCarMenu::SetLabel(std::string_view name, const std::string& text) {
  if (auto it = labels.find(name); it != labels.end())
    if (engine::ui::Text* label = it->second.Get()) label->SetText(text);
}

// Reads the car into the record and panel. It is the place that writes the "default_" labels, so
// they keep the values found at the last FindCar while edits and loads change the rest. Finding
// the same car again takes its edited values as the new defaults.
void DebugCarMenu::FillFromCar(Car& car) {
  devtools::CarSettings& record = *carSettings;
  for (const Value& value : kValues) {
    if (value.kind == Kind::Toggle) {
      const bool on = value.getFlag(car);
      record.*value.flag = on;
      SetLabel(value.defaultLabel, on ? "True" : "False");
      if (auto it = toggles.find(value.widget); it != toggles.end())
        if (engine::ui::Toggle* toggle = it->second.Get()) toggle->SetIsOn(on);
      continue;
    }
    const float number = value.getNumber(car);
    record.*value.number = number;
    SetLabel(value.defaultLabel, FloatText(number));
    if (value.kind == Kind::Text) {
      // FloatText reads back to the same float, so a change event from this field would write the
      // number the car already has.
      if (auto it = fields.find(value.widget); it != fields.end())
        if (engine::ui::InputField* field = it->second.Get()) field->SetText(FloatText(number));
    } else if (value.widget == kClutchSlider) {
      SetLabel(kClutchLabel, FloatText(number));  // the slider stays where it is
    } else if (auto it = sliders.find(value.widget); it != sliders.end()) {
      if (engine::ui::Slider* slider = it->second.Get()) slider->SetValue(number);
    }
  }
  GearRatios& ratios = car.gearbox->gearRatios;
  // From here record and gearbox use one array, which is why Change_Gear can write to the gearbox
  // alone and still have its edit saved.
  record.gearRatios.Share(ratios);
  const int count = static_cast<int>(ratios.size());
  if (GearsCount) GearsCount.Get()->SetText(std::to_string(count));
  SetLabel("default_GearsCount", std::to_string(count));
  for (int n = 1; n <= MaxGears; ++n)
    SetLabel("default_" + std::to_string(n),
             n <= count ? FloatText(car.gearbox->gearRatios[static_cast<std::size_t>(n - 1)]) : "-");
  // A gearbox may have more ratios than the panel has fields. With 10, the count reads 10 but the
  // labels and fields stop at gear 8, and the clamp keeps the gears index in range.
  ShowGearFields(std::min(count, MaxGears));
  for (int n = 1; n <= std::min(count, MaxGears); ++n)
    if (engine::ui::InputField* field = gears[static_cast<std::size_t>(n - 1)].Get())
      field->SetText(FloatText(car.gearbox->gearRatios[static_cast<std::size_t>(n - 1)]));
}

void DebugCarMenu::ShowGearFields(int count) {
  // Index 0 is gear 1, so a count of 5 shows _1 to _5 and hides _6 to _8.
  for (int i = 0; i < static_cast<int>(gears.size()); ++i)
    if (engine::ui::InputField* field = gears[static_cast<std::size_t>(i)].Get())
      field->gameObject()->SetActive(i < count);
}

void DebugCarMenu::ChangeText(std::string_view widget, const std::string& text) {
  const Value* value = Find(widget);
  std::optional<Car> car = FoundCar();
  // The kind test makes sure the number half of the row is set. It comes before parsing, so text
  // typed while no car is found is ignored without a logged error.
  if (value == nullptr || value->kind != Kind::Text || !car) return;
  const std::optional<float> number = ParseFloat(text);
  if (!number) return;
  // Car and record are written together, so a later save holds what the car is running with.
  value->setNumber(*car, *number);
  (*carSettings).*value->number = *number;
}

void DebugCarMenu::ChangeFlag(std::string_view widget, bool on) {
  const Value* value = Find(widget);
  std::optional<Car> car = FoundCar();
  if (value == nullptr || value->kind != Kind::Toggle || !car) return;
  value->setFlag(*car, on);
  (*carSettings).*value->flag = on;
}

void DebugCarMenu::ChangeSlider(std::string_view widget, float number) {
  const Value* value = Find(widget);
  std::optional<Car> car = FoundCar();
  if (value == nullptr || value->kind != Kind::Slider || !car) return;
  value->setNumber(*car, number);
  (*carSettings).*value->number = number;
  // The handle shows no figure, so the label is refreshed with each move.
  SetLabel(ValueLabel(widget), FloatText(number));
}

void DebugCarMenu::Change_GearsCount(const std::string& text) {
  std::optional<Car> car = FoundCar();
  if (!car) return;
  const std::optional<int> count = ParseWhole(text);
  // Zero is accepted and leaves the gearbox without ratios. A refused count changes neither the
  // array nor the visible fields.
  if (!count || *count > MaxGears || *count < 0) return;
  std::vector<float> ratios(static_cast<std::size_t>(*count), 0.0F);
  const GearRatios& current = car->gearbox->gearRatios;
  // Keeps the ratios both sizes have in common. Going from 5 gears to 3 drops the last two; going
  // from 3 to 5 adds two ratios of 0.
  for (std::size_t i = 0; i < ratios.size() && i < current.size(); ++i) ratios[i] = current[i];
  ShowGearFields(*count);
  car->gearbox->gearRatios = std::move(ratios);
  // The gearbox has just been given a new array, so the record must share again or it would go on
  // holding the old one.
  carSettings->gearRatios.Share(car->gearbox->gearRatios);
}

void DebugCarMenu::Change_Gear(int gear, const std::string& text) {
  std::optional<Car> car = FoundCar();
  if (!car || gear < 1 || gear > MaxGears) return;
  const std::optional<float> number = ParseFloat(text);
  if (!number) return;
  GearRatios& ratios = car->gearbox->gearRatios;
  // A gear beyond the current count is ignored, such as gear 6 on a gearbox with five ratios. The
  // array grows through Change_GearsCount, not here.
  if (static_cast<std::size_t>(gear) > ratios.size()) return;
  ratios[static_cast<std::size_t>(gear - 1)] = *number;
}

void DebugCarMenu::SaveSettings() {
  if (!carSettings || !Path) return;
  if (std::optional<std::string> error =
          engine::ReplaceFileDurably(*Path, engine::JsonUtility::ToJson(*carSettings)))
    engine::Debug::LogError("DebugCarMenu: " + *error);
}

void DebugCarMenu::LoadSave() {
  if (!carSettings || !Path) return;
  std::error_code ec;
  // A car that has no saved file yet is a normal case, so this returns without logging.
  if (!std::filesystem::is_regular_file(*Path, ec)) return;
  const std::uintmax_t size = std::filesystem::file_size(*Path, ec);
  // Tested before reading, so an oversized file is never pulled into memory.
  if (ec || size > kMaxFileBytes) {
    engine::Debug::LogError("DebugCarMenu: the settings file is over 64 KiB or unreadable; not loaded");
    return;
  }
  std::ifstream in(*Path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A failed open is not tested on its own; it leaves the stream in a failed state, which is
  // caught here.
  if (!in) {
    engine::Debug::LogError("DebugCarMenu: cannot read the settings file");
    return;
  }
  // Parsed and checked in a local record, so a file that fails at either step leaves the current
  // record and the car untouched.
  devtools::CarSettings loaded;
  try {
    loaded = engine::JsonUtility::FromJson<CarSettings>(text.str());
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
    return;
  }
  if (std::optional<std::string> refused = Refusal(loaded)) {
    engine::Debug::LogError("DebugCarMenu: the settings file holds " + *refused + "; not loaded");
    return;
  }
  // Until Apply runs, the new record has its own gear array, apart from the gearbox's. If the car
  // is gone the record is replaced but nothing is applied.
  carSettings = std::move(loaded);
  if (std::optional<Car> car = FoundCar()) Apply(*car);
}

// The reverse of FillFromCar: the record is the source, and the car and widgets follow. Widgets
// are set without notifying, so the change handlers do not run for values already written here.
void DebugCarMenu::Apply(Car& car) {
  const devtools::CarSettings& record = *carSettings;
  for (const Value& value : kValues) {
    if (value.kind == Kind::Toggle) {
      value.setFlag(car, record.*value.flag);
      if (auto it = toggles.find(value.widget); it != toggles.end())
        if (engine::ui::Toggle* toggle = it->second.Get()) toggle->SetIsOnWithoutNotify(record.*value.flag);
      continue;
    }
    const float number = record.*value.number;
    value.setNumber(car, number);
    if (value.kind == Kind::Text) {
      if (auto it = fields.find(value.widget); it != fields.end())
        if (engine::ui::InputField* field = it->second.Get()) field->SetTextWithoutNotify(FloatText(number));
    } else if (value.widget == kClutchSlider) {
      SetLabel(kClutchLabel, FloatText(number));
    } else {
      if (auto it = sliders.find(value.widget); it != sliders.end())
        if (engine::ui::Slider* slider = it->second.Get()) slider->SetValueWithoutNotify(number);
      // ChangeSlider normally writes this label, but it does not run on a silent set, so the label
      // is written directly.
      SetLabel(ValueLabel(value.widget), FloatText(number));
    }
  }
  // Shares in the opposite direction to FillFromCar: the gearbox takes the record's array, and
  // later gear edits again reach both.
  car.gearbox->gearRatios.Share(carSettings->gearRatios);
  const int count = static_cast<int>(carSettings->gearRatios.size());
  if (GearsCount) GearsCount.Get()->SetTextWithoutNotify(std::to_string(count));
  ShowGearFields(count);
  // The count needs no clamp, as LoadSave has already refused a record with more than MaxGears
  // ratios.
  for (int n = 1; n <= count; ++n)
    if (engine::ui::InputField* field = gears[static_cast<std::size_t>(n - 1)].Get())
      field->SetTextWithoutNotify(FloatText(carSettings->gearRatios[static_cast<std::size_t>(n - 1)]));
}

}  // namespace tarn
