#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "game/cloud/savedgame/CloudSaveError.h"
#include "game/cloud/savedgame/CloudSaveServiceOptions.h"
#include "game/cloud/savedgame/CloudSyncTypes.h"

namespace tarn::authcloudsave {

// Where the cloud snapshot is kept. One synchronisation at a time: the service reads
// the snapshot, shows the request's planner a view of it, writes what the plan says
// and answers `completed` exactly once, later and on the main thread (at once when
// the run cannot start).
class ICloudSaveService {
 public:
  using SyncCompleted = std::function<void(CloudSyncResponse)>;

  virtual ~ICloudSaveService() = default;

  virtual engine::Event<const CloudSaveInitializeResult&>& InitializeSucceeded() = 0;
  virtual engine::Event<const CloudSaveError&>& InitializeFailed() = 0;
  virtual bool IsInitialized() const = 0;
  virtual std::optional<std::string> UserId() const = 0;
  virtual std::int32_t ReadCount() const = 0;   // successful reads since creation
  virtual std::int32_t WriteCount() const = 0;  // successful commits since creation
  // No options: the defaults.
  virtual void Initialize(const CloudSaveServiceOptions* options) = 0;
  virtual void RunSync(std::shared_ptr<const CloudSyncRequest> request, SyncCompleted completed) = 0;
};

}  // namespace tarn::authcloudsave
