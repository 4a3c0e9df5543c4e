/*
 * Keeps the default pipeline asset in Statics and picks the one in use at each call, so a change
 * of quality level or default shows at the next query.
 */
#include "engine/render/RenderPipeline.h"

#include "engine/core/Application.h"
#include "engine/device/Device.h"

namespace tarn::engine {

namespace {
struct GraphicsSettingsState {
  // Starts as an asset with default values, so a lookup before SetDefaultRenderPipeline still
  // finds one.
  RenderPipelineAssetPtr pipeline = std::make_shared<RenderPipelineAsset>();
};
}  // namespace

RenderPipelineAssetPtr GraphicsSettings::defaultRenderPipeline() {
  return Statics<GraphicsSettingsState>().pipeline;
}

void GraphicsSettings::SetDefaultRenderPipeline(RenderPipelineAssetPtr asset) {
  Statics<GraphicsSettingsState>().pipeline = std::move(asset);
}

RenderPipelineAssetPtr GraphicsSettings::currentRenderPipeline() {
  if (RenderPipelineAssetPtr level = QualitySettings::renderPipeline()) return level;
  return defaultRenderPipeline();
}

}  // namespace tarn::engine
