#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/render/Sprite.h"

namespace tarn {

// The car strip's pictures, display names and tiers per car, and the look of each
// tier. The pictures are art the tiles show; they are not part of the authored record.
struct CarIconLibrary {
  static constexpr std::string_view AssetPath = "UI/CarIconLibrary";

  struct Entry {
    std::string CarKey;
    engine::SpritePtr Icon;
    std::string DisplayName;
    int Tier = 0;
    TARN_FIELDS(CarKey, DisplayName, Tier)
  };
  struct TierStyle {
    int Tier = 0;
    engine::SpritePtr Background;
    bool Shine = true;
    TARN_FIELDS(Tier, Shine)
  };

  std::vector<Entry> _entries;
  std::vector<TierStyle> _tierStyles;
  TARN_FIELDS(_entries, _tierStyles)

  // The authored library (shared per application), or null when it cannot be read.
  static std::shared_ptr<CarIconLibrary> Load(std::string_view path = AssetPath);

  // Each succeeds only with something to give: a picture, a non-empty name, a style
  // with a background. An empty key finds nothing.
  bool TryGetIcon(std::string_view carKey, engine::SpritePtr& icon) const;
  bool TryGetName(std::string_view carKey, std::string& name) const;
  // 0 for a car without an entry.
  int GetTier(std::string_view carKey) const;
  bool TryGetTierStyle(int tier, engine::SpritePtr& background, bool& shine) const;

 private:
  const Entry* Find(std::string_view carKey) const;

  // By car key, built on first use; a key that occurs twice keeps its later entry.
  mutable std::optional<std::map<std::string, std::size_t, std::less<>>> _lookup;
};

}  // namespace tarn
