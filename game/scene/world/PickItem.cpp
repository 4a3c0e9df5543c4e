/*
 * Moves an item on to its next colour and writes that colour to one material of its renderer.
 */
#include "game/scene/world/PickItem.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace tarn {

void PickItem::ChangeColor() {
  if (colors.empty()) {
    engine::Debug::LogWarning("[PickItem] '" + gameObject()->name() +
                              "' has no colours: it keeps its colour");
    return;
  }
  const int count = static_cast<int>(colors.size());
  // Wraps to 0 after the last colour, and also from an index outside the list: with three colours
  // 0, 1, 2 become 1, 2, 0, while -4 and 7 both become 0.
  _index = _index + 1 >= count || _index < 0 ? 0 : _index + 1;
  engine::MeshRenderer* renderer = _renderer.Get();
  if (renderer == nullptr || _mainMaterialIndex < 0 || _mainMaterialIndex >= renderer->materialCount()) {
    engine::Debug::LogWarning("[PickItem] '" + gameObject()->name() + "' has no material " +
                              std::to_string(_mainMaterialIndex) + ": it keeps its colour");
    return;
  }
  const std::vector<engine::MaterialPtr>& own = renderer->materials();
  // An empty material slot is passed over without a log.
  if (const engine::MaterialPtr& material = own[static_cast<std::size_t>(_mainMaterialIndex)])
    material->SetColor(ColorProperty, colors[static_cast<std::size_t>(_index)]);
}

}  // namespace tarn
