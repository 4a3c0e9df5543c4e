#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "game/vehicle/Kestro_Singleton.h"

namespace tarn {

class Kestro_Skidmarks;

// The scene's tyre marks: one mark mesh per ground of the ground table, made from
// that ground's mark template when the manager is created (on the first skid).
class Kestro_SkidmarksManager : public Kestro_Singleton<Kestro_SkidmarksManager> {
 public:
  static constexpr const char* TypeName = "Kestro_SkidmarksManager";

  std::vector<engine::Ref<Kestro_Skidmarks>> skidmarks;  // per ground; empty where the template is missing
  std::vector<int> skidmarksIndexes;                     // last section added per ground
  int _lastGroundIndex = 0;

  // Adds a section to the mesh of `groundIndex` and returns its index; -1 when the
  // ground differs from the last call's (a new strip starts) or has no mesh.
  int AddSkidMark(const glm::vec3& position, const glm::vec3& normal, float intensity, float width,
                  int lastIndex, int groundIndex);
  void CleanSkidmarks();
  void CleanSkidmarks(int index);

  // What was asked to be cleaned, for callers that check the request arrived.
  int cleanRequests = 0;
  int lastCleanedLayer = -1;

  void Awake() override;
};

}  // namespace tarn
