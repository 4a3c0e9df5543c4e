/*
 * Copies prices and availability from remote configuration into the map catalogue in memory.
 * Prepare makes sure a catalogue is there and then subscribes to the completion of the remote
 * configuration, and each completion runs the whole merge again. Rows are matched to maps by
 * number, and a row that fails a check leaves the affected value as it was.
 */
#include "game/core/services/TracesManagerService.h"

#include <string>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/json/JsonUtility.h"
#include "engine/text/Format.h"
#include "game/base/GameSections.h"
#include "game/base/TraceData.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/ServiceResources.h"
#include "game/remote/RemoteConfigService.h"

namespace tarn {

void TracesManagerService::Prepare() {
  // A catalogue already set on the resources is kept; the asset is loaded only into an empty slot.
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
      // A row without a matching map is skipped silently. If two rows carry the same ID, the later
      // one overwrites the earlier.
      if (static_cast<int>(trace.TraceName) != entry.ID) continue;
      const std::string key = "mapConfig_cfg ID " + std::to_string(entry.ID);
      // Buying subtracts the price: a negative one would pay the buyer. Free (0) is fine.
      if (entry.Price < 0) {
        Logger.Warning(engine::FormatString("MapsSettings {0} Price {1} refused: below 0, {2} stays", key,
                                            entry.Price, trace.cost));
      } else {
        // A price of 500 makes the map one to buy at cost 500; a price of 0 clears the flag and
        // the cost together.
        trace.BuyScene = entry.Price != 0;
        trace.cost = entry.Price;
      }
      // A card for a map with no scene could be chosen but never loaded.
      if (entry.Enable && !engine::SceneManager::IsInBuildSettings(trace.SceneIndex)) {
        Logger.Warning(engine::FormatString("MapsSettings {0} Enable ignored: the map has no scene", key));
        // Leaves CanUseMap at its previous value, while the price set above stays applied.
        // Switching a map off needs no scene, so it never ends here.
        continue;
      }
      trace.CanUseMap = entry.Enable;
    }
  }
}

}  // namespace tarn
