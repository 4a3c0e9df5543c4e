/*
 * Hands out the application's attribution client and the device's advertising id, both held in one
 * registry. The client is built on first demand unless another was installed. The id comes from
 * the installed provider if there is one, otherwise from memory, then the id file, then a fresh
 * draw that is written back.
 */
#include "platform/ads/AttributionClient.h"

#include <fstream>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/device/Guid.h"
#include "platform/ads/SimulatedAttribution.h"

namespace tarn::platform {

namespace {

struct AttributionRegistry {
  std::shared_ptr<IAttributionClient> instance;
  AdvertisingIdClient::Provider provider;
  std::string deviceId;  // read once per launch
};

AttributionRegistry& Registry() { return engine::Statics<AttributionRegistry>(); }

constexpr std::string_view kIdFile = "advertising_id";

// 8-4-4-4-12 lowercase hex digits.
bool IsUuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // Index 8 must be a dash and index 9 a hex digit; an uppercase digit fails, and the caller
    // then draws a new id.
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<IAttributionClient> AttributionClient::GetInstance(const std::string& key) {
  if (key.empty()) return nullptr;
  AttributionRegistry& registry = Registry();
  // The key is only tested for being empty, so different keys share one client. After a null
  // client is installed, the next call builds a simulated one.
  if (!registry.instance) registry.instance = std::make_shared<SimulatedAttributionClient>();
  return registry.instance;
}

void AttributionClient::SetDefaultInstance(std::shared_ptr<IAttributionClient> client) {
  Registry().instance = std::move(client);
}

std::string AdvertisingIdClient::GetAdvertisingId() {
  const AttributionRegistry& registry = Registry();
  return registry.provider ? registry.provider() : DeviceAdvertisingId();
}

void AdvertisingIdClient::SetProvider(Provider provider) { Registry().provider = std::move(provider); }

std::string AdvertisingIdClient::DeviceAdvertisingId() {
  AttributionRegistry& registry = Registry();
  if (!registry.deviceId.empty()) return registry.deviceId;
  const std::filesystem::path path = engine::Application::Require().persistentDataPath() / kIdFile;
  std::string id;
  {
    std::ifstream in(path);
    // A missing file leaves `id` empty, which fails the check below just as a damaged one does.
    std::getline(in, id);
  }
  if (!IsUuid(id)) {
    // The system's random source, never the game's seeded generator: the id is the device's.
    const std::string hex = engine::Guid::NewUniqueGuid();
    // The pieces take 8+4+4+4+12 = 32 digits, and four dashes make the 36 characters IsUuid
    // expects.
    id = hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20, 12);
    // Written beside the target and then renamed, so a write cut short does not leave half an id
    // under the real name.
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
      std::ofstream out(temporary, std::ios::trunc);
      out << id << "\n";
    }
    std::error_code ec;
    // An error here does not throw; the id still serves this launch from the registry.
    std::filesystem::rename(temporary, path, ec);
  }
  registry.deviceId = id;
  return id;
}

}  // namespace tarn::platform
