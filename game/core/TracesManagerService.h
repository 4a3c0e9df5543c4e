/*
 * Fills a service slot with a logger and life-cycle methods that do no work yet.
 */
#pragma once

#include "game/core/IService.h"

namespace tarn {

class TracesManagerService : public IService {
  TARN_SERVICE_TYPE(TracesManagerService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  DebugLogger Logger = IService::Create<TracesManagerService>();
};

}  // namespace tarn
