#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/tuning/CarTuningComponent.h"

namespace tarn {

class Property;
class WheelSetter;
struct TuningData;

// The car's stance: tyre model and diameter, per-axle wheel scale (and the physical
// radius that follows it), width, offset, suspension distance and camber, taken from
// the bag and followed on every change. Left and right wheels of an axle always share
// their values. The wheels stay hidden until the car's tuning activates this.
class CarStanceTuning : public CarTuningComponent {
 public:
  static constexpr float MaxSuspensionDistance = 0.2F;  // m
  static constexpr float WheelScaleStep = 0.1F;         // either side of the stock scale
  static constexpr float DefaultWheelScale = 1.0F;

  // Front left, front right, rear left, rear right.
  std::vector<engine::Ref<WheelSetter>> _wheels;

  // The car's catalogue default of a wheel-scale property; 1 without one.
  static float GetStockWheelScale(const TuningData* tuningData, std::string_view propertyID);
  // `value` within stock minus and plus WheelScaleStep.
  static float ClampWheelScale(const TuningData* tuningData, std::string_view propertyID, float value);

  void Awake() override;
  void OnDestroy() override;

 protected:
  void Activated() override;

 private:
  // One axle's five values.
  class StanceTuningHandler {
   public:
    bool isFront = false;
    Property* camberProperty = nullptr;
    Property* widthProperty = nullptr;
    Property* suspensionProperty = nullptr;
    Property* exitProperty = nullptr;
    Property* scaleProperty = nullptr;
    CarStanceTuning* controller = nullptr;
    const std::vector<engine::Ref<WheelSetter>>* wheels = nullptr;

    StanceTuningHandler(CarStanceTuning& owner, bool front);
    void Load();
    void Release();

    void UpdateWidth(float value);
    void UpdateScale(float value);
    void UpdateExit(float value);
    void UpdateSuspension(float value);
    void UpdateCamber(float value);

   private:
    using Update = void (StanceTuningHandler::*)(float);
    void Run(Update update, float value, const Property& source);
    WheelSetter* Wheel(int slot) const;  // 0 the axle's first wheel, 1 its second
    std::vector<engine::Subscription> _subscriptions;
  };

  void UpdateDiameter(int value);
  WheelSetter* WheelAt(std::size_t index) const;
  Property* BagProperty(std::string_view id);

  Property* _diameterProperty = nullptr;
  engine::Subscription _diameterChanged;
  std::unique_ptr<StanceTuningHandler> _frontStance;
  std::unique_ptr<StanceTuningHandler> _rearStance;
};

}  // namespace tarn
