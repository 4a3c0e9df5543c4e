// The room side of the lane traffic: the master announces the cars it activates and
// parks (events 50, 51) and streams the pose and velocity of every active car five
// times a second (event 52); every other client applies them to its copy of the same
// pool, whose order is the cars' network identity. A new master and a player who
// joins get the active cars announced again; positions follow with the next stream.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/network/RoomProtocol.h"
#include "game/scene/road/LinesData.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/Tarn_TrafficCar.h"
#include "game/traffic/TrafficContainer.h"
#include "game/traffic/TrafficOnPlayer.h"
#include "game/traffic/ai/ObservedStateChecks.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

namespace {

namespace mp = platform::mp;

constexpr const char* kLog = "[LineTrafficManager] ";

std::size_t PoolSize(const LineTrafficManager& manager) { return manager.TrafficCars().size(); }

// The car at a network index; null outside the pool or for a car that is gone.
Tarn_TrafficCar* CarAt(const LineTrafficManager& manager, int index) {
  const auto& pool = manager.TrafficCars();
  if (index < 0 || static_cast<std::size_t>(index) >= pool.size()) return nullptr;
  return pool[static_cast<std::size_t>(index)].Get();
}

bool IsActive(const Tarn_TrafficCar* car) { return car != nullptr && car->gameObject()->activeSelf(); }

Tarn_FixFloatingOrigin* OriginOf(const LineTrafficManager& manager) {
  if (Tarn_FixFloatingOrigin* origin = manager._fixFloatingOrigin.Get()) return origin;
  return Tarn_FixFloatingOrigin::Instance();
}

// Through the body when there is one, so body and transform move together.
void Place(Tarn_TrafficCar& car, const glm::vec3& position, const glm::quat& rotation) {
  if (engine::Rigidbody* body = car.rigid.Get()) {
    body->SetPosition(position);
    body->SetRotation(rotation);
  } else {
    car.transform()->SetPositionAndRotation(position, rotation);
  }
}

engine::Task<> EndMasterSyncHold(engine::Ref<LineTrafficManager> manager, float seconds,
                                 std::stop_token token) {
  co_await engine::WaitForSeconds(seconds, std::move(token));
  if (LineTrafficManager* m = manager.Get()) m->ClearMasterSyncFlag();
}

std::string IndexOutsidePool(int code, int index, std::size_t poolSize, int sender) {
  return std::string(kLog) + "Event " + std::to_string(code) + " from actor " + std::to_string(sender) +
         " dropped: car " + std::to_string(index) + " is not in the traffic pool of " +
         std::to_string(poolSize) + " cars";
}

}  // namespace

bool LineTrafficManager::OnLaneLayout(float x) const {
  float low = 0.0f, high = 0.0f;
  bool any = false;
  for (const engine::Ref<LinesData>& line : lines) {
    const LinesData* marker = line.Get();
    if (marker == nullptr) continue;
    const float centre = marker->Origin().x;
    low = any ? std::min(low, centre) : centre;
    high = any ? std::max(high, centre) : centre;
    any = true;
  }
  return !any || (x >= low - observed_state::LaneMargin && x <= high + observed_state::LaneMargin);
}

void LineTrafficManager::DropFromMaster(int sender, const std::string& kind, const std::string& line) {
  observed_state::LogDroppedFromPeer(_peerDropLog, kind, sender, line, this);
}

float LineTrafficManager::ConvertToFloat(const mp::Value& value) { return RoomProtocol::ToFloat(value); }

void LineTrafficManager::ClearMasterSyncFlag() { waitForMasterSync = false; }

// ---- receiving

void LineTrafficManager::OnEvent(const mp::EventData& data) {
  switch (data.code) {
    case static_cast<std::uint8_t>(TrafficEventCode::EnableTraffic):
    case static_cast<std::uint8_t>(TrafficEventCode::DisableTraffic):
    case static_cast<std::uint8_t>(TrafficEventCode::UpdateTrafficTransform):
      break;
    default:
      return;
  }
  // The master runs the traffic itself: a parking applied here would not lower
  // currentCarOn, and the cap would fill up for good.
  if (mp::Network::IsMasterClient()) return;

  switch (static_cast<TrafficEventCode>(data.code)) {
    case TrafficEventCode::EnableTraffic: {
      const mp::ObjectArray* content = data.content.As<mp::ObjectArray>();
      const std::optional<int> index =
          content != nullptr && content->size() == 2 ? RoomProtocol::ToInt32((*content)[0]) : std::nullopt;
      if (!index) {
        DropFromMaster(data.sender, "event 50",
                       std::string(kLog) + "Event 50 from actor " + std::to_string(data.sender) +
                           " dropped: its content is not a car index and a speed");
        return;
      }
      SyncTrafficCar(*index, ConvertToFloat((*content)[1]), data.sender);
      return;
    }
    case TrafficEventCode::DisableTraffic: {
      const std::optional<int> index = RoomProtocol::ToInt32(data.content);
      if (!index) {
        DropFromMaster(data.sender, "event 51",
                       std::string(kLog) + "Event 51 from actor " + std::to_string(data.sender) +
                           " dropped: its content is not a car index");
        return;
      }
      SyncOffTrafficCar(*index, data.sender);
      return;
    }
    case TrafficEventCode::UpdateTrafficTransform:
      OnTrafficState(data);
      return;
  }
}

