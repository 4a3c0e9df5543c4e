#include "game/cloud/ProgressCloudSyncService.h"

#include "engine/core/Application.h"

namespace tarn {

namespace {
struct CloudSyncInstance {
  ProgressCloudSyncService* instance = nullptr;
};
}  // namespace

ProgressCloudSyncService* ProgressCloudSyncService::Instance() {
  return engine::Statics<CloudSyncInstance>().instance;
}

void ProgressCloudSyncService::Prepare() { engine::Statics<CloudSyncInstance>().instance = this; }

void ProgressCloudSyncService::Initialize() {}

void ProgressCloudSyncService::Dispose() {
  auto& slot = engine::Statics<CloudSyncInstance>().instance;
  if (slot == this) slot = nullptr;
}

void ProgressCloudSyncService::FlushNow() {
  if (auto* live = Instance()) live->RequestPass(PassRequest::Immediate);
}

void ProgressCloudSyncService::FlushOnBackground() {
  if (auto* live = Instance()) live->RequestPass(PassRequest::Background);
}

void ProgressCloudSyncService::SyncNow() {
  if (auto* live = Instance()) live->RequestPass(PassRequest::Throttled);
}

// The snapshot and its key tracking arrive with the cloud save; until then writers may
// already report their keys and nothing is kept.
void ProgressCloudSyncService::MarkStringChanged(std::string_view) {}
void ProgressCloudSyncService::MarkIntChanged(std::string_view) {}

void ProgressCloudSyncService::RequestPass(PassRequest) {}

}  // namespace tarn
