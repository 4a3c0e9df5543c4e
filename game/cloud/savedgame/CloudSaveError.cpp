/*
 * Builds the error and result records that cloud-save code hands back. The factories fill a
 * default-made result, which starts as NotInitialized with error None, and return it by value.
 * Failure factories take the status from the caller and copy the text from the error, so both
 * views of a failure agree. The two ToString overloads turn codes and statuses into names, and the
 * error constructor relies on the first for its default message.
 */
#include "game/cloud/savedgame/CloudSaveError.h"

#include <utility>

#include "engine/text/EnumNames.h"

namespace tarn::authcloudsave {

// A new enumerator needs a row here, or it will read as the fallback name "Unknown", the same text
// as the real Unknown code.
std::string_view ToString(CloudSaveErrorCode code) {
  static constexpr engine::EnumName<CloudSaveErrorCode> kNames[] = {
      {CloudSaveErrorCode::None, "None"},
      {CloudSaveErrorCode::NotInitialized, "NotInitialized"},
      {CloudSaveErrorCode::InvalidKey, "InvalidKey"},
      {CloudSaveErrorCode::InvalidData, "InvalidData"},
      {CloudSaveErrorCode::UserNotSignedIn, "UserNotSignedIn"},
      {CloudSaveErrorCode::UserIdMissing, "UserIdMissing"},
      {CloudSaveErrorCode::DocumentNotFound, "DocumentNotFound"},
      {CloudSaveErrorCode::KeyNotFound, "KeyNotFound"},
      {CloudSaveErrorCode::FirestoreUnavailable, "FirestoreUnavailable"},
      {CloudSaveErrorCode::SerializationFailed, "SerializationFailed"},
      {CloudSaveErrorCode::OperationCanceled, "OperationCanceled"},
      {CloudSaveErrorCode::Unknown, "Unknown"},
  };
  return engine::EnumNameOr(code, kNames, "Unknown");
}

// The fallback is "Failed", so a status outside the table reads as a failure and not as a success.
std::string_view ToString(CloudSaveStatus status) {
  static constexpr engine::EnumName<CloudSaveStatus> kNames[] = {
      {CloudSaveStatus::NotInitialized, "NotInitialized"},
      {CloudSaveStatus::Initialized, "Initialized"},
      {CloudSaveStatus::Success, "Success"},
      {CloudSaveStatus::NotFound, "NotFound"},
      {CloudSaveStatus::ValidationError, "ValidationError"},
      {CloudSaveStatus::Unauthorized, "Unauthorized"},
      {CloudSaveStatus::Canceled, "Canceled"},
      {CloudSaveStatus::Failed, "Failed"},
  };
  return engine::EnumNameOr(status, kNames, "Failed");
}

// The default message is made from the code parameter, so it does not depend on member order:
// InvalidKey with no message reads "InvalidKey". A blank but non-empty message is kept as given.
CloudSaveError::CloudSaveError(CloudSaveErrorCode code, std::string_view message,
                               std::optional<std::string> key, std::optional<std::string> rawMessage,
                               std::exception_ptr exception)
    : code_(code),
      key_(std::move(key)),
      message_(message.empty() ? std::string(ToString(code)) : std::string(message)),
      rawMessage_(std::move(rawMessage)),
      exception_(std::move(exception)) {}

CloudSaveError CloudSaveError::None() { return CloudSaveError(CloudSaveErrorCode::None); }

CloudSaveInitializeResult CloudSaveInitializeResult::Initialized(std::optional<std::string> userId,
                                                                 std::string message) {
  CloudSaveInitializeResult result;
  result.Status = CloudSaveStatus::Initialized;
  result.UserId = std::move(userId);
  result.Message = std::move(message);
  return result;
}

// UserId stays empty. The status is stored unchecked, so pass a failing one: Initialized here
// would make Success() return true despite the error.
CloudSaveInitializeResult CloudSaveInitializeResult::Failed(CloudSaveStatus status,
                                                            const CloudSaveError& error) {
  CloudSaveInitializeResult result;
  result.Status = status;
  result.Message = error.Message();
  result.Error = error;
  return result;
}

CloudSaveResult CloudSaveResult::Succeeded(std::optional<std::string> key, std::string message) {
  CloudSaveResult result;
  result.Status = CloudSaveStatus::Success;
  result.Key = std::move(key);
  result.Message = std::move(message);
  return result;
}

// Callers choose the status themselves because it is not derived from the error's code. Success()
// looks at the status alone.
CloudSaveResult CloudSaveResult::Failed(CloudSaveStatus status, const CloudSaveError& error) {
  CloudSaveResult result;
  result.Status = status;
  result.Key = error.Key();
  result.Message = error.Message();
  result.Error = error;
  return result;
}

// Status is Success even when isExists is false: finding nothing is a completed check. Read
// IsExists only after Success().
CloudExistsResult CloudExistsResult::Completed(std::optional<std::string> key, bool isExists,
                                               std::string message) {
  CloudExistsResult result;
  result.Status = CloudSaveStatus::Success;
  result.Key = std::move(key);
  result.IsExists = isExists;
  result.Message = std::move(message);
  return result;
}

// IsExists keeps its default of false, which here means unknown and not absent.
CloudExistsResult CloudExistsResult::Failed(CloudSaveStatus status, const CloudSaveError& error) {
  CloudExistsResult result;
  result.Status = status;
  result.Key = error.Key();
  result.Message = error.Message();
  result.Error = error;
  return result;
}

}  // namespace tarn::authcloudsave
