#pragma once

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "game/modes/career/CareerModel.h"
#include "game/scene/run/IModeInitializer.h"

namespace tarn::engine::ui {
class RectTransform;
}

namespace tarn {

class CareerBotSpawner;
class CareerFinishSpawner;
class CareerView;
class LineTrafficManager;
class Tarn_PlayerHandler;
class Tarn_UIGamePlayPanel;

// One career stage in a driving scene: the player's car against the stage's bot from
// the start to the finish at the level's race distance. It sets the scene up (half
// traffic, the career HUD), lets the bot spawner place the bot, plays the objective
// intro, ranks the racers every frame and ends the race when the player's car enters
// the finish. A win completes the stage at once, before the result panel opens.
class CareerController : public engine::Component, public IModeInitializer {
 public:
  static constexpr const char* ObjectiveKey = "Career_Race_OBJECTIVE";
  static constexpr const char* ObjectivePositionKey = "Career_Race_FF";
  static constexpr float IntroDelay = 0.8f;        // s before the objective shows
  static constexpr float ObjectiveFadeIn = 2.5f;   // s
  static constexpr float ObjectiveFadeOut = 0.5f;  // s
  static constexpr float BarFadeIn = 1.0f;         // s
  static constexpr float BarStartValue = 0.5f;

  engine::Ref<CareerBotSpawner> botSpawner;
  engine::Ref<CareerFinishSpawner> careerFinishSpawner;
  int mindistanceBetweenCars = 100;  // m between traffic cars in a lane
  engine::Ref<engine::Transform> _mainUIRoot;
  std::string _mainViewPrefabPath;  // the career HUD template
  engine::Ref<Tarn_UIGamePlayPanel> _gameplayPanel;
  engine::Ref<LineTrafficManager> _lineTrafficManager;
  engine::Ref<tarn::CareerView> careerView;
  std::unique_ptr<CareerModel> model;
  bool isInit = false;
  CareerRacers playerTransforms;  // every racer by id
  engine::Ref<engine::Transform> playerTransform;

  bool IsAvailable(ModeType mode) override;
  void PrepareMode() override;
  void StartMode() override;
  // Drops every subscription; harmless when repeated.
  void StopMode() override;

  // A racer joins by id (the player's is CareerModel::PlayerId, a bot's its name);
  // once the race has begun the model takes it too.
  void SetPlayer(engine::Transform* transform, const std::string& id);
  void SetBot(engine::Transform* transform, const std::string& name);
  void StartRace();
  void Init();
  void FinishRace();
  void LogOut();
  void GoToNextLevel();

  bool Finished() const { return _finished; }
  bool WonRace() const { return _won; }

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  void PlayerSpawned(Tarn_PlayerHandler* player);
  void HideUIAfterFinish();
  void DeactivatePlayerCar();
  float RaceDistance() const;
  engine::Task<> StartGame();

  bool _started = false;   // StartRace ran
  bool _finished = false;  // the finish was handled: at most one stage per race
  bool _won = false;
  engine::Subscription _botSpawn, _raceReady, _playerSpawned, _mainMenu, _finish, _nextLevel;
};

}  // namespace tarn
