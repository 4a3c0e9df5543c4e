/*
 * Tallies a finished run, pays it into the player's money and drives the buttons that follow.
 * GetPuzzleCount records a puzzle baseline; DisplayResults later starts the ShowResults coroutine,
 * which turns that baseline into the run's gain, waits, fills the labels, pays, and keeps the
 * buttons locked while the counters run. The field score keeps the sum without the finishing
 * reward, and the ad button multiplies that sum. The coroutine and the click handlers share one
 * lock on the button group, so a path that leaves the panel in use has to release it.
 */
#include "game/scene/hud/Tarn_UIGameOverPanel.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/Text.h"
#include "game/cloud/StellanAchievementsService.h"
#include "game/core/connectivity/InternetTriggerConnectionHandler.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/StellanStatsService.h"
#include "game/player/PlayerData.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/Tarn_UICountAnimation.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"

namespace tarn {

namespace {

// Takes null, so callers can pass the Get() of an unassigned reference straight in.
void SetShown(engine::GameObject* go, bool shown) {
  if (go != nullptr) go->SetActive(shown);
}

// Null without a Linker or without a handler in it, so callers test the result before use.
Tarn_GamePlayHandler* GameplayHandler() {
  Linker* linker = Linker::Instance();
  return linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr;
}

int PuzzleAmount() {
  const CurrencyService* currency = ServiceContext::CurrencyService();
  return currency != nullptr ? currency->GetCurrencyAmount(CurrencyType::Puzzle) : 0;
}

}  // namespace

void Tarn_UIGameOverPanel::Awake() { Linker::Register(&Linker::Tarn_UIGameOver, this); }

void Tarn_UIGameOverPanel::Start() {
  if (engine::ui::Button* b = _restartButton.Get())
    b->onClick.AddListener([this] { OnRestartButtonClick(); });
  // Wired at design time by the template; a panel built without it gets it here.
  if (engine::ui::Button* b = _mainMenuButton.Get();
      b != nullptr && b->onClick.GetPersistentEventCount() == 0)
    b->onClick.AddListener([this] { OnMainMenuButtonClick(); });
  if (engine::ui::Button* b = _multiplyRewardButton.Get())
    b->onClick.AddListener([this] { OnMultiplyRewardButtonClick(); });
  if (engine::ui::RichText* text = DoubleText.Get()) text->SetText(std::to_string(DoubleIndex) + "X");
  // IsActive is false from creation; a run that ended before this start keeps its results.
}

void Tarn_UIGameOverPanel::OnDestroy() {
  if (_clickMainMenuRoutine) engine::StopCoroutine(*this, _clickMainMenuRoutine);
}

// Takes the starting balance that ShowResults subtracts, so it has to run before the run's puzzles
// are credited: 12 here and 15 at the end show as 3. Without the service or a valid currency the
// baseline is left as it was and the puzzle labels are not switched on.
void Tarn_UIGameOverPanel::GetPuzzleCount() {
  const CurrencyService* currency = ServiceContext::CurrencyService();
  isPuzzleVailable = currency != nullptr && currency->IsCurrencyValid(CurrencyType::Puzzle);
  if (!isPuzzleVailable) return;
  puzzleCount = PuzzleAmount();
  if (engine::ui::RichText* text = puzzleScoreText.Get()) text->SetEnabled(true);
  if (engine::ui::RichText* text = totalPuzzleDirection.Get()) text->SetEnabled(true);
  SetShown(PuzzleImage.Get(), true);
}

// The scores are copied into the coroutine, which outlives this call, and the car goes in as a Ref
// because it may be gone when the wait ends.
void Tarn_UIGameOverPanel::DisplayResults(Tarn_PlayerHandler* player, const std::array<int, 4>& scores) {
  if (_isActive) return;  // results are shown once per scene
  engine::StartCoroutine(*this, ShowResults(engine::Ref<Tarn_PlayerHandler>(player), scores));
}

void Tarn_UIGameOverPanel::SetButtonsLocked(bool locked) {
  if (engine::ui::CanvasGroup* group = _buttonsGroup.Get()) group->SetInteractable(!locked);
}

void Tarn_UIGameOverPanel::SetAdButtonShown(bool shown) {
  if (engine::ui::Button* button = _multiplyRewardButton.Get()) SetShown(button->gameObject(), shown);
}

// A place is shown only in competitive mode with an index above 0; otherwise the title returns to
// its localized key and the reward block is hidden.
void Tarn_UIGameOverPanel::ShowTitle() {
  const Tarn_GamePlayHandler* handler = GameplayHandler();
  engine::ui::LocalizedLabel* title = _descriptionLocalizeText.Get();
  if (handler != nullptr && handler->IsCompetitiveMode && handler->CompetitiveIndex > 0) {
    if (title != nullptr) {
      // The localized label is off while its text is written by hand, and the other branch turns
      // it on again before setting a key. For place 2 the English text is the translation followed
      // by " #2"; before localization is initialized the text is empty.
      title->SetEnabled(false);
      if (engine::ui::TextGraphic* label = title->label()) {
        std::string text;
        if (engine::Localization::IsInitialized()) {
          const std::string finished = engine::Localization::GetTranslation("Finished");
          const std::string place = std::to_string(handler->CompetitiveIndex);
          text = engine::Localization::CurrentLanguage() == "English" ? finished + " #" + place
                                                                      : finished + " " + place + " место";
        }
        label->SetText(std::move(text));
      }
    }
    SetShown(Reward.Get(), true);
    return;
  }
  SetShown(Reward.Get(), false);
  if (title != nullptr) {
    title->SetEnabled(true);
    title->SetKey("GameOverTitle");
  }
}

engine::Task<> Tarn_UIGameOverPanel::ShowResults(engine::Ref<Tarn_PlayerHandler> playerRef,
                                                 std::array<int, 4> scores) {
  // The field changes meaning here, from starting balance to gain. A second pass would subtract
  // the gain from the balance, which the _isActive check in DisplayResults guards against.
  puzzleCount = PuzzleAmount() - puzzleCount;
  _isActive = true;
  _player = playerRef;
  Tarn_GamePlayHandler* handler = GameplayHandler();
  if (StellanAchievementsService* achievements = StellanAchievementsService::Instance())
    achievements->NotifyRaceFinished();
  // Only first place in competitive mode is reported as true; other runs still report their
  // completion, with false.
  if (StellanStatsService* stats = StellanStatsService::Instance())
    stats->NotifyRaceCompleted(handler != nullptr && handler->IsCompetitiveMode &&
                               handler->CompetitiveIndex == 1);
  ShowTitle();
  if (Linker* linker = Linker::Instance())
    if (MainUIController* mainUI = linker->MainUIController.Get()) mainUI->HideMainUI();
  // Hidden until the payout is known further down.
  SetAdButtonShown(false);

  co_await engine::WaitForSecondsRealtime(ContentDelay);

  SetShown(content.Get(), true);
  // Resolved after the wait, because the car may have been destroyed during it. The raw pointer is
  // used no further than the sum below, with no suspension in between. Without a car the four
  // statistics keep their old text and the bonuses count as 0.
  Tarn_PlayerHandler* player = playerRef.Get();
  if (player != nullptr) {
    // Floored first because F0 rounds: 1234.7 shows as 1234, not 1235.
    if (engine::ui::RichText* t = totalScore.Get()) t->SetText("{0:F0}", std::floor(player->score));
    if (engine::ui::RichText* t = totalDistance.Get()) t->SetText("{0:F2}", player->distance);
    if (engine::ui::RichText* t = totalNearMiss.Get()) t->SetText("{0:F0}", player->nearMisses);
    if (engine::ui::RichText* t = totalOverspeed.Get()) t->SetText("{0:F1}", player->highSpeedTotal);
  }
  if (engine::ui::RichText* t = totalPuzzleDirection.Get()) t->SetText(std::to_string(puzzleCount));

  const Tarn_PlayerHandler* payer = handler != nullptr ? handler->Player() : nullptr;
  // Decides only whether bonuses are displayed; the sum below adds bonusOf for the entries either
  // way.
  _needProcent = payer != nullptr && payer->Profitability > 0;
  const auto bonusOf = [player](int entry) { return player != nullptr ? player->GetProcentScore(entry) : 0; };
  const std::array<std::pair<engine::Ref<engine::ui::RichText>, engine::Ref<engine::ui::RichText>>, 3> lines{{
      {totalDistanceMoney, totalDistanceBonusMoney},
      {totalNearMissMoney, totalNearMissBonusMoney},
      {totalOverspeedMoney, totalOverspeedBonusMoney},
  }};
  // Only the first three of the four scores have a line. The fourth still counts in the sum, so
  // the visible lines can add up to less than the total.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    engine::ui::RichText* money = lines[i].first.Get();
    if (money == nullptr) continue;
    money->SetText("{0:F0}", scores[i]);
    if (engine::ui::RichText* bonus = lines[i].second.Get())
      bonus->SetText(_needProcent ? " + " + std::to_string(bonusOf(scores[i])) : std::string());
  }
  const bool competitive = handler != nullptr && handler->IsCompetitiveMode;
  const int afterFinish = handler != nullptr ? handler->CurrencyAfterFinish : 0;
  if (Reward.Get() != nullptr && afterFinish > 0)
    if (engine::ui::RichText* t = totalRewardDirection.Get()) t->SetText("{0:F0}", afterFinish);

