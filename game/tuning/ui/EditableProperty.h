#pragma once

#include <cmath>
#include <functional>
#include <string_view>
#include <type_traits>

#include "engine/core/Object.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/properties/Property.h"

namespace tarn::TuningUI {

// Slider values step in single precision, so a step up and back lands a few ulps off
// the saved value; within this they count as unchanged.
inline constexpr float SliderTolerance = 1e-4F;

inline bool SameSliderValue(float a, float b) { return std::fabs(a - b) <= SliderTolerance; }

// One property of the car's bag under edit: the value it had when made or last saved,
// and the live value the car shows.
template <PropertyValueKind T>
class EditableProperty {
 public:
  using EqualityCheck = std::function<bool(const T&, const T&)>;

  EditableProperty(TypedProperty<T>* property, const engine::Object* holder)
      : EditableProperty(property, DefaultEquality(), holder) {}
  EditableProperty(TypedProperty<T>* property, EqualityCheck equalityCheck, const engine::Object* holder)
      : Property(property),
        // Read before the holder is stored, so without a requester.
        DefaultValue(property != nullptr ? property->template GetValue<T>() : T{}),
        _holder(holder),
        _equalityCheck(std::move(equalityCheck)) {}
  EditableProperty(const EditableProperty&) = delete;
  EditableProperty& operator=(const EditableProperty&) = delete;

  TypedProperty<T>* Property = nullptr;
  T DefaultValue{};

  T CurrentValue() const { return Property != nullptr ? Property->template GetValue<T>(_holder) : T{}; }
  // The car shows it at once: the write notifies the bag's listeners.
  void SetCurrentValue(T value) {
    if (Property != nullptr) Property->template SetValue<T>(value, _holder);
  }
  bool IsModified() const { return !_equalityCheck(DefaultValue, CurrentValue()); }

  void Save(std::string_view carID) {
    DefaultValue = CurrentValue();
    if (Property != nullptr) CarTuningsHelper::SaveCarProperty<T>(carID, Property->ID(), DefaultValue);
  }
  void Revert() {
    if (Property != nullptr) Property->template SetValue<T>(DefaultValue);
  }
  void Dispose() {
    _holder = nullptr;
    Property = nullptr;
    DefaultValue = T{};
  }

 private:
  // Floats are slider values: they compare within the slider tolerance.
  static EqualityCheck DefaultEquality() {
    if constexpr (std::is_same_v<T, float>) {
      return [](const float& a, const float& b) { return SameSliderValue(a, b); };
    } else {
      // Exact: colours compare all four components, not within the engine's distance.
      return [](const T& a, const T& b) {
        if constexpr (std::is_same_v<T, engine::Color>) {
          return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        } else {
          return a == b;
        }
      };
    }
  }

  const engine::Object* _holder = nullptr;
  EqualityCheck _equalityCheck;
};

}  // namespace tarn::TuningUI
