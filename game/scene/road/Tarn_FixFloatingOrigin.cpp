#include "game/scene/road/Tarn_FixFloatingOrigin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "game/network/RoomProtocol.h"
#include "game/scene/run/Linker.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

namespace mp = platform::mp;

namespace {

struct FloatingOriginState {
  engine::Event<glm::vec3> onResetRoad;
  bool missingLogged = false;
};
FloatingOriginState& State() { return engine::Statics<FloatingOriginState>(); }

// The instance for the static conversions; a driving scene always has one, so its
// absence is said once rather than every frame.
Tarn_FixFloatingOrigin* RequireInstance() {
  Tarn_FixFloatingOrigin* origin = Tarn_FixFloatingOrigin::Instance();
  // The exchange sets the flag and returns its old value, so the first miss logs and later ones
  // stay quiet. It runs only when the instance is missing, because && stops at a false left side.
  if (origin == nullptr && !std::exchange(State().missingLogged, true)) {
    engine::Debug::LogError(
        "[FloatingOrigin] No floating origin in this scene: network positions are taken as local");
  }
  return origin;
}

int ClampToInt(double value) {
  // NaN passes through std::clamp unchanged, and converting it or an out-of-range double to int is
  // undefined, so both cases are dealt with before the cast.
  if (std::isnan(value)) return 0;
  const double lo = static_cast<double>(std::numeric_limits<int>::min());
  const double hi = static_cast<double>(std::numeric_limits<int>::max());
  return static_cast<int>(std::clamp(value, lo, hi));
}

}  // namespace

// ---- FloatingOriginService ----

void FloatingOriginService::Register(IFloatingOriginSubscriber* subscriber) {
  if (subscriber == nullptr) return;
  _objects.push_back(Entry{subscriber});
}

void FloatingOriginService::Unregister(IFloatingOriginSubscriber* subscriber) {
  if (subscriber == nullptr) return;
  auto it = std::find_if(_objects.begin(), _objects.end(),
                         [subscriber](const Entry& e) { return e.subscriber == subscriber; });
  if (it == _objects.end()) return;
  // During a walk the entry is only cleared (the walk holds its place in the list);
  // the list is compacted when the outermost walk ends.
  if (_walking > 0) {
    it->subscriber = nullptr;
    _cleared = true;
  } else {
    _objects.erase(it);
  }
}

void FloatingOriginService::ShiftWorld(const glm::vec3& offset, bool isNetworkShift, bool /*onlyTraffic*/) {
  currentWorldOffset += offset;
  // A subscriber's OnShift may disable or destroy objects that unregister others: the
  // walk goes by index over the entries there when it began, skipping cleared ones, so
  // nothing is copied. Entries appended meanwhile lie past the walk's end.
  const std::size_t count = _objects.size();
  ++_walking;
  struct EndWalk {
    FloatingOriginService& service;
    ~EndWalk() {
      if (--service._walking == 0 && std::exchange(service._cleared, false))
        std::erase_if(service._objects, [](const Entry& e) { return e.subscriber == nullptr; });
    }
  } endWalk{*this};
  for (std::size_t i = 0; i < count; ++i) {
    if (IFloatingOriginSubscriber* subscriber = _objects[i].subscriber)
      subscriber->OnShift(offset, isNetworkShift);
  }
  // Bodies take the moved transforms now, before the next query or step sees them.
  engine::Physics::SyncTransforms();
}

// ---- Tarn_FixFloatingOrigin: statics ----

Tarn_FixFloatingOrigin* Tarn_FixFloatingOrigin::Instance() {
  // The namespace is spelled out because inside this class the plain name Linker means the member
  // function.
  tarn::Linker* linker = tarn::Linker::Instance();
  return linker != nullptr ? linker->Tarn_FixFloatingOrigin.Get() : nullptr;
}

engine::Event<glm::vec3>& Tarn_FixFloatingOrigin::OnResetRoad() { return State().onResetRoad; }

void Tarn_FixFloatingOrigin::Register(IFloatingOriginSubscriber* subscriber) {
  // Without an instance the registration is dropped silently, not kept for later, so a subscriber
  // that registers too early is not moved.
  if (Tarn_FixFloatingOrigin* origin = Instance()) origin->_service.Register(subscriber);
}

