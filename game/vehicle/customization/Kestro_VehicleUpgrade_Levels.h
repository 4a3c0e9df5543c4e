#pragma once

#include "engine/core/Object.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_CustomizationApplier;

// A level upgrade of one car value: level L (0..5) gives lerp(default, maximum, L / 5),
// the default being the car's value when the upgrade starts. The level is kept in the
// applier's loadout; a level outside 0..5 is refused with a warning and the previous
// one stays. Each frame the maximum rises to the car's value when that is higher, so a
// stronger car is never weakened.
class Kestro_VehicleUpgrade_Level : public Kestro_Component {
 public:
  static constexpr int MaximumLevel = 5;

  engine::Ref<Kestro_CustomizationApplier> modApplier;

  int Level() const { return _level; }
  // Applies the loadout's level (the default before the upgrade has started).
  void Initialize();
  // Stores the level in the loadout, applies it and saves the loadout.
  void SetLevel(int level);

  void Start() override;
  void Update() override;

 protected:
  virtual const char* Label() const = 0;
  // The car's current value; false when the car lacks the part the upgrade changes.
  virtual bool Read(float& value) = 0;
  virtual void Write(float value) = 0;
  virtual int& LoadoutLevel(Kestro_CustomizationApplier& applier) const = 0;
  virtual float& Default() = 0;
  virtual float& Maximum() = 0;

  int _level = 0;

 private:
  Kestro_CustomizationApplier* Applier();
  bool Accepts(int level) const;
  void Apply();
  void TakeDefault();
  bool _defaultTaken = false;
};

// The engine's maximum torque (N·m).
class Kestro_VehicleUpgrade_Engine : public Kestro_VehicleUpgrade_Level {
 public:
  float defEngine = 0.0f, maxEngine = 750.0f;
  void UpgradeEngine(int level) { SetLevel(level); }
  int EngineLevel() const { return Level(); }

 protected:
  const char* Label() const override { return "engine"; }
  bool Read(float& value) override;
  void Write(float value) override;
  int& LoadoutLevel(Kestro_CustomizationApplier& applier) const override;
  float& Default() override { return defEngine; }
  float& Maximum() override { return maxEngine; }
};

// The front axle's maximum brake torque (N·m).
class Kestro_VehicleUpgrade_Brake : public Kestro_VehicleUpgrade_Level {
 public:
  float defBrake = 0.0f, maxBrake = 6000.0f;
  void UpgradeBrake(int level) { SetLevel(level); }
  int BrakeLevel() const { return Level(); }

 protected:
  const char* Label() const override { return "brake"; }
  bool Read(float& value) override;
  void Write(float value) override;
  int& LoadoutLevel(Kestro_CustomizationApplier& applier) const override;
  float& Default() override { return defBrake; }
  float& Maximum() override { return maxBrake; }
};

// The stability component's traction-helper strength.
class Kestro_VehicleUpgrade_Handling : public Kestro_VehicleUpgrade_Level {
 public:
  float defHandling = 0.0f, maxHandling = 0.4f;
  void UpgradeHandling(int level) { SetLevel(level); }
  int HandlingLevel() const { return Level(); }

 protected:
  const char* Label() const override { return "handling"; }
  bool Read(float& value) override;
  void Write(float value) override;
  int& LoadoutLevel(Kestro_CustomizationApplier& applier) const override;
  float& Default() override { return defHandling; }
  float& Maximum() override { return maxHandling; }
};

}  // namespace tarn
