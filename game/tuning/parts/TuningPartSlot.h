#pragma once

#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/tuning/CarTuningComponent.h"
#include "game/tuning/properties/Property.h"
#include "game/tuning/properties/TuningType.h"

namespace tarn {

class CarPartCategoryData;
class CarPartInfo;
class PropertyBag;
class TuningPart;

// One mount point of a car: it shows the element of its part kind that the car's bag
// selects, spawning the element's template at the element's offset, rotation and
// scale, and swaps it on every change of the selection. An element without a path is
// the catalogue's "no part".
class TuningPartSlot : public CarTuningComponent {
 public:
  TuningType _type = TuningType::spoiler;
  engine::Ref<engine::Transform> _customPoint;  // optional; else the slot's own transform
  engine::Ref<TuningPart> CurrentPart;

  TuningType Type() const { return _type; }
  engine::Transform* Point() const;
  const std::shared_ptr<CarPartCategoryData>& Data() const { return _data; }

  // Mounts the selected element; on an unknown id (logged) the category's first one.
  void Load();

  void OnDestroy() override;

 protected:
  void Activated() override;

 private:
  void DestroyCurrentPart();
  void Mount(const CarPartInfo& element);

  TypedProperty<std::int32_t>* _property = nullptr;
  // Held so the property outlives the car's own reference while the slot still listens.
  std::shared_ptr<PropertyBag> _bag;
  std::shared_ptr<CarPartCategoryData> _data;
  engine::Subscription _changed;
};

}  // namespace tarn
