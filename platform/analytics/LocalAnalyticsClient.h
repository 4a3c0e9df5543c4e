#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/net/WebRequest.h"
#include "platform/analytics/AnalyticsClient.h"

namespace tarn::platform {

// The game's own analytics client, so an operator can read what players did without
// a hosted service. Every event becomes one JSON line {"name": …, "params": {…}} and
// every user property one line {"user_property": …, "value": …}. Lines are appended to
// analytics.jsonl in the data folder, or, with an endpoint, posted to it as
// newline-delimited JSON on the engine's HTTP thread. With neither a folder nor an
// endpoint the lines are kept in memory. Nothing is written to the log about an
// event's contents or the endpoint: ids travel in events, keys in URLs.
//
// Posting delivers every line at least once, in the order made. A line is appended to
// analytics-pending.jsonl as it is made and cut from it once the endpoint confirmed
// (2xx) the batch that carried it, so a crash or a kill loses none; the next start
// sends what is left first. One request is in flight at a time, the later lines
// batched behind it; a batch that fails is sent again, with what came after it, 1, 2,
// 4 … at most 60 s of unscaled time later. At quit the batch in flight and one more
// attempt get at most 2 s of real time; what is left stays in the pending file.
//
// Made and called on the main thread of the current application.
class LocalAnalyticsClient : public IAnalyticsClient {
 public:
  static constexpr std::string_view FileName = "analytics.jsonl";
  static constexpr std::string_view PendingFileName = "analytics-pending.jsonl";
  static constexpr std::string_view InstanceIdFileName = "analytics_instance_id";
  // Lines held in memory: the lines of one batch, and the lines waiting when there is
  // no pending file (the oldest are dropped beyond it, so a dead server cannot grow the
  // game's memory; kept-in-memory lines likewise).
  static constexpr std::size_t MaxBufferedLines = 1000;
  // The pending file beyond this drops its oldest lines (a tenth at a time).
  static constexpr std::uintmax_t MaxPendingBytes = std::uintmax_t{10} * 1024 * 1024;
  static constexpr int PostTimeoutSeconds = 10;  // unscaled application time
  static constexpr double FirstRetrySeconds = 1.0;
  static constexpr double MaxRetrySeconds = 60.0;
  static constexpr std::chrono::milliseconds QuitWait{2000};  // real time

  explicit LocalAnalyticsClient(std::filesystem::path dataFolder, std::string endpoint = {});
  ~LocalAnalyticsClient() override;
  LocalAnalyticsClient(const LocalAnalyticsClient&) = delete;
  LocalAnalyticsClient& operator=(const LocalAnalyticsClient&) = delete;

  void LogEvent(std::string_view name) override;
  void LogEvent(std::string_view name, const AnalyticsParameters& parameters) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;
  ClientTask<std::string> GetAnalyticsInstanceIdAsync(std::stop_token token = {}) override;
  ClientTask<std::int64_t> GetSessionIdAsync() override;

  // Where lines go: the file (empty when posting or in memory) and the endpoint, with
  // the pending file of unconfirmed lines (empty without a folder).
  const std::filesystem::path& file() const { return file_; }
  bool posts() const { return !endpoint_.empty(); }
  const std::filesystem::path& pendingFile() const { return pendingFile_; }
  // The lines kept in memory (only without a folder and an endpoint).
  std::vector<std::string> memoryLines() const;
  // Lines waiting for the endpoint besides those in flight, and whether a request is in
  // flight.
  std::size_t pendingPostLines() const;
  bool postInFlight() const { return inFlight_.has_value(); }
  // Unscaled time of the next attempt after a failure; nothing while posting works.
  std::optional<double> retryAt() const;

  // The quit's hand-over (run by the application's quitting event): the batch in flight
  // and one more attempt within `limit` of real time.
  void FlushAtQuit(std::chrono::milliseconds limit = QuitWait);

  // The line of one event or user property.
  static std::string EventLine(std::string_view name, const AnalyticsParameters* parameters);
  // The same line written into `out` (cleared first; its capacity stays).
  static void EventLineInto(std::string& out, std::string_view name, const AnalyticsParameters* parameters);
  static std::string UserPropertyLine(std::string_view name, std::string_view value);

 private:
  // Each takes the line with room to put its break behind it for one write.
  void Write(std::string& line);
  void Append(std::string& line);
  // Posting.
  void Queue(std::string& line);
  void LoadPending();
  void Pump();
  void Send();
  void Posted();
  void Confirmed();
  void Failed(const std::string& error);
  void CutPendingHead(std::size_t lines);
  void CapPendingFile();
  std::size_t Unsent() const;

  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::string endpoint_;
  std::string line_;  // the line being written, kept for its capacity
  std::deque<std::string> memory_;
  std::optional<std::string> instanceId_;
  std::int64_t sessionId_ = 0;
  bool writeFailureLogged_ = false;

  // The unconfirmed lines: the pending file's lines (its first `confirmedInFile_` are
  // confirmed already, kept only because cutting them failed), then `waiting_`, the
  // lines made after the file stopped taking them or without a file at all.
  std::filesystem::path pendingFile_;
  bool pendingFileWorks_ = false;
  std::size_t fileLines_ = 0;
  std::uintmax_t fileBytes_ = 0;
  std::size_t confirmedInFile_ = 0;
  std::deque<std::string> waiting_;

  std::optional<engine::WebRequest> inFlight_;
  std::size_t inFlightFileLines_ = 0;
  std::size_t inFlightWaitingLines_ = 0;
  int failures_ = 0;
  double retryAt_ = 0.0;
  bool quit_ = false;
  bool failureLogged_ = false;
  bool overflowLogged_ = false;
  bool pendingOverflowLogged_ = false;
  bool pendingFailureLogged_ = false;
  engine::Subscription frameStep_;
  engine::Subscription quitting_;
};

}  // namespace tarn::platform
