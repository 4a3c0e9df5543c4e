/*
 * Runs the end-of-run panel of an event: the points earned, the animated reward track and the
 * continue, menu and ad buttons. Show stores the run's values and callbacks, activates the object
 * and starts ShowRoutine, which keeps the buttons off until the fade and the track animation are
 * over. The ad path reuses ScoreRoutine after adding the bonus to TleService, because the track
 * animates to whatever score the service then holds.
 */
#include "game/events/ui/FinishPanel.h"

#include <memory>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/core/connectivity/InternetTriggerConnectionHandler.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/events/TleService.h"
#include "game/events/ui/TleFade.h"
#include "game/events/ui/TleScrollController.h"
#include "game/player/energy/EnergyService.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/run/Linker.h"

namespace tarn {

// The listener ids are kept so OnDisable can take the same listeners off; otherwise each hide and
// show would add another, and one press would run its handler several times.
void FinishPanel::OnEnable() {
  if (engine::ui::Button* button = _continueButton.Get())
    _continueId = button->onClick.AddListener([this] { OnNextButtonClick(); });
  if (engine::ui::Button* button = _returnInMenuButton.Get())
    _menuId = button->onClick.AddListener([this] { OnMainMenuButtonClick(); });
  if (engine::ui::Button* button = _multiplyRewardButton.Get())
    _multiplyId = button->onClick.AddListener([this] { OnMultiplyRewardButtonClick(); });
}

void FinishPanel::OnDisable() {
  if (engine::ui::Button* button = _continueButton.Get()) button->onClick.RemoveListener(_continueId);
  if (engine::ui::Button* button = _returnInMenuButton.Get()) button->onClick.RemoveListener(_menuId);
  if (engine::ui::Button* button = _multiplyRewardButton.Get()) button->onClick.RemoveListener(_multiplyId);
}

void FinishPanel::Show(TLEType tleType, int score, int initialScore,
                       std::function<void()> onContinueButtonClick,
                       std::function<void()> onMainMenuButtonClick) {
  _onContinueButtonClickCallback = std::move(onContinueButtonClick);
  _onMainMenuButtonClickCallback = std::move(onMainMenuButtonClick);
  _currentTLEType = tleType;
  _earnedPoints = score;
  _currentScore = initialScore;
  if (engine::ui::CanvasGroup* group = _canvasGroup.Get()) group->SetAlpha(0.0F);
  // Set on each show, which also brings back a button that the ad reward hid on an earlier run.
  if (engine::ui::Button* button = _multiplyRewardButton.Get()) button->gameObject()->SetActive(score > 0);
  if (engine::ui::RichText* text = _earnedPointsText.Get()) text->SetText(std::to_string(score));
  if (TleScrollController* track = _eventProgress.Get()) track->Initialize(tleType, initialScore);
  // Activated after the fields above are filled and before the coroutine starts, so OnEnable and
  // ShowRoutine meet this run's values.
  gameObject()->SetActive(true);
  engine::StartCoroutine(*this, ShowRoutine());
  if (Linker* linker = Linker::Instance())
    if (MainUIController* mainUi = linker->MainUIController.Get()) mainUi->HideMainUI();
}

void FinishPanel::Hide() { gameObject()->SetActive(false); }

void FinishPanel::ActivateButtons() {
  if (engine::ui::CanvasGroup* group = _buttonsGroup.Get()) group->SetInteractable(true);
}

void FinishPanel::DeactivateButtons() {
  if (engine::ui::CanvasGroup* group = _buttonsGroup.Get()) group->SetInteractable(false);
}

bool FinishPanel::ButtonsUsable() const {
  const engine::ui::CanvasGroup* group = _buttonsGroup.Get();
  return gameObject()->activeInHierarchy() && group != nullptr && group->interactable();
}

engine::Task<> FinishPanel::ShowRoutine() {
  _fade = FadeGroup(_canvasGroup.Get(), 1.0F, _showDuration);
  DeactivateButtons();
  co_await engine::WaitForSeconds(_showDuration);
  if (_earnedPoints > 0) co_await ScoreRoutine({});
  ActivateButtons();
}

// onComplete runs even without a track or service, so a caller that uses it to switch the buttons
// on is not left hanging. The wait also ends when the track is destroyed, since its callback might
// then never come.
engine::Task<> FinishPanel::ScoreRoutine(std::function<void()> onComplete) {
  TleScrollController* track = _eventProgress.Get();
  const TleService* service = ServiceContext::TleService();
  if (track != nullptr && service != nullptr) {
    // Shared: the track may call back after this routine was stopped.
    auto done = std::make_shared<bool>(false);
    track->AddScoreAnimation(service->GetScore(_currentTLEType), [done] { *done = true; });
    while (!*done && _eventProgress) co_await engine::NextFrame();
  }
  if (onComplete) onComplete();
}

void FinishPanel::OnNextButtonClick() {
  // True means the press is blocked. The energy check comes last because it may spend energy,
  // which should happen only when the callback is about to run.
  if (InternetTriggerConnectionHandler::CheckTriggerWithWarning(TriggersEnum::ChangeLevels)) return;
  if (EnergyService* energy = ServiceContext::EnergyService())
    if (!energy->TrySpendEnergyIfRequired(ModeType::TLE, ShownedType::GameOverPanel)) return;
  if (_onContinueButtonClickCallback) _onContinueButtonClickCallback();
}

void FinishPanel::OnMainMenuButtonClick() {
  if (_onMainMenuButtonClickCallback) _onMainMenuButtonClickCallback();
}

void FinishPanel::OnMultiplyRewardButtonClick() {
  // Off while the ad is pending, so a second press cannot request another. The missing service,
  // the second callback and the end of the score animation each turn them on again.
  DeactivateButtons();
  AdsManagerService* ads = ServiceContext::AdsManagerService();
  if (ads == nullptr) {
    ActivateButtons();
    return;
  }
  engine::Ref<FinishPanel> self = this;
  ads->ShowRewardedAd(
      [self] {
        FinishPanel* panel = self.Get();
        if (panel == nullptr) return;
        if (engine::ui::Button* button = panel->_multiplyRewardButton.Get())
          button->gameObject()->SetActive(false);
        // With 30 points earned the label shows 60, but just another 30 go to the service: the
        // call below adds the bonus alone.
        if (engine::ui::RichText* text = panel->_earnedPointsText.Get())
          text->SetText(std::to_string(panel->_earnedPoints * 2));
        if (TleService* service = ServiceContext::TleService())
          service->AddScore(panel->_currentTLEType, panel->_earnedPoints, TLEPointEarnType::ResultScreen);
        // Started after AddScore, as ScoreRoutine reads its target score from the service.
        engine::StartCoroutine(*panel, panel->ScoreRoutine([self] {
          if (FinishPanel* p = self.Get()) p->ActivateButtons();
        }));
      },
      [self] {
        if (FinishPanel* panel = self.Get()) panel->ActivateButtons();
      });
}

}  // namespace tarn
