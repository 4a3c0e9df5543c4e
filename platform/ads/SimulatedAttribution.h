#pragma once

// The local attribution SDK. It answers a request 2 s (unscaled) after it was made,
// from a worker thread, with what the chosen answer says: the organic network, a paid
// campaign, a paid campaign without its network, the advertising id alone, or
// nothing. It grants consent, counts requests and impressions, and keeps the newest
// impression.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "platform/ads/AttributionClient.h"

namespace tarn::platform {

enum class SimulatedAttributionAnswer { Organic, Paid, Partial, AdIdOnly, NoAnswer };

// "organic", "paid", "partial", "ad-id-only" or "no-answer".
std::optional<SimulatedAttributionAnswer> ParseSimulatedAttribution(std::string_view text);

class SimulatedAttributionClient : public IAttributionClient {
 public:
  static constexpr double AnswerSeconds = 2.0;

  explicit SimulatedAttributionClient(
      SimulatedAttributionAnswer answer = SimulatedAttributionAnswer::Organic);
  ~SimulatedAttributionClient() override;

  void SetAppStoreType(int type) override { appStoreType_ = type; }
  void OptIn() override { optedIn_ = true; }
  bool OptInOutUsingCMP() override {
    optedIn_ = true;
    return true;
  }
  void Connect() override { ++connects_; }
  void GetAttributionInfo(AttributionCallback callback) override;
  // Counted, and the newest kept in place: a run's impressions do not grow the memory.
  void EventAdImpression(const std::string& json) override {
    ++impressionCount_;
    lastImpression_.assign(json);
  }
  void SendEvent(const std::string& name) override { events_.push_back(name); }
  void SendEvent(const std::string& name, const std::string& value) override {
    events_.push_back(name + "=" + value);
  }
  std::string GetAnalyticsInstallationId() override { return {}; }
  std::string GetCustomerUserId() override { return customerUserId_; }
  void SetCustomerUserId(const std::string& id) override { customerUserId_ = id; }

  int requests() const { return requests_; }
  int connects() const { return connects_; }
  bool optedIn() const { return optedIn_; }
  int appStoreType() const { return appStoreType_; }
  int impressionCount() const { return impressionCount_; }
  const std::string& lastImpression() const { return lastImpression_; }

 private:
  struct Pending {
    double answerAt = 0.0;
    AttributionCallback callback;
  };
  void Step();
  AttributionData Answer() const;

  SimulatedAttributionAnswer answer_;
  int requests_ = 0;
  int connects_ = 0;
  bool optedIn_ = false;
  int appStoreType_ = 0;
  std::string customerUserId_;
  int impressionCount_ = 0;
  std::string lastImpression_;
  std::vector<std::string> events_;
  std::vector<Pending> pending_;
  engine::Subscription step_;
};

}  // namespace tarn::platform
