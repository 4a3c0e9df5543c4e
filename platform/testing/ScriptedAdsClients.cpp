/*
 * Lets a test play the part of the ad, attribution and review SDKs. Mediation events go through
 * Raise, which picks the calling thread or a short-lived worker, while attribution callbacks are
 * stored as requests and run by Answer. The mediation start has its own order: CreateManager
 * stores the listener that Start later calls. Review calls are different, as they answer inside
 * the call itself.
 */
#include "platform/testing/ScriptedAdsClients.h"

#include <thread>

namespace tarn::platform {

bool ScriptedMediationManager::IsReady(AdKind kind) const {
  // Uses find because operator[] would insert an entry and cannot be called on a const map; a kind
  // never set counts as not ready.
  const auto it = ready.find(kind);
  return it != ready.end() && it->second;
}

void ScriptedMediationManager::Raise(const std::function<void()>& raise) const {
  if (!anotherThread) {
    raise();
    return;
  }
  std::thread worker(raise);
  // The join makes the event finish before the test goes on. A handler must therefore not wait for
  // the calling thread, and an exception escaping it on the worker ends the process.
  worker.join();
}

void ScriptedMediationManager::LoadRewarded() {
  // Set before the event, so a handler that asks IsReady at once gets true.
  ready[AdKind::Rewarded] = true;
  Raise([this] { RewardedLoaded.Invoke(); });
}

void ScriptedMediationManager::CompleteRewarded() {
  // Both events share one Raise, so they arrive in order on the same thread.
  Raise([this] {
    RewardedCompleted.Invoke();
    RewardedClosed.Invoke();
  });
}

void ScriptedMediationManager::CloseRewardedEarly() {
  Raise([this] { RewardedClosed.Invoke(); });
}

void ScriptedMediationManager::FailRewardedToLoad(int code, const std::string& message) {
  Raise([this, code, message] { RewardedFailedToLoad.Invoke(AdError{code, message}); });
}

void ScriptedMediationManager::FailRewardedToShow(const std::string& message) {
  Raise([this, message] { RewardedFailedToShow.Invoke(message); });
}

void ScriptedMediationManager::ShowInterstitial() {
  Raise([this] {
    InterstitialShown.Invoke();
    InterstitialClosed.Invoke();
  });
}

void ScriptedMediationManager::FailInterstitialToShow(const std::string& message) {
  Raise([this, message] { InterstitialFailedToShow.Invoke(message); });
}

void ScriptedMediationManager::FailInterstitialToLoad(int code, const std::string& message) {
  Raise([this, code, message] { InterstitialFailedToLoad.Invoke(AdError{code, message}); });
}

void ScriptedMediationManager::Impression(AdKind kind, double revenue) {
  AdImpressionData data;
  data.kind = kind;
  data.revenue = revenue;
  Raise([this, data] {
    switch (data.kind) {
      case AdKind::Rewarded:
        RewardedImpression.Invoke(data);
        break;
      case AdKind::Interstitial:
        InterstitialImpression.Invoke(data);
        break;
      case AdKind::Banner:
        BannerImpression.Invoke(data);
        break;
    }
  });
}

std::shared_ptr<IMediationManager> ScriptedMediationClient::CreateManager(const std::string& managerId,
                                                                          StartListener started) {
  managerIds.push_back(managerId);
  // A second call replaces the listener, so Start reaches only the latest one.
  started_ = std::move(started);
  return manager;
}

void ScriptedMediationClient::Start(std::optional<std::string> error) {
  if (!started_) return;
  MediationStartResult result;
  result.error = std::move(error);
  started_(result);
}

void ScriptedAttributionClient::Answer(const AttributionData& data, int index, bool onAnotherThread) {
  if (requests.empty()) return;
  // With three requests, -1 picks index 2; an index of 3 makes at() throw std::out_of_range.
  // Answered requests stay in the list, so indexes do not shift and one request can be answered
  // twice.
  const std::size_t at = index < 0 ? requests.size() - 1 : static_cast<std::size_t>(index);
  // A copy, because the callback may ask for attribution again, and that push_back can reallocate
  // requests while it runs.
  const AttributionCallback callback = requests.at(at);
  if (!onAnotherThread) {
    callback(data);
    return;
  }
  std::thread worker([&callback, &data] { callback(data); });
  worker.join();
}

// The info carries the running count, 1 for the first request; with an error code the caller gets
// a null info instead.
void ScriptedReviewClient::RequestReviewFlow(InfoCallback completed) {
  ++requests;
  if (completed)
    completed(requestError, requestError == ReviewErrorCode::NoError
                                ? std::make_shared<ReviewInfo>(ReviewInfo{requests})
                                : nullptr);
}

void ScriptedReviewClient::LaunchReviewFlow(std::shared_ptr<ReviewInfo> /*info*/, LaunchCallback completed) {
  ++launches;
  if (completed) completed(launchError);
}

}  // namespace tarn::platform
