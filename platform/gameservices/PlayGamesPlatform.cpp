#include "platform/gameservices/PlayGamesPlatform.h"

#include "engine/core/Application.h"

namespace tarn::platform {

namespace {

struct PlatformStatics {
  std::shared_ptr<IPlayGamesClient> client;
  bool debugLogEnabled = false;
};

PlatformStatics& State() { return engine::Statics<PlatformStatics>(); }

}  // namespace

std::string_view ToString(SignInStatus status) {
  switch (status) {
    case SignInStatus::Success:
      return "Success";
    case SignInStatus::InternalError:
      return "InternalError";
    case SignInStatus::Canceled:
      return "Canceled";
  }
  return "InternalError";
}

std::string_view ToString(SavedGameRequestStatus status) {
  switch (status) {
    case SavedGameRequestStatus::Success:
      return "Success";
    case SavedGameRequestStatus::TimeoutError:
      return "TimeoutError";
    case SavedGameRequestStatus::InternalError:
      return "InternalError";
    case SavedGameRequestStatus::AuthenticationError:
      return "AuthenticationError";
    case SavedGameRequestStatus::BadInputError:
      return "BadInputError";
  }
  return "InternalError";
}

std::string_view ToString(SelectUIStatus status) {
  switch (status) {
    case SelectUIStatus::SavedGameSelected:
      return "SavedGameSelected";
    case SelectUIStatus::UserClosedUI:
      return "UserClosedUI";
    case SelectUIStatus::InternalError:
      return "InternalError";
    case SelectUIStatus::TimeoutError:
      return "TimeoutError";
    case SelectUIStatus::AuthenticationError:
      return "AuthenticationError";
    case SelectUIStatus::BadInputError:
      return "BadInputError";
  }
  return "InternalError";
}

IPlayGamesClient* PlayGamesPlatform::Instance() { return State().client.get(); }

void PlayGamesPlatform::Activate() {
  IPlayGamesClient* client = Instance();
  if (client == nullptr) throw GamesServicesError("no games services client on this device");
  client->Activate(State().debugLogEnabled);
}

bool PlayGamesPlatform::DebugLogEnabled() { return State().debugLogEnabled; }
void PlayGamesPlatform::SetDebugLogEnabled(bool enabled) { State().debugLogEnabled = enabled; }
void PlayGamesPlatform::Install(std::shared_ptr<IPlayGamesClient> client) {
  State().client = std::move(client);
}
std::shared_ptr<IPlayGamesClient> PlayGamesPlatform::Installed() { return State().client; }

}  // namespace tarn::platform
