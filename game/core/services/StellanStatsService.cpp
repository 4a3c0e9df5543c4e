#include "game/core/services/StellanStatsService.h"

#include "engine/core/Application.h"

namespace tarn {

namespace {
struct StatsInstance {
  StellanStatsService* instance = nullptr;
};
}  // namespace

StellanStatsService* StellanStatsService::Instance() { return engine::Statics<StatsInstance>().instance; }

void StellanStatsService::Prepare() { engine::Statics<StatsInstance>().instance = this; }

void StellanStatsService::Initialize() {}

void StellanStatsService::Dispose() {
  auto& slot = engine::Statics<StatsInstance>().instance;
  if (slot == this) slot = nullptr;
}

// pending: the statistics client, which records and flushes the statistics
void StellanStatsService::OnApplicationPaused() {}
void StellanStatsService::OnApplicationResumed() {}

}  // namespace tarn
