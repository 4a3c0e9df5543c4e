#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "game/base/IBaseItem.h"
#include "game/base/IRemoteCompleteListener.h"
#include "game/base/IService.h"
#include "game/remote/analytics/GuardedEvent.h"

namespace tarn {

namespace platform {
class IRemoteConfigClient;
}
class RemoteConfigFetchResult;
struct RemoteConfigData;

// Where the remote values in use came from.
enum class RemoteValuesSource { None = 0, Server = 1, Cache = 2, Defaults = 3 };
std::string_view ToString(RemoteValuesSource source);

// Typed remote configuration sections with local fallbacks. Sections exist from
// Prepare on (cached text or built-in default); remote configuration completes once
// per session within a budget of active time, with server values when a fetch
// succeeded in time; the last usable server text of each section is cached for the
// next launch.
class RemoteConfigService : public IService {
  TARN_SERVICE_TYPE(RemoteConfigService)

 public:
  static constexpr float StartupBudgetSeconds = 8.0F;
  static constexpr float FirebaseWaitSeconds = 30.0F;
  static constexpr std::string_view RcSourceUserProperty = "rc_source";
  static constexpr std::string_view RcSourceServer = "server";
  static constexpr std::string_view RcSourceCache = "cache";
  static constexpr std::string_view RcSourceDefaults = "defaults";

  // The initial cloud restore that completion waits for once; empty: no wait.
  using RestoreGate = std::function<engine::Task<>()>;

  RemoteConfigService();
  ~RemoteConfigService() override;

  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // Raised once when remote configuration completes (of the current application).
  // Each handler runs in its own guard; a handler added after completion never runs.
  static GuardedEvent<>& OnComplete();
  static RestoreGate& InitialRestoreGate();
  // Publishes `gate` on behalf of `owner`; Withdraw clears it only while `owner`'s gate
  // is the one published, so a later publisher's gate survives an earlier one's Dispose.
  static void PublishInitialRestoreGate(const void* owner, RestoreGate gate);
  static void WithdrawInitialRestoreGate(const void* owner);
  static bool IsDone();
  static RemoteValuesSource StartupSource();

  // True while completion waits for the restore gate.
  bool IsWaitingForInitialRestore() const { return _gateStarted && !IsDone(); }
  const std::shared_ptr<RemoteConfigData>& ConfigData() const { return _configData; }
  // Completes with cached or default values now, unless already complete.
  void CompleteStartup();

  // The section of class T; false and null when there is none.
  template <class T>
  bool TryGetConfig(T*& value) {
    std::shared_ptr<T> section;
    const bool found = TryGetConfig(section);
    value = section.get();
    return found;
  }
  // The same, keeping the section alive for as long as the caller holds it.
  template <class T>
  bool TryGetConfig(std::shared_ptr<T>& value) {
    value = nullptr;
    if constexpr (std::is_base_of_v<IBaseItem, T>) {
      auto it = _configs.find(std::type_index(typeid(T)));
      if (it == _configs.end()) return false;
      value = std::dynamic_pointer_cast<T>(it->second);
    }
    return value != nullptr;
  }

  // The section stored for `type`, or null.
  std::shared_ptr<IBaseItem> FindConfig(const std::type_info& type) const {
    auto it = _configs.find(std::type_index(type));
    return it == _configs.end() ? nullptr : it->second;
  }

  DebugLogger Logger = IService::Create<RemoteConfigService>();

 private:
  void UseSavedConfigsOrDefault();
  void CheckParams();
  engine::Task<> RunStartupBudgetAsync(std::stop_token token);
  engine::Task<> RunFetchLoopAsync(std::stop_token token);
  void SubscribeFetch();
  void UnsubscribeFetch();
  void HandleFetched(const RemoteConfigFetchResult& result);
  void ApplyFetchedValues(platform::IRemoteConfigClient& client);
  void StoreForNextLaunch(platform::IRemoteConfigClient& client);
  static bool WriteNewParams(const std::string& name, const std::string& value);
  bool ClearRemovedParams(const std::vector<std::string>& missing);
  void ContinueWhitDefaultValues();
  void StartCompletion(bool isSuccess);
  engine::Task<> AfterFirebaseCheck(bool isSuccess);
  void ReportFetchError();
  void ApplyFromDefaultClient();
  void Keep(engine::Task<> routine);

  std::shared_ptr<RemoteConfigData> _configData;
  std::map<std::type_index, std::shared_ptr<IBaseItem>> _configs;
  std::unique_ptr<std::stop_source> _cts;
  bool _gateStarted = false;
  bool _serverValuesApplied = false;
  bool _fetchErrorReported = false;
  bool _isFetchSubscribed = false;
  bool _hasCachedValues = false;
  engine::Subscription _fetchedSubscription;
  // The running routines belong to the service and die with it.
  std::vector<engine::Task<>> _routines;
  // Callbacks handed to static queues check it before touching the service.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace tarn
