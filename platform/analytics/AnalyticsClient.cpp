/*
 * Keeps the default analytics client, its factory and the endpoint in one registry, and makes the
 * client from them on demand. A held instance wins over the factory, and the factory over the
 * local client, so a later SetFactory or SetDefaultEndpoint leaves a held instance as it is.
 */
#include "platform/analytics/AnalyticsClient.h"

#include <stdexcept>

#include "engine/core/Application.h"
#include "platform/analytics/LocalAnalyticsClient.h"

namespace tarn::platform {

namespace {

struct AnalyticsClientRegistry {
  std::shared_ptr<IAnalyticsClient> instance;
  AnalyticsClient::Factory factory;
  std::string endpoint;
};

AnalyticsClientRegistry& Registry() { return engine::Statics<AnalyticsClientRegistry>(); }

}  // namespace

std::shared_ptr<IAnalyticsClient> AnalyticsClient::DefaultInstance() {
  AnalyticsClientRegistry& registry = Registry();
  if (registry.instance) return registry.instance;
  // The endpoint goes to the local client only; a factory is called without it.
  std::shared_ptr<IAnalyticsClient> made =
      registry.factory ? registry.factory()
                       : std::make_shared<LocalAnalyticsClient>(
                             engine::Application::Require().persistentDataPath(), registry.endpoint);
  if (!made) throw std::runtime_error("the analytics client has no default instance");
  registry.instance = std::move(made);
  return registry.instance;
}

bool AnalyticsClient::HasInstance() { return Registry().instance != nullptr; }

// Null drops the held instance, so the next DefaultInstance() makes a new one.
void AnalyticsClient::SetDefaultInstance(std::shared_ptr<IAnalyticsClient> client) {
  Registry().instance = std::move(client);
}

void AnalyticsClient::SetFactory(Factory factory) { Registry().factory = std::move(factory); }

void AnalyticsClient::SetDefaultEndpoint(std::string url) { Registry().endpoint = std::move(url); }

const std::string& AnalyticsClient::DefaultEndpoint() { return Registry().endpoint; }

}  // namespace tarn::platform
