/*
 * Sends each skid to the mark mesh of the ground it happened on. Awake builds the list in the
 * order of the ground table, so a ground's index is also the index of its mesh. Adding and
 * cleaning both depend on that match.
 */
#include "game/vehicle/effects/Kestro_SkidmarksManager.h"

#include <string>

#include "engine/core/Resources.h"
#include "game/vehicle/drivetrain/Kestro_GroundMaterials.h"
#include "game/vehicle/effects/Kestro_Skidmarks.h"

namespace tarn {

void Kestro_SkidmarksManager::Awake() {
  const Kestro_GroundMaterials* table = Kestro_GroundMaterials::Instance();
  if (table == nullptr) return;
  skidmarks.clear();
  for (const GroundMaterialFrictions& ground : table->frictions) {
    Kestro_Skidmarks* marks = nullptr;
    if (const engine::Template* style = engine::Resources::LoadTemplate(ground.skidmark)) {
      if (engine::GameObject* copy = engine::Instantiate(*style, transform())) {
        // Marks are laid in world space.
        copy->transform()->SetPositionAndRotation(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        copy->SetName(copy->name() + "_" +
                      (ground.groundMaterial ? ground.groundMaterial->name : std::string()));
        marks = copy->GetComponent<Kestro_Skidmarks>();
      }
    }
    // Added even when null: skipping a ground without a mesh would shift the index of every ground
    // after it.
    skidmarks.emplace_back(marks);
  }
  // Kept as long as skidmarks, so AddSkidMark's one range check covers both lists.
  skidmarksIndexes.assign(skidmarks.size(), -1);
}

int Kestro_SkidmarksManager::AddSkidMark(const glm::vec3& position, const glm::vec3& normal, float intensity,
                                         float width, int lastIndex, int groundIndex) {
  // After ground 0, a call for ground 2 only records the 2 and returns -1; the next call for 2
  // adds a section.
  if (groundIndex != _lastGroundIndex) {
    _lastGroundIndex = groundIndex;
    return -1;
  }
  if (groundIndex < 0 || groundIndex >= static_cast<int>(skidmarks.size())) return -1;
  Kestro_Skidmarks* marks = skidmarks[static_cast<std::size_t>(groundIndex)].Get();
  if (marks == nullptr) return -1;
  const int index = marks->AddSkidMark(position, normal, intensity, width, lastIndex);
  skidmarksIndexes[static_cast<std::size_t>(groundIndex)] = index;
  return index;
}

void Kestro_SkidmarksManager::CleanSkidmarks() {
  ++cleanRequests;
  for (const auto& ref : skidmarks)
    if (Kestro_Skidmarks* marks = ref.Get()) marks->Clean();
}

void Kestro_SkidmarksManager::CleanSkidmarks(int index) {
  // Counted before the range check, so a request for an unknown index is recorded too.
  ++cleanRequests;
  lastCleanedLayer = index;
  if (index < 0 || index >= static_cast<int>(skidmarks.size())) return;
  if (Kestro_Skidmarks* marks = skidmarks[static_cast<std::size_t>(index)].Get()) marks->Clean();
}

}  // namespace tarn
