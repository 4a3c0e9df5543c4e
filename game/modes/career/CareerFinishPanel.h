#pragma once

// The result of a career race. The career has already advanced when the player won, so
// the panel tells a win from a loss by comparing the position recorded when the race
// began with the career's position now: a reward sequence after a finished level, then
// the win part (stage counter, the stage's reward, next race, menu and, after a level,
// choosing the won car) or the lose part (the stages won so far, retry, menu).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/math/Color.h"
#include "engine/render/Sprite.h"
#include "engine/ui/PersistentEvent.h"
#include "game/player/rewards/Rewards.h"
#include "game/remote/sections/BotRecords.h"

namespace tarn::engine::ui {
class Button;
class CanvasGroup;
class Image;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

class CareerAdditionalRewardView;
class CareerFinishPanelView;
class Desaturate;

struct FinalPanelSettings {
  BotType Type = BotType::Angelica;
  std::string WinPath;    // the win content's template
  std::string LoosePath;  // the lose content's template
  engine::SpritePtr CarImage;
};

struct FinalPanelSettingsData {
  static constexpr std::string_view AssetPath = "Career/FinalPanelSettingsData";

  std::vector<FinalPanelSettings> careerFinishData;

  // The first entry of that type; none: type 0 with no paths and no image.
  FinalPanelSettings GetFinalPanelSettings(BotType type) const;
  // The authored asset: win and lose content for every bot character.
  static std::shared_ptr<FinalPanelSettingsData> Load();
};

class FinalPanelWinView : public engine::Component {
 public:
  engine::Ref<tarn::Desaturate> desaturate;
  engine::Ref<engine::GameObject> nameText, completeImage;
  void Init(bool levelComplete);
  bool WantsFrameCallbacks() const override { return false; }
};

class FinalPanelLoseView : public engine::Component {
 public:
  static constexpr engine::Color WonColor{0.5568628F, 0.9803922F, 0.07450981F, 1.0F};
  std::vector<engine::Ref<engine::ui::Image>> markers;  // one per stage of a level
  void Init(int wonStages);
  void Hide();
  bool WantsFrameCallbacks() const override { return false; }
};

class FinishPanelTuningRewardView : public engine::Component {
 public:
  engine::Ref<engine::ui::RichText> _categoryLabel;
  std::vector<engine::Ref<CareerAdditionalRewardView>> _views;
  void Show(const CarTuningReward& reward);
  void Hide();
  bool WantsFrameCallbacks() const override { return false; }
};

class CareerFinishPanelView : public engine::Component {
 public:
  static constexpr std::string_view DefaultRewardKey = "Final_C_Reward_Value";
  static constexpr float PartFadeTime = 0.5F;         // s, the win and lose parts
  static constexpr float UnclaimedRewardWait = 1.0F;  // s, without additional rewards

  // The next-race button: the career race subscribes its next-level step.
  static engine::Event<>& OnNextLevel();

  engine::Ref<engine::ui::CanvasGroup> winGroup;
  std::shared_ptr<tarn::FinalPanelSettingsData> finalPanelSettingsData;
  engine::Ref<engine::ui::CanvasGroup> showCarWin;
  engine::Ref<engine::ui::Image> carImage;
  float animationTime = 0.5F;  // s
  engine::Ref<engine::ui::CanvasGroup> mainWinPanel;
  engine::Ref<engine::ui::RichText> titleText;
  engine::Ref<engine::ui::Button> nextLevelButton, choseCarButton, returnInMenuButton;
  engine::Ref<engine::ui::RichText> stageValueText, rewardValueText;
  engine::Ref<engine::Transform> winPanelPlace;
  engine::Ref<FinishPanelTuningRewardView> tuningRewardView;
  engine::Ref<engine::ui::CanvasGroup> mainLosePanel;
  engine::Ref<engine::Transform> finalPanelPlace;
  engine::Ref<engine::ui::Button> inMenuButton, restartButton;
  engine::Ref<engine::ui::Button> claimRewardButton;
  int currentLevel = 0, currentStage = 0;
  bool IsLevelComplete = false, IsStageComplete = false;
  bool isAdditionalRewardsEnabled = false;
  engine::Coroutine showCoroutine;
  FinalPanelSettings currentData;
  std::string finalRewardLocalizationKey = std::string(DefaultRewardKey);

  // `won` is not used: the result is read from the career's position.
  void ShowPanel(bool won, int level, int stage);
  void NextLevel();
  void RestsrtGame();
  void ReturnInMainMenu();
  void ReturnInMainMenuWhenLoose();
  void ChoseCar();
  float ShowCarWinPanel(const engine::SpritePtr& sprite);
  float HideCarWinPanel();
  bool TryGetCurrentStageTuningReward(std::shared_ptr<CarTuningReward>& reward) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

  // Registers the panel's template and the win and lose content of every bot.
  static void RegisterTemplates();

 private:
  engine::Task<> ShowRoutine();
  engine::Task<> DisplayRewardRoutine(engine::SpritePtr image);
  void OnClaimClicked();
  // The claim of the reward on show; members rather than the routine's locals, which
  // this compiler can destroy twice across a suspension.
  bool _claimClicked = false;
  engine::ui::PersistentEvent<>::ListenerId _claimListener = 0;
  float ShowWinPanel();
  float ShowLosePanel();
  // Neither the internet check nor the energy gate refuses another race.
  static bool MayStartAnotherRace();

  struct Binding {
    engine::Ref<engine::ui::Button> button;
    engine::ui::PersistentEvent<>::ListenerId id = 0;
  };
  std::vector<Binding> bindings_;
};

// Part of the career HUD: records where the career stood when the race began and opens
// the result panel once per race.
class CareerFinishPanel : public engine::Component {
 public:
  static constexpr std::string_view PanelPath = "Career/CareerFinishPanel";

  engine::Ref<CareerFinishPanelView> careerFinishPanelView;
  std::string careerPanel = std::string(PanelPath);
  int _stage = 0, _level = 0;
  bool isFinished = false;

  void Init();
  void Finished(bool won);
  void HidePanel();
  bool WantsFrameCallbacks() const override { return false; }
};

class DebugWinPanel : public engine::Component {
 public:
  engine::Ref<CareerFinishPanel> finishPanel;
  engine::Ref<engine::ui::Button> win, loose;
  void Awake() override;
  void Win() { Complete(true); }
  void Loose();
  void Complete(bool won);
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
