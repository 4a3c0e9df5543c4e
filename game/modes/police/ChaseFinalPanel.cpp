/*
 * Ends a chase: pays the run's money, shows its values beside the best ones and turns spawned
 * police cars into stars that count towards a police car. Show fills the shared state (score, star
 * target, ownership) and then starts two coroutines that run side by side, one for the values and
 * one for the stars. Money and stars are booked before their animations, so the animations only
 * display what is already settled. The button handlers leave for the menu, restart the run or pay
 * a multiple of the reward after an ad.
 */
#include "game/modes/police/ChaseFinalPanel.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/Debug.h"
#include "engine/json/JsonUtility.h"
#include "engine/localization/Localization.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/cloud/StellanAchievementsService.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/StellanStatsService.h"
#include "game/modes/police/CatchUI.h"
#include "game/player/ConstValue.h"
#include "game/player/PlayerData.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"

namespace tarn {

namespace {

constexpr float kStarFade = 0.5f;     // s per star
constexpr float kStarFly = 0.7f;      // s
// Longer than kStarFly, so a star has landed before the counter moves and the next one takes off.
constexpr float kStarFlyGap = 0.75f;  // s between flying stars
constexpr float kBarStep = 0.1f;      // s
constexpr float kFadeTime = 1.0f;     // s

// In a race scene no car registry lives: the stored list tells.
bool PoliceCarOwned() {
  // A living registry has the last word; the stored list is read only without one.
  if (const CarsOpenController* cars = CarsOpenController::Instance())
    return cars->IsCarContains(ConstValue::_PoliceCarPremium);
  const std::string key(ConstValue::_buyCarData);
  if (!engine::PlayerPrefs::HasKey(key)) return false;
  try {
    const engine::Json stored = engine::JsonUtility::Parse(engine::PlayerPrefs::GetString(key));
    const auto list = stored.find("list");
    // A missing or misshapen list counts as not owned, and entries that are not strings are
    // skipped.
    if (list == stored.end() || !list->is_array()) return false;
    for (const engine::Json& car : *list)
      if (car.is_string() && car.get<std::string>() == ConstValue::_PoliceCarPremium) return true;
  } catch (const std::exception&) {
    return false;  // an unreadable list owns nothing; its keeper logs it
  }
  return false;
}

// An empty or negative whole gives 0 instead of a division by zero. The result is not capped: 12
// of 10 gives 1.2.
float Share(int part, int whole) {
  return whole > 0 ? static_cast<float>(part) / static_cast<float>(whole) : 0.0f;
}

void SetText(const engine::Ref<engine::ui::RichText>& text, const std::string& value) {
  if (engine::ui::RichText* t = text.Get()) t->SetText(value);
}

}  // namespace

// The division drops the remainder, so a star needs a full PoliceForStar cars. The inner max keeps
// the upper bound from falling below 0, which std::clamp does not allow.
int ChaseStars::Earned(int policeSpawned, int starImages) {
  return std::clamp(policeSpawned / PoliceForStar, 0, std::max(0, starImages));
}

int ChaseStars::Stored() { return std::max(0, engine::PlayerPrefs::GetInt(ConstValue::_startsKey, 0)); }

// The sum is taken in 64 bits so that two large counts cannot overflow, then capped at the target:
// 8 stored and 5 earned with 10 needed give 10. Negative inputs count as 0.
int ChaseStars::Collected(int stored, int earned, int needed) {
  const std::int64_t sum = static_cast<std::int64_t>(std::max(0, stored)) + std::max(0, earned);
  const std::int64_t capped = std::min<std::int64_t>(sum, std::max(0, needed));
  return static_cast<int>(std::min<std::int64_t>(capped, std::numeric_limits<int>::max()));
}

void ChaseStars::Store(int total) {
  engine::PlayerPrefs::SetInt(ConstValue::_startsKey, total);
  // The stars are progress: the cloud copy follows them.
  ProgressCloudSyncService::MarkIntChanged(ConstValue::_startsKey);
}

void ChaseFinalPanel::Show(const BestScore& currentScore, const std::optional<BestScore>& bestScore,
                           int money, bool isPlayerCatched) {
  // A second call would pay the reward and add the stars again, so only the first one gets
  // through.
  if (_isActive) return;
  _isActive = true;
  _isPlayerCatched = isPlayerCatched;
  if (StellanAchievementsService* achievements = StellanAchievementsService::Instance())
    achievements->NotifyRaceFinished();
  if (StellanStatsService* stats = StellanStatsService::Instance())
    stats->NotifyRaceCompleted(!isPlayerCatched);
  // The target must be set before StarsRoutine starts, which compares against it and divides by
  // it.
  totalStarsCount = AdditionalParamsService::NeedStarsToComplete();
  SetText(descriptionStarsText, "at " + std::to_string(totalStarsCount) + " stars");
  // Ownership is taken once, before the stars are counted. If this run unlocks the car, the flag
  // stays false and the collecting sequence still plays.
  IsPoliceCarActive = PoliceCarOwned();
  if (engine::ui::Image* bar = progress.Get()) bar->SetFillAmount(0.0f);
  SetText(descriptionText, isPlayerCatched
                               ? engine::Localization::GetTranslation(bustedTextKey, "Busted!")
                               : engine::Localization::GetTranslation(resultText, "You got away"));
  if (engine::GameObject* main = policecmain.Get()) main->SetActive(true);
  if (engine::GameObject* stars = StarsContent.Get()) stars->SetActive(true);
  // A negative amount becomes 0, so the panel cannot take money away. The same score is shown
  // later and is the base of the ad reward.
  score = std::max(0, money);
  FirebaseAnalytic::MoreMoney(AddMoneyType::InGame, score);
  PlayerData::AddMoney(score);
  if (IsPoliceCarActive)
    if (engine::GameObject* lock = lockPoliceObject.Get()) lock->SetActive(false);
  gameObject()->SetActive(true);
  engine::StartCoroutine(*this, StarsRoutine(currentScore.PoliceSpawnCount));
  engine::StartCoroutine(*this, DisplayRoutine(currentScore, bestScore));
}

// The scores are taken by value because the coroutine goes on after Show has returned, when
// references to the caller's objects could dangle.
engine::Task<> ChaseFinalPanel::DisplayRoutine(BestScore current, std::optional<BestScore> best) {
  if (engine::ui::Button* multiply = _multiplyRewardButton.Get())
    multiply->gameObject()->SetActive(score > 0);
  if (engine::ui::Image* backdrop = fade.Get()) engine::TweenFade(*backdrop, FadeAlpha, kFadeTime);
  co_await engine::WaitForSeconds(kFadeTime);
  if (engine::GameObject* values = panel.Get()) values->SetActive(true);
  SetText(totalPoliceCars, std::to_string(current.PoliceSpawnCount));
  SetText(totalTime, CatchUI::FormatTime(current.Time));
  SetText(policeCrashCars, std::to_string(current.PoliceDestroyedCount));
  // Without an earlier best the header is hidden and the best fields keep their text.
  if (engine::ui::RichText* header = BestScoreText.Get()) header->gameObject()->SetActive(best.has_value());
  if (best) {
    SetText(totalPoliceCarsBestScore, std::to_string(best->PoliceSpawnCount));
    SetText(totalTimeBestScore, CatchUI::FormatTime(best->Time));
    SetText(policeCrashCarsBestScore, std::to_string(best->PoliceDestroyedCount));
  }
  SetText(totalMoneyPolice, std::to_string(score));
  // Sent last, when the panel is active and its texts are filled, so receivers of the message find
  // the final values.
  gameObject()->BroadcastMessage("Animate");
  _displayDone = true;
}

// Only the collected count is coloured: 3 of 10 shows a coloured 3 followed by "/10".
void ChaseFinalPanel::SetStarsText(int stars) {
  SetText(satrsText, std::string("<color=") + StarsColor + ">" + std::to_string(stars) + "</color>/" +
                         std::to_string(totalStarsCount));
}

// Stars appear one after another, so three of them take 1.5 s. The caller awaits this, which keeps
// the flight from starting before the last star is in. An empty image reference still uses up its
// turn.
engine::Task<> ChaseFinalPanel::FadeStarsIn() {
  for (int i = 0; i < starsCount && i < static_cast<int>(Stars.size()); ++i) {
    if (engine::ui::Image* star = Stars[static_cast<std::size_t>(i)].Get())
      engine::TweenFade(*star, 1.0f, kStarFade);
    co_await engine::WaitForSeconds(kStarFade);
  }
}

engine::Task<> ChaseFinalPanel::StarsRoutine(int policeSpawned) {
  starsCount = ChaseStars::Earned(policeSpawned, static_cast<int>(Stars.size()));
  // An owner of the car sees the earned stars, but they are neither stored nor flown to the
  // counter.
  if (IsPoliceCarActive) {
    co_await FadeStarsIn();
    _starsDone = true;
    co_return;
  }
  starsInSave = ChaseStars::Stored();
  if (engine::ui::Image* bar = progress.Get()) bar->SetFillAmount(Share(starsInSave, totalStarsCount));
  // This total is not capped at the target, unlike the stored one, and decides the unlock. With 8
  // stored, 3 earned and 10 needed it is 11, while 10 is stored.
  _newTotal = static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(starsInSave) + starsCount,
                                                      std::numeric_limits<int>::max()));
  // Stored before the first wait, so leaving the panel in the middle of the animation loses no
  // stars. starsInSave keeps the old count, from which the display counts up.
  ChaseStars::Store(ChaseStars::Collected(starsInSave, starsCount, totalStarsCount));
  SetStarsText(starsInSave);
  const bool unlocked = _newTotal >= totalStarsCount;
  if (unlocked) {
    // Blocks the buttons for the whole unlock sequence; they come back after the last caption.
    DeactivateButtons();
    SetText(afterSatrsText, std::to_string(totalStarsCount) + "/" + std::to_string(totalStarsCount));
    if (CarsOpenController* cars = CarsOpenController::Instance()) {
      // With a registry the unlock goes through it; without one only the stored list is changed,
      // and the event is sent only if that call reports success.
      cars->UnlockAllPoliceCars();
    } else if (CarsOpenController::AddCarToStoredList(ConstValue::_PoliceCarPremium)) {
      // The menu's registry reads the stored list when it wakes.
      FirebaseAnalytic::OpenContent("PoliceCar", CarContentAction::EventRevard);
    }
  }
  co_await FadeStarsIn();
  co_await engine::NextFrame();
  // The stars fly from the last to the first, shrinking to nothing on the way to the counter.
  for (int i = std::min(starsCount, static_cast<int>(Stars.size())) - 1; i >= 0; --i) {
    if (engine::ui::Image* star = Stars[static_cast<std::size_t>(i)].Get()) {
      if (const engine::Transform* target = starPosition.Get())
        engine::TweenMove(*star->transform(), target->position(), kStarFly);
      engine::TweenScale(*star->transform(), glm::vec3(0.0f), kStarFly);
    }
    ++starsInSave;
    co_await engine::WaitForSeconds(kStarFlyGap);
    // Surplus stars still fly but no longer move the counter: from 8 of 10 with 3 earned it shows
    // 9, then 10, and the third star changes nothing.
    if (starsInSave <= totalStarsCount) {
      SetStarsText(starsInSave);
      if (engine::ui::Image* bar = progress.Get())
        engine::TweenFillAmount(*bar, Share(starsInSave, totalStarsCount), kBarStep);
    }
  }
  if (!unlocked) {
    _starsDone = true;
    co_return;
  }
  // Repeated because an ad callback that ran during the star flight would have switched the
  // buttons back on.
  DeactivateButtons();
  // Both captions start transparent, so neither flashes at full strength when its object is
  // switched on.
  for (const engine::Ref<engine::ui::CanvasGroup>& group : {afterUnlockFirst, afterUnlockSecond})
    if (engine::ui::CanvasGroup* g = group.Get()) g->SetAlpha(0.0f);
  if (engine::ui::CanvasGroup* first = afterUnlockFirst.Get()) {
    first->gameObject()->SetActive(true);
    engine::TweenFade(*first, 1.0f, 2.0f);
  }
  co_await engine::WaitForSeconds(2.0f);
  if (engine::ui::CanvasGroup* first = afterUnlockFirst.Get()) engine::TweenFade(*first, 0.0f, 1.0f);
  co_await engine::WaitForSeconds(1.0f);
  if (engine::ui::CanvasGroup* first = afterUnlockFirst.Get()) first->gameObject()->SetActive(false);
  if (engine::ui::CanvasGroup* second = afterUnlockSecond.Get()) {
    second->gameObject()->SetActive(true);
    engine::TweenFade(*second, 1.0f, 2.0f);
  }
  // Covers the 2 s fade-in and 2 s of reading time. The two captions together take 9 s: 2 in and 1
  // out for the first, then 4 and 2 out for the second.
  co_await engine::WaitForSeconds(4.0f);
  if (engine::ui::CanvasGroup* second = afterUnlockSecond.Get()) engine::TweenFade(*second, 0.0f, 2.0f);
  co_await engine::WaitForSeconds(2.0f);
  if (engine::ui::CanvasGroup* second = afterUnlockSecond.Get()) second->gameObject()->SetActive(false);
  ActivateButtons();
  _starsDone = true;
}

