#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/scene/IFloatingOriginSubscriber.h"

namespace tarn {

class Linker;

// The subscribers of one scene's floating origin and the offset applied so far.
class FloatingOriginService {
 public:
  void Register(IFloatingOriginSubscriber* subscriber);
  void Unregister(IFloatingOriginSubscriber* subscriber);
  // Moves every subscriber (onlyTraffic has no effect), then syncs physics.
  void ShiftWorld(const glm::vec3& offset, bool isNetworkShift, bool onlyTraffic);
  glm::vec3 CurrentWorldOffset() const { return currentWorldOffset; }

 private:
  std::vector<IFloatingOriginSubscriber*> _objects;
  glm::vec3 currentWorldOffset{0.0f};
};

// Keeps a driving scene near the origin: when the player's car passes z > zLimit or
// z < -0.5 every subscriber moves one chunk back towards the origin and ChunkId
// counts the shift. Positions sent over the network carry the sender's chunk.
class Tarn_FixFloatingOrigin : public engine::Component {
 public:
  static constexpr float Threshold = 0.5f;  // m the car may go behind the origin

  float zLimit = 500.0f;  // m, chunk length
  bool UseReset = true;
  int ChunkId = 0;
  int MasterChunkId = 0;
  bool MasterChunkReceived = false;
  bool _blockChunkReset = false;

  static Tarn_FixFloatingOrigin* Instance();
  static engine::Event<glm::vec3>& OnResetRoad();
  static void Register(IFloatingOriginSubscriber* subscriber);
  static void Unregister(IFloatingOriginSubscriber* subscriber);

  float ZLimit() const { return zLimit; }
  tarn::Linker* Linker() const;
  FloatingOriginService& Service() { return _service; }

  int GetChunkIdFromWorldPosition(const glm::vec3& position) const;
  int GetTrafficChunkIdFromWorldPosition(const glm::vec3& position) const;
  static glm::vec3 GetRelativeWorldPosition(int chunk);
  static glm::vec3 DeserializePosition(int chunk, const glm::vec3& position);
  static glm::vec3 DeserializeTrafficPosition(int chunk, const glm::vec3& position);
  static glm::vec3 ToLocalTrafficPosition(int chunk, const glm::vec3& worldPosition);
  glm::vec3 GetShiftOffset(bool isForwardMoving) const;
  void SetChunkId(int id) { ChunkId = id; }
  void BroadcastMasterChunkId();
  void RequestMasterChunkIdAgain();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  FloatingOriginService _service;
};

}  // namespace tarn
