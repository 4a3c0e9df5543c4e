/*
 * Keeps a single shared settings object in the application's statics and converts layer masks to
 * and from JSON.
 */
#include "game/scene/run/Tarn_TarnrunnerProperties.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

namespace {
struct TarnrunnerPropertiesState {
  std::shared_ptr<Tarn_TarnrunnerProperties> instance;
};
}  // namespace

std::shared_ptr<Tarn_TarnrunnerProperties> Tarn_TarnrunnerProperties::Instance() {
  auto& state = engine::Statics<TarnrunnerPropertiesState>();
  // A miss is not remembered, so an asset registered later is still found.
  if (!state.instance) state.instance = engine::Resources::Load<Tarn_TarnrunnerProperties>(ResourceName);
  return state.instance;
}

}  // namespace tarn

namespace tarn::engine {

void JsonFieldTraits<LayerMask>::Write(JsonWriter& w, const LayerMask& v) { w.Int(v.value); }

// On false, v keeps its old value. An empty array is accepted and gives a mask of 0, which selects
// no layer.
bool JsonFieldTraits<LayerMask>::Read(const Json& j, LayerMask& v) {
  if (j.is_number_integer()) {
    v = LayerMask(j.get<int>());
    return true;
  }
  if (!j.is_array()) return false;
  int mask = 0;
  for (const Json& name : j) {
    // An entry that is not a string takes the same -1 path as an unknown name, so it is logged and
    // skipped while the other names still count.
    const int layer = name.is_string() ? LayerMask::NameToLayer(name.get_ref<const std::string&>()) : -1;
    if (layer < 0) {
      Debug::LogError("[Resources] layer mask names an unknown layer: " + name.dump());
      continue;
    }
    // Layers 3 and 5 give 8 | 32 = 40; a name listed twice sets the same bit again.
    mask |= 1 << layer;
  }
  v = LayerMask(mask);
  return true;
}

}  // namespace tarn::engine