void LineTrafficManager::SyncTrafficCar(int index, float carSpeed, int sender) {
  if (mp::Network::IsMasterClient()) return;
  Tarn_TrafficCar* car = CarAt(*this, index);
  if (car == nullptr) {
    DropFromMaster(sender, "event 50", IndexOutsidePool(50, index, PoolSize(*this), sender));
    return;
  }
  if (!std::isfinite(carSpeed)) {
    DropFromMaster(sender, "event 50",
                   std::string(kLog) + "Event 50 from actor " + std::to_string(sender) + " for car " +
                       std::to_string(index) + " dropped: its speed is not a number");
    return;
  }
  // A speed the master drew is never refused; one no car could drive is brought
  // into range rather than kept from the car.
  carSpeed = std::clamp(carSpeed, 0.0f, std::max(0.0f, maxSpeed));
  if (car->gameObject()->activeSelf()) {
    car->ChangeSpeed(carSpeed);
    return;
  }
  car->ResetSettings();
  car->ChangeSpeed(carSpeed);
  car->gameObject()->SetActive(true);
}

void LineTrafficManager::SyncOffTrafficCar(int index, int sender) {
  if (mp::Network::IsMasterClient()) return;
  Tarn_TrafficCar* car = CarAt(*this, index);
  if (car == nullptr) {
    DropFromMaster(sender, "event 51", IndexOutsidePool(51, index, PoolSize(*this), sender));
    return;
  }
  car->gameObject()->SetActive(false);
  car->transform()->SetPosition(ParkingPosition);
}

void LineTrafficManager::OnTrafficState(const mp::EventData& data) {
  const RoomProtocol::TrafficStateRead read = RoomProtocol::ReadTrafficState(data.content);
  if (!read.ok()) {
    // One window per operation and sender, the records skipped below included.
    if (_peerDropLog.Allow("event 52 " + std::to_string(data.sender),
                           engine::Time::realtimeSinceStartupAsDouble())) {
      engine::Debug::LogError(read.error, this);
    }
    return;
  }
  const Tarn_FixFloatingOrigin* origin = OriginOf(*this);
  const std::int64_t localChunk = origin != nullptr ? origin->ChunkId : 0;
  const float dt = engine::Time::deltaTime();
  const float blend = engine::Clamp01(10.0f * dt);
  std::size_t notInPool = 0;
  std::size_t tooFar = 0;
  std::size_t offRoad = 0;
  for (const RoomProtocol::TrafficCarState& state : read.cars) {
    Tarn_TrafficCar* car = CarAt(*this, state.carIndex);
    if (car == nullptr) {
      ++notInPool;
      continue;
    }
    // Farther than this is no place on this client's road; placing it would lose the
    // car's precision for good.
    if (std::llabs(static_cast<std::int64_t>(state.chunk) - localChunk) > MaxChunkDistance) {
      ++tooFar;
      continue;
    }
    // Only what the master's own traffic can be: on the lanes, near its chunk, at a
    // car's speed.
    if (glm::length(state.localPosition) > observed_state::MaxChunkOffset ||
        !OnLaneLayout(state.localPosition.x) ||
        glm::length(state.velocity) > observed_state::MaxTrafficSpeed) {
      ++offRoad;
      continue;
    }
    car->ChunkId = state.chunk;
    const glm::vec3 target =
        Tarn_FixFloatingOrigin::DeserializeTrafficPosition(state.chunk, state.localPosition);
    const glm::quat targetRotation = engine::Euler(0.0f, state.heading, 0.0f);
    const glm::vec3 position = car->transform()->position();
    if (engine::Distance(position, target) > SnapDistance) {
      Place(*car, target, targetRotation);
    } else {
      Place(*car, engine::Lerp(position, target, blend),
            engine::Slerp(car->transform()->rotation(), targetRotation, 10.0f * dt));
    }
    if (engine::Rigidbody* body = car->rigid.Get()) body->SetVelocity(state.velocity);
  }
  const std::size_t skipped = read.skipped + notInPool + tooFar + offRoad;
  if (skipped == 0) return;
  std::string why;
  auto add = [&why](std::size_t count, const std::string& text) {
    if (count == 0) return;
    if (!why.empty()) why += ", ";
    why += std::to_string(count) + " " + text;
  };
  add(read.skipped, "with a value that is no finite number");
  add(notInPool, "for no car of the pool");
  add(tooFar, "more than " + std::to_string(MaxChunkDistance) + " chunks away");
  add(offRoad, "off the lanes, farther than 10 km from their chunk or faster than any car");
  DropFromMaster(data.sender, "event 52",
                 std::string(kLog) + "Event 52: " + std::to_string(skipped) + " of " +
                     std::to_string(read.cars.size() + read.skipped) + " records skipped (" + why +
                     ") from actor " + std::to_string(data.sender));
}