void ChaseFinalPanel::ActivateButtons() {
  if (engine::ui::CanvasGroup* group = _buttonsGroup.Get()) group->SetInteractable(true);
}

void ChaseFinalPanel::DeactivateButtons() {
  if (engine::ui::CanvasGroup* group = _buttonsGroup.Get()) group->SetInteractable(false);
}

void ChaseFinalPanel::Start() {
  const auto listen = [this](const engine::Ref<engine::ui::Button>& button,
                             void (ChaseFinalPanel::*handler)()) {
    if (engine::ui::Button* b = button.Get())
      _listeners.push_back(b->onClick.AddListener([this, handler] { (this->*handler)(); }));
  };
  listen(_mainMenuButton, &ChaseFinalPanel::MainMenu);
  listen(_continueButton, &ChaseFinalPanel::Continue);
  listen(_multiplyRewardButton, &ChaseFinalPanel::MultiplyReward);
}

void ChaseFinalPanel::OnDestroy() {
  std::size_t i = 0;
  for (const engine::Ref<engine::ui::Button>& button :
       {_mainMenuButton, _continueButton, _multiplyRewardButton}) {
    if (i < _listeners.size())
      if (engine::ui::Button* b = button.Get()) b->onClick.RemoveListener(_listeners[i]);
    ++i;
  }
  _listeners.clear();
}