void Tarn_FixFloatingOrigin::Unregister(IFloatingOriginSubscriber* subscriber) {
  if (Tarn_FixFloatingOrigin* origin = Instance()) origin->_service.Unregister(subscriber);
}

tarn::Linker* Tarn_FixFloatingOrigin::Linker() const { return tarn::Linker::Instance(); }

// ---- position operations ----

int Tarn_FixFloatingOrigin::ChunkOffset(float z) const {
  // The float quotient, as every client computes it.
  return ClampToInt(static_cast<double>(std::floor(z / zLimit)));
}

int Tarn_FixFloatingOrigin::GetChunkIdFromWorldPosition(const glm::vec3& position) const {
  // The sum is done in double and then clamped, so it cannot overflow an int. With ChunkId 2 and
  // 500 m chunks, z 750 lies in chunk 3 and z -1 in chunk 1, since the quotient is rounded down.
  return ClampToInt(static_cast<double>(ChunkId) + ChunkOffset(position.z));
}

int Tarn_FixFloatingOrigin::GetTrafficChunkIdFromWorldPosition(const glm::vec3& position) const {
  // ChunkId is left out here because the receiver adds the master's chunk itself in
  // DeserializeTrafficPosition.
  return ChunkOffset(position.z);
}

glm::vec3 Tarn_FixFloatingOrigin::GetRelativeWorldPosition(int chunk) {
  const Tarn_FixFloatingOrigin* origin = RequireInstance();
  if (origin == nullptr) return glm::vec3(0.0f);
  // Counts how many chunks the given one lies ahead of this client's. Chunk 5 seen from ChunkId 3
  // is 2 chunks, or +1000 m at 500 m each.
  const double chunks = static_cast<double>(chunk) - origin->ChunkId;
  return {0.0f, 0.0f, static_cast<float>(origin->zLimit * chunks)};
}

glm::vec3 Tarn_FixFloatingOrigin::DeserializePosition(int chunk, const glm::vec3& position) {
  return position + GetRelativeWorldPosition(chunk);
}

glm::vec3 Tarn_FixFloatingOrigin::DeserializeTrafficPosition(int chunk, const glm::vec3& position) {
  const Tarn_FixFloatingOrigin* origin = RequireInstance();
  if (origin == nullptr) return position;
  // The chunk sent counts from the master's frame, so MasterChunkId makes it a road chunk and
  // ChunkId takes it into this client's frame. Chunk 1 with master 4 and own 3 gives 2 chunks, so
  // z 250 becomes 1250.
  const double chunks = static_cast<double>(chunk) + origin->MasterChunkId - origin->ChunkId;
  return {position.x, position.y, static_cast<float>(position.z + origin->zLimit * chunks)};
}

glm::vec3 Tarn_FixFloatingOrigin::ToLocalTrafficPosition(int chunk, const glm::vec3& worldPosition) {
  const Tarn_FixFloatingOrigin* origin = RequireInstance();
  if (origin == nullptr) return worldPosition;
  // Takes off the chunk's start: z 750 in chunk 1 is sent as 250 with 500 m chunks. The
  // subtraction runs in double and is rounded to float once, at the end.
  return {worldPosition.x, worldPosition.y,
          static_cast<float>(worldPosition.z - static_cast<double>(origin->zLimit) * chunk)};
}

glm::vec3 Tarn_FixFloatingOrigin::GetShiftOffset(bool isForwardMoving) const {
  return {0.0f, 0.0f, isForwardMoving ? -zLimit : zLimit};
}

// ---- lifecycle ----

void Tarn_FixFloatingOrigin::Awake() {
  tarn::Linker::Register(&tarn::Linker::Tarn_FixFloatingOrigin, this);
  // Written as a negated comparison so that NaN is refused along with zero and negative lengths.
  // The chunk arithmetic divides by zLimit.
  if (!(zLimit > 0.0f) || !std::isfinite(zLimit)) {
    engine::Debug::LogError("[FloatingOrigin] zLimit " + std::to_string(zLimit) +
                                " is no chunk length; using " +
                                std::to_string(static_cast<int>(DefaultZLimit)) + " m",
                            this);
    zLimit = DefaultZLimit;
  }
  // Until the master's chunk arrives this client's frame is unknown to the traffic.
  _blockChunkReset = !mp::Network::IsMasterClient();
}

