#include "game/core/services/AdsManagerService.h"

namespace tarn {

void AdsManagerService::Prepare() {}
void AdsManagerService::Initialize() {}
void AdsManagerService::Dispose() {}

void AdsManagerService::ShowRewardedAd(const std::function<void()>& /*onComplete*/,
                                       const std::function<void()>& onFailed) {
  if (onFailed) onFailed();
}

}  // namespace tarn
