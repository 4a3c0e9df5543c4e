#pragma once

#include <map>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/base/IService.h"

namespace tarn::engine {
class AudioSource;
}

namespace tarn {

enum class CurrencyType { Money = 0, Puzzle = 1 };

class ICurrency {
 public:
  virtual ~ICurrency() = default;
  virtual CurrencyType Type() const = 0;
  virtual int Amount() const = 0;
  virtual void SetAmount(int amount) = 0;
  // Only money is heard; a sound is skipped while the previous one still plays.
  virtual void Sound(const engine::AudioClipPtr& clip, float volume) = 0;
};

class Currency : public ICurrency {
 public:
  Currency(CurrencyType type, int amount) : amount_(amount), type_(type) {}
  CurrencyType Type() const override { return type_; }
  int Amount() const override { return amount_; }
  void SetAmount(int amount) override { amount_ = amount; }
  void Sound(const engine::AudioClipPtr& clip, float volume) override;

  engine::Ref<engine::AudioSource> clickSound;

 private:
  int amount_ = 0;
  CurrencyType type_ = CurrencyType::Money;
};

// The player's balances. Money starts from, and is persisted through, the player
// parameters; this service never writes the store itself.
class CurrencyService : public IService {
  TARN_SERVICE_TYPE(CurrencyService)

 public:
  static constexpr float AddSoundVolume = 0.7F;
  static constexpr float SpendSoundVolume = 0.5F;

  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // A negative amount lowers the balance; the result is held at the int limits instead
  // of wrapping. Unregistered types are ignored.
  void AddCurrency(CurrencyType type, int amount);
  // False, changing nothing, when the type is unregistered or the balance is short.
  bool TryToSubstractCurrency(CurrencyType type, int amount);
  int GetCurrencyAmount(CurrencyType type) const;
  bool IsCurrencyValid(CurrencyType type) const;
  void AddCurrencyType(CurrencyType type, int defaultCount);
  void RemoveCurrencyType(CurrencyType type);
  // After a cloud restore: money again from the player parameters.
  void ReloadFromParams();

  engine::Event<CurrencyType> CurrencyChanged;
  std::map<CurrencyType, std::unique_ptr<ICurrency>> currencies;
  DebugLogger Logger = IService::Create<CurrencyService>();

 private:
  void BuildMoneyOnly();
};

}  // namespace tarn
