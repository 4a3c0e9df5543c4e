/*
 * Looks up a car's menu preview entry in an ordered table and converts each entry to and from
 * JSON. Load fetches the table as a resource, and GetItem then scans it from the front. Write and
 * Read handle one record, with the clip stored as its asset path.
 */
#include "game/player/cars/PreviewData.h"

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

const PreviewItem* PreviewData::GetItem(std::string_view key) const {
  // An empty key is a substring of every CarKey, so without this test the first entry would be
  // returned for it.
  if (key.empty()) return nullptr;
  for (const PreviewItem& item : PreviewItems) {
    if (item.CarKey.find(key) != std::string::npos) return &item;
  }
  return nullptr;
}

std::shared_ptr<PreviewData> PreviewData::Load(std::string_view path) {
  return engine::Resources::Load<PreviewData>(path);
}

}  // namespace tarn

namespace tarn::engine {

namespace {

void WriteClipPath(JsonWriter& w, const AudioClipPtr& clip) { Resources::WriteAssetPath(w, clip.get()); }

}  // namespace

void JsonFieldTraits<tarn::PreviewItem>::Write(JsonWriter& w, const tarn::PreviewItem& v) {
  w.BeginObject();
  w.Key("CarKey");
  JsonFieldTraits<std::string>::Write(w, v.CarKey);
  w.Key("Sound");
  WriteClipPath(w, v.Sound);
  w.Key("PopUpVariantIndex");
  JsonFieldTraits<int>::Write(w, v.PopUpVariantIndex);
  w.EndObject();
}

bool JsonFieldTraits<tarn::PreviewItem>::Read(const Json& j, tarn::PreviewItem& v) {
  // Only a value that is not an object fails. A missing member leaves that field as it was, while
  // a null Sound clears the clip.
  if (!j.is_object()) return false;
  if (auto it = j.find("CarKey"); it != j.end()) JsonFieldTraits<std::string>::Read(*it, v.CarKey);
  if (auto it = j.find("Sound"); it != j.end()) {
    if (it->is_string()) {
      v.Sound = AudioClip::Load(it->get_ref<const std::string&>());
    } else if (it->is_null()) {
      v.Sound = nullptr;
    }
  }
  if (auto it = j.find("PopUpVariantIndex"); it != j.end())
    JsonFieldTraits<int>::Read(*it, v.PopUpVariantIndex);
  return true;
}

}  // namespace tarn::engine
