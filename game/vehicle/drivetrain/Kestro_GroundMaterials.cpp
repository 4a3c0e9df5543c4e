/*
 * Gives access to the shared ground material table and lets JSON name physic materials and audio
 * clips by resource path. Instance keeps the table once found, and FirstReport records in the same
 * state which faults were already reported. The field traits share two templates: reading loads
 * the asset a path names, writing searches the held resources for an asset's path.
 */
#include "game/vehicle/drivetrain/Kestro_GroundMaterials.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

namespace {

struct Kestro_GroundMaterialsState {
  std::shared_ptr<Kestro_GroundMaterials> instance;
  bool fileTried = false;
  std::uint32_t reported = 0;
};

// The resource path under which `asset` is held; empty when it is no resource.
std::string PathOf(const void* asset) {
  // Without this test a null asset could match an entry that holds no object and be written under
  // that path.
  if (asset == nullptr) return {};
  for (const auto& [path, entry] : engine::Statics<engine::ResourcesState>().assets)
    if (entry.object.get() == asset) return path;
  return {};
}

}  // namespace

Kestro_GroundMaterials* Kestro_GroundMaterials::Instance() {
  auto& state = engine::Statics<Kestro_GroundMaterialsState>();
  if (state.instance) return state.instance.get();
  // The file is read once; after a miss only a table registered in code can appear,
  // so the wheels' every-step lookups never touch the disk again.
  if (!state.fileTried) {
    state.fileTried = true;
    state.instance = engine::Resources::Load<Kestro_GroundMaterials>(ResourcePath);
  } else {
    state.instance = engine::Resources::Find<Kestro_GroundMaterials>(ResourcePath);
  }
  // The state owns the table and callers only borrow it; the pointer is null while neither the
  // file nor code has supplied one.
  return state.instance.get();
}

bool Kestro_GroundMaterials::FirstReport(Fault fault) {
  auto& state = engine::Statics<Kestro_GroundMaterialsState>();
  // The fault serves as a bit mask, so faults that shared a bit would silence one another.
  const auto bit = static_cast<std::uint32_t>(fault);
  if ((state.reported & bit) != 0) return false;
  state.reported |= bit;
  return true;
}

}  // namespace tarn

namespace tarn::engine {

namespace {

// Null and an empty path are valid and mean no asset. A value of another type fails and leaves v
// alone; a path that cannot be loaded also fails, but sets v to null and logs the path.
template <class Asset, class Load>
bool ReadAssetPath(const Json& j, std::shared_ptr<Asset>& v, const char* kind, Load load) {
  if (j.is_null()) {
    v = nullptr;
    return true;
  }
  if (!j.is_string()) return false;
  const std::string& path = j.get_ref<const std::string&>();
  if (path.empty()) {
    v = nullptr;
    return true;
  }
  v = load(path);
  if (!v) Debug::LogError(std::string("[Resources] ") + kind + " " + path + " is missing.");
  return v != nullptr;
}

template <class Asset>
void WriteAssetPath(JsonWriter& w, const std::shared_ptr<Asset>& v) {
  const std::string path = tarn::PathOf(v.get());
  // An asset not held as a resource has no path and becomes null, so reading it back gives no
  // asset.
  if (path.empty()) {
    w.Null();
  } else {
    w.String(path);
  }
}

}  // namespace

void JsonFieldTraits<PhysicMaterialPtr>::Write(JsonWriter& w, const PhysicMaterialPtr& v) {
  WriteAssetPath(w, v);
}

bool JsonFieldTraits<PhysicMaterialPtr>::Read(const Json& j, PhysicMaterialPtr& v) {
  return ReadAssetPath(j, v, "Physic material",
                       [](const std::string& path) { return Resources::Load<PhysicMaterial>(path); });
}

void JsonFieldTraits<AudioClipPtr>::Write(JsonWriter& w, const AudioClipPtr& v) { WriteAssetPath(w, v); }

bool JsonFieldTraits<AudioClipPtr>::Read(const Json& j, AudioClipPtr& v) {
  return ReadAssetPath(j, v, "Audio clip", [](const std::string& path) { return AudioClip::Load(path); });
}

}  // namespace tarn::engine
