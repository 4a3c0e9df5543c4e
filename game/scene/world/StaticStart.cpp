/*
 * Waking passes the component's own object to the batcher as the root.
 */
#include "game/scene/world/StaticStart.h"

#include "engine/render/Renderer.h"

namespace tarn {

void StaticStart::Awake() { engine::StaticBatchingUtility::Combine(gameObject()); }

}  // namespace tarn
