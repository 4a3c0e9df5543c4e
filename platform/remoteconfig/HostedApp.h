#pragma once

// The core of the hosted analytics and remote-configuration services: the check (and
// fix) of the platform dependencies they need, and their default app instance. The
// local stand-in answers "available" with a local project at once; tests replace
// either answer.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/remoteconfig/ClientTask.h"

namespace tarn::platform {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,
};
std::string_view ToString(DependencyStatus status);

struct AppOptions {
  std::string ProjectId;
  std::string AppId;
};

// The default app instance.
struct HostedAppInstance {
  AppOptions Options;
};

class HostedApp {
 public:
  HostedApp() = delete;

  using DependencyCheck = std::function<ClientTask<DependencyStatus>()>;
  using InstanceQuery = std::function<std::shared_ptr<HostedAppInstance>()>;

  // Checks and fixes the dependencies; the task may end on any thread, fail or hang,
  // and the call itself may throw.
  static ClientTask<DependencyStatus> CheckAndFixDependenciesAsync();
  // The default app instance; null when there is none, and it may throw.
  static std::shared_ptr<HostedAppInstance> DefaultInstance();

  static void SetDependencyCheck(DependencyCheck check);
  static void SetInstanceQuery(InstanceQuery query);
};

}  // namespace tarn::platform
