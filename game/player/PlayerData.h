#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/player/rewards/CurrencyService.h"

namespace tarn::engine::ui {
class RichText;
}

namespace tarn {

// What game code calls to add, spend or read money; as a scene component it also
// shows the balances on the main screen.
class PlayerData : public engine::Component {
 public:
  static constexpr int DebugMoneyGift = 500000000;

  // The live component, or null.
  static PlayerData* Instance();
  static int Money();
  static int Puzzle();
  static void AddMoney(int amount);
  // Mirrors the balance whether or not the spend succeeded.
  static void RemoveMoney(int amount);
  static bool TrySpendMoney(int amount);
  static void UpdatePuzzle();
  void AddMoney() { AddMoney(DebugMoneyGift); }

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  int money = 0;
  int puzzle = 0;
  engine::Ref<engine::ui::RichText> moneyText;
  engine::Ref<engine::ui::RichText> moneySecondText;
  engine::Ref<engine::GameObject> puzzleObject;
  engine::Ref<engine::ui::RichText> puzzleText;

  static constexpr CurrencyType moneyType = CurrencyType::Money;
  static constexpr CurrencyType puzzleType = CurrencyType::Puzzle;

 private:
  static CurrencyService* Service();
  static void MirrorMoney();
  void OnCurrencyChanged(CurrencyType type);
  void RefreshMoneyTexts();
  void RefreshPuzzleText();

  engine::Subscription _currencySubscription;
};

}  // namespace tarn
