#include "game/cloud/StellanAchievementsService.h"

#include "engine/core/Application.h"

namespace tarn {

namespace {
struct AchievementsInstance {
  StellanAchievementsService* instance = nullptr;
};
}  // namespace

StellanAchievementsService* StellanAchievementsService::Instance() {
  return engine::Statics<AchievementsInstance>().instance;
}

void StellanAchievementsService::Prepare() { engine::Statics<AchievementsInstance>().instance = this; }

void StellanAchievementsService::Initialize() {}

void StellanAchievementsService::Dispose() {
  auto& slot = engine::Statics<AchievementsInstance>().instance;
  if (slot == this) slot = nullptr;
}

// pending: the play-time achievements
void StellanAchievementsService::OnApplicationPaused() {}
void StellanAchievementsService::OnApplicationResumed() {}
void StellanAchievementsService::ReloadFromPrefs() {}

}  // namespace tarn
