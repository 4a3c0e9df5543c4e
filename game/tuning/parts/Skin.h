#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "game/tuning/CarTuningComponent.h"
#include "game/tuning/parts/CarMaterialPropertyOverride.h"
#include "game/tuning/properties/TuningType.h"

namespace tarn::engine {
class Renderer;
}

namespace tarn {

class AnotherPartTuning;
class ICarPropertiesProvider;
class LoadableElementCategoryData;
class Property;
class PropertyBag;
class PropertyDefinition;

// One material style of a skin: the material it is made from and the overrides that
// tie the car's properties to its shader. Between Activate and Dispose it has its own
// copy of the material, repainted whenever one of those properties changes.
class SkinStyle {
 public:
  SkinStyle() = default;
  SkinStyle(engine::MaterialPtr material, std::vector<CarMaterialPropertyOverride> overrides);
  // A copy is configuration only: the material and the overrides, no car.
  SkinStyle(const SkinStyle& other);
  SkinStyle& operator=(const SkinStyle& other);
  ~SkinStyle() { Dispose(); }

  engine::MaterialPtr _material;
  std::vector<CarMaterialPropertyOverride> _properties;
  engine::MaterialPtr _materialInstance;
  PropertyBag* _propertyBag = nullptr;

  void Activate(PropertyBag* propertyBag, ICarPropertiesProvider* propertiesProvider,
                const engine::Object* holder);
  void Dispose();
  // Puts the copy in the renderer's slot (the last one when the index is beyond).
  void Apply(engine::Renderer* renderer, int materialIndex);
  void Apply(bool isInitial);
  bool TryGetCurrentMaterial(engine::MaterialPtr& material) const;
  bool HasPropertyOverride(const PropertyDefinition* definition) const;

 private:
  std::vector<engine::Subscription> _listening;
};

// A full-body livery: material styles for the body, the windows and the parts that
// carry the body paint, with the properties the player tunes on them.
class Skin : public engine::Object {
 public:
  struct StyleByType {
    SkinStyle style;
    std::vector<SkinType> availableTypes;
  };

  explicit Skin(std::string assetName = "Skin") : engine::Object(std::move(assetName)) {}
  // A car's private copy: the styles' configuration, nothing activated.
  Skin(const Skin& other);
  ~Skin() override { Dispose(); }

  // The skin authored at `<assets>/<path>.json`; the same object for every load of one
  // path. Null when there is no record or it does not read (logged).
  static std::shared_ptr<Skin> Load(std::string_view path);

  std::vector<StyleByType> _availableStyles;
  PropertyBag* _properties = nullptr;
  std::map<SkinType, SkinStyle*> _styles;

  void Activate(PropertyBag* properties, ICarPropertiesProvider* propertiesProvider,
                const engine::Object* holder);
  void Apply(SkinType type, engine::Renderer* renderer, int materialIndex);
  bool TryGetStyle(SkinType type, SkinStyle*& style) const;
  std::vector<SkinStyle*> GetCurrentStyles() const;
  bool HasPropertyOverride(const PropertyDefinition* definition) const;
  // Only an activated copy can answer true: it looks at the styles mapped to `types`.
  bool HasPropertyOverride(const PropertyDefinition* definition, const std::vector<SkinType>& types) const;
  void Dispose();
};

using SkinPtr = std::shared_ptr<Skin>;

// The car's skin: it loads the chosen skin, makes a copy of it for this car, hands
// its materials to every surface registered for it, and feeds the car's position to
// the skin shaders every frame.
class CarSkinTuning : public CarTuningComponent {
 public:
  static constexpr const char* MATRIX_WORLD_TO_CAR_POSITION = "_WorldToCarPositionMatrix";

  TuningType TargetType() const { return TuningType::skin; }
  bool IsActive() const { return _isActive; }
  Skin* CurrentSkin() const { return _currentSkin.get(); }

  void AddElement(AnotherPartTuning* element);
  void RemoveElement(AnotherPartTuning* element);
  bool TryGetCurrentSkin(Skin*& skin) const;
  void DestroyCurrentElement() { _currentSkin.reset(); }

  void LateUpdate() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return true; }

 protected:
  void Activated() override;

 private:
  void Load();
  void UpdateSkin(const SkinPtr& skin);

  bool _isActive = false;
  std::unique_ptr<Skin> _currentSkin;
  Property* _property = nullptr;
  LoadableElementCategoryData* _data = nullptr;
  std::vector<engine::Ref<AnotherPartTuning>> _skinElements;
  engine::Subscription _changed;
};

}  // namespace tarn
