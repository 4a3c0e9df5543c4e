/*
 * Keeps the installed client and the debug-log switch in one state object, which the static
 * methods of PlayGamesPlatform read and change. A client has to be installed before Activate,
 * which hands it the switch. The ToString functions turn status values into names for text output.
 */
#include "platform/gameservices/PlayGamesPlatform.h"

#include "engine/core/Application.h"
#include "engine/text/EnumNames.h"

namespace tarn::platform {

namespace {

struct PlatformStatics {
  std::shared_ptr<IPlayGamesClient> client;
  bool debugLogEnabled = false;
};

PlatformStatics& State() { return engine::Statics<PlatformStatics>(); }

}  // namespace

std::string_view ToString(SignInStatus status) {
  static constexpr engine::EnumName<SignInStatus> kNames[] = {
      {SignInStatus::Success, "Success"},
      {SignInStatus::InternalError, "InternalError"},
      {SignInStatus::Canceled, "Canceled"},
  };
  // The last argument is the fallback for a value outside the table, such as a status cast from 7.
  return engine::EnumNameOr(status, kNames, "InternalError");
}

std::string_view ToString(SavedGameRequestStatus status) {
  static constexpr engine::EnumName<SavedGameRequestStatus> kNames[] = {
      {SavedGameRequestStatus::Success, "Success"},
      {SavedGameRequestStatus::TimeoutError, "TimeoutError"},
      {SavedGameRequestStatus::InternalError, "InternalError"},
      {SavedGameRequestStatus::AuthenticationError, "AuthenticationError"},
      {SavedGameRequestStatus::BadInputError, "BadInputError"},
  };
  // Zero is no enumerator of this type, so a zero-initialised status takes the fallback too.
  return engine::EnumNameOr(status, kNames, "InternalError");
}

std::string_view ToString(SelectUIStatus status) {
  static constexpr engine::EnumName<SelectUIStatus> kNames[] = {
      {SelectUIStatus::SavedGameSelected, "SavedGameSelected"},
      {SelectUIStatus::UserClosedUI, "UserClosedUI"},
      {SelectUIStatus::InternalError, "InternalError"},
      {SelectUIStatus::TimeoutError, "TimeoutError"},
      {SelectUIStatus::AuthenticationError, "AuthenticationError"},
      {SelectUIStatus::BadInputError, "BadInputError"},
  };
  return engine::EnumNameOr(status, kNames, "InternalError");
}

// The pointer does not own the client: replacing it through Install may destroy it. Hold the
// result of Installed() to keep it alive.
IPlayGamesClient* PlayGamesPlatform::Instance() { return State().client.get(); }

void PlayGamesPlatform::Activate() {
  IPlayGamesClient* client = Instance();
  if (client == nullptr) throw GamesServicesError("no games services client on this device");
  // The switch is passed as it stands now; a later SetDebugLogEnabled reaches the client only
  // through another Activate.
  client->Activate(State().debugLogEnabled);
}

bool PlayGamesPlatform::DebugLogEnabled() { return State().debugLogEnabled; }
void PlayGamesPlatform::SetDebugLogEnabled(bool enabled) { State().debugLogEnabled = enabled; }
// Drops this state's share of the previous client and does not activate the new one.
void PlayGamesPlatform::Install(std::shared_ptr<IPlayGamesClient> client) {
  State().client = std::move(client);
}
std::shared_ptr<IPlayGamesClient> PlayGamesPlatform::Installed() { return State().client; }

}  // namespace tarn::platform
