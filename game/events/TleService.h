#pragma once

#include <map>
#include <string>

#include "game/base/AnalyticsEnums.h"
#include "game/base/IService.h"
#include "game/player/cars/CarInfoSO.h"

namespace tarn {

class TleService : public IService {
  TARN_SERVICE_TYPE(TleService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // The preference key of an event's save record: "TLE_Points_Data_" and the type's name.
  static std::string EventSaveKey(TLEType type);
  // Re-reads the loaded event records after a cloud restore; none are loaded.
  // pending: the weekly events, which load the records
  void ReloadFromPrefs();

  // A time-limited event is running: never.
  // pending: the weekly events
  bool IsActive() const { return false; }
  // The event that awards each event car; empty.
  // pending: the weekly events
  std::map<ScriptableIDPtr, TLEType> CarRewardInfo;
  // The event that grants each reward part, by the part's game item id; empty.
  // pending: the weekly events' reward tracks
  struct RewardsTLEController {
    std::map<std::string, TLEType, std::less<>> partToTLETypeData;
  };
  RewardsTLEController rewardsTLEController;

  DebugLogger Logger = IService::Create<TleService>();
};

}  // namespace tarn
