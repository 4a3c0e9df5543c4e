#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/json/Fields.h"
#include "game/base/AnalyticsEnums.h"

namespace tarn {

class Tarn_FixFloatingOrigin;

// Where one map's finish stands.
struct FinishData {
  tarn::TraceName TraceName = tarn::TraceName::Free;
  std::string Path;               // the finish object template
  float PositionZ = 0;            // not used
  glm::vec3 spawnOffset{0.0f};    // m; x and y place the finish sideways and in height
  glm::vec3 rotationEuler{0.0f};  // degrees
  glm::vec3 scale{1.0f, 1.0f, 1.0f};
  TARN_FIELDS(TraceName, Path, PositionZ, spawnOffset, rotationEuler, scale)
};

struct CareerFinishData {
  static constexpr std::string_view AssetPath = "Career/CareerFinishData";

  std::vector<FinishData> finishDatas;
  TARN_FIELDS(finishDatas)

  // The first entry of the map, or none.
  const FinishData* GetFinishData(tarn::TraceName map) const;
};

// Places the finish object of the race once the player comes within 300 m of it, in
// the floating origin's frame; once per race.
class CareerFinishSpawner : public engine::Component {
 public:
  static constexpr float SpawnDistance = 300.0f;  // m before the finish
  static constexpr int ChunkReach = 1;            // chunks between the finish's and the current

  engine::Event<> InZone;  // never raised
  std::shared_ptr<tarn::CareerFinishData> careerFinishData;
  std::optional<FinishData> finishData;
  int finishChunkId = 0;
  engine::Ref<engine::GameObject> finishObject;
  glm::vec3 worldFinishPos{0.0f};
  glm::vec3 localFinishPos{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Ref<engine::Transform> playerTransform;
  engine::Ref<Tarn_FixFloatingOrigin> _fixFloatingOrigin;
  float finalpositionZ = 0;  // m, the race distance

  float FinishPosByZ() const { return finalpositionZ; }
  int FinishChunkId() const { return finishChunkId; }
  glm::vec3 LocalFinishPos() const { return localFinishPos; }

  void Init(engine::Transform* player, float raceDistance);
  void FixedUpdate() override;

 private:
  bool _spawnFailed = false;  // the template could not be had: said once
};

}  // namespace tarn
