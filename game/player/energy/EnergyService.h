#pragma once

#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/device/Clock.h"
#include "game/base/AnalyticsEnums.h"
#include "game/base/GameSections.h"
#include "game/base/IService.h"
#include "game/player/energy/IModeEnergySettings.h"

namespace tarn {

// Where a spend was attempted; it only selects the pop-up's analytics.
enum class ShownedType { MainMenu = 0, Race = 1, GameOverPanel = 2, UserClick = 3 };

// What the service asks of the energy pop-up (the pop-up component implements it).
class IEnergyPopUp {
 public:
  virtual ~IEnergyPopUp() = default;
  virtual void SetConfig(const EnergyServiceConfig::EnergyData& config) = 0;
  virtual void Show(ModeType mode, ShownedType source) = 0;
  virtual void Hide() = 0;
  virtual bool IsShowing() const = 0;
};

// The player's energy (shown as fuel), spent by the modes that register a cost. It
// stays inactive, letting every run through, until remote configuration has given
// the settings and a mode has registered.
class EnergyService : public IService {
  TARN_SERVICE_TYPE(EnergyService)

 public:
  static constexpr std::string_view _energyPopupPath = "Energy/[EnergyPopUp]";
  static constexpr std::string_view _lastRestoreKey = "LastRestoreTime";
  static constexpr std::string_view _currentEnergyKey = "CurrentEnergy";
  // The one stored form of the restore time: invariant UTC, whole seconds.
  static constexpr std::string_view RestoreTimeFormat = "yyyy-MM-dd'T'HH:mm:ss'Z'";
  static constexpr std::string_view MaxText = "MAX";
  static constexpr int RestorePollMilliseconds = 200;

  EnergyService();
  ~EnergyService() override;

  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  int CurrentEnergy() const { return currentEnergy; }
  int MaxEnergy() const { return careerEnergyConfig.MaxEnergy; }
  bool IsEnergyFull() const { return currentEnergy >= MaxEnergy(); }
  const std::string& StringTimeText() const { return stringTimeText; }
  bool IsActive() const { return isActive_; }
  const EnergyServiceConfig::EnergyData& energyConfig() const { return careerEnergyConfig; }

  // The first registration of a mode wins; registrations before the settings wait.
  void RegisterModeSettings(ModeType mode, std::shared_ptr<IModeEnergySettings> settings);
  bool IsEnabledInMode(ModeType mode) const;
  bool TryGetModeSettings(ModeType mode, std::shared_ptr<IModeEnergySettings>& settings) const;

  // The run gate: true when inactive or the mode costs nothing.
  bool TrySpendEnergyIfRequired(ModeType mode, ShownedType source);
  bool TryUseEnergy(int amount, ModeType mode, ShownedType source);
  bool TryUseEnergy(ModeType mode, ShownedType source) { return TryUseEnergy(1, mode, source); }
  bool CheckIfEnoughEnergy(int value) const;
  // Nothing while inactive or full; the result may exceed the maximum.
  void RestoreEnergy(int value);
  void RestoreEnergy();
  void RestoreEnergyForRewarded();

  // Every focus change of the application, as the start-up forwards it.
  virtual void OnApplicationFocusChanged(bool hasFocus);
  // After a cloud restore rewrote the store.
  void ReloadFromPrefs();

  static std::string FormatRestoreTime(const engine::DateTime& utc);
  static std::optional<engine::DateTime> ParseRestoreTime(std::string_view text);

  // Raised after every change of the current energy.
  engine::Event<> OnEnergyChanged;
  DebugLogger Logger = IService::Create<EnergyService>();

  bool isRestoring() const { return isRestoring_; }
  engine::DateTime lastRestoreTime() const { return lastRestoreTime_; }
  // The pop-up made at remote completion; null when there is none or it is gone.
  IEnergyPopUp* EnergyPopUp() const;

 private:
  void InitializeAfterRemote();
  void ClampConfig();
  void RecomputeFromPrefs();
  void Save();
  void StartRestoreLoop();
  void StopRestoreLoop();
  engine::Task<> RestoreLoop(std::stop_token token, std::uint64_t generation, std::weak_ptr<bool> alive);
  void SetCountdown(double secondsLeft);
  void HidePopUpIfShowing();

  bool isActive_ = false;
  int currentEnergy = 0;
  engine::DateTime lastRestoreTime_;
  bool isRestoring_ = false;
  std::string stringTimeText = std::string(MaxText);
  std::unique_ptr<std::stop_source> cancellationTokenSource;
  std::uint64_t loopGeneration_ = 0;
  engine::Ref<engine::Component> energyPopUp_;
  EnergyServiceConfig::EnergyData careerEnergyConfig;
  std::vector<std::pair<ModeType, std::shared_ptr<IModeEnergySettings>>> activeModes;
  std::vector<std::pair<ModeType, std::shared_ptr<IModeEnergySettings>>> pendingModes;
  bool isRemoteReady = false;
  engine::Subscription remoteSubscription_;
  // The refill loop checks it before touching a service that may be gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarn
