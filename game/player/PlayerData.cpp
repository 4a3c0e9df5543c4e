/*
 * Changes money through the currency service and copies the resulting balances to
 * AdditionalParamsService. The static calls work without a scene component: reads prefer the live
 * component's fields and otherwise fall back to those copies. While enabled, the component listens
 * for currency changes, reads the new balance from the service, and updates its fields, the copies
 * and the labels.
 */
#include "game/player/PlayerData.h"

#include "engine/core/Application.h"
#include "engine/text/Format.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/tuning/ui/GarageTutorial.h"

namespace tarn {

namespace {

struct PlayerDataStatics {
  engine::Ref<PlayerData> instance;
};

PlayerDataStatics& State() { return engine::Statics<PlayerDataStatics>(); }

// A label that is unassigned or already destroyed is skipped, so a scene may show only some of the
// balances.
void SetIfPresent(const engine::Ref<engine::ui::RichText>& text, int value) {
  if (engine::ui::RichText* label = text.Get()) label->SetText(engine::FormatN0(value));
}

}  // namespace

PlayerData* PlayerData::Instance() { return State().instance.Get(); }

// Looked up each time rather than cached: a registry lookup is cheap, and a cached
// pointer would outlive the service at shutdown.
CurrencyService* PlayerData::Service() { return ServiceContext::CurrencyService(); }

int PlayerData::Money() {
  // The live field is filled by Start and by change events, so it takes precedence over the mirror
  // as soon as Awake has registered the component.
  if (PlayerData* live = Instance()) return live->money;
  return AdditionalParamsService::Money();
}

int PlayerData::Puzzle() {
  if (PlayerData* live = Instance()) return live->puzzle;
  return AdditionalParamsService::Puzzle();
}

void PlayerData::MirrorMoney() {
  // Without a service the last mirrored amount stays, unlike UpdatePuzzle, which then writes 0.
  if (CurrencyService* service = Service())
    AdditionalParamsService::SetMoney(service->GetCurrencyAmount(moneyType));
}

void PlayerData::AddMoney(int amount) {
  CurrencyService* service = Service();
  if (service == nullptr) return;
  service->AddCurrency(moneyType, amount);
  MirrorMoney();
}

// The garage tutorial's notice of a spend is added with the tutorial itself.
void PlayerData::RemoveMoney(int amount) {
  CurrencyService* service = Service();
  if (service == nullptr) return;
  // The outcome is kept so that the mirror is written first, and the tutorial hears only of spends
  // that succeeded. A spend of 0 can succeed but is not reported.
  const bool spent = service->TryToSubstractCurrency(moneyType, amount);
  MirrorMoney();
  if (spent && amount > 0) TuningUI::Tutorial::GarageTutorial::OnMoneySpent();
}

bool PlayerData::TrySpendMoney(int amount) {
  CurrencyService* service = Service();
  // False means either no service or a refused spend. Neither touches the mirror, as the && stops
  // before the call when the service is null.
  if (service == nullptr || !service->TryToSubstractCurrency(moneyType, amount)) return false;
  MirrorMoney();
  if (amount > 0) TuningUI::Tutorial::GarageTutorial::OnMoneySpent();
  return true;
}

void PlayerData::UpdatePuzzle() {
  CurrencyService* service = Service();
  const int balance = service != nullptr ? service->GetCurrencyAmount(puzzleType) : 0;
  AdditionalParamsService::SetPuzzle(balance);
  if (PlayerData* live = Instance()) {
    live->puzzle = balance;
    live->RefreshPuzzleText();
  }
}

void PlayerData::Awake() { State().instance = this; }

void PlayerData::OnEnable() {
  // Paired with OnDisable, which ends the subscription, so the captured this is not called on a
  // disabled component.
  if (CurrencyService* service = Service())
    _currencySubscription =
        service->CurrencyChanged.Subscribe([this](CurrencyType type) { OnCurrencyChanged(type); });
}

void PlayerData::OnDisable() { _currencySubscription.Reset(); }

void PlayerData::OnDestroy() {
  // When a new scene's component has registered first, the old one's destruction must not clear
  // it.
  if (State().instance.Get() == this) State().instance = nullptr;
}

void PlayerData::Start() {
  CurrencyService* service = Service();
  // Events only announce later changes, so the opening balances have to be read here.
  money = service != nullptr ? service->GetCurrencyAmount(moneyType) : 0;
  // Where the puzzle currency is not valid, its counter is hidden and the field is left alone.
  const bool hasPuzzle = service != nullptr && service->IsCurrencyValid(puzzleType);
  if (engine::GameObject* counter = puzzleObject.Get()) counter->SetActive(hasPuzzle);
  if (hasPuzzle) {
    puzzle = service->GetCurrencyAmount(puzzleType);
    RefreshPuzzleText();
  }
  RefreshMoneyTexts();
}

void PlayerData::OnCurrencyChanged(CurrencyType type) {
  // The event carries only the type, so the amount is read again from the service. Types other
  // than money and puzzle are ignored.
  CurrencyService* service = Service();
  if (service == nullptr) return;
  if (type == moneyType) {
    money = service->GetCurrencyAmount(moneyType);
    RefreshMoneyTexts();
    AdditionalParamsService::SetMoney(money);
  } else if (type == puzzleType) {
    puzzle = service->GetCurrencyAmount(puzzleType);
    AdditionalParamsService::SetPuzzle(puzzle);
    RefreshPuzzleText();
  }
}

void PlayerData::RefreshMoneyTexts() {
  SetIfPresent(moneyText, money);
  SetIfPresent(moneySecondText, money);
}

void PlayerData::RefreshPuzzleText() { SetIfPresent(puzzleText, puzzle); }

}  // namespace tarn
