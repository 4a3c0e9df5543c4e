/*
 * Answers lookups by car key through an index into the entries, and tier looks by a plain scan of
 * the styles. A failed lookup clears its output parameters, so callers never keep a previous car's
 * values.
 */
#include "game/ui/menu/CarIconLibrary.h"

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

std::shared_ptr<CarIconLibrary> CarIconLibrary::Load(std::string_view path) {
  return engine::Resources::Load<CarIconLibrary>(path);
}

// The index stores positions and is built once, so entries must not be added, reordered or
// re-keyed after the first lookup.
const CarIconLibrary::Entry* CarIconLibrary::Find(std::string_view carKey) const {
  if (!_lookup) {
    _lookup.emplace();
    for (std::size_t i = 0; i < _entries.size(); ++i)
      if (!_entries[i].CarKey.empty()) (*_lookup)[_entries[i].CarKey] = i;
  }
  if (carKey.empty()) return nullptr;
  auto it = _lookup->find(carKey);
  return it == _lookup->end() ? nullptr : &_entries[it->second];
}

bool CarIconLibrary::TryGetIcon(std::string_view carKey, engine::SpritePtr& icon) const {
  const Entry* entry = Find(carKey);
  icon = entry != nullptr ? entry->Icon : nullptr;
  return icon != nullptr;
}

bool CarIconLibrary::TryGetName(std::string_view carKey, std::string& name) const {
  const Entry* entry = Find(carKey);
  name = entry != nullptr ? entry->DisplayName : std::string();
  return !name.empty();
}

int CarIconLibrary::GetTier(std::string_view carKey) const {
  const Entry* entry = Find(carKey);
  return entry != nullptr ? entry->Tier : 0;
}

bool CarIconLibrary::TryGetTierStyle(int tier, engine::SpritePtr& background, bool& shine) const {
  for (const TierStyle& style : _tierStyles) {
    // A matching style without a background is passed over, so a later one for the same tier can
    // still be used.
    if (style.Tier == tier && style.Background) {
      background = style.Background;
      shine = style.Shine;
      return true;
    }
  }
  background = nullptr;
  shine = false;
  return false;
}

}  // namespace tarn
