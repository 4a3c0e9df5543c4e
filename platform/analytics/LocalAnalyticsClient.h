#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics/AnalyticsClient.h"

namespace tarn::platform {

// The game's own analytics client, so an operator can read what players did without
// a hosted service. Every event becomes one JSON line {"name": …, "params": {…}} and
// every user property one line {"user_property": …, "value": …}. Lines are appended to
// analytics.jsonl in the data folder, or, with an endpoint, posted to it as
// newline-delimited JSON on the engine's HTTP thread (one request in flight, later
// lines batched behind it). With neither a folder nor an endpoint the lines are kept
// in memory. Nothing is written to the log about an event's contents: ids travel in
// events and must stay out of log lines.
//
// Made and called on the main thread of the current application.
class LocalAnalyticsClient : public IAnalyticsClient {
 public:
  static constexpr std::string_view FileName = "analytics.jsonl";
  static constexpr std::string_view InstanceIdFileName = "analytics_instance_id";
  // Lines waiting for the endpoint beyond this drop the oldest (and kept-in-memory
  // lines likewise), so a dead server cannot grow the game's memory.
  static constexpr std::size_t MaxBufferedLines = 1000;
  static constexpr int PostTimeoutSeconds = 10;

  explicit LocalAnalyticsClient(std::filesystem::path dataFolder, std::string endpoint = {});
  ~LocalAnalyticsClient() override;

  void LogEvent(std::string_view name) override;
  void LogEvent(std::string_view name, const AnalyticsParameters& parameters) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;
  ClientTask<std::string> GetAnalyticsInstanceIdAsync(std::stop_token token = {}) override;
  ClientTask<std::int64_t> GetSessionIdAsync() override;

  // Where lines go: the file (empty when posting or in memory) and the endpoint.
  const std::filesystem::path& file() const { return file_; }
  bool posts() const { return !endpoint_.empty(); }
  // The lines kept in memory (only without a folder and an endpoint).
  std::vector<std::string> memoryLines() const;
  // Lines waiting for the endpoint, and whether a request is in flight.
  std::size_t pendingPostLines() const;
  bool postInFlight() const;

  // The line of one event or user property.
  static std::string EventLine(std::string_view name, const AnalyticsParameters* parameters);
  static std::string UserPropertyLine(std::string_view name, std::string_view value);

  struct Poster;

 private:
  void Write(std::string line);
  void Append(const std::string& line);

  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::string endpoint_;
  std::shared_ptr<Poster> poster_;
  std::deque<std::string> memory_;
  std::optional<std::string> instanceId_;
  std::int64_t sessionId_ = 0;
  bool writeFailureLogged_ = false;
};

}  // namespace tarn::platform
