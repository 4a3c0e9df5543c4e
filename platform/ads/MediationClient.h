#pragma once

// The ad-mediation client as the game calls it: build a manager for a manager id with a
// start listener, then load and show full-screen ads of a kind and hear what became of
// them. Unless told to deliver on the main thread, a client raises its events on a
// worker thread, as the hosted SDK does.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/json/Fields.h"

namespace tarn::platform {

enum class AdKind { Banner, Interstitial, Rewarded };

std::string_view ToString(AdKind kind);

// A failed load or show: the SDK's code and its text.
struct AdError {
  int code = 0;
  std::string message;
};

// One ad shown to the player, with what it earned.
struct AdImpressionData {
  std::string adUnitId;
  AdKind kind = AdKind::Interstitial;
  double revenue = 0.0;  // USD
  std::string currency = "USD";
};

// The mediation settings asset (assets/Ads/MediationSettings.json): the ids are the
// SDK's, the lengths and revenue what the local SDK plays.
struct MediationSettings {
  static constexpr std::string_view AssetPath = "Ads/MediationSettings";

  std::vector<std::string> managerIds;
  std::string interstitialAdUnitId;
  std::string rewardedAdUnitId;
  std::string bannerAdUnitId;
  bool bannersEnabled = false;
  float loadDelaySeconds = 1.0F;      // s from start, and from each show, to a loaded ad
  float retrySeconds = 10.0F;         // s between failed loads
  float rewardedSeconds = 15.0F;      // s a rewarded ad plays
  float interstitialSeconds = 5.0F;   // s an interstitial plays
  double rewardedRevenue = 0.02;      // USD per rewarded impression
  double interstitialRevenue = 0.01;  // USD per interstitial impression
  TARN_FIELDS(managerIds, interstitialAdUnitId, rewardedAdUnitId, bannerAdUnitId, bannersEnabled,
              loadDelaySeconds, retrySeconds, rewardedSeconds, interstitialSeconds, rewardedRevenue,
              interstitialRevenue)

  // The authored asset (shared per application), or null when it cannot be read.
  static std::shared_ptr<MediationSettings> Load();
};

// One mediation manager. Events are raised on the main thread after
// SetInvokeEventsOnMainThread(true), otherwise on a worker thread.
class IMediationManager {
 public:
  IMediationManager() = default;
  IMediationManager(const IMediationManager&) = delete;
  IMediationManager& operator=(const IMediationManager&) = delete;
  virtual ~IMediationManager() = default;

  virtual bool IsReady(AdKind kind) const = 0;
  virtual void Show(AdKind kind) = 0;
  virtual bool BannersEnabled() const { return false; }

  engine::Event<> InterstitialLoaded, InterstitialShown, InterstitialClosed;
  engine::Event<const AdError&> InterstitialFailedToLoad;
  engine::Event<const std::string&> InterstitialFailedToShow;
  engine::Event<> RewardedLoaded, RewardedCompleted, RewardedClosed;
  engine::Event<const AdError&> RewardedFailedToLoad;
  engine::Event<const std::string&> RewardedFailedToShow;
  engine::Event<const AdImpressionData&> InterstitialImpression, AppOpenImpression, AppReturnImpression,
      RewardedImpression, BannerImpression;
};

// The start result: the error's text when the SDK could not start, and its manager.
struct MediationStartResult {
  std::optional<std::string> error;
  std::shared_ptr<IMediationManager> manager;
};

class IMediationClient {
 public:
  IMediationClient() = default;
  IMediationClient(const IMediationClient&) = delete;
  IMediationClient& operator=(const IMediationClient&) = delete;
  virtual ~IMediationClient() = default;

  using StartListener = std::function<void(const MediationStartResult&)>;

  virtual void SetInvokeEventsOnMainThread(bool onMainThread) = 0;
  // A manager for `managerId` (null for an id the SDK does not know); `started` hears
  // once when it has started.
  virtual std::shared_ptr<IMediationManager> CreateManager(const std::string& managerId,
                                                           StartListener started) = 0;
};

// The client's default instance, one per application: the local simulated SDK unless
// a test or the runner installs another.
class MediationClient {
 public:
  MediationClient() = delete;

  static std::shared_ptr<IMediationClient> DefaultInstance();
  static void SetDefaultInstance(std::shared_ptr<IMediationClient> client);
};

}  // namespace tarn::platform
