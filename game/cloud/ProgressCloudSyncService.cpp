#include "game/cloud/ProgressCloudSyncService.h"

#include "engine/core/Application.h"
#include "engine/text/Utf8.h"

namespace tarn {

namespace {

struct CloudSyncInstance {
  ProgressCloudSyncService* instance = nullptr;
};

struct CloudSyncQueues {
  ProgressCloudSyncService::PendingKeyMap registered;
  ProgressCloudSyncService::PendingKeyMap changed;
};

constexpr std::string_view kCarChunkPrefix = "car_";
constexpr std::size_t kMaxCarChunkLength = 52;

bool IsBlank(std::string_view key) { return key.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos; }

bool IsAsciiLetterOrDigit(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

void Queue(ProgressCloudSyncService::PendingKeyMap& queue, std::string_view key,
           PreferenceCloudSyncValueType valueType, std::string_view chunk) {
  auto it = queue.find(key);
  if (it == queue.end()) {
    queue.emplace(std::string(key), PendingKey{valueType, std::string(chunk)});
    return;
  }
  it->second.ValueType = valueType;
  if (!chunk.empty()) it->second.Chunk = std::string(chunk);
}

}  // namespace

ProgressCloudSyncService* ProgressCloudSyncService::Instance() {
  return engine::Statics<CloudSyncInstance>().instance;
}

void ProgressCloudSyncService::Prepare() { engine::Statics<CloudSyncInstance>().instance = this; }

void ProgressCloudSyncService::Initialize() {}

void ProgressCloudSyncService::Dispose() {
  auto& slot = engine::Statics<CloudSyncInstance>().instance;
  if (slot == this) slot = nullptr;
}

void ProgressCloudSyncService::FlushNow() {
  if (auto* live = Instance()) live->RequestPass(PassRequest::Immediate);
}

void ProgressCloudSyncService::FlushOnBackground() {
  if (auto* live = Instance()) live->RequestPass(PassRequest::Background);
}

void ProgressCloudSyncService::SyncNow() {
  if (auto* live = Instance()) live->RequestPass(PassRequest::Throttled);
}

ProgressCloudSyncService::PendingKeyMap& ProgressCloudSyncService::PendingKeys() {
  return engine::Statics<CloudSyncQueues>().registered;
}

ProgressCloudSyncService::PendingKeyMap& ProgressCloudSyncService::PendingChangedKeys() {
  return engine::Statics<CloudSyncQueues>().changed;
}

// The live service keeps no snapshot yet; until it does, only the queues of a run
// without it hold anything.
void ProgressCloudSyncService::RegisterKey(std::string_view key, PreferenceCloudSyncValueType valueType,
                                           std::string_view chunk) {
  if (IsBlank(key) || Instance() != nullptr) return;
  Queue(PendingKeys(), key, valueType, chunk);
}

void ProgressCloudSyncService::MarkChanged(std::string_view key, PreferenceCloudSyncValueType valueType,
                                           std::string_view chunk) {
  if (IsBlank(key) || Instance() != nullptr) return;
  Queue(PendingChangedKeys(), key, valueType, chunk);
}

void ProgressCloudSyncService::MarkStringChanged(std::string_view key) {
  MarkChanged(key, PreferenceCloudSyncValueType::String);
}

void ProgressCloudSyncService::MarkIntChanged(std::string_view key) {
  MarkChanged(key, PreferenceCloudSyncValueType::Int);
}

std::string ProgressCloudSyncService::CarChunk(std::string_view carId) {
  if (carId.empty()) return {};
  std::string chunk(kCarChunkPrefix);
  // The limit counts UTF-16 units, as the stored chunk names were made: a character
  // beyond the basic plane is two units and so two '_'.
  std::size_t offset = 0;
  while (offset < carId.size() && chunk.size() < kMaxCarChunkLength) {
    const char32_t c = engine::utf8::DecodeNext(carId, offset);
    if (IsAsciiLetterOrDigit(c)) {
      chunk.push_back(static_cast<char>(c));
    } else {
      chunk.append(c > 0xFFFF ? 2 : 1, '_');
    }
  }
  if (chunk.size() > kMaxCarChunkLength) chunk.resize(kMaxCarChunkLength);
  return chunk;
}

void ProgressCloudSyncService::RequestPass(PassRequest) {}

}  // namespace tarn
