#include "engine/render/RenderPipeline.h"

#include "engine/core/Application.h"

namespace tarn::engine {

namespace {
struct GraphicsSettingsState {
  RenderPipelineAssetPtr pipeline = std::make_shared<RenderPipelineAsset>();
};
}  // namespace

RenderPipelineAssetPtr GraphicsSettings::defaultRenderPipeline() {
  return Statics<GraphicsSettingsState>().pipeline;
}

void GraphicsSettings::SetDefaultRenderPipeline(RenderPipelineAssetPtr asset) {
  Statics<GraphicsSettingsState>().pipeline = std::move(asset);
}

}  // namespace tarn::engine
