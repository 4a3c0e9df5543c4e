/*
 * Holds the list of moments that need a connection, lets remote configuration replace it, and runs
 * a separate, simpler probe. Game code asks CheckTriggerWithWarning, which reads the list and
 * leaves the connection test to the panel. When remote configuration completes, the enabled scene
 * component passes its section's list to SetTriggers. The list, the component instance and the
 * simple probe's result are kept in engine::Statics, and that result does not feed the trigger
 * checks.
 */
#include "game/core/connectivity/InternetTriggerConnectionHandler.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/json/JsonUtility.h"
#include "game/core/connectivity/ConnectioFailService.h"
#include "game/core/connectivity/ConnectionFailPanel.h"
#include "game/core/services/ServiceContext.h"
#include "game/remote/RemoteConfigService.h"

namespace tarn {

namespace {

struct TriggerState {
  std::vector<TriggersEnum> triggers{TriggersEnum::StartGame, TriggersEnum::ChangeLevels,
                                     TriggersEnum::ChoiceMode};
};

struct FakeHandlerState {
  FakeInternetConnectionHandler* instance = nullptr;
};

struct OldProbeState {
  bool internetConnection = false;
};

}  // namespace

// ---- InternetTriggerConnectionHandler ----

const std::vector<TriggersEnum>& InternetTriggerConnectionHandler::triggersEnums() {
  // The reference is to the live list, so a later SetTriggers changes what a holder sees and
  // invalidates its iterators.
  return engine::Statics<TriggerState>().triggers;
}

bool InternetTriggerConnectionHandler::CheckTrigger(TriggersEnum kind) {
  const auto& triggers = triggersEnums();
  return std::find(triggers.begin(), triggers.end(), kind) != triggers.end();
}

// A missing service or panel counts as no warning, so the caller's action goes ahead. The panel is
// asked last, because asking it may show it.
bool InternetTriggerConnectionHandler::CheckTriggerWithWarning(TriggersEnum kind) {
  if (!CheckTrigger(kind)) return false;
  tarn::ConnectioFailService* service = ServiceContext::ConnectioFailService();
  if (service == nullptr) return false;
  ConnectionFailPanel* panel = service->ConnectionFailPanel();
  return panel != nullptr && panel->ShowInternetDisconnect();
}

void InternetTriggerConnectionHandler::SetTriggers(std::vector<TriggersEnum> triggers) {
  engine::Statics<TriggerState>().triggers = std::move(triggers);
}

// ---- FakeInternetConnectionHandler ----

FakeInternetConnectionHandler* FakeInternetConnectionHandler::instance() {
  return engine::Statics<FakeHandlerState>().instance;
}

bool FakeInternetConnectionHandler::IsInternetDisable() {
  FakeInternetConnectionHandler* handler = instance();
  return handler != nullptr && handler->isInternetDisable;
}

void FakeInternetConnectionHandler::Awake() { engine::Statics<FakeHandlerState>().instance = this; }

void FakeInternetConnectionHandler::OnEnable() {
  // The callback captures this, so the subscription must end before the component does; OnDisable
  // resets it.
  completeSubscription_ = RemoteConfigService::OnComplete().Subscribe([this] { OnRemoteComplete(); });
}

void FakeInternetConnectionHandler::OnDisable() { completeSubscription_.Reset(); }

void FakeInternetConnectionHandler::OnDestroy() {
  FakeHandlerState& state = engine::Statics<FakeHandlerState>();
  // A newer component's Awake may already have taken the slot, and destroying the older one must
  // not clear it.
  if (state.instance == this) state.instance = nullptr;
}

void FakeInternetConnectionHandler::OnRemoteComplete() {
  tarn::RemoteConfigService* remote = ServiceContext::RemoteConfigService();
  std::shared_ptr<InternetConnectionTrigger> section;
  const bool read = remote != nullptr && remote->TryGetConfig(section);
  // Stored whether or not the read succeeded. Without a remote service it becomes null, and
  // GetJson then logs "null".
  internecConnectionTrigger = section;
  // A section without a list keeps the current triggers. A list that is present replaces them
  // whole, so an empty one leaves no moment that needs internet.
  if (read && section->internetConnectionTriggers_cfg)
    InternetTriggerConnectionHandler::SetTriggers(*section->internetConnectionTriggers_cfg);
}

void FakeInternetConnectionHandler::GetJson() {
  const std::string json = internecConnectionTrigger ? engine::JsonUtility::ToJson(*internecConnectionTrigger)
                                                     : std::string("null");
  engine::Debug::Log("Internet connection trigger json: " + json);
}

// ---- InternetConnectionHandler ----

bool InternetConnectionHandler::InternetConnection() {
  return engine::Statics<OldProbeState>().internetConnection;
}

void InternetConnectionHandler::Start() { StartProbe(); }

void InternetConnectionHandler::Update() {
  // Polling comes first so that a finished probe zeroes the timer before it is compared; otherwise
  // another probe could start in the same frame. While a probe is pending the timer may run past
  // 60, and StartProbe then returns at once.
  PollProbe();
  currentTimeUpdate += engine::Time::deltaTime();
  if (currentTimeUpdate > timeUpdate) StartProbe();
}

void InternetConnectionHandler::OnApplicationFocus(bool) { StartProbe(); }
void InternetConnectionHandler::OnApplicationPause(bool) { StartProbe(); }

void InternetConnectionHandler::StartProbe() {
  if (request_) return;  // one probe at a time
  try {
    auto request = std::make_unique<engine::WebRequest>(engine::WebRequest::Get(ProbeUrl));
    request->SendWebRequest();
    // Stored only after sending succeeded. If creating or sending throws, request_ stays null and
    // a later call can try again.
    request_ = std::move(request);
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string("Internet probe could not start: ") + e.what());
  }
}

void InternetConnectionHandler::PollProbe() {
  if (!request_ || !request_->isDone()) return;
  const engine::WebRequestResult result = request_->result();
  engine::Statics<OldProbeState>().internetConnection = result != engine::WebRequestResult::ConnectionError &&
                                                        result != engine::WebRequestResult::ProtocolError;
  // The minute counts from the end of a probe, not its start: one sent at 60 s that finishes 2 s
  // later puts the next timed one about 60 s after that finish.
  currentTimeUpdate = 0.0F;
  request_.reset();
}

}  // namespace tarn
