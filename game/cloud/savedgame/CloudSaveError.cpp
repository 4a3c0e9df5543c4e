#include "game/cloud/savedgame/CloudSaveError.h"

#include <utility>

namespace tarn::authcloudsave {

std::string_view ToString(CloudSaveErrorCode code) {
  switch (code) {
    case CloudSaveErrorCode::None:
      return "None";
    case CloudSaveErrorCode::NotInitialized:
      return "NotInitialized";
    case CloudSaveErrorCode::InvalidKey:
      return "InvalidKey";
    case CloudSaveErrorCode::InvalidData:
      return "InvalidData";
    case CloudSaveErrorCode::UserNotSignedIn:
      return "UserNotSignedIn";
    case CloudSaveErrorCode::UserIdMissing:
      return "UserIdMissing";
    case CloudSaveErrorCode::DocumentNotFound:
      return "DocumentNotFound";
    case CloudSaveErrorCode::KeyNotFound:
      return "KeyNotFound";
    case CloudSaveErrorCode::FirestoreUnavailable:
      return "FirestoreUnavailable";
    case CloudSaveErrorCode::SerializationFailed:
      return "SerializationFailed";
    case CloudSaveErrorCode::OperationCanceled:
      return "OperationCanceled";
    case CloudSaveErrorCode::Unknown:
      return "Unknown";
  }
  return "Unknown";
}

std::string_view ToString(CloudSaveStatus status) {
  switch (status) {
    case CloudSaveStatus::NotInitialized:
      return "NotInitialized";
    case CloudSaveStatus::Initialized:
      return "Initialized";
    case CloudSaveStatus::Success:
      return "Success";
    case CloudSaveStatus::NotFound:
      return "NotFound";
    case CloudSaveStatus::ValidationError:
      return "ValidationError";
    case CloudSaveStatus::Unauthorized:
      return "Unauthorized";
    case CloudSaveStatus::Canceled:
      return "Canceled";
    case CloudSaveStatus::Failed:
      return "Failed";
  }
  return "Failed";
}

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

CloudSaveResult CloudSaveResult::Failed(CloudSaveStatus status, const CloudSaveError& error) {
  CloudSaveResult result;
  result.Status = status;
  result.Key = error.Key();
  result.Message = error.Message();
  result.Error = error;
  return result;
}

CloudExistsResult CloudExistsResult::Completed(std::optional<std::string> key, bool isExists,
                                               std::string message) {
  CloudExistsResult result;
  result.Status = CloudSaveStatus::Success;
  result.Key = std::move(key);
  result.IsExists = isExists;
  result.Message = std::move(message);
  return result;
}

CloudExistsResult CloudExistsResult::Failed(CloudSaveStatus status, const CloudSaveError& error) {
  CloudExistsResult result;
  result.Status = status;
  result.Key = error.Key();
  result.Message = error.Message();
  result.Error = error;
  return result;
}

}  // namespace tarn::authcloudsave
