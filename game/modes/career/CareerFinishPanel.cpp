/*
 * Shows the result of a career race and handles the buttons that lead on from it.
 * CareerFinishPanel stores the level and stage in Init; Finished later creates the panel view and
 * passes it that pair. The view compares the pair with the progress model, and a changed number
 * means the level or stage was completed. So Init has to run before the stage is completed, and
 * completion has to come before Finished. A coroutine then plays the level reward, if there is
 * one, followed by the win or lose content.
 */
#include "game/modes/career/CareerFinishPanel.h"

#include <string>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/localization/Localization.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/cloud/StellanAchievementsService.h"
#include "game/core/connectivity/InternetTriggerConnectionHandler.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/ServiceResources.h"
#include "game/core/services/StellanStatsService.h"
#include "game/modes/CareerManagerService.h"
#include "game/modes/career/CareerAdditionalRewardsVisualData.h"
#include "game/modes/career/RewardView.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/player/energy/EnergyService.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/sections/CareerSections.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/ui/widgets/Desaturate.h"

namespace tarn {

namespace {

// One event shared by all views. It is kept in engine::Statics and not in a view's field, so a
// subscription doesn't depend on a single panel instance, which HidePanel destroys.
struct FinishPanelStatics {
  engine::Event<> onNextLevel;
};

// Null when the career service or its model is absent, so callers check before use.
const CareerProgressModel* Model() {
  const CareerManagerService* career = ServiceContext::CareerManagerService();
  return career != nullptr ? career->ProgressModel.get() : nullptr;
}

// A fade time of 0 sets the alpha at once. Input is enabled immediately in both cases, so a group
// already takes taps while it is still fading in; a button that must wait has to be disabled
// separately, as DisplayRewardRoutine does.
void ShowGroup(engine::ui::CanvasGroup* group, float fadeTime) {
  if (group == nullptr) return;
  if (fadeTime > 0.0F) {
    engine::TweenFade(*group, 1.0F, fadeTime);
  } else {
    group->SetAlpha(1.0F);
  }
  group->SetInteractable(true);
  group->SetBlocksRaycasts(true);
}

void SetActive(const engine::Ref<engine::ui::Button>& button, bool active) {
  if (engine::ui::Button* shown = button.Get()) shown->gameObject()->SetActive(active);
}

Tarn_GamePlayHandler* GamePlayHandler() {
  Linker* linker = Linker::Instance();
  return linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr;
}

}  // namespace

// ---- the settings asset ----

FinalPanelSettings FinalPanelSettingsData::GetFinalPanelSettings(BotType type) const {
  // The first entry of the type wins, so a duplicate further down has no effect. A type without an
  // entry gets a default-constructed one.
  for (const FinalPanelSettings& entry : careerFinishData)
    if (entry.Type == type) return entry;
  return FinalPanelSettings{};
}

// ---- the win and lose content ----

void FinalPanelWinView::Init(bool levelComplete) {
  if (engine::GameObject* name = nameText.Get()) name->SetActive(!levelComplete);
  if (engine::GameObject* complete = completeImage.Get()) complete->SetActive(levelComplete);
  if (Desaturate* grey = desaturate.Get()) grey->SetSaturation(levelComplete ? 0.0F : 1.0F);
}

void FinalPanelLoseView::Init(int wonStages) {
  // The markers stand for stages in order, and the number of won stages is the split point. With
  // wonStages 2, markers 0 and 1 take WonColor and marker 2 onwards are white.
  for (std::size_t i = 0; i < markers.size(); ++i) {
    if (engine::ui::Image* marker = markers[i].Get())
      marker->SetColor(static_cast<int>(i) < wonStages ? WonColor : engine::Color{1.0F, 1.0F, 1.0F, 1.0F});
  }
}

void FinalPanelLoseView::Hide() {
  for (const auto& ref : markers)
    if (engine::ui::Image* marker = ref.Get()) marker->SetEnabled(false);
}

void FinishPanelTuningRewardView::Hide() {
  gameObject()->SetActive(false);
  for (const auto& ref : _views)
    if (CareerAdditionalRewardView* view = ref.Get()) view->gameObject()->SetActive(false);
}

// Switches the item views off first, so nothing from an earlier reward stays visible, then offers
// the reward to each view in turn. The label and this object are only set once a view accepts it;
// if none does, the object keeps the state it had, which is hidden after Hide.
void FinishPanelTuningRewardView::Show(const CarTuningReward& reward) {
  for (const auto& ref : _views)
    if (CareerAdditionalRewardView* view = ref.Get()) view->gameObject()->SetActive(false);
  for (const auto& ref : _views) {
    CareerAdditionalRewardView* view = ref.Get();
    if (view == nullptr || !view->TryDisplayReward(&reward)) continue;
    const ServiceResources* resources = ServiceResources::Instance();
    if (engine::ui::RichText* label = _categoryLabel.Get();
        label != nullptr && resources != nullptr && resources->CareerAdditionalRewardsVisualData)
      label->SetText(resources->CareerAdditionalRewardsVisualData->GetItemCategoryName(reward.partID));
    gameObject()->SetActive(true);
  }
}

// ---- the panel ----

engine::Event<>& CareerFinishPanelView::OnNextLevel() {
  return engine::Statics<FinishPanelStatics>().onNextLevel;
}

// The result comes from comparing numbers and not from the first argument, which is ignored. If
// the race was level 1, stage 2 and the model now reads level 1, stage 3, the stage is complete
// and the level isn't. If it reads level 2, stage 0, both are. Without a model both flags are
// false and the lose content follows.
void CareerFinishPanelView::ShowPanel(bool, int level, int stage) {
  currentLevel = level;
  currentStage = stage;
  const CareerProgressModel* model = Model();
  IsLevelComplete = model != nullptr && level != model->CurrentLevel();
  IsStageComplete = model != nullptr && stage != model->CurrentStage();
  const CareerManagerService* career = ServiceContext::CareerManagerService();
  isAdditionalRewardsEnabled =
      career != nullptr && career->RewardController && career->RewardController->IsAdditionalRewardsEnabled;
  const BotType bot =
      career != nullptr ? career->CareerBotSettingsData()->GetBotSettings(level).Type : BotType::Angelica;
  currentData =
      finalPanelSettingsData ? finalPanelSettingsData->GetFinalPanelSettings(bot) : FinalPanelSettings{};
  if (FinishPanelTuningRewardView* tuning = tuningRewardView.Get()) tuning->gameObject()->SetActive(false);
  // This group is shown for a loss too; the parts for each outcome fade in later from the
  // coroutine.
  ShowGroup(winGroup.Get(), 0.0F);
  if (gameObject()->activeInHierarchy()) showCoroutine = engine::StartCoroutine(*this, ShowRoutine());
  engine::Debug::Log("Show Finish Panel. IsLevelComplete " + std::string(IsLevelComplete ? "True" : "False") +
                     ", IsStageComplete " + std::string(IsStageComplete ? "True" : "False"));
}

// The level reward plays to its end before the result content is created. The final wait lasts as
// long as that content's fade, or 0 seconds when there was no content to load.
engine::Task<> CareerFinishPanelView::ShowRoutine() {
  if (IsLevelComplete) co_await DisplayRewardRoutine(currentData.CarImage);
  const float wait = IsStageComplete ? ShowWinPanel() : ShowLosePanel();
  co_await engine::WaitForSeconds(wait);
}

// Works once per wait: the flag releases DisplayRewardRoutine, and removing the listener keeps
// further taps from reaching this method.
void CareerFinishPanelView::OnClaimClicked() {
  _claimClicked = true;
  if (engine::ui::Button* claim = claimRewardButton.Get()) claim->onClick.RemoveListener(_claimListener);
}

// Fades the won car in, holds it until the claim tap or for a fixed time, then fades it out. The
// sprite is taken by value because a coroutine's reference parameters could dangle once it has
// been suspended.
engine::Task<> CareerFinishPanelView::DisplayRewardRoutine(engine::SpritePtr image) {
  if (engine::ui::Image* picture = carImage.Get()) picture->SetSprite(image);
  SetActive(claimRewardButton, isAdditionalRewardsEnabled);
  // A tap while the reward still fades in would be lost: the button takes taps once it listens.
  if (engine::ui::Button* shown = claimRewardButton.Get()) shown->SetInteractable(false);
  if (engine::ui::CanvasGroup* group = showCarWin.Get()) ShowGroup(group, animationTime);
  co_await engine::WaitForSeconds(animationTime);
  engine::ui::Button* claim = claimRewardButton.Get();
  if (claim != nullptr) claim->SetInteractable(true);
  // Waiting for a tap needs a button to receive it. Without one the routine would never resume, so
  // it uses the timed wait instead.
  const bool waitForClaim = isAdditionalRewardsEnabled && claim != nullptr;
  // Reset before the listener is added, so a claim left over from an earlier run can't end this
  // wait at once.
  _claimClicked = false;
  if (waitForClaim) {
    _claimListener = claim->onClick.AddListener([this] { OnClaimClicked(); });
    co_await engine::WaitUntil([this] { return _claimClicked; });
  } else {
    co_await engine::WaitForSeconds(UnclaimedRewardWait);
  }
  // Input goes off as the fade-out starts, so the vanishing group can't catch taps. The wait after
  // it keeps the result content from appearing until the fade has ended.
  if (engine::ui::CanvasGroup* group = showCarWin.Get()) {
    engine::TweenFade(*group, 0.0F, animationTime);
    group->SetInteractable(false);
    group->SetBlocksRaycasts(false);
  }
  co_await engine::WaitForSeconds(animationTime);
}

// Returns the fade length so that the caller can wait for it, as HideCarWinPanel does.
float CareerFinishPanelView::ShowCarWinPanel(const engine::SpritePtr& sprite) {
  if (engine::ui::Image* picture = carImage.Get()) picture->SetSprite(sprite);
  ShowGroup(showCarWin.Get(), animationTime);
  return animationTime;
}

float CareerFinishPanelView::HideCarWinPanel() {
  if (engine::ui::CanvasGroup* group = showCarWin.Get()) {
    engine::TweenFade(*group, 0.0F, animationTime);
    group->SetInteractable(false);
    group->SetBlocksRaycasts(false);
  }
  return animationTime;
}

// Looks at _cachedValue as it stands, without calling CachedValue as ShowWinPanel does. An entry
// whose cached object is null or of another type is skipped, and the first tuning reward found is
// returned.
bool CareerFinishPanelView::TryGetCurrentStageTuningReward(std::shared_ptr<CarTuningReward>& reward) const {
  reward = nullptr;
  const CareerProgressModel* model = Model();
  if (model == nullptr || currentLevel < 0 || currentLevel >= static_cast<int>(model->Levels().size()))
    return false;
  const auto& stages = model->Levels()[static_cast<std::size_t>(currentLevel)].CareerStageDatas;
  if (currentStage < 0 || currentStage >= static_cast<int>(stages.size())) return false;
  const auto& rewards = stages[static_cast<std::size_t>(currentStage)].RewardsInfo;
  if (!rewards) return false;
  for (const RewardInfo& info : rewards->rewards) {
    auto tuning = std::dynamic_pointer_cast<CarTuningReward>(info._cachedValue);
    if (!tuning) continue;
    reward = tuning;
    return true;
  }
  return false;
}

// Creates the win content, then fills in the stage counter, the rewards and the buttons. With an
// empty path or no template it returns 0 before any of that, so the caller doesn't wait.
float CareerFinishPanelView::ShowWinPanel() {
  const engine::Template* content =
      currentData.WinPath.empty() ? nullptr : engine::Resources::LoadTemplate(currentData.WinPath);
  if (content == nullptr) return 0.0F;
  engine::GameObject* made = engine::Instantiate(*content, winPanelPlace.Get());
  if (auto* view = made != nullptr ? made->GetComponent<FinalPanelWinView>() : nullptr)
    view->Init(IsLevelComplete);
  ShowGroup(mainWinPanel.Get(), PartFadeTime);

  const CareerManagerService* career = ServiceContext::CareerManagerService();
  // MaxStage is used as the last stage's index, hence the 1 added here and to currentStage below.
  // With MaxStage 4 and currentStage 2 the counter reads 3/5. The total is coloured too only when
  // the level is complete.
  const int stages = career != nullptr ? career->CareerBotSettingsData()->MaxStage() + 1 : 0;
  if (engine::ui::RichText* text = stageValueText.Get()) {
    text->SetText(IsLevelComplete ? "<color=#8EFA13> {0}/{1}</color>" : "<color=#8EFA13> {0}/</color>{1}",
                  currentStage + 1, stages);
  }
  if (FinishPanelTuningRewardView* tuning = tuningRewardView.Get()) tuning->Hide();

  const CareerProgressModel* model = Model();
  if (model != nullptr && currentLevel >= 0 && currentLevel < static_cast<int>(model->Levels().size())) {
    const auto& stageList = model->Levels()[static_cast<std::size_t>(currentLevel)].CareerStageDatas;
    const bool known = currentStage >= 0 && currentStage < static_cast<int>(stageList.size());
    // The nullptr branch makes this a new shared pointer and not a reference into the list, so it
    // keeps the stage's rewards alive through the loop.
    const auto& rewards = known ? stageList[static_cast<std::size_t>(currentStage)].RewardsInfo : nullptr;
    if (rewards) {
      for (RewardInfo& info : rewards->rewards) {
        const std::shared_ptr<IReward> reward = info.CachedValue();
        if (!reward) continue;
        engine::ui::RichText* text = rewardValueText.Get();
        // Currency and Car write to the same text, so the later entry in the list is the one that
        // stays. A tuning part has its own view and appears only while additional rewards are
        // enabled.
        switch (info.Type()) {
          case RewardType::Currency:
            if (const auto* money = dynamic_cast<const CurrencyReward*>(reward.get());
                money != nullptr && text)
              text->SetText("{0} <sprite index=0>", money->amount);
            break;
          case RewardType::Car:
            if (text != nullptr)
              text->SetText(engine::Localization::GetTranslation(finalRewardLocalizationKey,
                                                                 finalRewardLocalizationKey));
            break;
          case RewardType::CarTuning:
            if (const auto* part = dynamic_cast<const CarTuningReward*>(reward.get());
                part != nullptr && isAdditionalRewardsEnabled) {
              if (FinishPanelTuningRewardView* tuning = tuningRewardView.Get()) tuning->Show(*part);
            }
            break;
          default:
            break;
        }
      }
    }
  }
  SetActive(returnInMenuButton, true);
  // Hidden once the whole career is complete, as there is no next race to offer. Without a model
  // it stays available.
  SetActive(nextLevelButton, model == nullptr || !model->IsComplete());
  SetActive(choseCarButton, IsLevelComplete);
  return PartFadeTime;
}

// Mirrors ShowWinPanel with its own template, place and buttons. Stages count from 0, so the index
// of the lost stage is also the number of stages won before it: a loss at index 2 marks two.
float CareerFinishPanelView::ShowLosePanel() {
  const engine::Template* content =
      currentData.LoosePath.empty() ? nullptr : engine::Resources::LoadTemplate(currentData.LoosePath);
  if (content == nullptr) return 0.0F;
  engine::GameObject* made = engine::Instantiate(*content, finalPanelPlace.Get());
  if (auto* view = made != nullptr ? made->GetComponent<FinalPanelLoseView>() : nullptr)
    view->Init(currentStage);
  ShowGroup(mainLosePanel.Get(), PartFadeTime);
  SetActive(inMenuButton, true);
  SetActive(restartButton, true);
  return PartFadeTime;
}

// The connection check comes first, so an attempt it blocks costs no energy. The second check may
// spend energy as it answers, so call this once per attempt and only when a race is about to
// start. Without an energy service the race is allowed.
bool CareerFinishPanelView::MayStartAnotherRace() {
  if (InternetTriggerConnectionHandler::CheckTriggerWithWarning(TriggersEnum::ChangeLevels)) return false;
  EnergyService* energy = ServiceContext::EnergyService();
  return energy == nullptr || energy->TrySpendEnergyIfRequired(ModeType::Career, ShownedType::GameOverPanel);
}

// Loads nothing itself: the subscribers of OnNextLevel carry out the change.
void CareerFinishPanelView::NextLevel() {
  if (!MayStartAnotherRace()) return;
  OnNextLevel().Invoke();
}

void CareerFinishPanelView::RestsrtGame() {
  if (!MayStartAnotherRace()) return;
  if (Tarn_GamePlayHandler* handler = GamePlayHandler()) handler->RestartGame();
}

void CareerFinishPanelView::ReturnInMainMenu() {
  if (Tarn_GamePlayHandler* handler = GamePlayHandler())
    handler->MainMenu(InterstitialTriggerType::home_from_result_screen);
}

// The lose content's menu button comes here so that the failed race is reported before the scene
// is left; the win content's button goes straight to ReturnInMainMenu.
void CareerFinishPanelView::ReturnInMainMenuWhenLoose() {
  Linker* linker = Linker::Instance();
  if (GameController* game = linker != nullptr ? linker->GameController.Get() : nullptr)
    game->SendFinishAnalytic(FinishedType::Fail, 0, platform::mp::DisconnectCause::None, -1);
  ReturnInMainMenu();
}

void CareerFinishPanelView::ChoseCar() {
  CareerCarRewardParams* params = nullptr;
  RemoteConfigService* remote = ServiceContext::RemoteConfigService();
  CarSelectedHandlerService* selection = ServiceContext::CarSelectedHandlerService();
  if (selection != nullptr) {
    const CarDataChecker* checker = CarDataChecker::instance();
    // The order matters: params is null until TryGetConfig succeeds, so it may only be read after
    // that call. If a condition fails, the selection falls back to SelectLastCar.
    if (remote != nullptr && remote->TryGetConfig(params) && params->CareerCarsByCurrency &&
        checker != nullptr) {
      selection->SelectRewardedCar(checker->LastOpenedCar);
    } else {
      selection->SelectLastCar();
    }
  }
  ReturnInMainMenu();
}

void CareerFinishPanelView::OnEnable() {
  // Pairs each button with its method so that one loop can connect them. Each listener's id is
  // kept in bindings_ for OnDisable; if the listeners stayed on, enabling the view again would
  // make one tap run its method twice.
  const std::pair<engine::Ref<engine::ui::Button>, void (CareerFinishPanelView::*)()> handlers[] = {
      {nextLevelButton, &CareerFinishPanelView::NextLevel},
      {restartButton, &CareerFinishPanelView::RestsrtGame},
      {returnInMenuButton, &CareerFinishPanelView::ReturnInMainMenu},
      {inMenuButton, &CareerFinishPanelView::ReturnInMainMenuWhenLoose},
      {choseCarButton, &CareerFinishPanelView::ChoseCar},
  };
  for (const auto& [ref, handler] : handlers) {
    engine::ui::Button* button = ref.Get();
    if (button == nullptr) continue;
    // A plain local copy, so the lambda owns the method pointer after the array is gone.
    auto method = handler;
    bindings_.push_back({ref, button->onClick.AddListener([this, method] { (this->*method)(); })});
  }
}

void CareerFinishPanelView::OnDisable() {
  for (const Binding& binding : bindings_)
    if (engine::ui::Button* button = binding.button.Get()) button->onClick.RemoveListener(binding.id);
  bindings_.clear();
}

void CareerFinishPanelView::OnDestroy() {
  // The routine uses this view's members after each wait, so it must not resume once the view is
  // destroyed.
  if (showCoroutine) engine::StopCoroutine(*this, showCoroutine);
}

// ---- the opener ----

void CareerFinishPanel::Init() {
  // Remembers which race is being run, because completing the stage moves the model on. Taken
  // after that, the pair would equal the model's and a win would show as a loss. Without a model
  // the stored numbers stay as they were.
  if (const CareerProgressModel* model = Model()) {
    _stage = model->CurrentStage();
    _level = model->CurrentLevel();
  }
}

void CareerFinishPanel::Finished(bool won) {
  // Only the first call counts, so one race is reported once and opens one panel. The flag is set
  // before the template is loaded, so a missing template isn't tried again by a later call.
  if (isFinished) return;
  isFinished = true;
  if (StellanStatsService* stats = StellanStatsService::Instance()) stats->NotifyRaceCompleted(won);
  // Stats hear about both outcomes, achievements only about a win.
  if (won) {
    if (StellanAchievementsService* achievements = StellanAchievementsService::Instance())
      achievements->NotifyRaceFinished();
  }
  const engine::Template* panel = engine::Resources::LoadTemplate(careerPanel);
  if (panel == nullptr) {
    engine::Debug::LogError("[CareerFinishPanel] No panel template at " + careerPanel);
    return;
  }
  engine::GameObject* made = engine::Instantiate(*panel);
  CareerFinishPanelView* view = made != nullptr ? made->GetComponent<CareerFinishPanelView>() : nullptr;
  if (view == nullptr) return;
  careerFinishPanelView = view;
  // The outcome isn't passed on: the view works it out from the stored pair and the model, so a
  // win has to be in the model by now.
  view->ShowPanel(false, _level, _stage);
}

void CareerFinishPanel::HidePanel() {
  // isFinished stays set, so Finished can't open another panel after this.
  if (CareerFinishPanelView* view = careerFinishPanelView.Get()) engine::Destroy(view->gameObject());
}

// ---- developer shortcut ----

void DebugWinPanel::Awake() {
  // The buttons are connected before the object hides itself, so they work as soon as something
  // shows it.
  if (engine::ui::Button* button = win.Get()) button->onClick.AddListener([this] { Win(); });
  if (engine::ui::Button* button = loose.Get()) button->onClick.AddListener([this] { Loose(); });
  gameObject()->SetActive(false);
}

void DebugWinPanel::Loose() {
  if (CareerFinishPanel* panel = finishPanel.Get()) panel->Finished(false);
}

void DebugWinPanel::Complete(bool won) {
  const CareerManagerService* career = ServiceContext::CareerManagerService();
  // Progress moves on before the panel opens, in the order ShowPanel relies on; reversed, a win
  // would show the lose content.
  if (won && career != nullptr && career->ProgressModel) career->ProgressModel->CompleteStage();
  if (CareerFinishPanel* panel = finishPanel.Get()) panel->Finished(won);
}

}  // namespace tarn