// ---- sending

// Offline these go to no one (the events are for the others): nothing is built.
void LineTrafficManager::RaiseEnableTraffic(int index, float carSpeed) {
  if (mp::Network::OfflineMode()) return;
  mp::Network::RaiseEvent(
      static_cast<std::uint8_t>(TrafficEventCode::EnableTraffic),
      mp::Value(mp::ObjectArray{mp::Value(static_cast<std::int32_t>(index)), mp::Value(carSpeed)}),
      _raiseEventOptions, mp::SendOptions::Reliable());
}

void LineTrafficManager::RaiseDisableTraffic(int index) {
  if (mp::Network::OfflineMode()) return;
  mp::Network::RaiseEvent(static_cast<std::uint8_t>(TrafficEventCode::DisableTraffic),
                          mp::Value(static_cast<std::int32_t>(index)), _raiseEventOptions,
                          mp::SendOptions::Reliable());
}

void LineTrafficManager::UpdateTrafficStream(float dt) {
  if (!mp::Network::IsMasterClient()) return;
  timer += dt;
  if (timer < sendRate) return;
  timer = 0.0f;
  SendTrafficState();
}

void LineTrafficManager::SendTrafficState() {
  const auto& pool = TrafficCars();
  const Tarn_FixFloatingOrigin* origin = OriginOf(*this);
  // Offline the state goes to no one (the event is for the others): only the cars'
  // chunks are brought up to date, and nothing is built.
  const bool sent = !mp::Network::OfflineMode();
  std::vector<RoomProtocol::TrafficCarState> states;
  for (std::size_t i = 0; i < pool.size(); ++i) {
    Tarn_TrafficCar* car = pool[i].Get();
    if (!IsActive(car)) continue;
    const glm::vec3 position = car->transform()->position();
    RoomProtocol::TrafficCarState state;
    state.carIndex = static_cast<int>(i);
    state.chunk = origin != nullptr ? origin->GetChunkIdFromWorldPosition(position) : 0;
    state.localPosition = Tarn_FixFloatingOrigin::ToLocalTrafficPosition(state.chunk, position);
    state.heading = engine::Repeat(engine::EulerAngles(car->transform()->rotation()).y, 360.0f);
    if (const engine::Rigidbody* body = car->rigid.Get()) state.velocity = body->velocity();
    car->ChunkId = state.chunk;
    if (sent) states.push_back(state);
  }
  if (states.empty()) return;
  mp::Network::RaiseEvent(static_cast<std::uint8_t>(TrafficEventCode::UpdateTrafficTransform),
                          mp::Value(RoomProtocol::WriteTrafficState(states)), _raiseEventOptions,
                          mp::SendOptions::Unreliable());
}

void LineTrafficManager::AnnounceActiveCars() {
  const auto& pool = TrafficCars();
  for (std::size_t i = 0; i < pool.size(); ++i) {
    const Tarn_TrafficCar* car = pool[i].Get();
    if (IsActive(car)) RaiseEnableTraffic(static_cast<int>(i), car->maximumSpeed);
  }
}

// ---- room callbacks

void LineTrafficManager::OnMasterClientSwitched(const mp::Player&) {
  if (!mp::Network::IsMasterClient()) {
    // The entries are the master's bookkeeping.
    ClearEntries();
    return;
  }
  lastActivationTimes.clear();
  RefreshEntries();
  const auto& pool = TrafficCars();
  currentCarOn = static_cast<int>(
      std::count_if(pool.begin(), pool.end(), [](const auto& car) { return IsActive(car.Get()); }));
  updateTime = _updateConstTime;
  if (Tarn_FixFloatingOrigin* origin = OriginOf(*this)) origin->BroadcastMasterChunkId();
  // The others take the chunk and the cars before this client spawns or parks any.
  waitForMasterSync = true;
  _masterSyncHold.request_stop();
  _masterSyncHold = std::stop_source();
  EndMasterSyncHold(engine::Ref<LineTrafficManager>(this), std::max(0.0f, waitTimeAfterMaster),
                    _masterSyncHold.get_token())
      .Forget();
  AnnounceActiveCars();
}

void LineTrafficManager::OnPlayerEnteredRoom(const mp::Player&) {
  if (!mp::Network::IsMasterClient()) return;
  AnnounceActiveCars();
}

}  // namespace tarn
