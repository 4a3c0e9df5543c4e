/*
 * Gives status and error codes their names, writes an event as text and builds the results that
 * flushes and initialisations report. StatsError falls back on the code names for its text, and
 * both failure factories copy their error's message into the result, so the two read alike.
 * Successful results carry StatsError::None() as their error.
 */
#include "game/cloud/stats/StatEvent.h"

#include <type_traits>

#include "engine/text/EnumNames.h"
#include "engine/text/Format.h"

namespace tarn::authcloudsave {

std::string_view ToString(StatsStatus status) {
  static constexpr engine::EnumName<StatsStatus> kNames[] = {
      {StatsStatus::NotInitialized, "NotInitialized"},
      {StatsStatus::Initialized, "Initialized"},
      {StatsStatus::Success, "Success"},
      {StatsStatus::NotFound, "NotFound"},
      {StatsStatus::ValidationError, "ValidationError"},
      {StatsStatus::Unauthorized, "Unauthorized"},
      {StatsStatus::Unavailable, "Unavailable"},
      {StatsStatus::Failed, "Failed"},
  };
  // The last argument is the fallback, so an enumerator added without a row above reads as Failed.
  return engine::EnumNameOr(status, kNames, "Failed");
}

std::string_view ToString(StatsErrorCode code) {
  static constexpr engine::EnumName<StatsErrorCode> kNames[] = {
      {StatsErrorCode::None, "None"},
      {StatsErrorCode::NotInitialized, "NotInitialized"},
      {StatsErrorCode::InvalidEvent, "InvalidEvent"},
      {StatsErrorCode::UserNotSignedIn, "UserNotSignedIn"},
      {StatsErrorCode::GooglePlayUnavailable, "GooglePlayUnavailable"},
      {StatsErrorCode::ReportFailed, "ReportFailed"},
      {StatsErrorCode::Unknown, "Unknown"},
  };
  return engine::EnumNameOr(code, kNames, "Unknown");
}

// The emptiness test runs before the move, so message is still intact when it is read.
StatsError::StatsError(StatsErrorCode code, std::optional<std::string> eventName, std::string message,
                       std::optional<std::string> rawMessage, std::exception_ptr exception)
    : code_(code),
      eventName_(std::move(eventName)),
      message_(message.empty() ? std::string(ToString(code)) : std::move(message)),
      rawMessage_(std::move(rawMessage)),
      exception_(std::move(exception)) {}

StatsError StatsError::None() { return {StatsErrorCode::None, std::nullopt, "None"}; }

// An event "gain" with amount 5 and first true reads "gain amount=5 first=True". Nothing is quoted
// or escaped, so a space or '=' inside a text looks like a separator.
std::string StatEvent::Description() const {
  std::string text = name_;
  for (const Property& property : Properties()) {
    text += ' ';
    text += property.first;
    text += '=';
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          // Bool needs its own branch because std::to_string would print 1 or 0, and double
          // because it would print 0.5 as 0.500000.
          if constexpr (std::is_same_v<T, bool>)
            text += value ? "True" : "False";
          else if constexpr (std::is_same_v<T, double>)
            text += engine::ToStringShortest(value);
          else if constexpr (std::is_same_v<T, std::string>)
            text += value;
          else
            text += std::to_string(value);
        },
        property.second);
  }
  return text;
}

StatFlushResult StatFlushResult::Succeeded(std::int32_t count, std::string message) {
  return {StatsStatus::Success, count, std::move(message), StatsError::None()};
}

StatFlushResult StatFlushResult::Failed(StatsStatus status, StatsError error) {
  // Copied before error is moved into the result. The count is 0 even if the flush had already
  // handed over some batches.
  std::string message = error.Message();
  return {status, 0, std::move(message), std::move(error)};
}

StatsInitializeResult StatsInitializeResult::Initialized(std::string message) {
  return {StatsStatus::Initialized, std::move(message), StatsError::None()};
}

// The status is taken as given and Success() tests it alone, so callers must not pass Initialized
// here.
StatsInitializeResult StatsInitializeResult::Failed(StatsStatus status, std::optional<StatsError> error) {
  StatsError e =
      error ? std::move(*error)
            : StatsError(StatsErrorCode::Unknown, std::nullopt, "Unknown stats initialization error.");
  std::string message = e.Message();
  return {status, std::move(message), std::move(e)};
}

}  // namespace tarn::authcloudsave
