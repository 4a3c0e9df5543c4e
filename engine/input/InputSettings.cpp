/*
 * Turns JSON text into a table of input axes and hands it to the InputState, which owns the table.
 * Parsing is strict and builds the whole list before anything is stored, so a faulty document
 * throws and leaves the current table alone. The lookups and edits go through the state's
 * accessors, which load the authored table if none has been set yet.
 */
#include "engine/input/InputSettings.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/input/internal/InputState.h"

namespace tarn::engine {

namespace {

using nlohmann::json;

[[noreturn]] void Bad(const std::string& what) { throw std::invalid_argument("input axes: " + what); }

// A missing or empty field means no button, while an unknown key name throws, naming the axis and
// the field.
KeyCode ReadKey(const json& entry, const char* field, const std::string& axis) {
  auto it = entry.find(field);
  if (it == entry.end()) return KeyCode::None;
  if (!it->is_string()) Bad(axis + "." + field + " must be a key name");
  const auto& text = it->get_ref<const std::string&>();
  if (text.empty()) return KeyCode::None;
  const auto key = ParseKeyCode(text);
  if (!key) Bad(axis + "." + field + ": unknown key \"" + text + "\"");
  return *key;
}

// A missing type means a button axis. A value that is not a string fails with the same message as
// an unknown type.
AxisType ReadType(const json& entry, const std::string& axis) {
  auto it = entry.find("type");
  if (it == entry.end()) return AxisType::KeyOrMouseButton;
  const std::string text = it->is_string() ? it->get<std::string>() : std::string();
  if (text == "KeyOrMouseButton") return AxisType::KeyOrMouseButton;
  if (text == "MouseMovement") return AxisType::MouseMovement;
  if (text == "JoystickAxis") return AxisType::JoystickAxis;
  Bad(axis + ".type must be KeyOrMouseButton, MouseMovement or JoystickAxis");
}

// When the field is absent, out keeps what it had, so the defaults are the member initializers of
// InputAxis.
template <class T>
void ReadNumber(const json& entry, const char* field, const std::string& axis, T& out) {
  auto it = entry.find(field);
  if (it == entry.end()) return;
  if (!it->is_number()) Bad(axis + "." + field + " must be a number");
  out = it->get<T>();
}

void ReadBool(const json& entry, const char* field, const std::string& axis, bool& out) {
  auto it = entry.find(field);
  if (it == entry.end()) return;
  if (!it->is_boolean()) Bad(axis + "." + field + " must be true or false");
  out = it->get<bool>();
}

InputAxis ReadAxis(const json& entry) {
  if (!entry.is_object()) Bad("every axis must be an object");
  constexpr const char* kFields[] = {"name",
                                     "type",
                                     "negativeButton",
                                     "positiveButton",
                                     "altNegativeButton",
                                     "altPositiveButton",
                                     "gravity",
                                     "dead",
                                     "sensitivity",
                                     "snap",
                                     "invert",
                                     "axis",
                                     "joystick"};
  // The name is checked first because the later error messages use it to say which axis is at
  // fault.
  auto name = entry.find("name");
  if (name == entry.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
    Bad("an axis has no name");
  InputAxis a;
  a.name = name->get<std::string>();
  for (const auto& [key, value] : entry.items()) {
    // Unknown fields are rejected so that a misspelt one, such as "sensitivty", is reported
    // instead of silently leaving the default in place.
    bool known = false;
    for (const char* f : kFields) known = known || key == f;
    if (!known) Bad(a.name + ": unknown field \"" + key + "\"");
  }
  a.type = ReadType(entry, a.name);
  a.negativeButton = ReadKey(entry, "negativeButton", a.name);
  a.positiveButton = ReadKey(entry, "positiveButton", a.name);
  a.altNegativeButton = ReadKey(entry, "altNegativeButton", a.name);
  a.altPositiveButton = ReadKey(entry, "altPositiveButton", a.name);
  ReadNumber(entry, "gravity", a.name, a.gravity);
  ReadNumber(entry, "dead", a.name, a.dead);
  ReadNumber(entry, "sensitivity", a.name, a.sensitivity);
  ReadBool(entry, "snap", a.name, a.snap);
  ReadBool(entry, "invert", a.name, a.invert);
  ReadNumber(entry, "axis", a.name, a.axis);
  ReadNumber(entry, "joystick", a.name, a.joystick);
  // Needs the type read above. A mouse axis may be 0, 1 or 2, and the other types use the joystick
  // limit. PadAxisValue indexes a pad's axes with this number unchecked, so tables passed straight
  // to SetAxes must keep to the range too.
  const int axisLimit = a.type == AxisType::MouseMovement ? 3 : kJoystickAxisCount;
  if (a.axis < 0 || a.axis >= axisLimit) Bad(a.name + ".axis is out of range");
  // The upper bound is inclusive because pads count from 1 here, 0 standing for all of them.
  if (a.joystick < 0 || a.joystick > kMaxJoysticks) Bad(a.name + ".joystick is out of range");
  return a;
}

}  // namespace

// Refers to the live table, so its elements do not survive a later SetAxes or RemoveAxis.
const std::vector<InputAxis>& InputSettings::Axes() { return input_detail::State().Axes(); }

void InputSettings::SetAxes(std::vector<InputAxis> axes) { input_detail::State().SetAxes(std::move(axes)); }

// ParseAxes must finish before SetAxes starts, which is what keeps the old table when the text is
// bad.
void InputSettings::LoadAxes(std::string_view text) { SetAxes(ParseAxes(text)); }

std::vector<InputAxis> InputSettings::ParseAxes(std::string_view text) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    // Parser errors are turned into invalid_argument, so callers meet one exception type for bad
    // syntax and bad content alike.
    Bad(std::string("not JSON: ") + e.what());
  }
  // The order matters: contains is asked before the subscript, since subscripting a non-const
  // object would add a missing key.
  if (!doc.is_object() || !doc.contains("axes") || !doc["axes"].is_array()) Bad("expected {\"axes\": [...]}");
  std::vector<InputAxis> out;
  for (const json& entry : doc["axes"]) out.push_back(ReadAxis(entry));
  return out;
}

bool InputSettings::HasAxis(std::string_view name) { return input_detail::State().Find(name) != nullptr; }

bool InputSettings::RemoveAxis(std::string_view name) {
  auto& state = input_detail::State();
  // Edits a copy, because the name index and the smoothed values must be rebuilt with the table,
  // and SetAxes does that. As a result, removing one name also sets the remaining button axes back
  // to 0.
  std::vector<InputAxis> axes = state.Axes();
  const auto removed = std::erase_if(axes, [&](const InputAxis& a) { return a.name == name; });
  // Returning here leaves the smoothed values untouched when nothing matched.
  if (removed == 0) return false;
  state.SetAxes(std::move(axes));
  return true;
}

}  // namespace tarn::engine
