#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/base/IService.h"
#include "game/core/services/ServiceLocator.h"

namespace tarn {

class IRemoteCompleteListener;
class ProgressCloudSyncService;

// The start-up list of the app-wide services, in the order they are built, registered
// and initialised. Each application has its own copy; a test may build one slot with a
// double derived from the slot's class, which keeps its place and its registration key.
class GameServiceTable {
 public:
  struct Slot {
    std::string_view typeName;  // the class the service is registered under
    std::function<std::unique_ptr<IService>()> make;
    void (*registerAs)(IService* service) = nullptr;

    template <class T>
    static Slot Of();
  };

  // The current application's table, filled with the game's order on first use.
  static std::vector<Slot>& Slots();

  template <class T, class Make>
  static void Replace(Make make) {
    for (Slot& slot : Slots()) {
      if (slot.typeName != T::TypeName) continue;
      slot.make = [make = std::move(make)]() -> std::unique_ptr<IService> {
        std::unique_ptr<T> service = make();
        return service;
      };
      return;
    }
    throw std::invalid_argument("no start-up slot for " + std::string(T::TypeName));
  }
};

// The start-up component of the boot scene. Its Awake builds and starts every
// app-wide service; its destruction at quit disposes them in reverse order.
class GameInitializer : public engine::Component {
 public:
  // Editor-set: objects whose IRemoteCompleteListener runs once remote config is complete.
  std::vector<engine::Ref<engine::GameObject>> remoteListenerObjects;

  template <class T>
  static T* Register(T* service) {
    ServiceLocator::Register<T>(service);
    return service;
  }

  const std::vector<std::unique_ptr<IService>>& Services() const { return services; }
  const std::vector<std::string>& ActiveServicesDebug() const { return _activeServicesDebug; }

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool hasFocus) override;

 private:
  struct RemoteListener {
    engine::Ref<engine::Component> owner;
    IRemoteCompleteListener* listener = nullptr;
    engine::Subscription subscription;
  };

  void HookRemoteListeners();
  void BuildServices();
  void InitializeServices();
  void DisposeServices();
  static void SettleLastFlush(const ProgressCloudSyncService& sync);
  // Each round answers what the round before sent; a sync is a handful of steps.
  static constexpr int LastFlushRounds = 32;

  std::vector<std::string> _activeServicesDebug;
  std::vector<std::unique_ptr<IService>> services;
  // Disposed services, their slots emptied, kept until the registry is cleared.
  std::vector<std::unique_ptr<IService>> disposedServices;
  std::vector<RemoteListener> initializeAfterRemote;
  bool _focusLostToAd = false;
};

template <class T>
GameServiceTable::Slot GameServiceTable::Slot::Of() {
  Slot slot;
  slot.typeName = T::TypeName;
  slot.make = []() -> std::unique_ptr<IService> { return std::make_unique<T>(); };
  slot.registerAs = [](IService* service) { GameInitializer::Register<T>(static_cast<T*>(service)); };
  return slot;
}

}  // namespace tarn