  // Each bonus is floored by itself.
  int total = 0;
  // With scores 100, 50, 30 and 20 and bonuses 10, 5, 3 and 2, the total is 220.
  for (const int entry : scores) total += entry + bonusOf(entry);
  score = total;
  // The finishing reward is paid but kept out of score: a total of 220 with a reward of 500 pays
  // 720, while Score() returns 220.
  const int paid = competitive ? total + afterFinish : total;
  FirebaseAnalytic::MoreMoney(AddMoneyType::InGame, paid);
  // Paid before the counters are waited for, so leaving during the tally does not cost the player
  // the money.
  PlayerData::AddMoney(paid);
  if (engine::ui::RichText* t = totalMoney.Get()) t->SetText(std::to_string(paid));

  // Sent after the labels are filled, so a receiver that reads one finds the final figure.
  gameObject()->BroadcastMessage("Animate");
  gameObject()->BroadcastMessage("GetNumber");
  if (_needProcent) {
    if (engine::ui::RichText* column = bonusMoney.Get()) SetShown(column->gameObject(), true);
    gameObject()->BroadcastMessage("GetBonusNumber");
  }
  // A payout of 0 leaves nothing to multiply, and in competitive mode score can differ from the
  // sum paid.
  SetAdButtonShown(paid > 0 && !competitive);
  if (engine::ui::Button* restart = _restartButton.Get())
    SetShown(restart->gameObject(),
             AdditionalParamsService::CurrentMode() != ModeType::Online && !competitive);
  SetButtonsLocked(true);

