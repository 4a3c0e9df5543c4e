#include "game/core/boot/GameInitializer.h"

#include <exception>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadQueue.h"
#include "game/base/IRemoteCompleteListener.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/cloud/StellanAchievementsService.h"
#include "game/cloud/StellanCloudSaveService.h"
#include "game/core/boot/LocalizationInitializeService.h"
#include "game/core/boot/LowMemoryTextureLimit.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/boot/PreloadingService.h"
#include "game/core/connectivity/ConnectioFailService.h"
#include "game/core/connectivity/InternetConnectionCheckerService.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/FirstSessionService.h"
#include "game/core/services/GadsmeService.h"
#include "game/core/services/RateUsViewService.h"
#include "game/core/services/SevenDayPopUpService.h"
#include "game/core/services/StellanStatsService.h"
#include "game/core/services/TracesManagerService.h"
#include "game/events/TleService.h"
#include "game/modes/CareerManagerService.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/player/energy/EnergyService.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/analytics/AdPresentation.h"
#include "game/remote/analytics/GoogleAdsAnalyticService.h"

namespace tarn {

namespace {

struct ServiceTableState {
  bool filled = false;
  std::vector<GameServiceTable::Slot> slots;
};

// A service's Prepare can reach only the services above it, so the order matters.
std::vector<GameServiceTable::Slot> GameOrder() {
  using S = GameServiceTable::Slot;
  return {
      S::Of<PreloadingService>(),
      S::Of<InternetConnectionCheckerService>(),
      S::Of<ProgressCloudSyncService>(),
      S::Of<StellanStatsService>(),
      S::Of<StellanAchievementsService>(),
      S::Of<AdditionalParamsService>(),
      S::Of<GoogleAdsAnalyticService>(),
      S::Of<AdsManagerService>(),
      S::Of<RemoteConfigService>(),
      S::Of<StellanCloudSaveService>(),
      S::Of<EnergyService>(),
      S::Of<LocalizationInitializeService>(),
      S::Of<CarSelectedHandlerService>(),
      S::Of<FirstSessionService>(),
      S::Of<CurrencyService>(),
      S::Of<MainSceneService>(),
      S::Of<CareerManagerService>(),
      S::Of<ConnectioFailService>(),
      S::Of<SevenDayPopUpService>(),
      S::Of<TracesManagerService>(),
      S::Of<RateUsViewService>(),
      S::Of<GadsmeService>(),
      S::Of<TleService>(),
  };
}

std::string ErrorText(const char* step, const IService& service, std::string_view message) {
  return std::string("[GameInitializer] Error ") + step + " service " +
         std::string(service.ServiceTypeName()) + ": " + std::string(message);
}

// Runs one life-cycle step; a failure is logged and does not stop the caller's walk.
template <class Fn>
bool Guarded(const char* step, const IService& service, Fn&& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    engine::Debug::LogError(ErrorText(step, service, e.what()));
  } catch (...) {
    engine::Debug::LogError(ErrorText(step, service, "unknown error"));
  }
  return false;
}

}  // namespace

std::vector<GameServiceTable::Slot>& GameServiceTable::Slots() {
  auto& state = engine::Statics<ServiceTableState>();
  if (!state.filled) {
    state.slots = GameOrder();
    state.filled = true;
  }
  return state.slots;
}

void GameInitializer::Awake() {
  engine::Application::Require().runInBackground = false;
  LowMemoryTextureLimit::ApplyOnStartup();
  ServiceLocator::Clear();
  HookRemoteListeners();
  BuildServices();
  InitializeServices();
  _activeServicesDebug.clear();
  for (const auto& service : services)
    if (service != nullptr) _activeServicesDebug.emplace_back(service->ServiceTypeName());
}

