#pragma once

// Doubles of the ad, attribution and store SDKs for tests: every answer comes when the
// test says, on the main thread or on a thread of its own (joined before the call
// returns), and every request is recorded.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AttributionClient.h"
#include "platform/ads/MediationClient.h"
#include "platform/store/ReviewClient.h"

namespace tarn::platform {

class ScriptedMediationManager : public IMediationManager {
 public:
  bool IsReady(AdKind kind) const override;
  void Show(AdKind kind) override { shows.push_back(kind); }
  bool BannersEnabled() const override { return bannersEnabled; }

  // ---- the script ----
  void SetReady(AdKind kind, bool isReady) { ready[kind] = isReady; }
  // A rewarded ad loaded (raises the loaded event; it is then ready).
  void LoadRewarded();
  void CompleteRewarded();    // completed, then closed
  void CloseRewardedEarly();  // closed before its reward
  void FailRewardedToLoad(int code, const std::string& message);
  void FailRewardedToShow(const std::string& message);
  void ShowInterstitial();  // shown, then closed
  void FailInterstitialToShow(const std::string& message);
  void FailInterstitialToLoad(int code, const std::string& message);
  void Impression(AdKind kind, double revenue);
  // The events that follow come from a thread of their own.
  bool anotherThread = false;

  // ---- what happened ----
  std::vector<AdKind> shows;
  std::map<AdKind, bool> ready;
  bool bannersEnabled = false;

 private:
  void Raise(const std::function<void()>& raise) const;
};

class ScriptedMediationClient : public IMediationClient {
 public:
  void SetInvokeEventsOnMainThread(bool onMainThread) override { mainThread = onMainThread; }
  std::shared_ptr<IMediationManager> CreateManager(const std::string& managerId,
                                                   StartListener started) override;
  // Reports the start to the listener.
  void Start(std::optional<std::string> error = std::nullopt);

  bool mainThread = false;
  // Null: CreateManager returns no manager.
  std::shared_ptr<ScriptedMediationManager> manager = std::make_shared<ScriptedMediationManager>();
  std::vector<std::string> managerIds;

 private:
  StartListener started_;
};

class ScriptedAttributionClient : public IAttributionClient {
 public:
  void SetAppStoreType(int type) override { appStoreType = type; }
  void OptIn() override { ++optIns; }
  bool OptInOutUsingCMP() override { return consent; }
  void Connect() override { ++connects; }
  void GetAttributionInfo(AttributionCallback callback) override { requests.push_back(std::move(callback)); }
  void EventAdImpression(const std::string& json) override { impressions.push_back(json); }
  void SendEvent(const std::string& name) override { events.push_back(name); }
  void SendEvent(const std::string& name, const std::string& value) override {
    events.push_back(name + "=" + value);
  }
  std::string GetAnalyticsInstallationId() override { return "installation"; }
  std::string GetCustomerUserId() override { return customerUserId; }
  void SetCustomerUserId(const std::string& id) override { customerUserId = id; }

  // Answers request `index` (the last one when -1), on the test's thread or another.
  void Answer(const AttributionData& data, int index = -1, bool onAnotherThread = false);

  std::vector<AttributionCallback> requests;
  std::vector<std::string> impressions;
  std::vector<std::string> events;
  int appStoreType = -1;
  int optIns = 0;
  int connects = 0;
  bool consent = true;
  std::string customerUserId;
};

class ScriptedReviewClient : public IReviewClient {
 public:
  // Both answer at once with the scripted codes.
  void RequestReviewFlow(InfoCallback completed) override;
  void LaunchReviewFlow(std::shared_ptr<ReviewInfo> info, LaunchCallback completed) override;

  ReviewErrorCode requestError = ReviewErrorCode::NoError;
  ReviewErrorCode launchError = ReviewErrorCode::NoError;
  int requests = 0;
  int launches = 0;
};

}  // namespace tarn::platform
