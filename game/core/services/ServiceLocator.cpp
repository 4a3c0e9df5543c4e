/*
 * Keeps the map from type to service in engine statics and prepares each service as it is
 * registered. Registration order is therefore also the order of the Prepare calls.
 */
#include "game/core/services/ServiceLocator.h"

#include <exception>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"

namespace tarn {

std::unordered_map<std::type_index, IService*>& ServiceLocator::Services() {
  return engine::Statics<State>()._services;
}

std::size_t ServiceLocator::Count() { return Services().size(); }

void ServiceLocator::Clear() { Services().clear(); }

void ServiceLocator::RegisterUnder(std::type_index key, std::string_view fullName, IService* service) {
  auto& services = Services();
  if (services.count(key) != 0) {
    engine::Debug::LogWarning("<color=Red>[ServiceLocator]</color> " + std::string(fullName) +
                              " is already registered. Skipping.");
    return;
  }
  // Stored before Prepare runs, so the service can already be looked up from within it.
  services.emplace(key, service);
  // A null service still occupies its key: Get returns null and a later registration under that
  // key is refused.
  if (service == nullptr) return;
  try {
    service->Prepare();
  } catch (const std::exception& e) {
    engine::Debug::LogError("[GameInitializer] Error preparing service " +
                            std::string(service->ServiceTypeName()) + ": " + e.what());
  } catch (...) {
    // Catches what does not derive from std::exception, so one failing service cannot stop the
    // registrations after it.
    engine::Debug::LogError("[GameInitializer] Error preparing service " +
                            std::string(service->ServiceTypeName()) + ": unknown error");
  }
}

void ServiceLocator::LogRemoved(std::string_view shortName) {
  engine::Debug::Log("[Service] " + std::string(shortName) + " removed.");
}

}  // namespace tarn
