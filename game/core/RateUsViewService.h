#pragma once

#include "game/core/IService.h"

namespace tarn {

class RateUsViewService : public IService {
  TARN_SERVICE_TYPE(RateUsViewService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // A driving scene tells the prompt where the player is; the prompt arrives with the
  // rate-us service.
  void ChangeSceneIndex(int sceneIndex) { lastSceneIndex = sceneIndex; }
  int lastSceneIndex = -1;

  DebugLogger Logger = IService::Create<RateUsViewService>();
};

}  // namespace tarn