void ChaseFinalPanel::MainMenu() {
  DeactivateButtons();
  Linker* linker = Linker::Instance();
  if (linker == nullptr) return;
  GameController* game = linker->GameController.Get();
  Tarn_GamePlayHandler* gameplay = linker->Tarn_GamePlayHandler.Get();
  if (game == nullptr || gameplay == nullptr) return;
  // Show has already added the reward, so the reported money includes it. The event goes out
  // before the call that leaves for the menu.
  game->SendFinishAnalytic(_isPlayerCatched ? FinishedType::Catch : FinishedType::Home, PlayerData::Money(),
                           platform::mp::DisconnectCause::None, -1);
  gameplay->MainMenu(InterstitialTriggerType::home_from_result_screen);
}

void ChaseFinalPanel::Continue() {
  Linker* linker = Linker::Instance();
  Tarn_GamePlayHandler* gameplay = linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr;
  // The buttons are blocked only once the restart is accepted; a refused one leaves the panel
  // usable.
  if (gameplay != nullptr && gameplay->RestartGame()) DeactivateButtons();
}

void ChaseFinalPanel::MultiplyReward() {
  // Blocked before the ad is requested, so a second press cannot ask for another one. Each way out
  // that follows, no ad service or either callback, switches them back on while the panel lives.
  DeactivateButtons();
  AdsManagerService* ads = ServiceContext::AdsManagerService();
  if (ads == nullptr) {
    ActivateButtons();
    return;
  }
  // The callbacks may run after the panel is destroyed, so they hold a Ref and check it instead of
  // capturing this.
  engine::Ref<ChaseFinalPanel> self(this);
  ads->ShowRewardedAd(
      [self] {
        ChaseFinalPanel* p = self.Get();
        if (p == nullptr) return;
        // Show has already paid the reward once, so only the rest is added: a score of 500 with a
        // DoubleIndex of 2 adds 500 and shows 1000. The product is 64-bit and capped below to what
        // an int holds; a DoubleIndex of 1 or less adds nothing.
        const std::int64_t extra = static_cast<std::int64_t>(p->score) * std::max(0, p->DoubleIndex - 1);
        const int added = static_cast<int>(std::min<std::int64_t>(extra, std::numeric_limits<int>::max()));
        PlayerData::AddMoney(added);
        FirebaseAnalytic::MoreMoney(AddMoneyType::InGame, added, false);
        p->ActivateButtons();
        if (p->panel.Get() != nullptr) {
          const std::int64_t shown = static_cast<std::int64_t>(p->score) * p->DoubleIndex;
          SetText(p->totalMoneyPolice, std::to_string(shown));
          // Hiding the button keeps the same reward from being multiplied twice.
          if (engine::ui::Button* multiply = p->_multiplyRewardButton.Get())
            multiply->gameObject()->SetActive(false);
        }
      },
      [self] {
        // This path pays nothing and leaves the multiply button visible, so the player can try
        // again.
        if (ChaseFinalPanel* p = self.Get()) p->ActivateButtons();
      });
}

}  // namespace tarn
