/*
 * Loads the shared settings record on demand and picks the handling preset from it; CheckPlatform
 * reaches the same record through Instance().
 */
#include "game/vehicle/Kestro_Settings.h"

#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

namespace {

struct Kestro_SettingsState {
  std::shared_ptr<Kestro_Settings> instance;
};

}  // namespace

Kestro_Settings* Kestro_Settings::Instance() {
  auto& state = engine::Statics<Kestro_SettingsState>();
  if (!state.instance) state.instance = engine::Resources::Load<Kestro_Settings>(ResourcePath);
  // The static state keeps ownership, so callers must not delete this pointer.
  return state.instance.get();
}

const Kestro_Settings::BehaviorType* Kestro_Settings::SelectedBehaviorType() {
  if (!overrideBehavior) return nullptr;
  const int count = static_cast<int>(behaviorTypes.size());
  if (behaviorSelectedIndex < 0 || behaviorSelectedIndex >= count) {
    // Callers may ask repeatedly, so the last reported index is remembered and the same bad value
    // does not fill the log.
    if (_reportedBadIndex != behaviorSelectedIndex) {
      _reportedBadIndex = behaviorSelectedIndex;
      engine::Debug::LogError("[Kestro_Settings] Selected behavior index " +
                              std::to_string(behaviorSelectedIndex) + " is outside the " +
                              std::to_string(count) + " behavior types; no behavior is applied.");
    }
    return nullptr;
  }
  // Points into the behaviorTypes vector, so adding or removing presets can leave it dangling.
  return &behaviorTypes[static_cast<std::size_t>(behaviorSelectedIndex)];
}

void Kestro_Settings::CheckPlatform() {
  if (Kestro_Settings* settings = Instance()) settings->mobileControllerEnabled = true;
}

}  // namespace tarn
