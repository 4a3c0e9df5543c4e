/*
 * Keeps one balance per currency type and plays a sound when money is added or spent. Prepare
 * creates the Money entry from AdditionalParamsService; other types are added with
 * AddCurrencyType. Both methods that change a balance follow one order: set the amount, play the
 * sound, then announce the change, so that whoever is told reads the balance already set.
 */
#include "game/player/CurrencyService.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "game/core/AdditionalParamsService.h"
#include "game/core/ServiceResources.h"
#include "game/player/CameraSound.h"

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

}  // namespace

void Currency::Sound(const engine::AudioClipPtr& clip, float volume) {
  if (type_ != CurrencyType::Money) return;
  // A new sound is skipped while the last one still plays, so quick changes in a row do not stack
  // up.
  if (engine::AudioSource* previous = clickSound.Get(); previous != nullptr && previous->isPlaying()) return;
  if (engine::AudioSource* source = PlayOnMainCamera(clip, volume)) clickSound = source;
}

void CurrencyService::Prepare() { BuildMoneyOnly(); }
void CurrencyService::Initialize() {}
void CurrencyService::Dispose() {}

void CurrencyService::BuildMoneyOnly() {
  // Types added later are dropped too, so after ReloadFromParams they must be added again.
  currencies.clear();
  currencies.emplace(CurrencyType::Money,
                     std::make_unique<Currency>(CurrencyType::Money, AdditionalParamsService::Money()));
}

void CurrencyService::AddCurrency(CurrencyType type, int amount) {
  auto it = currencies.find(type);
  if (it == currencies.end()) return;
  it->second->SetAmount(it->second->Amount() + amount);
  it->second->Sound(AddMoneyClip(), AddSoundVolume);
  CurrencyChanged(type);
}

bool CurrencyService::TryToSubstractCurrency(CurrencyType type, int amount) {
  auto it = currencies.find(type);
  // The whole amount must be covered: asking 150 of a balance of 100 returns false with no change,
  // sound or notice.
  if (it == currencies.end() || it->second->Amount() < amount) return false;
  it->second->SetAmount(std::max(0, it->second->Amount() - amount));
  it->second->Sound(LessMoneyClip(), SpendSoundVolume);
  CurrencyChanged(type);
  return true;
}

int CurrencyService::GetCurrencyAmount(CurrencyType type) const {
  auto it = currencies.find(type);
  // An unknown type reads as 0, just like an empty balance; IsCurrencyValid tells them apart.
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
