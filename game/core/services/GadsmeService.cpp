/*
 * Starts the in-world ads client and its impression forwarder unless the device counts as low-end,
 * then passes cameras on to the client.
 */
#include "game/core/services/GadsmeService.h"

#include "game/core/ads/GadsmeILRD.h"
#include "game/core/services/AdditionalParamsService.h"
#include "platform/ads/InWorldAds.h"

namespace tarn {

GadsmeService::GadsmeService() = default;
// Defined here because destroying the unique_ptr needs the complete GadsmeILRD, which the header
// only declares.
GadsmeService::~GadsmeService() = default;

void GadsmeService::Prepare() {}

void GadsmeService::Initialize() {
  if (AdditionalParamsService::LowDevice()) return;
  _gadsmeILRD = std::make_unique<GadsmeILRD>();
  platform::InWorldAdsClient::Init();
  Logger.Log("Gadsme Inited");
}

void GadsmeService::Dispose() {}

void GadsmeService::OnGamePhaseChange(engine::Camera* camera) {
  if (camera != nullptr) platform::InWorldAdsClient::SetMainCamera(camera);
}

}  // namespace tarn
