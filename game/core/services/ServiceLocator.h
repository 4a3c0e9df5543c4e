#pragma once

#include <cstddef>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "game/base/IService.h"

namespace tarn {

namespace service_detail {
template <class T>
concept HasFullTypeName = requires {
  T::FullTypeName;
};

template <class T>
constexpr std::string_view FullName() {
  if constexpr (HasFullTypeName<T>) {
    return T::FullTypeName;
  } else {
    return T::TypeName;
  }
}
}  // namespace service_detail

// The registry of the app-wide services, keyed by the type they were registered
// under. It only refers to the services; their owner (GameInitializer) keeps them.
class ServiceLocator {
 public:
  struct State {
    std::unordered_map<std::type_index, IService*> _services;
  };

  // Stores `service` under T and prepares it. A second registration under the same
  // key is refused with a warning; a throwing Prepare is logged and the service stays.
  template <class T>
  static void Register(IService* service) {
    RegisterUnder(std::type_index(typeid(T)), service_detail::FullName<T>(), service);
  }

  // The service under T, or null when the key is absent or holds something else.
  template <class T>
  static T* Get() {
    auto& services = Services();
    auto it = services.find(std::type_index(typeid(T)));
    return it == services.end() ? nullptr : dynamic_cast<T*>(it->second);
  }

  // True whenever the key T is present, even if its service is not a T (then null).
  template <class T>
  static bool TryGet(T*& service) {
    auto& services = Services();
    auto it = services.find(std::type_index(typeid(T)));
    if (it == services.end()) {
      service = nullptr;
      return false;
    }
    service = dynamic_cast<T*>(it->second);
    return true;
  }

  template <class T>
  static void Unregister() {
    if (Services().erase(std::type_index(typeid(T))) > 0) LogRemoved(T::TypeName);
  }

  static std::size_t Count();
  // Forgets every entry; nothing is called on the services.
  static void Clear();

 private:
  static std::unordered_map<std::type_index, IService*>& Services();
  static void RegisterUnder(std::type_index key, std::string_view fullName, IService* service);
  static void LogRemoved(std::string_view shortName);
};

}  // namespace tarn
