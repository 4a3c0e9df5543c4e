#pragma once

// One hunting scene's duel: it waits, asks for a bot some way ahead of the player, starts
// the duel when the player stays near it, runs the duel's rule and moves the difficulty
// ladder by each result. The scene's manager loads the bot and shows the screens.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/json/Fields.h"
#include "game/base/AnalyticsEnums.h"
#include "game/modes/hunting/HuntingBotData.h"
#include "game/modes/hunting/HuntingBotsPath.h"

namespace tarn::engine {
struct Template;
}  // namespace tarn::engine

namespace tarn {

class HuntingBot;
class HuntingProgressModel;
class IHuntUIstrategy;
class LineTrafficManager;

// One car's health in a damage duel.
class HuntingHealthBar {
 public:
  engine::Event<float, float> OnHealthChanged;  // current, maximum
  engine::Ref<engine::Transform> Target;
  float CurrentHealth = 0;
  float MaxHealth = 0;
  float DamageTick = 0;
  bool IsBot = false;

  void TakeDamage(float amount);
  bool IsLoose() const { return CurrentHealth <= 0.0f; }
};

// The results in a row, stored as {"wins":n,"loses":n}.
struct DiferenceDifficulty {
  int wins = 0;
  int loses = 0;
  TARN_FIELDS(wins, loses)

  void Win() {
    ++wins;
    loses = 0;
  }
  void Lose() {
    ++loses;
    wins = 0;
  }
  void Reset() { wins = loses = 0; }
  int Wins() const { return wins; }
  int Loses() const { return loses; }
};

// A duel's rule.
class IHuntLogic {
 public:
  virtual ~IHuntLogic() = default;
  virtual void Prepare() = 0;
  virtual void Process(float deltaTime) = 0;
};

// The car that falls behind by more than the data's distance loses health; the first at
// zero loses the duel.
class DamageHuntStrategy : public IHuntLogic {
 public:
  explicit DamageHuntStrategy(HuntingProgressModel* model) : _model(model) {}
  void Prepare() override;
  void Process(float deltaTime) override;

 private:
  HuntingProgressModel* _model;
};

// The duel ends once the gap exceeds the data's distance: the leader wins.
class DistanceHuntStrategy : public IHuntLogic {
 public:
  explicit DistanceHuntStrategy(HuntingProgressModel* model) : _model(model) {}
  void Prepare() override {}
  void Process(float deltaTime) override;

 private:
  HuntingProgressModel* _model;
};

class HuntingProgressModel {
 public:
  using HuntingFinishVariant = HuntingAnalytic::HuntingFinishVariant;
  static constexpr float DuelStartSpeed = 20.0f;  // m/s

  HuntingProgressModel(std::vector<HuntingBotData> datas, HuntingBotsPath paths, engine::Transform* player,
                       LineTrafficManager* traffic);
  ~HuntingProgressModel();
  HuntingProgressModel(const HuntingProgressModel&) = delete;
  HuntingProgressModel& operator=(const HuntingProgressModel&) = delete;

  engine::Event<float, bool> OnPreHuntProgressChanged;  // progress, visible
  engine::Event<const std::string&> OnSpawnBot;         // template path
  engine::Event<> OnHuntStart;
  engine::Event<> OnCompleted;
  engine::Event<> OnFailed;
  engine::Event<HuntingFinishVariant> OnExit;

  void Tick(float deltaTime);
  // Creates the bot from its loaded template on a random lane ahead of the player.
  void SetCurrentBot(const engine::Template& botTemplate);
  void StartHunting();
  void PlayerWin();
  void PlayerFailed();
  void PlayerExit(HuntingFinishVariant variant);
  void RaceFinish();
  void GetRandomData();
  void CreateHealthBars();
  void DestroyBot();
  void BotAISpawn(float deltaTime);
  void SpawnBot();
  void LoadDifficultyCounter();
  void SaveDifficultyCounter();
  void SaveDifficulty(bool up);
  tarn::Difficulty Difficulty() const { return _difficulty; }

  const HuntingBotData* CurrentHuntingBotData() const { return _hasData ? &_currentData : nullptr; }
  HuntingBot* CurrentBot() const { return _currentBot.Get(); }
  engine::Transform* PlayerPosition() const { return _player.Get(); }
  HuntingHealthBar* PlayerHealthBar() const { return _playerHealthBar.get(); }
  HuntingHealthBar* BotHealthBar() const { return _botHealthBar.get(); }
  const std::shared_ptr<IHuntUIstrategy>& CurrentUIstrategy() const { return _currentUIstrategy; }
  bool IsHunting() const { return _isHunting; }
  bool IsBotSpawned() const { return _isBotSpawned; }
  HuntingFinishVariant FinishVariant() const { return huntingFinishVariant; }
  const DiferenceDifficulty& DifficultyCounter() const { return _difficultyCounter; }

  static constexpr std::string_view DifficultyCounterKey = "HuntingDifficultyCounter";
  static constexpr std::string_view DifficultyKey = "HuntingDifficulty";
  static constexpr int ChangeDifficultyOffset = 2;    // results in a row that move the level
  static constexpr float DistanceToDestroyCar = 300;  // m a waiting bot may fall away

 private:
  void StartTrigger(float deltaTime);
  void LeaveZone();
  int StoredLevel(int fallback) const;

  std::vector<HuntingBotData> _datas;
  engine::Ref<LineTrafficManager> _lineTrafficManager;
  bool _isHunting = false;
  bool _isBotSpawned = false;
  float _timeToStartSpawnBot = 0;
  float _timeToStartHunting = 0;
  tarn::Difficulty _difficulty = tarn::Difficulty::Story;
  HuntingBotData _currentData;
  bool _hasData = false;
  engine::Ref<HuntingBot> _currentBot;
  engine::Ref<engine::Transform> _player;
  std::unique_ptr<HuntingHealthBar> _playerHealthBar;
  std::unique_ptr<HuntingHealthBar> _botHealthBar;
  std::shared_ptr<IHuntUIstrategy> _currentUIstrategy;
  std::shared_ptr<IHuntLogic> _currentStrategy;  // shared: a result replaces it inside its own Process
  bool _isInPreparationZone = false;
  HuntingBotsPath _huntingBotsPath;
  DiferenceDifficulty _difficultyCounter;
  bool _counterLoaded = false;
  HuntingFinishVariant huntingFinishVariant = HuntingFinishVariant::None;
};

}  // namespace tarn
