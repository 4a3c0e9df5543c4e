#pragma once

// The records of the statistics client: the event the game describes, the options, the
// status and error codes, and the results a flush and an initialisation report.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tarn::authcloudsave {

enum class StatsStatus : std::int32_t {
  NotInitialized = 0,
  Initialized = 1,
  Success = 2,
  NotFound = 3,
  ValidationError = 4,
  Unauthorized = 5,
  Unavailable = 6,
  Failed = 7,
};
std::string_view ToString(StatsStatus status);

enum class StatsErrorCode : std::int32_t {
  None = 0,
  NotInitialized = 1,
  InvalidEvent = 2,
  UserNotSignedIn = 3,
  GooglePlayUnavailable = 4,
  ReportFailed = 5,
  Unknown = 6,
};
std::string_view ToString(StatsErrorCode code);

class StatsError {
 public:
  // An empty message reads as the code's name.
  StatsError(StatsErrorCode code, std::optional<std::string> eventName, std::string message,
             std::optional<std::string> rawMessage = std::nullopt, std::exception_ptr exception = nullptr);
  static StatsError None();

  StatsErrorCode Code() const { return code_; }
  const std::optional<std::string>& EventName() const { return eventName_; }
  const std::string& Message() const { return message_; }
  const std::optional<std::string>& RawMessage() const { return rawMessage_; }
  const std::exception_ptr& Exception() const { return exception_; }

 private:
  StatsErrorCode code_;
  std::optional<std::string> eventName_;
  std::string message_;
  std::optional<std::string> rawMessage_;
  std::exception_ptr exception_;
};

// A named moment of play with typed properties, in the order they were added. Keys are
// not checked and may repeat. The first few properties are held in the event itself, so
// the game's events (a money gain every few frames) are built and buffered without the heap.
class StatEvent {
 public:
  using Value = std::variant<std::int64_t, double, bool, std::string>;
  using Property = std::pair<std::string, Value>;
  static constexpr std::size_t kInlineProperties = 4;

  explicit StatEvent(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  std::span<const Property> Properties() const {
    if (!overflow_.empty()) return overflow_;
    return {inline_.data(), count_};
  }

  // Every integer is kept as a 64-bit one.
  template <std::integral T>
  requires(!std::same_as<T, bool>) StatEvent& Add(std::string key, T value) {
    return Append(std::move(key), static_cast<std::int64_t>(value));
  }
  StatEvent& Add(std::string key, double value) { return Append(std::move(key), value); }
  StatEvent& Add(std::string key, bool value) { return Append(std::move(key), value); }
  StatEvent& Add(std::string key, std::string value) { return Append(std::move(key), std::move(value)); }
  // A null text is kept as the empty one.
  StatEvent& Add(std::string key, const char* value) {
    return Append(std::move(key), std::string(value != nullptr ? value : ""));
  }

  // The name, then " key=value" for each property.
  std::string Description() const;

 private:
  StatEvent& Append(std::string key, Value value) {
    if (overflow_.empty() && count_ < kInlineProperties) {
      inline_[count_].first = std::move(key);
      inline_[count_].second = std::move(value);
    } else {
      if (overflow_.empty()) {
        overflow_.reserve(count_ + 1);
        for (std::size_t i = 0; i < count_; ++i) overflow_.push_back(std::move(inline_[i]));
      }
      overflow_.emplace_back(std::move(key), std::move(value));
    }
    ++count_;
    return *this;
  }

  std::string name_;
  std::array<Property, kInlineProperties> inline_;
  std::size_t count_ = 0;
  std::vector<Property> overflow_;  // every property, once there are more than fit inline
};

struct StatsServiceOptions {
  bool AllowEditorMockStats = true;  // read by nothing on a device
  std::int32_t MaxBufferedEvents = 200;
  std::int32_t MaxEventsPerBatch = 30;  // the platform takes at most 30
};

class StatFlushResult {
 public:
  static StatFlushResult Succeeded(std::int32_t count, std::string message);
  static StatFlushResult Failed(StatsStatus status, StatsError error);

  StatsStatus Status() const { return status_; }
  std::int32_t RecordedEventsCount() const { return recorded_; }
  const std::string& Message() const { return message_; }
  const StatsError& Error() const { return error_; }
  bool Success() const { return status_ == StatsStatus::Success; }

 private:
  StatFlushResult(StatsStatus status, std::int32_t recorded, std::string message, StatsError error)
      : status_(status), recorded_(recorded), message_(std::move(message)), error_(std::move(error)) {}

  StatsStatus status_;
  std::int32_t recorded_;
  std::string message_;
  StatsError error_;
};

class StatsInitializeResult {
 public:
  static StatsInitializeResult Initialized(std::string message);
  // No error: Unknown with "Unknown stats initialization error.".
  static StatsInitializeResult Failed(StatsStatus status, std::optional<StatsError> error);

  StatsStatus Status() const { return status_; }
  const std::string& Message() const { return message_; }
  const StatsError& Error() const { return error_; }
  bool Success() const { return status_ == StatsStatus::Initialized; }

 private:
  StatsInitializeResult(StatsStatus status, std::string message, StatsError error)
      : status_(status), message_(std::move(message)), error_(std::move(error)) {}

  StatsStatus status_;
  std::string message_;
  StatsError error_;
};

}  // namespace tarn::authcloudsave
