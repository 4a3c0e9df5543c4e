#pragma once

// The world is one endless road along +z. To keep coordinates small it is re-centred
// in whole chunks: when the player's car passes z > zLimit or z < -Threshold every
// subscriber moves one chunk back towards the origin and ChunkId counts the shift, so
// a local z with chunk c stands for the road coordinate c × zLimit + z. Positions
// sent over the network carry the sender's chunk. In a room the master's chunk is
// made known to everybody (events 91, 92, 93), since the traffic is in its frame.

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/scene/road/IFloatingOriginSubscriber.h"
#include "platform/multiplayer/PeerText.h"

namespace tarn::platform::mp {
struct EventData;
}

namespace tarn {

class Linker;

// The subscribers of one scene's floating origin and the offset applied so far.
class FloatingOriginService {
 public:
  // Appends (a subscriber registered twice is moved twice).
  void Register(IFloatingOriginSubscriber* subscriber);
  // Removes the first registration of the subscriber.
  void Unregister(IFloatingOriginSubscriber* subscriber);
  // Moves every subscriber (onlyTraffic has no effect), then syncs physics. The walk
  // runs over the registrations as they were when it began; one removed meanwhile
  // (by another subscriber's OnShift) is skipped, one added meanwhile waits for the
  // next shift.
  void ShiftWorld(const glm::vec3& offset, bool isNetworkShift, bool onlyTraffic);
  glm::vec3 CurrentWorldOffset() const { return currentWorldOffset; }

 private:
  struct Entry {
    IFloatingOriginSubscriber* subscriber;  // null: unregistered during a walk
  };

  std::vector<Entry> _objects;
  glm::vec3 currentWorldOffset{0.0f};
  int _walking = 0;       // shifts in progress (a subscriber's OnShift may shift again)
  bool _cleared = false;  // entries were cleared during a walk
};

// The scene's floating-origin authority (one per driving scene, in the registry): it
// watches the player's car, shifts the world and runs the hand-shake with the master.
class Tarn_FixFloatingOrigin : public engine::Component {
 public:
  static constexpr float Threshold = 0.5f;        // m the car may go behind the origin
  static constexpr float DefaultZLimit = 500.0f;  // m, taken when the scene sets no usable length
  // What a master's chunk number (event 92) may be. From the master that sent the
  // last one, it moves one chunk per shift, so a step of more than a few is none of
  // the game's; a first number, or one from a new master, may be anywhere on the
  // road, but never farther from this client's own chunk than a place on it
  // (PhotonTrafficRigidbodyView::MaxChunkDistance).
  static constexpr int MaxMasterChunkStep = 4;
  static constexpr int MaxMasterChunkDistance = 1000;

  float zLimit = DefaultZLimit;  // m, chunk length and the car's forward limit
  bool UseReset = true;          // off: no shift of its own, no event 91 applied, no broadcast
  int ChunkId = 0;               // this client's shifts, forward +1, backward -1
  int MasterChunkId = 0;         // the master's chunk as last known
  bool MasterChunkReceived = false;
  // Set on a client that is not the master when it is created; no shift happens until
  // the master's chunk (event 92) has aligned the frame.
  bool _blockChunkReset = false;
  // What a master sent that was dropped: one line per sender, code and reason per window.
  platform::mp::PeerLogLimiter _dropLog;

  // The registry's floating origin; null without a registry or an owner of the slot.
  static Tarn_FixFloatingOrigin* Instance();
  // Raised with the offset just before every shift this client makes itself; cleared
  // when the component goes inactive.
  static engine::Event<glm::vec3>& OnResetRoad();
  static void Register(IFloatingOriginSubscriber* subscriber);
  static void Unregister(IFloatingOriginSubscriber* subscriber);

  float ZLimit() const { return zLimit; }
  tarn::Linker* Linker() const;
  FloatingOriginService& Service() { return _service; }

  int GetChunkIdFromWorldPosition(const glm::vec3& position) const;
  int GetTrafficChunkIdFromWorldPosition(const glm::vec3& position) const;
  // The static conversions read the current Instance; without one they log once and
  // treat the position as already local.
  static glm::vec3 GetRelativeWorldPosition(int chunk);
  // A peer's position, sent with the peer's chunk, in local coordinates.
  static glm::vec3 DeserializePosition(int chunk, const glm::vec3& position);
  // A traffic position, sent by the master relative to its chunk, in local coordinates.
  static glm::vec3 DeserializeTrafficPosition(int chunk, const glm::vec3& position);
  // The master's traffic position relative to the start of `chunk` of its own frame.
  static glm::vec3 ToLocalTrafficPosition(int chunk, const glm::vec3& worldPosition);
  glm::vec3 GetShiftOffset(bool isForwardMoving) const;
  void SetChunkId(int id) { ChunkId = id; }
  // On the master with UseReset on: event 92 with ChunkId to the other players.
  void BroadcastMasterChunkId();
  // In a room: attaches the room-event handler afresh (exactly once afterwards) and,
  // on a client that is not the master, asks the master for its chunk (event 93).
  void RequestMasterChunkIdAgain();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void AttachEventHandler();
  void ResetWorld(bool isForwardMoving);
  void OnEvent(const platform::mp::EventData& data);
  void OnWorldShiftEvent(const platform::mp::EventData& data);
  void OnMasterChunkEvent(const platform::mp::EventData& data);
  void OnMasterChunkRequest(const platform::mp::EventData& data);
  // The chunk offset of z, clamped to the int range (z beyond it is no position).
  int ChunkOffset(float z) const;

  // A line about a master's event that was dropped, once per sender and kind per window.
  void DropFromMaster(const platform::mp::EventData& data, const std::string& why);

  FloatingOriginService _service;
  engine::Subscription _eventHandler;
  int _masterChunkSender = 0;  // the actor whose chunk number was taken last
};

}  // namespace tarn
