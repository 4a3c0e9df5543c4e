/*
 * Decides whether the device is online from the engine's reachability state and from HTTP probes.
 * Prepare picks the endpoints and creates the stop source, Initialize starts CheckLoop, and
 * Dispose asks it to stop. Each turn of the loop settles the shared online flag, then waits 20 s
 * when online or 5 s when offline. The restored event is raised from UpdateConnection alone.
 */
#include "game/core/connectivity/InternetConnectionCheckerService.h"

#include <exception>

#include "engine/net/WebRequest.h"
#include "game/core/data/RuntimeOptions.h"

namespace tarn {

namespace {
constexpr std::size_t kTextEndpoint = 2;
}

std::vector<std::string> InternetConnectionCheckerService::DefaultCheckUrls() {
  return {
      "http://connectivitycheck.gstatic.com/generate_204",
      "http://connect.rom.miui.com/generate_204",
      "http://www.msftconnecttest.com/connecttest.txt",
  };
}

// An empty option list keeps the current endpoints. In a replacement list, an endpoint that
// answers 200 counts only at index 2; elsewhere Probe wants 204.
void InternetConnectionCheckerService::Prepare() {
  const RuntimeOptions& options = RuntimeOptions::Current();
  if (!options.probeUrls.empty()) CheckUrls = options.probeUrls;
  _cts.emplace();
}

void InternetConnectionCheckerService::Initialize() {
  if (!_cts) _cts.emplace();
  // Eager: runs up to its first wait and returns.
  loop_ = CheckLoop(_cts->get_token());
}

void InternetConnectionCheckerService::Dispose() {
  // The loop's token shares the stop state, so the request still reaches it after the source is
  // reset.
  if (_cts) _cts->request_stop();
  _cts.reset();
}

engine::Task<> InternetConnectionCheckerService::CheckLoop(std::stop_token token) {
  try {
    // Seeding with the current state sends the first turn to the plain probe unless reachability
    // changes in between. An offline start still completes the first check, because Probe then
    // returns false at once.
    _lastReachability = engine::Network::internetReachability();
    while (!token.stop_requested()) {
      const engine::NetworkReachability reachability = engine::Network::internetReachability();
      int waitMs = 0;
      if (reachability != _lastReachability) {
        _lastReachability = reachability;
        if (reachability == engine::NetworkReachability::NotReachable) {
          SetOffline();
          waitMs = ShortIntervalMs;
        } else {
          engine::Task<bool> burst = BurstProbe(token);
          const bool online = co_await burst;
          UpdateConnection(online);
          waitMs = _hasInternetConnection ? LongIntervalMs : ShortIntervalMs;
        }
      } else {
        engine::Task<bool> probe = Probe(TimeoutSeconds, token);
        const bool online = co_await probe;
        UpdateConnection(online);
        waitMs = _hasInternetConnection ? LongIntervalMs : ShortIntervalMs;
      }
      engine::Task<> wait = engine::Delay(waitMs, token, true);
      co_await wait;
    }
  } catch (const engine::OperationCanceledException&) {
    Logger.Log("Internet check task was canceled safely.");
  } catch (const std::exception& e) {
    Logger.Error(std::string("Unexpected error in internet checker: ") + e.what());
  }
}

// Answers quickly after a network change, with one slower second try. If all three default
// endpoints time out twice, it takes about 3 x 1 s + 0.3 s + 3 x 2 s = 9.3 s.
engine::Task<bool> InternetConnectionCheckerService::BurstProbe(std::stop_token token) {
  // Named tasks: a temporary task inside a larger co_await expression is fragile.
  engine::Task<bool> quick = Probe(BurstTimeoutSeconds, token);
  const bool quickResult = co_await quick;
  if (quickResult) co_return true;
  engine::Task<> pause = engine::Delay(BurstRetryDelayMs, token, true);
  co_await pause;
  engine::Task<bool> full = Probe(TimeoutSeconds, token);
  const bool fullResult = co_await full;
  co_return fullResult;
}

engine::Task<bool> InternetConnectionCheckerService::Probe(int timeoutSeconds, std::stop_token token) {
  if (engine::Network::internetReachability() == engine::NetworkReachability::NotReachable) co_return false;
  // A copy, because CheckUrls is public and could be replaced while this coroutine is suspended.
  const std::vector<std::string> urls = CheckUrls;
  for (std::size_t i = 0; i < urls.size(); ++i) {
    bool answered = false;
    bool canceled = false;
    try {
      engine::WebRequest request = engine::WebRequest::Get(urls[i]);
      request.SetTimeout(timeoutSeconds);
      request.SendWebRequest();
      while (!request.isDone()) {
        engine::Task<> frame = engine::Yield();
        co_await frame;
        if (token.stop_requested()) {
          canceled = true;
          break;
        }
      }
      if (!canceled && request.result() == engine::WebRequestResult::Success) {
        const long code = request.responseCode();
        // A 200 from another index is refused, since a captive portal can answer with its login
        // page in place of the 204.
        answered = code == 204 || (code == 200 && i == kTextEndpoint);
      }
    } catch (const std::exception&) {
      // A request that throws is one more endpoint that did not answer.
    }
    if (canceled) co_return false;
    if (answered) co_return true;
  }
  co_return false;
}

void InternetConnectionCheckerService::UpdateConnection(bool result) {
  // Computed before the fields change: a first result of true raises nothing, while false followed
  // by true does. Both flags are set before Invoke, so listeners already read the new state.
  const bool restored = result && !_hasInternetConnection && isFirstCheckCompleted_;
  _hasInternetConnection = result;
  isFirstCheckCompleted_ = true;
  if (restored) {
    Logger.Log("Connection restored");
    onConnectionRestored_.Invoke();
  }
}

void InternetConnectionCheckerService::SetOffline() {
  _hasInternetConnection = false;
  isFirstCheckCompleted_ = true;
}

}  // namespace tarn