void Tarn_FixFloatingOrigin::OnEnable() {
  if (!mp::Network::InRoom()) return;
  AttachEventHandler();
  if (!mp::Network::IsMasterClient()) {
    mp::Network::RaiseEvent(RoomProtocol::MasterChunkRequestEvent, mp::Value(),
                            mp::RaiseEventOptions(mp::ReceiverGroup::MasterClient));
  }
}

void Tarn_FixFloatingOrigin::OnDisable() {
  _eventHandler.Reset();
  // The event is shared static state, not a member, so its listeners have to subscribe again after
  // the component has been inactive. Registrations in the service are kept.
  OnResetRoad().Clear();
}

void Tarn_FixFloatingOrigin::AttachEventHandler() {
  // Assigning drops the earlier handler, so there is never more than one.
  _eventHandler =
      mp::Network::EventReceived().Subscribe([this](const mp::EventData& data) { OnEvent(data); });
}

void Tarn_FixFloatingOrigin::RequestMasterChunkIdAgain() {
  if (!mp::Network::InRoom()) return;
  AttachEventHandler();
  if (mp::Network::IsMasterClient()) return;
  mp::Network::RaiseEvent(RoomProtocol::MasterChunkRequestEvent, mp::Value(),
                          mp::RaiseEventOptions(mp::ReceiverGroup::MasterClient));
}

void Tarn_FixFloatingOrigin::BroadcastMasterChunkId() {
  if (!UseReset || !mp::Network::IsMasterClient()) return;
  mp::Network::RaiseEvent(RoomProtocol::MasterChunkEvent, mp::Value(static_cast<std::int32_t>(ChunkId)),
                          mp::RaiseEventOptions(mp::ReceiverGroup::Others));
}

// ---- the crossing test and the local shift ----

void Tarn_FixFloatingOrigin::Update() {
  if (!UseReset) return;
  Kestro_SceneManager* vehicles = Kestro_SceneManager::Existing();
  Kestro_CarController* car = vehicles != nullptr ? vehicles->activePlayerVehicle.Get() : nullptr;
  if (car == nullptr) return;

  const float z = car->transform()->position().z;
  bool forward = false;
  // With 500 m chunks, a car at z 501 is moved to 1 and one at -0.6 to 499.4. Both land inside the
  // range, and the half metre behind the origin keeps a car that has just crossed from flipping
  // straight back. A car more than a chunk out needs several frames, as each call shifts once.
  if (z > zLimit) {
    forward = true;
  } else if (!(z < -Threshold)) {
    return;
  }
  // Blocked, the chunk must not move either: ChunkId changes only with a shift of the
  // world, or the positions this client sends would drift a chunk per frame.
  if (_blockChunkReset) return;

  // Changed before the shift, so reset listeners and subscribers already read the new chunk number
  // while they run.
  ChunkId += forward ? 1 : -1;
  if (mp::Network::IsMasterClient()) MasterChunkId = ChunkId;
  ResetWorld(forward);
}

void Tarn_FixFloatingOrigin::ResetWorld(bool isForwardMoving) {
  if (!UseReset) return;
  const glm::vec3 offset = GetShiftOffset(isForwardMoving);
  // Listeners run before the subscribers move and so still find those at their old positions.
  OnResetRoad().Invoke(offset);
  _service.ShiftWorld(offset, false, false);
  if (!mp::Network::IsMasterClient()) return;
  mp::Network::RaiseEvent(RoomProtocol::WorldShiftEvent, mp::Value(offset),
                          mp::RaiseEventOptions(mp::ReceiverGroup::Others));
  // Sent after the shift event; receivers handle the two separately and move by each.
  BroadcastMasterChunkId();
}

// ---- the hand-shake ----

void Tarn_FixFloatingOrigin::OnEvent(const mp::EventData& data) {
  switch (data.code) {
    case RoomProtocol::WorldShiftEvent:
      OnWorldShiftEvent(data);
      break;
    case RoomProtocol::MasterChunkEvent:
      OnMasterChunkEvent(data);
      break;
    case RoomProtocol::MasterChunkRequestEvent:
      OnMasterChunkRequest(data);
      break;
    default:
      break;
  }
}

