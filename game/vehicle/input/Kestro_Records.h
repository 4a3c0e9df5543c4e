#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/json/Fields.h"

namespace tarn {

// One physics step of a recorded drive: what the car was asked and what it showed.
struct VehicleInput {
  float throttleInput = 0.0f, brakeInput = 0.0f, steerInput = 0.0f, handbrakeInput = 0.0f, clutchInput = 0.0f,
        nosInput = 0.0f;
  int direction = 1;
  int currentGear = 0;
  bool changingGear = false;
  bool lowBeamHeadLightsOn = false, highBeamHeadLightsOn = false;
  bool indicatorsLeft = false, indicatorsRight = false, indicatorsAll = false;
  TARN_FIELDS(throttleInput, brakeInput, steerInput, handbrakeInput, clutchInput, nosInput, direction,
              currentGear, changingGear, lowBeamHeadLightsOn, highBeamHeadLightsOn, indicatorsLeft,
              indicatorsRight, indicatorsAll)
};

struct VehicleTransform {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  TARN_FIELDS(position, rotation)
};

struct VehicleVelocity {
  glm::vec3 velocity{0.0f};
  glm::vec3 angularVelocity{0.0f};
  TARN_FIELDS(velocity, angularVelocity)
};

// A recorded drive, one entry per physics step in each list.
struct RecordedClip {
  std::string recordName;
  std::vector<VehicleInput> inputs;
  std::vector<VehicleTransform> transforms;
  std::vector<VehicleVelocity> rigids;
  TARN_FIELDS(recordName, inputs, transforms, rigids)

  bool empty() const { return inputs.empty(); }
};

// The stored drives, the record at resource path "Kestro_Records". Clips saved during a
// run are kept in memory with it.
class Kestro_Records {
 public:
  static constexpr const char* ResourcePath = "Kestro_Records";

  std::vector<RecordedClip> records;
  TARN_FIELDS(records)

  // The application's record, loaded once; an empty one when the asset is missing. A
  // stored clip with uneven or non-finite steps is logged and left out.
  static Kestro_Records& Instance();

 private:
  bool _checked = false;
};

}  // namespace tarn
