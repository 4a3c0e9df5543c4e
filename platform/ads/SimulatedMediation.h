#pragma once

// The local ad-mediation SDK: interstitial and rewarded ads load a second after start
// and after each show, and a show takes the screen (focus lost, an overlay) for its
// length of unscaled time before it completes and closes. `fill` fills every load,
// `nofill` fills none (retried every 10 s), `fail` fills loads but fails every show.
// Without a network, loads fail as the SDK's do. It counts what it was asked.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "engine/core/Event.h"
#include "platform/ads/MediationClient.h"
#include "platform/ads/SdkOverlay.h"

namespace tarn::platform {

enum class SimulatedFill { Fill, NoFill, Fail };

// "fill", "nofill" or "fail".
std::optional<SimulatedFill> ParseSimulatedFill(std::string_view text);

// What reached the SDK.
struct SimulatedAdsRecord {
  int rewardedRequested = 0;
  int rewardedCompleted = 0;
  int rewardedFailed = 0;
  int interstitialRequested = 0;
  int interstitialShown = 0;
  int interstitialFailed = 0;
};

class SimulatedMediationManager;

class SimulatedMediationClient : public IMediationClient {
 public:
  static constexpr int NetworkErrorCode = 2;
  static constexpr int NoFillCode = 3;

  explicit SimulatedMediationClient(SimulatedFill fill = SimulatedFill::Fill);
  ~SimulatedMediationClient() override;

  void SetInvokeEventsOnMainThread(bool onMainThread) override;
  std::shared_ptr<IMediationManager> CreateManager(const std::string& managerId,
                                                   StartListener started) override;

  const SimulatedAdsRecord& Record() const { return *record_; }
  // An ad has the screen.
  bool Showing() const;

 private:
  SimulatedFill fill_;
  std::shared_ptr<bool> mainThread_ = std::make_shared<bool>(false);
  std::shared_ptr<SimulatedAdsRecord> record_ = std::make_shared<SimulatedAdsRecord>();
  std::weak_ptr<SimulatedMediationManager> manager_;
};

class SimulatedMediationManager : public IMediationManager {
 public:
  SimulatedMediationManager(SimulatedFill fill, std::shared_ptr<MediationSettings> settings,
                            std::shared_ptr<SimulatedAdsRecord> record,
                            IMediationClient::StartListener started, std::shared_ptr<const bool> mainThread);
  ~SimulatedMediationManager() override;

  bool IsReady(AdKind kind) const override;
  void Show(AdKind kind) override;
  bool BannersEnabled() const override { return settings_->bannersEnabled; }
  bool Showing() const { return showing_.has_value(); }

 private:
  struct Slot {
    bool loaded = false;
    double loadAt = 0.0;  // unscaled s
  };
  Slot& SlotOf(AdKind kind) { return kind == AdKind::Rewarded ? rewarded_ : interstitial_; }
  const Slot& SlotOf(AdKind kind) const { return kind == AdKind::Rewarded ? rewarded_ : interstitial_; }
  void Step();
  void StepLoad(AdKind kind, double now);
  void EndShow(double now);
  // Raises on the main thread or on a worker, as the client was told. Taken as it is, not
  // as a std::function: a load's retry every few seconds allocates nothing on the main thread.
  template <class Raise>
  void Deliver(Raise&& raise) const {
    if (*mainThread_) {
      raise();
      return;
    }
    // As the SDK's own thread: the game hears it away from the main thread.
    std::thread worker(std::forward<Raise>(raise));
    worker.join();
  }
  void FailShow(AdKind kind, const std::string& message);

  SimulatedFill fill_;
  std::shared_ptr<MediationSettings> settings_;
  std::shared_ptr<SimulatedAdsRecord> record_;
  IMediationClient::StartListener started_;
  std::shared_ptr<const bool> mainThread_;
  Slot interstitial_, rewarded_;
  std::optional<AdKind> showing_;
  double showEndsAt_ = 0.0;
  std::deque<std::function<void()>> pending_;
  SdkOverlay overlay_;
  engine::Subscription step_;
};

}  // namespace tarn::platform
