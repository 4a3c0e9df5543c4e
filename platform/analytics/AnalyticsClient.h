#pragma once

// The hosted analytics client as the game calls it: log an event with or without
// parameters, set a user property, ask for the app instance id and the session number.
// The dependency check and the default app instance that gate every call are the
// hosted services' shared core (HostedApp); AnalyticsClient forwards to it so callers
// see one client. Tasks may end on any thread, fail or never end.

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/remoteconfig/ClientTask.h"
#include "platform/remoteconfig/HostedApp.h"

namespace tarn::platform {

// One event parameter: a name with a text, 64-bit integer or floating-point value.
struct AnalyticsParameter {
  using ValueType = std::variant<std::string, std::int64_t, double>;

  AnalyticsParameter(std::string name, std::string value) : Name(std::move(name)), Value(std::move(value)) {}
  AnalyticsParameter(std::string name, std::string_view value)
      : Name(std::move(name)), Value(std::string(value)) {}
  AnalyticsParameter(std::string name, const char* value)
      : Name(std::move(name)), Value(std::string(value)) {}
  AnalyticsParameter(std::string name, std::int64_t value) : Name(std::move(name)), Value(value) {}
  AnalyticsParameter(std::string name, int value) : Name(std::move(name)), Value(std::int64_t{value}) {}
  AnalyticsParameter(std::string name, double value) : Name(std::move(name)), Value(value) {}

  bool IsText() const { return std::holds_alternative<std::string>(Value); }
  bool IsInteger() const { return std::holds_alternative<std::int64_t>(Value); }
  bool IsDouble() const { return std::holds_alternative<double>(Value); }
  const std::string& Text() const { return std::get<std::string>(Value); }
  std::int64_t Integer() const { return std::get<std::int64_t>(Value); }
  double Double() const { return std::get<double>(Value); }

  bool operator==(const AnalyticsParameter&) const = default;

  std::string Name;
  ValueType Value;
};

using AnalyticsParameters = std::vector<AnalyticsParameter>;

class IAnalyticsClient {
 public:
  IAnalyticsClient() = default;
  IAnalyticsClient(const IAnalyticsClient&) = delete;
  IAnalyticsClient& operator=(const IAnalyticsClient&) = delete;
  virtual ~IAnalyticsClient() = default;

  // Each may throw; the caller decides what a failure means.
  virtual void LogEvent(std::string_view name) = 0;
  virtual void LogEvent(std::string_view name, const AnalyticsParameters& parameters) = 0;
  virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;

  // The id of this installation of the app. Stopping `token` cancels the task.
  virtual ClientTask<std::string> GetAnalyticsInstanceIdAsync(std::stop_token token = {}) = 0;
  // The number of the current analytics session.
  virtual ClientTask<std::int64_t> GetSessionIdAsync() = 0;
};

// The client's default instance, one per application. Unless a test or the runner
// installs one, it is the local client (LocalAnalyticsClient) on the application's
// data folder, posting to the default endpoint when one is set.
class AnalyticsClient {
 public:
  AnalyticsClient() = delete;

  using Factory = std::function<std::shared_ptr<IAnalyticsClient>()>;

  // Made on first use (on the main thread); an exception of the factory reaches the
  // caller and nothing is kept, so the next call asks again.
  static std::shared_ptr<IAnalyticsClient> DefaultInstance();
  static bool HasInstance();
  static void SetDefaultInstance(std::shared_ptr<IAnalyticsClient> client);
  static void SetFactory(Factory factory);
  // Where the local client posts its events: an http:// URL, or empty to append them
  // to the data folder's analytics.jsonl. Read when the default factory makes the
  // instance.
  static void SetDefaultEndpoint(std::string url);
  static const std::string& DefaultEndpoint();

  // The shared core: the dependency check and fix, and the default app instance (null
  // when missing; it may throw).
  static ClientTask<DependencyStatus> CheckAndFixDependenciesAsync() {
    return HostedApp::CheckAndFixDependenciesAsync();
  }
  static std::shared_ptr<HostedAppInstance> DefaultApp() { return HostedApp::DefaultInstance(); }
};

}  // namespace tarn::platform