void GameInitializer::HookRemoteListeners() {
  for (const auto& ref : remoteListenerObjects) {
    engine::GameObject* object = ref.Get();
    if (object == nullptr) continue;
    auto* listener = object->GetComponent<IRemoteCompleteListener>();
    if (listener == nullptr) {
      engine::Debug::LogError(object->name() + " not have IRmoteComplete interface", object);
      continue;
    }
    RemoteListener entry;
    entry.owner = dynamic_cast<engine::Component*>(listener);
    entry.listener = listener;
    // The listener's object may go with a scene change before remote config completes.
    entry.subscription = RemoteConfigService::OnComplete().Subscribe([owner = entry.owner, listener] {
      if (owner) listener->RemoteComplete();
    });
    initializeAfterRemote.push_back(std::move(entry));
  }
}

void GameInitializer::BuildServices() {
  for (const GameServiceTable::Slot& slot : GameServiceTable::Slots()) {
    std::unique_ptr<IService> service = slot.make();
    IService* raw = service.get();
    services.push_back(std::move(service));
    slot.registerAs(raw);  // Prepare runs here
  }
}

void GameInitializer::InitializeServices() {
  for (const auto& service : services) {
    if (service == nullptr) continue;
    Guarded("initializing", *service, [&] { service->Initialize(); });
  }
}

void GameInitializer::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) {
    // An ad taking the screen is not the player leaving.
    _focusLostToAd = AdPresentation::IsShowing();
    if (!_focusLostToAd) {
      ProgressCloudSyncService::FlushOnBackground();
      if (auto* stats = StellanStatsService::Instance()) stats->OnApplicationPaused();
      if (auto* achievements = StellanAchievementsService::Instance()) achievements->OnApplicationPaused();
    }
  } else if (!_focusLostToAd) {
    if (auto* stats = StellanStatsService::Instance()) stats->OnApplicationResumed();
    if (auto* achievements = StellanAchievementsService::Instance()) achievements->OnApplicationResumed();
  }

  EnergyService* energy = nullptr;
  if (ServiceLocator::TryGet(energy) && energy != nullptr) energy->OnApplicationFocusChanged(hasFocus);
}

void GameInitializer::OnDestroy() {
  for (RemoteListener& entry : initializeAfterRemote) entry.subscription.Reset();
  initializeAfterRemote.clear();
  DisposeServices();
  // The registry still names every service until it is cleared, and a disposed service
  // may still be reached through it (the cloud flush reaches the cloud save's store),
  // so the objects go only after the registry forgot them.
  std::vector<std::unique_ptr<IService>> ending = std::move(services);
  ending.insert(ending.end(), std::make_move_iterator(disposedServices.begin()),
                std::make_move_iterator(disposedServices.end()));
  services.clear();
  disposedServices.clear();
  ServiceLocator::Clear();
  ending.clear();
}

// No frame runs after this, and the platform answers on the main thread: its answers are
// delivered here, so the shutdown's flush lands instead of being dropped with the service.
void GameInitializer::SettleLastFlush(const ProgressCloudSyncService& sync) {
  engine::Application* app = engine::Application::Current();
  if (app == nullptr) return;
  const std::shared_ptr<engine::MainThreadQueue>& queue = app->mainThread();
  for (int round = 0; round < LastFlushRounds && sync.SyncInProgress() && queue->Pending() > 0; ++round)
    queue->Drain();
}

void GameInitializer::DisposeServices() {
  // The last chance to get local progress into the cloud, while the cloud save it goes
  // through is still there: the services go in reverse order, the cloud save first.
  for (const std::unique_ptr<IService>& service : services) {
    auto* sync = dynamic_cast<ProgressCloudSyncService*>(service.get());
    if (sync == nullptr) continue;
    Guarded("flushing", *sync, [&] {
      ProgressCloudSyncService::FlushNow();
      SettleLastFlush(*sync);
    });
  }
  for (auto it = services.rbegin(); it != services.rend(); ++it) {
    IService* service = it->get();
    if (service == nullptr) continue;
    const bool disposed = Guarded("disposing", *service, [&] { service->Dispose(); });
    if (disposed) disposedServices.push_back(std::move(*it));
  }
}

}  // namespace tarn