  // Caps the tally, so a counter that never sets endedAnimation cannot keep the buttons locked for
  // good.
  const double end = engine::Time::realtimeSinceStartupAsDouble() + TALLY_WAIT_LIMIT;
  std::vector<engine::Ref<Tarn_UICountAnimation>> counters;
  // Collected after the bonus column is switched on, and held as Refs since a counter may be
  // destroyed between frames.
  for (Tarn_UICountAnimation* counter : GetComponentsInChildren<Tarn_UICountAnimation>(false))
    counters.emplace_back(counter);
  const auto counting = [&counters] {
    // A destroyed or disabled counter counts as finished.
    for (const auto& ref : counters) {
      const Tarn_UICountAnimation* counter = ref.Get();
      if (counter != nullptr && counter->isActiveAndEnabled() && !counter->endedAnimation) return true;
    }
    return false;
  };
  while (engine::Time::realtimeSinceStartupAsDouble() < end && counting()) co_await engine::NextFrame();
  SetButtonsLocked(false);
}

void Tarn_UIGameOverPanel::OnMultiplyRewardButtonClick() {
  // Locked first, so a second click cannot request a second ad while one is pending.
  SetButtonsLocked(true);
  // A true result ends the request here, so the buttons are freed again.
  if (InternetTriggerConnectionHandler::CheckTriggerWithWarning(TriggersEnum::ChangeLevels)) {
    SetButtonsLocked(false);
    return;
  }
  AdsManagerService* ads = ServiceContext::AdsManagerService();
  if (ads == nullptr) {
    SetButtonsLocked(false);
    return;
  }
  // The callbacks may come after the panel is destroyed; they resolve this Ref and do nothing when
  // it is null.
  engine::Ref<Tarn_UIGameOverPanel> self(this);
  ads->ShowRewardedAd(
      [self] {
        Tarn_UIGameOverPanel* panel = self.Get();
        if (panel == nullptr) return;
        // The tally has already paid the score once, so only the rest is added: a score of 220
        // with DoubleIndex 2 adds 220, and the label shows 440.
        const int extra = panel->score * (panel->DoubleIndex - 1);
        PlayerData::AddMoney(extra);
        FirebaseAnalytic::CoinXbutton(extra);
        FirebaseAnalytic::MoreMoney(AddMoneyType::InGame, extra, false);
        panel->SetButtonsLocked(false);
        if (engine::ui::RichText* t = panel->totalMoney.Get())
          t->SetText(std::to_string(panel->score * panel->DoubleIndex));
        // Hidden after the payment, so the extra cannot be claimed again from this panel.
        panel->SetAdButtonShown(false);
      },
      [self] {
        // Nothing is paid on this path, and the ad button stays shown for another try.
        if (Tarn_UIGameOverPanel* panel = self.Get()) panel->SetButtonsLocked(false);
      });
}

void Tarn_UIGameOverPanel::OnRestartButtonClick() {
  Tarn_GamePlayHandler* handler = GameplayHandler();
  // Locks only when RestartGame returns true; after a refusal the player can still use the
  // buttons.
  if (handler != nullptr && handler->RestartGame()) SetButtonsLocked(true);
}

void Tarn_UIGameOverPanel::OnMainMenuButtonClick() {
  SetButtonsLocked(true);
  if (Tarn_GamePlayHandler* handler = GameplayHandler()) handler->DefaultMainMenu();
}

}  // namespace tarn
