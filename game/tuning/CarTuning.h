#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "game/tuning/CarTuningComponent.h"
#include "game/tuning/TuningData.h"
#include "game/tuning/properties/CarPropertiesProvider.h"

namespace tarn {

class CarRoot;
class CarSettingsDataContainer;
class DebugLogger;
class PropertyBag;
class TuningPart;

// Turns a car's key and the player's choices into the car as shown: it builds the
// car's bag, decides where its values come from (the local save, or the owner's
// broadcast for another player's car) and activates the car's tuning components and
// parts, which follow the bag.
class CarTuning : public engine::Component {
 public:
  engine::Ref<CarRoot> carRoot;
  TuningData tuningData;
  engine::Ref<CarSettingsDataContainer> _settingsDataContainer;
  std::vector<engine::Ref<TuningPart>> _parts;
  std::vector<engine::Ref<CarTuningComponent>> _tunings;
  bool _spawnTuningWithView = false;

  // The logger tagged "CarTuning"; the view loader and the reward code log through it too.
  static DebugLogger& Logger();

  // Fills `_tunings` and `_parts` from the car's hierarchy and takes the settings
  // container of the same object; run by the template builders, not during play.
  void CollectFromHierarchy();

  // Builds the bag, once: catalogue defaults, then (local car) the saved values and
  // the physics settings record.
  void Activate(bool isLocalPlayer);
  // Creates the provider and activates the components, then the parts; once, and
  // only after Activate.
  void Initialize();
  // The view's parts were added; a tuning that waits for its view initialises here.
  void OnViewSpawned();

  void AddPart(TuningPart* part);
  void RemovePart(TuningPart* part);

  // The first component that is a T and passes `predicate` (none accepts every T).
  template <class T>
  bool TryGetTuning(T*& result, const std::function<bool(T&)>& predicate = {}) const {
    for (const engine::Ref<CarTuningComponent>& entry : _tunings) {
      auto* typed = dynamic_cast<T*>(entry.Get());
      if (typed != nullptr && (!predicate || predicate(*typed))) {
        result = typed;
        return true;
      }
    }
    result = nullptr;
    return false;
  }

  tarn::PropertyBag* PropertyBag() const { return _propertyBag.get(); }
  const std::shared_ptr<tarn::PropertyBag>& SharedPropertyBag() const { return _propertyBag; }
  bool IsLocalPlayer() const { return _isLocalPlayer; }
  bool IsActivated() const { return _isActivated; }
  bool IsInitialized() const { return _isInitialized; }
  ICarPropertiesProvider* PropertiesProvider() const { return _propertiesProvider.get(); }

  void Awake() override;
  void OnDestroy() override;

  bool WantsFrameCallbacks() const override { return false; }

 private:
  void TryUnloadAssets();

  std::shared_ptr<tarn::PropertyBag> _propertyBag;
  std::unique_ptr<ICarPropertiesProvider> _propertiesProvider;
  bool _isLocalPlayer = false;
  bool _isActivated = false;
  bool _isInitialized = false;
};

}  // namespace tarn
