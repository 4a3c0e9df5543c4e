/*
 * Looks up the finish entry for the current map, turns the race distance into a place within the
 * floating origin's chunks, then spawns the finish object from the physics step. Init must run
 * first, since FixedUpdate returns early while it lacks a player, an origin or an entry. Nearness
 * is measured along the whole road, but the object is placed relative to the chunk the origin
 * stands at when it spawns.
 */
#include "game/modes/career/CareerFinishSpawner.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/math/Math.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"

namespace tarn {

const FinishData* CareerFinishData::GetFinishData(tarn::TraceName map) const {
  for (const FinishData& data : finishDatas)
    if (data.TraceName == map) return &data;
  return nullptr;
}

void CareerFinishSpawner::Init(engine::Transform* player, float raceDistance) {
  playerTransform = player;
  finalpositionZ = raceDistance;
  finishData.reset();
  Linker* linker = Linker::Instance();
  const GameController* game = linker != nullptr ? linker->GameController.Get() : nullptr;
  const tarn::TraceName map = game != nullptr ? game->TraceName() : tarn::TraceName::None;
  if (careerFinishData)
    if (const FinishData* entry = careerFinishData->GetFinishData(map)) finishData = *entry;
  _fixFloatingOrigin = Tarn_FixFloatingOrigin::Instance();
  if (!finishData) {
    engine::Debug::LogWarning("[CareerFinishSpawner] no finish for " + ToString(map) +
                                  ": the race has no end until the player leaves",
                              this);
    return;
  }
  worldFinishPos = {finishData->spawnOffset.x, finishData->spawnOffset.y, raceDistance};
  rotation = engine::Euler(finishData->rotationEuler);
  const Tarn_FixFloatingOrigin* origin = _fixFloatingOrigin.Get();
  const float zLimit = origin != nullptr ? origin->ZLimit() : Tarn_FixFloatingOrigin::DefaultZLimit;
  finishChunkId = origin != nullptr ? origin->GetChunkIdFromWorldPosition(worldFinishPos)
                                    : static_cast<int>(std::floor(raceDistance / zLimit));
  // The local place is what remains within the finish's chunk. With a limit of 1000 m, say, and a
  // 2500 m race, floor(2.5) gives chunk 2 and a local z of 500.
  localFinishPos = worldFinishPos - glm::vec3(0.0f, 0.0f, zLimit * static_cast<float>(finishChunkId));
}

void CareerFinishSpawner::FixedUpdate() {
  const engine::Transform* player = playerTransform.Get();
  const Tarn_FixFloatingOrigin* origin = _fixFloatingOrigin.Get();
  if (player == nullptr || origin == nullptr || !finishData || finishObject || _spawnFailed) return;
  const int chunk = origin->ChunkId;
  if (std::abs(finishChunkId - chunk) > ChunkReach) return;
  const float playerDistance = player->position().z + origin->ZLimit() * static_cast<float>(chunk);
  // Written as a negated less-than so that a NaN distance also returns here instead of spawning.
  if (!(std::abs(finalpositionZ - playerDistance) < SpawnDistance)) return;

  const engine::Template* finish = engine::Resources::LoadTemplate(finishData->Path);
  if (finish == nullptr) {
    engine::Debug::LogError("[CareerFinishSpawner] no finish template at " + finishData->Path, this);
    _spawnFailed = true;
    return;
  }
  // Shifts by the chunks still between finish and player: a local z of 500 one chunk ahead, with a
  // 1000 m limit, becomes 1500.
  const glm::vec3 at =
      localFinishPos + glm::vec3(0.0f, 0.0f, origin->ZLimit() * static_cast<float>(finishChunkId - chunk));
  engine::GameObject* spawned = engine::Instantiate(*finish, at, rotation);
  spawned->transform()->SetLocalScale(finishData->scale);
  finishObject = spawned;
}

}  // namespace tarn
