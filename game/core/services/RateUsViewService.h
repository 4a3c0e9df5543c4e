#pragma once

#include "game/base/IService.h"

namespace tarn {

class RateUsViewService : public IService {
  TARN_SERVICE_TYPE(RateUsViewService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // A driving scene tells the prompt where the player is.
  // pending: the rate-us prompt
  void ChangeSceneIndex(int sceneIndex) { lastSceneIndex = sceneIndex; }
  int lastSceneIndex = -1;

  // A postponed prompt is pending: never, until the prompt arrives.
  static bool MustShowenAfter() { return false; }
  // The prompt is on screen: never, until the prompt arrives.
  // pending: the rate-us prompt
  static bool IsShowen() { return false; }
  // Asks for the prompt, which decides itself whether to show; nothing shows yet.
  void ShowRateUs() {}

  DebugLogger Logger = IService::Create<RateUsViewService>();
};

}  // namespace tarn
