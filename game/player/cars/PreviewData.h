#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

// One car's entry of the menu preview.
struct PreviewItem {
  std::string CarKey;
  // The preview's music.
  engine::AudioClipPtr Sound;
  // The menu's offer pop-up and its variant: authored, read by nothing.
  engine::Ref<engine::Component> PopUp;
  int PopUpVariantIndex = 0;
};

// The per-car preview table the menu's preview camera reads.
class PreviewData {
 public:
  static constexpr std::string_view ResourcePath = "Preview/PreviewData";

  // The first entry whose CarKey contains `key` (exact, case-sensitive); null for an
  // empty key or when none does.
  const PreviewItem* GetItem(std::string_view key) const;

  // The authored table at `path` (shared per path), or null.
  static std::shared_ptr<PreviewData> Load(std::string_view path = ResourcePath);

  std::vector<PreviewItem> PreviewItems;
  TARN_FIELDS(PreviewItems)
};

}  // namespace tarn

namespace tarn::engine {

// An entry's clip is authored as the clip's resource path, so entries naming one path
// share one clip; the pop-up is a scene reference and is not part of the record.
template <>
struct JsonFieldTraits<tarn::PreviewItem> {
  static void Write(JsonWriter& w, const tarn::PreviewItem& v);
  static bool Read(const Json& j, tarn::PreviewItem& v);
};

}  // namespace tarn::engine
