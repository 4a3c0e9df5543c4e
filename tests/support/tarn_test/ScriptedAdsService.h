#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "game/core/services/AdsManagerService.h"

namespace tarn::test {

// An ads service that answers as told: a rewarded ad completes, fails or waits for
// the test to finish it; every interstitial request is recorded with its trigger.
// Register it with ServiceLocator::Register<AdsManagerService>(&ads).
class ScriptedAdsService : public AdsManagerService {
 public:
  enum class Answer { Complete, Fail, Hold };

  Answer rewarded = Answer::Fail;
  bool ready = false;
  int rewardedRequests = 0;
  std::vector<InterstitialTriggerType> interstitials;

  bool IsRewardedAdReady() const override { return ready; }
  void ShowRewardedAd(const std::function<void()>& onComplete,
                      const std::function<void()>& onFailed) override {
    ++rewardedRequests;
    switch (rewarded) {
      case Answer::Complete:
        if (onComplete) onComplete();
        break;
      case Answer::Fail:
        if (onFailed) onFailed();
        break;
      case Answer::Hold:
        held_ = {onComplete, onFailed};
        break;
    }
  }
  void ShowInterstitial(InterstitialTriggerType trigger) override { interstitials.push_back(trigger); }

  // Ends a held rewarded ad.
  void FinishHeld(bool completed) {
    auto [complete, fail] = std::exchange(held_, {});
    if (completed && complete) complete();
    if (!completed && fail) fail();
  }

 private:
  std::pair<std::function<void()>, std::function<void()>> held_;
};

}  // namespace tarn::test
