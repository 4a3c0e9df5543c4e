/*
 * Plays the part of an attribution service with a fixed answer chosen at construction. Each
 * request is queued with a due time, and a frame step delivers the due ones from a worker thread,
 * so callers meet the same threading as with a hosted service.
 */
#include "platform/ads/SimulatedAttribution.h"

#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Time.h"

namespace tarn::platform {

std::optional<SimulatedAttributionAnswer> ParseSimulatedAttribution(std::string_view text) {
  if (text == "organic") return SimulatedAttributionAnswer::Organic;
  if (text == "paid") return SimulatedAttributionAnswer::Paid;
  if (text == "partial") return SimulatedAttributionAnswer::Partial;
  if (text == "ad-id-only") return SimulatedAttributionAnswer::AdIdOnly;
  if (text == "no-answer") return SimulatedAttributionAnswer::NoAnswer;
  return std::nullopt;
}

SimulatedAttributionClient::SimulatedAttributionClient(SimulatedAttributionAnswer answer) : answer_(answer) {}

SimulatedAttributionClient::~SimulatedAttributionClient() = default;

void SimulatedAttributionClient::GetAttributionInfo(AttributionCallback callback) {
  ++requests_;
  // The request is still counted, but its callback is dropped and never called.
  if (answer_ == SimulatedAttributionAnswer::NoAnswer || !callback) return;
  // Registered by the first request that expects an answer, then reused by later ones.
  if (!step_) step_ = engine::Application::Require().AddFrameStep([this] { Step(); });
  pending_.push_back({engine::Time::unscaledTimeAsDouble() + AnswerSeconds, std::move(callback)});
}

AttributionData SimulatedAttributionClient::Answer() const {
  AttributionData data;
  data["advertising_id"] = AdvertisingIdClient::DeviceAdvertisingId();
  switch (answer_) {
    case SimulatedAttributionAnswer::Organic:
      data["ad_network"] = "organic";
      break;
    case SimulatedAttributionAnswer::Paid:
      data["ad_network"] = "simulated_network";
      // A paid answer is the partial one plus the network name.
      [[fallthrough]];
    case SimulatedAttributionAnswer::Partial:
      data["campaign_name"] = "Launch";
      data["campaign_id"] = "c-0001";
      data["site_id"] = "s-01";
      break;
    case SimulatedAttributionAnswer::AdIdOnly:
    case SimulatedAttributionAnswer::NoAnswer:
      break;
  }
  return data;
}

void SimulatedAttributionClient::Step() {
  const double now = engine::Time::unscaledTimeAsDouble();
  // The index moves only past entries that stay; after an erase the next entry slides into the
  // same place.
  for (std::size_t i = 0; i < pending_.size();) {
    if (now < pending_[i].answerAt) {
      ++i;
      continue;
    }
    // Taken out of the list before it runs, so a callback that makes a new request can append to
    // the list freely.
    const AttributionCallback callback = std::move(pending_[i].callback);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    const AttributionData data = Answer();
    // The SDK's own thread; joined so that a run stays repeatable.
    std::thread worker([&callback, &data] { callback(data); });
    // The worker holds references to this pass's callback and data, so it must finish before they
    // go out of scope.
    worker.join();
  }
}

}  // namespace tarn::platform
