#pragma once

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "game/tuning/parts/CarMaterialPropertyOverride.h"

namespace tarn::engine {
class MeshRenderer;
}

namespace tarn {

class CarTuning;
class ICarPropertiesProvider;
class PropertyBag;
class TuningPart;

// Paints a rims instance's disc from the car's rims colours and material values.
// When its part is attached to a car, each tracked material slot of the renderer gets
// a copy of its own (the template's shared materials are never written) that follows
// the bag's values; disabling the helper drops the copies.
class DiskMeshHelper : public engine::Component {
 public:
  // Keeps one bag property applied to one material.
  class CarMaterialPropertyTracker {
   public:
    CarMaterialPropertyTracker(engine::MaterialPtr material, PropertyBag* bag,
                               ICarPropertiesProvider* provider, CarMaterialPropertyOverride* target,
                               const engine::Object* holder);
    void Deactivate();

   private:
    engine::MaterialPtr _material;
    CarMaterialPropertyOverride* _target = nullptr;
    PropertyBag* _bag = nullptr;
    ICarPropertiesProvider* _propertiesProvider = nullptr;
    const engine::Object* _holder = nullptr;
    engine::Subscription _changed;
  };

  // One material slot of the disc and the overrides that paint it.
  class DiskMaterialTracker {
   public:
    int _materialIndex = 0;
    std::vector<CarMaterialPropertyOverride> _properties;

    DiskMaterialTracker() = default;
    DiskMaterialTracker(int materialIndex, std::vector<CarMaterialPropertyOverride> properties)
        : _materialIndex(materialIndex), _properties(std::move(properties)) {}

    // A missing renderer or slot leaves the tracker inactive, silently.
    void Activate(engine::MeshRenderer* target, CarTuning* root);
    void Deactivate();
    bool IsActive() const { return _materialInstance != nullptr; }
    const engine::MaterialPtr& MaterialInstance() const { return _materialInstance; }
    void Validate();

   private:
    engine::MaterialPtr _materialInstance;
    engine::Ref<CarTuning> _root;
    engine::Ref<engine::MeshRenderer> _target;
    std::vector<std::unique_ptr<CarMaterialPropertyTracker>> _trackers;
  };

  engine::Ref<TuningPart> _part;
  engine::Ref<engine::MeshRenderer> _meshRenderer;
  std::vector<DiskMaterialTracker> _availableMaterials;

  int MaterialsCount() const { return static_cast<int>(_availableMaterials.size()); }
  // The authoring check: every override keeps a default of its definition's kind.
  void Validate();

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnPartActivated();

  engine::Subscription _activated;
};

}  // namespace tarn
