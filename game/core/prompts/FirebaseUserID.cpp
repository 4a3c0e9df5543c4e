/*
 * Fetches the analytics instance id once per application and lets the player copy it. The fetch
 * coroutine waits for the gate, starts the client's task, polls it to completion and stores the
 * result in state shared through the static getters. The copy button reads that same state, so
 * until a fetch succeeds it copies the placeholder.
 */
#include "game/core/prompts/FirebaseUserID.h"

#include <exception>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/device/Clipboard.h"
#include "engine/ui/Button.h"
#include "game/core/boot/MenuScene.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"

namespace tarn {

namespace {

struct UserIdState {
  // The placeholder doubles as the "not fetched yet" mark that Fetch tests.
  std::string _userID{FirebaseUserID::Empty};
  std::string _projectID;
};

UserIdState& State() { return engine::Statics<UserIdState>(); }

// The id is the player's own: it goes to the clipboard, never to a log.
std::string Shown(const std::string& id) {
  // The placeholder is logged as it stands, so the log still tells a missing id from a fetched
  // one.
  return id == FirebaseUserID::Empty ? id : std::string("<redacted>");
}

// The fetched id, once its task has ended (main thread).
void TakeId(const platform::ClientTask<std::string>& task) {
  std::string id;
  // Cancellation and failure are ruled out before Result is read; both leave `id` empty, so the
  // stored value is kept.
  if (task.IsCanceled()) {
    engine::Debug::Log("App instance ID fetch was canceled.");
  } else if (task.IsFaulted()) {
    engine::Debug::Log("Encounted an error fetching app instance ID " +
                       platform::InnermostMessage(task.Exception()));
  } else {
    id = task.Result();
    engine::Debug::Log("App instance ID: " + Shown(id));
  }
  if (id.empty()) {
    engine::Debug::Log("RunRequest | val == NULL");
  } else {
    State()._userID = id;
  }
}

platform::ClientTask<std::string> StartFetch() {
  try {
    return FirebaseAnalytic::Client()->GetAnalyticsInstanceIdAsync();
  } catch (const std::exception& e) {
    engine::Debug::Log(std::string("Encounted an error fetching app instance ID ") + e.what());
  }
  // A default task is not valid, which makes Fetch skip the wait and go straight to logging.
  return {};
}

void LogIds() {
  UserIdState& state = State();
  try {
    if (const auto app = platform::AnalyticsClient::DefaultApp()) state._projectID = app->Options.ProjectId;
  } catch (const std::exception&) {
    // No default app: no project id.
  }
  engine::Debug::Log("Firebase User Id : " + Shown(state._userID));
  engine::Debug::Log("Firebase Project Id : " + state._projectID);
}

}  // namespace

void FirebaseUserID::InstallMenuObject() {
  MenuScene::AddBuilder([] { engine::GameObject::Create("FirebaseUserID")->AddComponent<FirebaseUserID>(); });
}

const std::string& FirebaseUserID::UserID() { return State()._userID; }
const std::string& FirebaseUserID::ProjectID() { return State()._projectID; }

void FirebaseUserID::Start() { engine::StartCoroutine(*this, Fetch()); }

engine::Task<> FirebaseUserID::Fetch() {
  co_await engine::WaitUntil([] { return FirebaseGate::IsAvailable(); });
  // The task lives in the component, not the routine's frame, so the frame holds nothing
  // shared with the client's threads.
  if (State()._userID == Empty) _task = StartFetch();
  if (_task.valid()) {
    co_await engine::WaitUntil([this] { return _task.IsCompleted(); });
    TakeId(_task);
  }
  LogIds();
}

void CopyFirebaseUserID::Awake() {
  if (btn.Get() == nullptr) btn = GetComponent<engine::ui::Button>();
  // The listener captures a Ref instead of `this`, so a click after the component is gone does
  // nothing.
  const engine::Ref<CopyFirebaseUserID> self(this);
  if (engine::ui::Button* button = btn.Get())
    button->onClick.AddListener([self] {
      if (CopyFirebaseUserID* copy = self.Get()) copy->Copy();
    });
}

void CopyFirebaseUserID::Copy() {
  engine::GUIUtility::SetSystemCopyBuffer(FirebaseUserID::UserID());
  engine::StartCoroutine(*this, Rest());
}

engine::Task<> CopyFirebaseUserID::Rest() {
  engine::ui::Button* button = btn.Get();
  if (button != nullptr) button->SetInteractable(false);
  co_await engine::WaitForSeconds(CooldownSeconds);
  // The button is looked up again because it may have been destroyed during the wait.
  if (engine::ui::Button* again = btn.Get()) again->SetInteractable(true);
}

}  // namespace tarn
