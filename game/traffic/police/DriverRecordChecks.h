#pragma once

// What the police drivers accept of their records read from JSON (assets, remote
// overrides, the modes' configurations): a field of the wrong kind, non-finite,
// negative, beyond its cap, a zero that is divided by, a range whose least is not below
// its most, or an unknown enum logs one line,
//   [PoliceChase] RECORD.FIELD = VALUE is not valid; using DEFAULT
// and takes the record's default; the rest of the record stands. RECORD is the name the
// caller gives (the asset or the field that holds the record).

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "game/traffic/ai/AICarConfig.h"
#include "game/traffic/police/BotBehaviorPreset.h"
#include "game/traffic/police/BotMovementSettingsSO.h"
#include "game/traffic/police/PoliceInterceptAI.h"
#include "game/traffic/police/WheelColliderSettingsSO.h"

namespace tarn::driver_records {

inline constexpr float MaxDistance = 10000.0f;  // m
inline constexpr float MaxDuration = 3600.0f;   // s
inline constexpr float MaxSpeedKmh = 400.0f;    // km/h
inline constexpr float MaxTorque = 100000.0f;   // N·m
inline constexpr float MinMass = 50.0f;         // kg
inline constexpr float MaxMass = 50000.0f;      // kg
inline constexpr float MaxAngle = 360.0f;       // degrees

// The one line a replaced field logs.
void LogInvalid(std::string_view record, std::string_view field, std::string_view value,
                std::string_view fallback);

// The value checks, each record's fields against their caps. Each returns how many
// fields took their default.
int Check(AICarConfig& config, std::string_view record);
int Check(AICarConfigLight& config, std::string_view record);
int Check(BotBehaviorPreset& preset, std::string_view record);
int Check(PoliceInterceptAI& data, std::string_view record);
int Check(BotMovementSettingsSO& settings, std::string_view record);
int Check(WheelColliderSettingsSO& settings, std::string_view record);

namespace detail {

// Reads each present field on its own, so one of the wrong kind keeps its default and
// is said.
struct KindCheckingReader {
  const engine::Json& object;
  std::string_view record;
  int replaced = 0;
  template <class F>
  void operator()(const char* name, F& value) {
    const auto it = object.find(name);
    if (it == object.end()) return;
    F read = value;
    if (engine::JsonFieldTraits<F>::Read(*it, read)) {
      value = std::move(read);
      return;
    }
    ++replaced;
    engine::JsonWriter text;
    engine::JsonFieldTraits<F>::Write(text, value);
    LogInvalid(record, name, it->dump(), text.Take());
  }
};

}  // namespace detail

// A record of the drivers from a JSON object: kinds checked field by field, then values
// (Check). Anything but an object is said once and gives the defaults.
template <class T>
T ReadChecked(const engine::Json& object, std::string_view record) {
  T value{};
  if (!object.is_object()) {
    engine::Debug::LogWarning("[PoliceChase] " + std::string(record) +
                              " is not a record; using the defaults");
    return value;
  }
  detail::KindCheckingReader reader{object, record};
  T::TarnVisitFields(value, reader);
  Check(value, record);
  return value;
}

// The asset at `path`, read and checked once per application and then held as the
// path's asset; null when there is none or it does not parse (logged).
template <class T>
std::shared_ptr<T> LoadChecked(std::string_view path) {
  if (auto held = engine::Resources::Find<T>(path)) return held;
  const std::optional<std::string> text = engine::Resources::LoadText(path);
  if (!text) return nullptr;
  engine::Json object;
  try {
    object = engine::JsonUtility::Parse(*text);
  } catch (const std::exception& error) {
    engine::Debug::LogWarning("[PoliceChase] " + std::string(path) + " does not parse: " + error.what());
    return nullptr;
  }
  auto asset = std::make_shared<T>(ReadChecked<T>(object, path));
  engine::Resources::Register<T>(std::string(path), asset);
  return asset;
}

}  // namespace tarn::driver_records
