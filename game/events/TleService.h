#pragma once

#include <map>

#include "game/core/IService.h"
#include "game/player/CarInfoSO.h"
#include "game/remote/AnalyticsEnums.h"

namespace tarn {

class TleService : public IService {
  TARN_SERVICE_TYPE(TleService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // A time-limited event is running: never, until the events arrive.
  bool IsActive() const { return false; }
  // The event that awards each event car; empty until the events arrive.
  std::map<ScriptableIDPtr, TLEType> CarRewardInfo;

  DebugLogger Logger = IService::Create<TleService>();
};

}  // namespace tarn
