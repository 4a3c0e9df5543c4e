#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/device/Device.h"
#include "game/base/IService.h"

namespace tarn {

// Runs one endless probe loop for the whole run and publishes whether the device is
// online. Probes are HTTP requests with time-outs on the application's unscaled clock;
// the waits between them are delays on the same clock, so a paused game keeps checking.
class InternetConnectionCheckerService : public IService {
  TARN_SERVICE_TYPE(InternetConnectionCheckerService)

 public:
  // Public check endpoints, tried in order: two answer 204 with no content, the
  // third answers 200 with a short text.
  static std::vector<std::string> DefaultCheckUrls();

  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  bool HasInternet() const { return _hasInternetConnection; }
  bool IsFirstCheckCompleted() const { return isFirstCheckCompleted_; }
  // Raised when the state turns from offline to online after the first result.
  engine::Event<>& OnConnectionRestored() { return onConnectionRestored_; }
  // Makes the loop's next turn treat a reachable network as a change (burst probe).
  void ForceCheck() { _lastReachability = engine::NetworkReachability::NotReachable; }

 private:
  bool isFirstCheckCompleted_ = false;
  engine::Event<> onConnectionRestored_;

 public:
  // The probe endpoints; taken from the run's options at Prepare (the defaults when
  // none are given). Only the third may answer 200.
  std::vector<std::string> CheckUrls = DefaultCheckUrls();

  static constexpr int LongIntervalMs = 20000;
  static constexpr int ShortIntervalMs = 5000;
  static constexpr int TimeoutSeconds = 2;
  static constexpr int BurstTimeoutSeconds = 1;
  static constexpr int BurstRetryDelayMs = 300;

 private:
  bool _hasInternetConnection = false;
  std::optional<std::stop_source> _cts;

 public:
  DebugLogger Logger = IService::Create<InternetConnectionCheckerService>();

 private:
  engine::NetworkReachability _lastReachability = engine::NetworkReachability::NotReachable;
  engine::Task<> loop_;

  engine::Task<> CheckLoop(std::stop_token token);
  engine::Task<bool> BurstProbe(std::stop_token token);
  engine::Task<bool> Probe(int timeoutSeconds, std::stop_token token);
  void UpdateConnection(bool result);
  void SetOffline();
};

}  // namespace tarn
