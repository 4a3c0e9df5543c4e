/*
 * Pairs a detailed error code with a coarser status for the caller to branch on. An error is fixed
 * once built and readable only through getters, while the results are plain structs filled by
 * their static factories. A result made without a factory counts as not successful, since its
 * status starts at NotInitialized.
 */
#pragma once

// The error and result records of the cloud-save services. Services report every
// outcome through these and never throw to their callers.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace tarn::authcloudsave {

// None marks the absence of an error, so the results can hold a CloudSaveError by value instead of
// an optional. Keep the name table of ToString in step with this list.
enum class CloudSaveErrorCode : std::int32_t {
  None = 0,
  NotInitialized = 1,
  InvalidKey = 2,
  InvalidData = 3,
  UserNotSignedIn = 4,
  UserIdMissing = 5,
  DocumentNotFound = 6,
  KeyNotFound = 7,
  FirestoreUnavailable = 8,
  SerializationFailed = 9,
  OperationCanceled = 10,
  Unknown = 11,
};
std::string_view ToString(CloudSaveErrorCode code);

// Initialized and Success are separate on purpose of the checks below: each result type accepts
// just one of them.
enum class CloudSaveStatus : std::int32_t {
  NotInitialized = 0,
  Initialized = 1,
  Success = 2,
  NotFound = 3,
  ValidationError = 4,
  Unauthorized = 5,
  Canceled = 6,
  Failed = 7,
};
std::string_view ToString(CloudSaveStatus status);

// Has no default constructor, so a struct that holds one must give it an initial value, as the
// results do with None().
class CloudSaveError {
 public:
  // An empty message reads as the code's name.
  explicit CloudSaveError(CloudSaveErrorCode code, std::string_view message = {},
                          std::optional<std::string> key = std::nullopt,
                          std::optional<std::string> rawMessage = std::nullopt,
                          std::exception_ptr exception = nullptr);
  // Code None; its message reads "None".
  static CloudSaveError None();

  CloudSaveErrorCode Code() const { return code_; }
  const std::optional<std::string>& Key() const { return key_; }
  const std::string& Message() const { return message_; }
  const std::optional<std::string>& RawMessage() const { return rawMessage_; }
  const std::exception_ptr& Exception() const { return exception_; }

 private:
  CloudSaveErrorCode code_;
  std::optional<std::string> key_;
  std::string message_;
  // Holds the underlying detail, such as a platform status name or an exception's text, apart from
  // the readable message.
  std::optional<std::string> rawMessage_;
  // Null when the failure did not come from an exception.
  std::exception_ptr exception_;
};

struct CloudSaveInitializeResult {
  CloudSaveStatus Status = CloudSaveStatus::NotInitialized;
  std::optional<std::string> UserId;
  std::string Message;
  CloudSaveError Error = CloudSaveError::None();

  // Tests for Initialized, unlike the other results: a status of Success would return false here.
  bool Success() const { return Status == CloudSaveStatus::Initialized; }
  static CloudSaveInitializeResult Initialized(std::optional<std::string> userId, std::string message);
  // The message is the error's.
  static CloudSaveInitializeResult Failed(CloudSaveStatus status, const CloudSaveError& error);
};

struct CloudSaveResult {
  CloudSaveStatus Status = CloudSaveStatus::NotInitialized;
  std::optional<std::string> Key;
  std::string Message;
  CloudSaveError Error = CloudSaveError::None();

  bool Success() const { return Status == CloudSaveStatus::Success; }
  static CloudSaveResult Succeeded(std::optional<std::string> key, std::string message);
  // Key and message are the error's.
  static CloudSaveResult Failed(CloudSaveStatus status, const CloudSaveError& error);
};

struct CloudExistsResult {
  CloudSaveStatus Status = CloudSaveStatus::NotInitialized;
  std::optional<std::string> Key;
  bool IsExists = false;
  std::string Message;
  CloudSaveError Error = CloudSaveError::None();

  // Says that the check ran, not that the item was found.
  bool Success() const { return Status == CloudSaveStatus::Success; }
  static CloudExistsResult Completed(std::optional<std::string> key, bool isExists, std::string message);
  static CloudExistsResult Failed(CloudSaveStatus status, const CloudSaveError& error);
};

}  // namespace tarn::authcloudsave
