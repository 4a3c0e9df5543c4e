#pragma once

namespace tarn {

// The energy one run of a mode costs.
class IModeEnergySettings {
 public:
  virtual ~IModeEnergySettings() = default;
  virtual int CostPerRun() const = 0;
};

class BaseModeEnergySettings : public IModeEnergySettings {
 public:
  explicit BaseModeEnergySettings(int costPerRun) : costPerRun_(costPerRun) {}
  int CostPerRun() const override { return costPerRun_; }

 private:
  int costPerRun_ = 0;
};

}  // namespace tarn
