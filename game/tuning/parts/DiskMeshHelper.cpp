/*
 * Gives chosen material slots of one renderer their own copies and keeps bag-driven shader
 * properties written into them. When the part is activated, each slot tracker copies its material,
 * puts the copy into the renderer and creates one property tracker per override. A property
 * tracker applies its override once and again on every change of the bag property. Disabling the
 * helper destroys the copies and drops the trackers; the part subscription stays until OnDestroy.
 */
#include "game/tuning/parts/DiskMeshHelper.h"

#include "engine/render/Renderer.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/tuning/properties/PropertyBag.h"

namespace tarn {

// ---- one property on one material ----

DiskMeshHelper::CarMaterialPropertyTracker::CarMaterialPropertyTracker(engine::MaterialPtr material,
                                                                       PropertyBag* bag,
                                                                       ICarPropertiesProvider* provider,
                                                                       CarMaterialPropertyOverride* target,
                                                                       const engine::Object* holder)
    : _material(std::move(material)),
      _target(target),
      _bag(bag),
      _propertiesProvider(provider),
      _holder(holder) {
  if (_target == nullptr || _bag == nullptr) return;
  // An override without a definition, or one whose property the bag lacks, gets no subscription
  // but is still activated and applied once below.
  if (const PropertyDefinitionPtr& definition = _target->PropertyDefinition()) {
    if (Property* property = _bag->GetProperty(*definition, _holder)) {
      _changed = property->OnVauleChanged.Subscribe([this](Property&) {
        if (_target != nullptr) _target->Apply(_material, false);
      });
    }
  }
  // Apply takes its value from the bag handed over here, so the override must be activated first.
  // Passing false asks for the bag's current value, not the one the car was set up with.
  _target->Activate(_bag, _propertiesProvider, _holder);
  _target->Apply(_material, false);
}

void DiskMeshHelper::CarMaterialPropertyTracker::Deactivate() {
  _material.reset();
  _propertiesProvider = nullptr;
  // The subscription holds the bag's event weakly: a bag already gone is fine.
  _changed.Reset();
  _bag = nullptr;
  _target = nullptr;
  _holder = nullptr;
}

// ---- one material slot ----

void DiskMeshHelper::DiskMaterialTracker::Activate(engine::MeshRenderer* target, CarTuning* root) {
  // A slot index outside the renderer's materials leaves the tracker idle: with two materials only
  // 0 and 1 are accepted.
  if (target == nullptr || _materialIndex < 0 || _materialIndex >= target->materialCount()) return;
  _root = root;
  _target = target;
  std::vector<engine::MaterialPtr> materials = target->sharedMaterials();
  const engine::MaterialPtr& shared = materials[static_cast<std::size_t>(_materialIndex)];
  if (!shared) return;
  // The car's own copy; the other slots keep the template's shared materials.
  _materialInstance = engine::Material::Copy(*shared);
  // The reference shared points at this very slot, so the copy has to be made before the slot is
  // overwritten.
  materials[static_cast<std::size_t>(_materialIndex)] = _materialInstance;
  target->SetSharedMaterials(std::move(materials));
  if (root == nullptr) return;
  // Each tracker keeps the address of its override, so _properties must not grow or shrink while
  // trackers exist.
  for (CarMaterialPropertyOverride& property : _properties)
    _trackers.push_back(std::make_unique<CarMaterialPropertyTracker>(
        _materialInstance, root->PropertyBag(), root->PropertiesProvider(), &property, root));
}

void DiskMeshHelper::DiskMaterialTracker::Deactivate() {
  _root = nullptr;
  _target = nullptr;
  // Only the copy made in Activate is destroyed; a slot that never got one skips this.
  if (_materialInstance) engine::Material::Destroy(_materialInstance);
  _materialInstance.reset();
  for (const std::unique_ptr<CarMaterialPropertyTracker>& tracker : _trackers) tracker->Deactivate();
  _trackers.clear();
}

void DiskMeshHelper::DiskMaterialTracker::Validate() {
  for (CarMaterialPropertyOverride& property : _properties) property.Validate();
}

// ---- the helper ----

void DiskMeshHelper::Validate() {
  for (DiskMaterialTracker& tracker : _availableMaterials) tracker.Validate();
}

void DiskMeshHelper::Start() {
  if (TuningPart* part = _part.Get()) _activated = part->OnActivated([this] { OnPartActivated(); });
}

void DiskMeshHelper::OnPartActivated() {
  TuningPart* part = _part.Get();
  CarTuning* root = part != nullptr ? part->Root() : nullptr;
  for (DiskMaterialTracker& tracker : _availableMaterials) tracker.Activate(_meshRenderer.Get(), root);
}

void DiskMeshHelper::OnDisable() {
  for (DiskMaterialTracker& tracker : _availableMaterials) tracker.Deactivate();
}

void DiskMeshHelper::OnDestroy() { _activated.Reset(); }

}  // namespace tarn
