#include "game/core/services/TracesManagerService.h"

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "game/base/GameSections.h"
#include "game/base/TraceData.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/ServiceResources.h"
#include "game/remote/RemoteConfigService.h"

namespace tarn {

void TracesManagerService::Prepare() {
  if (ServiceResources* resources = ServiceResources::Instance();
      resources != nullptr && !resources->TraceData)
    resources->TraceData = engine::Resources::Load<tarn::TraceData>(tarn::TraceData::AssetPath);
  completeSubscription_ = RemoteConfigService::OnComplete().Subscribe([this] { GetConfigSettings(); });
}

void TracesManagerService::Initialize() {}

void TracesManagerService::Dispose() { completeSubscription_.Reset(); }

std::shared_ptr<TraceData> TracesManagerService::TraceData() const {
  ServiceResources* resources = ServiceResources::Instance();
  return resources != nullptr ? resources->TraceData : nullptr;
}

void TracesManagerService::GetConfigSettings() {
  MapsConfig* config = nullptr;
  if (!ServiceContext::TryGetRemoteConfig(config) || config == nullptr || !config->mapConfig_cfg) {
    Logger.Error("Remote config MapsConfig not valid");
    return;
  }
  std::shared_ptr<tarn::TraceData> data = TraceData();
  if (!data) return;
  for (const MapData& entry : *config->mapConfig_cfg) {
    for (TraceSettings& trace : data->Traces) {
      if (static_cast<int>(trace.TraceName) != entry.ID) continue;
      trace.CanUseMap = entry.Enable;
      trace.BuyScene = entry.Price != 0;
      trace.cost = entry.Price;
    }
  }
}

}  // namespace tarn
