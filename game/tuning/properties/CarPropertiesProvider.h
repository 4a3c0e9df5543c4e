#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "game/tuning/properties/PropertyBag.h"

namespace tarn {

// Where a car's shown values come from: what it had when it was set up (saved for
// the player's car, catalogue defaults and the owner's broadcast for another
// player's), and what its bag holds now.
class ICarPropertiesProvider {
 public:
  virtual ~ICarPropertiesProvider() = default;

  template <PropertyValueKind T>
  bool TryGetInitialValue(std::string_view propertyID, T& value) const {
    PropertyValue boxed;
    if (!TryGetInitialBoxed(propertyID, ValueTypeOf<T>(), boxed) || !std::holds_alternative<T>(boxed)) {
      value = T{};
      return false;
    }
    value = std::get<T>(boxed);
    return true;
  }
  template <PropertyValueKind T>
  T GetProperty(std::string_view propertyID) const {
    Property* property = Bag().GetProperty(propertyID, Holder());
    return property != nullptr ? property->GetValue<T>(Holder()) : T{};
  }

 protected:
  virtual bool TryGetInitialBoxed(std::string_view propertyID, PropertyValueType type,
                                  PropertyValue& value) const = 0;
  virtual PropertyBag& Bag() const = 0;
  virtual const engine::Object* Holder() const = 0;
};

// The player's own car: initial values are the car's saved ones.
class LocalPlayerPropertiesProvider final : public ICarPropertiesProvider {
 public:
  LocalPlayerPropertiesProvider(std::string carID, std::shared_ptr<PropertyBag> bag,
                                const engine::Object* holder)
      : _carID(std::move(carID)), _bag(std::move(bag)), _holder(holder) {}

 protected:
  bool TryGetInitialBoxed(std::string_view propertyID, PropertyValueType type,
                          PropertyValue& value) const override;
  PropertyBag& Bag() const override { return *_bag; }
  const engine::Object* Holder() const override { return _holder; }

 private:
  std::string _carID;
  std::shared_ptr<PropertyBag> _bag;
  const engine::Object* _holder;
};

// Another player's car: initial values are those in the bag when the car was set up
// (its catalogue defaults and its owner's broadcast).
class RemotePlayerPropertiesProvider final : public ICarPropertiesProvider {
 public:
  RemotePlayerPropertiesProvider(std::shared_ptr<PropertyBag> bag, const engine::Object* holder);

 protected:
  bool TryGetInitialBoxed(std::string_view propertyID, PropertyValueType type,
                          PropertyValue& value) const override;
  PropertyBag& Bag() const override { return *_bag; }
  const engine::Object* Holder() const override { return _holder; }

 private:
  std::shared_ptr<PropertyBag> _bag;
  const engine::Object* _holder;
  std::set<std::string, std::less<>> _initialProperties;
};

}  // namespace tarn
