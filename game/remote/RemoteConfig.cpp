/*
 * Serves single configuration values by key from one lazily made service and tells callers when
 * that service is done. The real service starts the fetch runner from its constructor, receives
 * the client from it and later its first result, which marks the service done whether or not the
 * fetch succeeded. Values become readable when the client arrives, which can be before that.
 */
#include "game/remote/RemoteConfig.h"

#include <limits>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/input/DeviceProfile.h"
#include "engine/json/JsonUtility.h"
#include "game/core/data/RuntimeOptions.h"
#include "game/remote/NextFrameCall.h"
#include "game/remote/RemoteConfigFetchRunner.h"

namespace tarn {

namespace {

struct RemoteConfigState {
  std::unique_ptr<RemoteConfig::IService> service;
};

RemoteConfigState& State() { return engine::Statics<RemoteConfigState>(); }

constexpr std::size_t kMaxDictionaryDepth = 64;

}  // namespace

bool RemoteConfig::IsUpdated() {
  const RemoteConfigState& state = State();
  return state.service != nullptr && state.service->isDone();
}

// An empty callback is accepted on both paths, so a bare Update() merely makes the service;
// RemoteConfigFetch::EnsureStarted relies on this to start the runner.
void RemoteConfig::Update(std::function<void()> callback) {
  IService& service = GetService();
  if (!service.isDone()) {
    service.AddOnUpdated(std::move(callback));
    return;
  }
  if (callback) callback();
}

// The default covers a missing key and a value outside the int range alike, as both arrive as
// std::exception. The bare rethrow keeps the original exception type.
int RemoteConfig::GetInt(std::string_view key, int defaultValue, bool throwOnNotFound) {
  try {
    return GetService().GetInt(key);
  } catch (const std::exception&) {
    if (throwOnNotFound) throw;
    return defaultValue;
  }
}

// The stand-by service is kept like the real one: after a failed construction the real service is
// not tried again until ResetState.
RemoteConfig::IService& RemoteConfig::GetService() {
  RemoteConfigState& state = State();
  if (state.service) return *state.service;
  if (engine::DeviceProfile::isMobilePlatform()) {
    try {
      state.service = std::make_unique<ConfigService>();
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
      state.service = std::make_unique<InvalidService>();
    }
  } else {
    state.service = std::make_unique<InvalidService>();
  }
  return *state.service;
}

void RemoteConfig::ResetState() { State().service.reset(); }

// ---- ConfigService ----

ConfigService::ConfigService() {
  // The game's own client reads what the command line named.
  platform::RemoteConfigClient::SetDefaultSource(RuntimeOptions::Current().remoteConfig);
  // The source is set before this call because the runner asks for the default client instance as
  // soon as the dependencies are reported available.
  RemoteConfigFetchRunner::Create(
      [this](std::shared_ptr<platform::IRemoteConfigClient> client) { OnRemoteReady(std::move(client)); },
      [this] { Complete(); });
}

void ConfigService::OnRemoteReady(std::shared_ptr<platform::IRemoteConfigClient> client) {
  remote_.store(std::move(client));
}

// The flag is set before the handlers are queued, so an Update made from a handler runs its
// callback at once. Handlers are moved out and run once; one that throws ends those after it,
// because NextFrameCall guards the action as a whole.
void ConfigService::Complete() {
  isDone_.store(true);
  if (onUpdated_.empty()) return;
  // One action for all handlers, as a combined delegate would run.
  std::vector<std::function<void()>> handlers;
  for (auto& entry : onUpdated_) handlers.push_back(std::move(entry.second));
  onUpdated_.clear();
  NextFrameCall::Add([handlers = std::move(handlers)] {
    for (const auto& handler : handlers) handler();
  });
}

RemoteConfig::HandlerId ConfigService::AddOnUpdated(std::function<void()> handler) {
  if (!handler) return 0;
  // Ids start at 1, which leaves 0 free to mean an ignored handler.
  onUpdated_.emplace_back(++nextId_, std::move(handler));
  return nextId_;
}

void ConfigService::RemoveOnUpdated(RemoteConfig::HandlerId id) {
  std::erase_if(onUpdated_, [id](const auto& entry) { return entry.first == id; });
}

// A value marked StaticValue counts as absent, so callers get the exception instead of a made-up
// zero or empty text. The local share keeps the client alive during the read.
platform::ConfigValue ConfigService::GetValue(std::string_view key) const {
  const std::shared_ptr<platform::IRemoteConfigClient> client = remote_.load();
  if (client) {
    platform::ConfigValue value = client->GetValue(key);
    if (value.Source != platform::ValueSource::StaticValue) return value;
  }
  throw KeyNotFoundException(key);
}

std::string ConfigService::GetString(std::string_view key) const { return GetValue(key).StringValue(); }

bool ConfigService::GetBool(std::string_view key) const { return GetValue(key).BooleanValue(); }

int ConfigService::GetInt(std::string_view key) const {
  const std::int64_t value = GetValue(key).LongValue();
  // Compared as 64-bit before the cast: 3000000000 throws here, where a bare cast would give a
  // wrong number.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    throw std::overflow_error("Arithmetic operation resulted in an overflow.");
  return static_cast<int>(value);
}

std::map<std::string, nlohmann::json> ConfigService::GetDictionary(std::string_view key) const {
  const std::string text = GetString(key);
  // With exceptions off, bad syntax yields a discarded value, so broken text and a non-object such
  // as [1] end in the same error.
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object())
    throw std::invalid_argument("the value of " + std::string(key) + " is not a JSON object");
  if (engine::JsonDeeperThan(parsed, kMaxDictionaryDepth))
    throw std::invalid_argument("the value of " + std::string(key) + " is nested too deeply");
  std::map<std::string, nlohmann::json> dictionary;
  for (auto it = parsed.begin(); it != parsed.end(); ++it)
    dictionary.emplace(it.key(), std::move(it.value()));
  return dictionary;
}

}  // namespace tarn
