#pragma once

#include <memory>

#include "engine/core/Event.h"
#include "game/base/IService.h"

namespace tarn {

struct TraceData;

// Applies the remote map settings to the map catalogue each time remote configuration
// completes. The settings are not stored: the catalogue's authored values come back
// at every launch.
class TracesManagerService : public IService {
  TARN_SERVICE_TYPE(TracesManagerService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  DebugLogger Logger = IService::Create<TracesManagerService>();

  // The catalogue of the boot scene's resources (loaded from its asset when the
  // scene holds none); null without resources.
  std::shared_ptr<tarn::TraceData> TraceData() const;

  void GetConfigSettings();

 private:
  engine::Subscription completeSubscription_;
};

}  // namespace tarn
