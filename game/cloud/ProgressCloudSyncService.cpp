#include "game/cloud/ProgressCloudSyncService.h"

#include <utility>

#include "engine/core/Application.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Utf8.h"

namespace tarn {

namespace {

using authcloudsave::IsBlank;

struct CloudSyncInstance {
  ProgressCloudSyncService* instance = nullptr;
};

struct CloudSyncQueues {
  ProgressCloudSyncService::PendingKeyMap registered;
  ProgressCloudSyncService::PendingKeyMap changed;
};

constexpr std::string_view kCarChunkPrefix = "car_";
constexpr std::size_t kMaxCarChunkLength = 52;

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

void ProgressCloudSyncService::Prepare() {
  engine::Statics<CloudSyncInstance>().instance = this;
  // The queues are taken whole first: with a live service no call queues again.
  const PendingKeyMap registered = std::exchange(PendingKeys(), {});
  const PendingKeyMap changed = std::exchange(PendingChangedKeys(), {});
  for (const auto& [key, pending] : registered)
    RegisterKeyInternal(key, pending.ValueType, ConflictResolution::LatestWins, {}, pending.Chunk);
  for (const auto& [key, pending] : changed) MarkChangedInternal(key, pending.ValueType, pending.Chunk);
}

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

void ProgressCloudSyncService::RegisterKey(std::string_view key, PreferenceCloudSyncValueType valueType,
                                           std::string_view chunk) {
  if (IsBlank(key)) return;
  if (auto* live = Instance()) {
    live->RegisterKeyInternal(key, valueType, ConflictResolution::LatestWins, {}, chunk);
    return;
  }
  Queue(PendingKeys(), key, valueType, chunk);
}

void ProgressCloudSyncService::MarkChanged(std::string_view key, PreferenceCloudSyncValueType valueType,
                                           std::string_view chunk) {
  if (IsBlank(key)) return;
  if (auto* live = Instance()) {
    live->MarkChangedInternal(key, valueType, chunk);
    return;
  }
  Queue(PendingChangedKeys(), key, valueType, chunk);
}

void ProgressCloudSyncService::MarkStringChanged(std::string_view key) {
  MarkChanged(key, PreferenceCloudSyncValueType::String);
}

void ProgressCloudSyncService::MarkIntChanged(std::string_view key) {
  MarkChanged(key, PreferenceCloudSyncValueType::Int);
}

void ProgressCloudSyncService::MarkFloatChanged(std::string_view key) {
  MarkChanged(key, PreferenceCloudSyncValueType::Float);
}

// A live service has no sign-in or reconcile to wait for until a cloud save is
// attached to it, so it answers as no service does.
bool ProgressCloudSyncService::IsUserChecked() { return true; }
bool ProgressCloudSyncService::IsInitialReconcileDone() { return true; }

bool ProgressCloudSyncService::HasLocalProgress() {
  return engine::PlayerPrefs::GetInt(HasLocalProgressKey) == 1;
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

void ProgressCloudSyncService::RegisterKeyInternal(std::string_view, PreferenceCloudSyncValueType,
                                                   ConflictResolution, std::string_view, std::string_view) {}

void ProgressCloudSyncService::MarkChangedInternal(std::string_view, PreferenceCloudSyncValueType,
                                                   std::string_view) {}

}  // namespace tarn
