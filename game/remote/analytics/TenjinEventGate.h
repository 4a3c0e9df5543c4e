#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/analytics/AnalyticsClient.h"

namespace tarn {

// One parameter value as the attribution wrapper hands it over; converted for the
// analytics client by FirebaseParameterHelper.
using TenjinParamValue = std::variant<std::monostate, int, std::int64_t, float, double, std::string>;
using TenjinParams = std::vector<std::pair<std::string, TenjinParamValue>>;

class FirebaseParameterHelper {
 public:
  FirebaseParameterHelper() = delete;

  static constexpr std::size_t ParamValueLengthLimit = 100;

  static platform::AnalyticsParameters Convert(const TenjinParams& params);
};

// The attribution wrapper's own way to analytics: events wait in a queue of at most 50
// until the hosted services are fully initialised, then go in order.
class FirebaseEventGate {
 public:
  FirebaseEventGate() = delete;

  static constexpr std::size_t MaxQueuedEvents = 50;

  static void Prepare();
  static void SendEvent(const std::string& name, const TenjinParams& params);
  static std::size_t QueuedCount();

 private:
  static void Open();
  static void Flush();
  static void LogEvent(const std::string& name, const TenjinParams& params);
};

// The wrapper's failures as analytics see them: "Tenjin_error".
class TenjinSdkInitTracker {
 public:
  TenjinSdkInitTracker() = delete;

  static constexpr std::string_view ErrorEventName = "Tenjin_error";
  static constexpr std::string_view AttributionStage = "attributionInfo";
  static constexpr std::string_view AttemptStatus = "attempt_fail";
  static constexpr std::string_view FinalFailStatus = "final_fail";

  static void Error(std::string_view stage, std::string_view status, const std::string& message);
  static void Warning(std::string_view stage, std::string_view status, const std::string& message);
  static void Attempt(const std::string& note);
  static void FinalFail(const std::string& reason, int attempts, std::int64_t waitMs, int session);

 private:
  static void Send(std::string_view stage, std::string_view status, const std::string& message,
                   const TenjinParams& extra);
};

}  // namespace tarn
