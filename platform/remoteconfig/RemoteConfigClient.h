#pragma once

// The hosted remote-configuration client as the game calls it: fetch the server's
// parameters, activate what was fetched, read a parameter with its source, and the
// record of the last fetch. Every task may end on another thread, fail or never end.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/Clock.h"
#include "platform/remoteconfig/ClientTask.h"

namespace tarn::platform {

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };
// Where a value came from: nothing (the empty static value), the client's defaults,
// or the server.
enum class ValueSource { StaticValue, DefaultValue, RemoteValue };

std::string_view ToString(LastFetchStatus status);
std::string_view ToString(FetchFailureReason reason);
std::string_view ToString(ValueSource source);

// A value read from the parameter text cannot be read as the asked type.
class ConfigValueFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One parameter's value.
struct ConfigValue {
  std::string text;
  ValueSource Source = ValueSource::StaticValue;

  const std::string& StringValue() const { return text; }
  // "1", "true", "t", "yes", "y", "on" and "0", "false", "f", "no", "n", "off" or empty
  // (any letter case); anything else throws ConfigValueFormatError.
  bool BooleanValue() const;
  // An invariant-culture integer, optionally signed and surrounded by spaces; empty
  // reads 0. Throws ConfigValueFormatError for other text and std::overflow_error
  // outside the 64-bit range.
  std::int64_t LongValue() const;
};

struct ConfigInfo {
  platform::LastFetchStatus LastFetchStatus = platform::LastFetchStatus::Pending;
  FetchFailureReason LastFetchFailureReason = FetchFailureReason::Invalid;
  // UTC; the Unix epoch while nothing was fetched.
  engine::DateTime FetchTime = engine::DateTime::UnixEpoch();
};

struct ConfigSettings {
  std::uint64_t FetchTimeoutInMilliseconds = 30'000;
  std::uint64_t MinimumFetchIntervalInMilliseconds = 12ULL * 3600 * 1000;
};

class IRemoteConfigClient {
 public:
  IRemoteConfigClient() = default;
  IRemoteConfigClient(const IRemoteConfigClient&) = delete;
  IRemoteConfigClient& operator=(const IRemoteConfigClient&) = delete;
  virtual ~IRemoteConfigClient() = default;

  // Fetches the server's parameters unless the last fetch is younger than
  // `cacheExpiration`. What is fetched is used only once activated.
  virtual ClientTask<> FetchAsync(engine::TimeSpan cacheExpiration) = 0;
  // Makes the last fetched parameters the active ones; true when anything changed.
  virtual ClientTask<bool> ActivateAsync() = 0;
  virtual ClientTask<> SetConfigSettingsAsync(ConfigSettings settings) = 0;
  // Values used for parameters the server has not sent.
  virtual ClientTask<> SetDefaultsAsync(std::map<std::string, std::string> defaults) = 0;

  // Safe from any thread.
  virtual ConfigValue GetValue(std::string_view key) const = 0;
  virtual std::vector<std::string> GetKeys() const = 0;
  virtual ConfigInfo Info() const = 0;
};

// The client's default instance, one per application. Unless a test or the runner
// installs one, it is the local client with the default source (see LocalRemoteConfigClient).
class RemoteConfigClient {
 public:
  RemoteConfigClient() = delete;

  using Factory = std::function<std::shared_ptr<IRemoteConfigClient>()>;

  // Made on first use by the factory; an exception of the factory reaches the caller
  // and nothing is kept, so the next call asks again.
  static std::shared_ptr<IRemoteConfigClient> DefaultInstance();
  static bool HasInstance();
  static void SetDefaultInstance(std::shared_ptr<IRemoteConfigClient> client);
  static void SetFactory(Factory factory);
  // Where the local client reads its parameters: a file path, an http:// URL, or empty
  // for no server at all. Used when the default factory makes the instance.
  static void SetDefaultSource(std::string source);
  static const std::string& DefaultSource();
};

}  // namespace tarn::platform
