#pragma once

#include <string_view>

#include "game/core/IService.h"

namespace tarn {

// Mirrors the synchronised preference keys into the cloud snapshot.
class ProgressCloudSyncService : public IService {
  TARN_SERVICE_TYPE(ProgressCloudSyncService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // The live service: set in Prepare, cleared in Dispose.
  static ProgressCloudSyncService* Instance();

  // An immediate synchronisation pass of the live service (shutdown asks for one).
  static void FlushNow();
  // A pass while the application goes to the background.
  static void FlushOnBackground();
  // A pass at most every 120 s.
  static void SyncNow();
  // Records a locally written text or int preference so the next pass commits it.
  static void MarkStringChanged(std::string_view key);
  static void MarkIntChanged(std::string_view key);

  DebugLogger Logger = IService::Create<ProgressCloudSyncService>();

 protected:
  enum class PassRequest { Immediate, Background, Throttled };
  // Where the static requests reach the live service.
  virtual void RequestPass(PassRequest request);
};

}  // namespace tarn
