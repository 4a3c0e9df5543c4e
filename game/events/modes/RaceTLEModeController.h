#pragma once

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/tween/Tween.h"
#include "game/events/TLEModeController.h"
#include "game/events/TleConfigs.h"
#include "game/events/modes/RaceTLEPlayer.h"

namespace tarn {

class RaceTLEUIController;
class Tarn_PlayerHandler;
class LineTrafficManager;
class Linker;
struct TLERaceBalance;

// The race event: an elimination race of the player and N bots along the straight
// road. At each of N checkpoints the last racer through is out; the player wins by
// passing the last one first. The place pays the event points, and wins and losses
// in a row move the difficulty tier of the next race.
class RaceTLEModeController : public TLEModeBase {
 public:
  static constexpr const char* KEY_ADDITIONAL_DIFFICULTY = "additionalDifficulty";
  static constexpr const char* KEY_WINS_STREAK = "winsStreak";
  static constexpr const char* KEY_LOSE_STREAK = "loseStreak";
  static constexpr int MaxDifficulty = 5;
  static constexpr float CountdownSeconds = 3;        // s of real time before the start
  static constexpr float TimeScaleRamp = 1;           // s of real time from a frozen world to full speed
  static constexpr float OpponentSpawnHeight = 0.3F;  // m

  engine::Ref<RaceTLEUIController> _uiController;
  engine::Ref<engine::GameObject> _debugDifficultyText;
  std::vector<engine::Ref<engine::GameObject>> _sceneObjectsToActivate;
  std::vector<engine::Ref<engine::GameObject>> _sceneObjectsToDeactivate;

  void OnPlayerCrashed() override;
  void OnPlayerExit() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void Prepare() override;
  bool ValidateConfig(const ITLEModeConfig* config) override;
  bool ValidateData(ITLE* data) override;
  void StopUpdate();

  // Read by the HUD, the tests and the runner.
  const StageSettings& CurrentStage() const { return _currentStageSettings; }
  int CurrentDifficultyIndex() const { return _currentDifficultyIndex; }
  const std::vector<engine::Ref<RaceTLEPlayer>>& Players() const { return _players; }
  const std::vector<engine::Ref<Checkpoint>>& Checkpoints() const { return _checkpoints; }
  RaceTLEPlayer* PlayerCar() const { return _playerCar.Get(); }
  bool IsGameOver() const { return _isGameOver; }
  float InitialPosition() const { return _initialPosition; }
  float TargetPosition() const { return _targetPosition; }
  // The player's place, 0 first; -1 before the end.
  int FinalPlace() const { return _finalPlace; }
  int EarnedPoints() const { return _earnedPoints; }

  // The race of these cars: the checkpoints ahead of the player's car and the roster
  // (OnActivated spawns the opponents first). The race runs from BeginRace.
  void SetUpRace(RaceTLEPlayer& player, const std::vector<RaceTLEPlayer*>& opponents);
  // The start after the countdown: the time scale ramp, the leaderboard and the race.
  void BeginRace();
  // The checkpoint entry (the crossing test calls it).
  void CheckpointEntered(Checkpoint* checkpoint, RaceTLEPlayer* racer);
  // The bot settings of a difficulty, from the remote table or the configuration's.
  RaceTLE::BotSettings GetBotSettings(Difficulty difficulty) const;
  // The tier for the current index (with the fallbacks).
  StageSettings ChooseTier() const;
  // The difficulty step after a win or a loss.
  void AdjustDifficulty();
  void SetStreaks(int index, int wins, int losses);
  int WinsStreak() const { return _winsStreak; }
  int LoseStreak() const { return _loseStreak; }

  void FixedUpdate() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  void PlaceCheckpoints();
  std::vector<RaceTLEPlayer*> SpawnOpponents();
  void BuildRoster();
  void Win();
  void Lose();
  void GameOver();
  void DeactivateRacer(RaceTLEPlayer& racer);
  void SortPlayers();
  float Progress(const RaceTLEPlayer* racer) const;
  void WriteSaves();
  void OnShift(const glm::vec3& offset);
  RacePlayerVisualData GetOpponentVisualData(int index) const;
  engine::Task<> StartWhenLoaded();
  engine::Task<> ProgressRoutine();

  RaceTLEConfig* _config = nullptr;
  RaceTLESettings* _settings = nullptr;
  std::shared_ptr<ITleSettings> _settingsHolder;
  engine::Ref<RaceTLEPlayer> _playerCar;
  StageSettings _currentStageSettings;
  std::vector<engine::Ref<Checkpoint>> _checkpoints;
  std::vector<engine::Ref<RaceTLEPlayer>> _players;
  std::vector<float> _lastZ;  // per racer, at the last fixed step (moved with every shift)
  bool _isInitialized = false;
  bool _isGameOver = false;
  bool _racing = false;
  int _currentDifficultyIndex = 0;
  int _winsStreak = 0;
  int _loseStreak = 0;
  int _finalPlace = -1;
  int _earnedPoints = 0;
  float _initialPosition = 0;
  float _targetPosition = 0;
  std::vector<RaceTLE::BotSettings> _balance;  // the remote bot table, checked
  bool _hasBalance = false;
  engine::Tweener _timeScaleTween;
  engine::Subscription _paused, _shift;
  std::vector<engine::Subscription> _checkpointBindings;
  engine::Coroutine _updateRoutine;
};

}  // namespace tarn
