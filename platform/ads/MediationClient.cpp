/*
 * Supplies the application's mediation client, its settings asset and the text names of ad kinds.
 * The client is created on first demand, so a replacement should be installed before anyone asks
 * for it and keeps the simulated one.
 */
#include "platform/ads/MediationClient.h"

#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "platform/ads/SimulatedMediation.h"

namespace tarn::platform {

namespace {

struct MediationClientRegistry {
  std::shared_ptr<IMediationClient> instance;
};

}  // namespace

std::string_view ToString(AdKind kind) {
  switch (kind) {
    case AdKind::Banner:
      return "banner";
    case AdKind::Interstitial:
      return "interstitial";
    case AdKind::Rewarded:
      return "rewarded";
  }
  // Reached only by a value outside the enum, such as a cast integer.
  return "unknown";
}

std::shared_ptr<MediationSettings> MediationSettings::Load() {
  return engine::Resources::Load<MediationSettings>(AssetPath);
}

std::shared_ptr<IMediationClient> MediationClient::DefaultInstance() {
  MediationClientRegistry& registry = engine::Statics<MediationClientRegistry>();
  // Installing null makes the next request build a new simulated client.
  if (!registry.instance) registry.instance = std::make_shared<SimulatedMediationClient>();
  return registry.instance;
}

void MediationClient::SetDefaultInstance(std::shared_ptr<IMediationClient> client) {
  engine::Statics<MediationClientRegistry>().instance = std::move(client);
}

}  // namespace tarn::platform