void Tarn_FixFloatingOrigin::OnWorldShiftEvent(const mp::EventData& data) {
  const glm::vec3* offset = data.content.As<glm::vec3>();
  if (offset == nullptr) return DropFromMaster(data, "its content is not a Vector3");
  // Only a whole chunk along z is a shift; anything else would tear the frames apart.
  if (offset->x != 0.0f || offset->y != 0.0f || std::abs(offset->z) != zLimit)
    return DropFromMaster(data, "the offset is not one chunk along z");
  // Tested after the content checks, so a malformed event is reported even when shifting is off.
  if (!UseReset) return;
  _service.ShiftWorld(*offset, true, true);
}

void Tarn_FixFloatingOrigin::OnMasterChunkEvent(const mp::EventData& data) {
  const std::optional<std::int64_t> chunk = data.content.ToInteger();
  if (!chunk || *chunk < std::numeric_limits<std::int32_t>::min() ||
      *chunk > std::numeric_limits<std::int32_t>::max()) {
    return DropFromMaster(data, "its content is not a chunk number");
  }
  // A chunk the game's own master cannot have sent would move every body of this
  // world out of the road (and out of float precision).
  if (std::llabs(*chunk - static_cast<std::int64_t>(ChunkId)) > MaxMasterChunkDistance) {
    return DropFromMaster(data, "its chunk is more than " + std::to_string(MaxMasterChunkDistance) +
                                    " chunks from this client's");
  }
  // The step limit holds only against the last number accepted from the same sender. After 10, a
  // 14 is taken and a 15 dropped, while another sender's first number has to pass only the
  // distance check above.
  if (MasterChunkReceived && data.sender == _masterChunkSender &&
      std::llabs(*chunk - static_cast<std::int64_t>(MasterChunkId)) > MaxMasterChunkStep) {
    return DropFromMaster(data, "its chunk is more than " + std::to_string(MaxMasterChunkStep) +
                                    " chunks from the master's last");
  }
  // Stored only once every check has passed, so a dropped event leaves the last accepted number
  // and its sender as they were.
  _masterChunkSender = data.sender;
  const std::int64_t previous = MasterChunkId;
  MasterChunkReceived = true;
  MasterChunkId = static_cast<int>(*chunk);
  if (!mp::Network::IsMasterClient()) {
    // Two far-apart int chunks differ by more than an int holds.
    const std::int64_t chunks = *chunk - previous;
    // When the master goes from chunk 4 to 5, the shift event brought -500 m and this adds +500 m.
    // The two cancel in the service's total offset, as this client's own frame has not moved. A
    // first number is measured from 0, so chunk 3 gives +1500 m.
    const glm::vec3 offset(0.0f, 0.0f, static_cast<float>(static_cast<double>(zLimit) * chunks));
    _service.ShiftWorld(offset, true, false);
  }
  // The frame is now aligned, so Update may shift the world from here on.
  _blockChunkReset = false;
}

void Tarn_FixFloatingOrigin::DropFromMaster(const mp::EventData& data, const std::string& why) {
  std::uint64_t heldBack = 0;
  // The reason is part of the key and holds fixed text, not the received value, so repeats of one
  // fault share a key even when their numbers differ.
  if (!_dropLog.Allow(std::to_string(data.code) + " " + std::to_string(data.sender) + " " + why,
                      engine::Time::realtimeSinceStartupAsDouble(), &heldBack)) {
    return;
  }
  engine::Debug::LogWarning(
      "[FloatingOrigin] Event " + std::to_string(data.code) + " from actor " + std::to_string(data.sender) +
          " dropped: " + why +
          (heldBack > 0 ? " (" + std::to_string(heldBack) + " more like it were not logged)" : ""),
      this);
}

void Tarn_FixFloatingOrigin::OnMasterChunkRequest(const mp::EventData& data) {
  // Only the master answers, and only to the player who asked. Unlike the broadcast, the reply
  // does not depend on UseReset, so a waiting client is still released.
  if (!mp::Network::IsMasterClient()) return;
  mp::RaiseEventOptions options;
  options.targetActors = {data.sender};
  mp::Network::RaiseEvent(RoomProtocol::MasterChunkEvent, mp::Value(static_cast<std::int32_t>(ChunkId)),
                          options);
}

}  // namespace tarn
