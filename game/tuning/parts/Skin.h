#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/tuning/CarTuningComponent.h"
#include "game/tuning/properties/TuningType.h"

namespace tarn::engine {
class Renderer;
}

namespace tarn {

class AnotherPartTuning;
class PropertyDefinition;

// A full-body livery: the material styles that replace a car's body and window
// materials. Applying a style does nothing, so a car keeps its template materials.
// pending: the liveries, which apply the styles
class Skin : public engine::Object {
 public:
  explicit Skin(std::string assetName = "Skin") : engine::Object(std::move(assetName)) {}

  // Puts the style of `type` on the renderer's material slot; nothing yet.
  void Apply(SkinType type, engine::Renderer* renderer, int materialIndex) {}
  bool HasPropertyOverride(const PropertyDefinition* definition, const std::vector<SkinType>& types) const {
    return false;
  }
};

using SkinPtr = std::shared_ptr<Skin>;

// The car's skin component. It keeps no elements and never has a skin.
// pending: the liveries, which load the chosen skin and hand it to the parts that show it
class CarSkinTuning : public CarTuningComponent {
 public:
  static constexpr const char* MATRIX_WORLD_TO_CAR_POSITION = "_WorldToCarPositionMatrix";

  TuningType TargetType() const { return TuningType::skin; }
  bool IsActive() const { return false; }
  Skin* CurrentSkin() const { return nullptr; }

  void AddElement(AnotherPartTuning* element) {}
  void RemoveElement(AnotherPartTuning* element) {}
  bool TryGetCurrentSkin(Skin*& skin) const {
    skin = nullptr;
    return false;
  }

 protected:
  void Activated() override {}
};

}  // namespace tarn
