/*
 * Keeps one balance per registered currency type in a map and announces each change. Prepare fills
 * the map with money alone; other types exist only after AddCurrencyType. Adding and spending
 * follow the same path: find the type, store the new balance, play the sound, then raise
 * CurrencyChanged, so listeners already read the new amount.
 */
#include "game/player/rewards/CurrencyService.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceResources.h"
#include "game/player/cars/CameraSound.h"

namespace tarn {

namespace {

engine::AudioClipPtr AddMoneyClip() {
  ServiceResources* resources = ServiceResources::Instance();
  return resources != nullptr ? resources->AddMoneySound : nullptr;
}

engine::AudioClipPtr LessMoneyClip() {
  ServiceResources* resources = ServiceResources::Instance();
  return resources != nullptr ? resources->LessMoneySound : nullptr;
}

// Balances are ints, but a sum of two ints may not be: a large gift on a large balance
// would wrap to a negative one. Computed wide, then held at the int limits.
int Saturated(std::int64_t value) {
  // For example, 2147483000 + 1000 is 2147484000 in 64 bits and is held at 2147483647.
  return static_cast<int>(
      std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

void Currency::Sound(const engine::AudioClipPtr& clip, float volume) {
  if (type_ != CurrencyType::Money) return;
  // Gains and spends share this one source, so a spend made while the gain sound still plays is
  // silent.
  if (engine::AudioSource* previous = clickSound.Get(); previous != nullptr && previous->isPlaying()) return;
  if (engine::AudioSource* source = PlayOnMainCamera(clip, volume)) clickSound = source;
}

void CurrencyService::Prepare() { BuildMoneyOnly(); }
void CurrencyService::Initialize() {}
void CurrencyService::Dispose() {}

void CurrencyService::BuildMoneyOnly() {
  // Drops the other currencies too, with their balances; they must be registered again after a
  // reload.
  currencies.clear();
  currencies.emplace(CurrencyType::Money,
                     std::make_unique<Currency>(CurrencyType::Money, AdditionalParamsService::Money()));
}

void CurrencyService::AddCurrency(CurrencyType type, int amount) {
  auto it = currencies.find(type);
  if (it == currencies.end()) return;
  it->second->SetAmount(Saturated(std::int64_t{it->second->Amount()} + amount));
  it->second->Sound(AddMoneyClip(), AddSoundVolume);
  CurrencyChanged(type);
}

bool CurrencyService::TryToSubstractCurrency(CurrencyType type, int amount) {
  auto it = currencies.find(type);
  // The whole amount or nothing: with a balance of 50, spending 80 fails and leaves 50, while
  // spending 50 succeeds and leaves 0.
  if (it == currencies.end() || it->second->Amount() < amount) return false;
  // A negative amount raises the balance, so the difference is held at the limits too.
  it->second->SetAmount(Saturated(std::max<std::int64_t>(0, std::int64_t{it->second->Amount()} - amount)));
  it->second->Sound(LessMoneyClip(), SpendSoundVolume);
  CurrencyChanged(type);
  return true;
}

int CurrencyService::GetCurrencyAmount(CurrencyType type) const {
  auto it = currencies.find(type);
  // An unregistered type reads as 0, just like an empty balance; IsCurrencyValid tells them apart.
  return it == currencies.end() ? 0 : it->second->Amount();
}

bool CurrencyService::IsCurrencyValid(CurrencyType type) const { return currencies.contains(type); }

void CurrencyService::AddCurrencyType(CurrencyType type, int defaultCount) {
  // A type already present keeps its balance, and defaultCount is ignored.
  if (!currencies.contains(type)) currencies.emplace(type, std::make_unique<Currency>(type, defaultCount));
}

void CurrencyService::RemoveCurrencyType(CurrencyType type) { currencies.erase(type); }

void CurrencyService::ReloadFromParams() {
  BuildMoneyOnly();
  CurrencyChanged(CurrencyType::Money);
}

}  // namespace tarn
