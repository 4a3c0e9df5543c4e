/*
 * Collects the money announced by DriftManager::AddMoney while the run lasts, then turns it into
 * one payout and a result screen. Show starts the ShowPanel coroutine, which switches the HUD off,
 * waits, fills the labels, pays the sum through PlayerData and then offers the doubling and
 * restart buttons. The car handler behind the bonus comes from a delayed lookup begun in Start, so
 * results computed before it ends carry no bonus. Application-wide statics hold the cached panel
 * and the shown one. DriftMoneyPanel listens to the same event but keeps its own integer total for
 * the HUD.
 */
#include "game/scene/drift/DriftGameOverPanel.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/cloud/StellanAchievementsService.h"
#include "game/core/boot/Loading.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/StellanStatsService.h"
#include "game/player/PlayerData.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/drift/DriftManager.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/vehicle/CarRoot.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

namespace mp = platform::mp;

namespace {

struct DriftPanelStatics {
  engine::Ref<DriftGameOverPanel> instance;
  engine::Ref<DriftGameOverPanel> _shownPanel;
};

DriftPanelStatics& Statics() { return engine::Statics<DriftPanelStatics>(); }

// An empty reference is skipped, so a panel wired with fewer labels still runs through to its
// payout.
void SetText(const engine::Ref<engine::ui::RichText>& text, const std::string& value) {
  if (engine::ui::RichText* t = text.Get()) t->SetText(value);
}

void SetShown(const engine::Ref<engine::ui::Button>& button, bool shown) {
  if (engine::ui::Button* b = button.Get()) b->gameObject()->SetActive(shown);
}

// Under the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(float value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

DriftGameOverPanel* DriftGameOverPanel::Instance() {
  DriftPanelStatics& s = Statics();
  if (!s.instance) s.instance = engine::FindObjectOfType<DriftGameOverPanel>();
  return s.instance.Get();
}

// True from the call of Show on, so also during the wait before the panel becomes visible. Hide
// and OnDestroy end it.
bool DriftGameOverPanel::IsResultShown() { return static_cast<bool>(Statics()._shownPanel); }

std::string DriftGameOverPanel::FormatDriftTime(float seconds) {
  // Negative spans and NaN fail the comparison and count as 0. 3725.9 floors to 3725, which splits
  // into 1 h, 2 min and 5 s: "01:02:05". The hours wrap at 24, so 90000 reads "01:00:00".
  const long long whole = seconds > 0.0f ? static_cast<long long>(std::floor(seconds)) : 0;
  char out[16];
  std::snprintf(out, sizeof out, "%02lld:%02lld:%02lld", whole / 3600 % 24, whole / 60 % 60, whole % 60);
  return out;
}

void DriftGameOverPanel::Awake() {
  Linker::Register(&Linker::DriftGameOverPanel, this);
  // Wired at design time by the template; a panel built without it gets it here.
  if (engine::ui::Button* b = mainMenuButton.Get(); b != nullptr && b->onClick.GetPersistentEventCount() == 0)
    b->onClick.AddListener([this] { MainMenuClick(); });
  if (engine::ui::Button* b = restartButton.Get()) b->onClick.AddListener([this] { RestartClick(); });
  if (engine::ui::Button* b = doubleButton.Get()) b->onClick.AddListener([this] { DoubleClick(); });
}

void DriftGameOverPanel::OnEnable() {
  // Paired with the Reset in OnDisable: money banked while the component is disabled does not
  // reach moneyCount.
  _money = DriftManager::AddMoney().Subscribe([this](int money) { AddScore(money); });
}

void DriftGameOverPanel::OnDisable() { _money.Reset(); }

void DriftGameOverPanel::Start() {
  // Read once here; it later decides whether a restart is offered and how the main-menu button
  // leaves the network session.
  isOnline = AdditionalParamsService::ItsOnline();
  if (const Linker* linker = Linker::Instance()) {
    mainUIController = linker->MainUIController;
    driftManager = linker->DriftManager;
  }
  engine::StartCoroutine(*this, TakePlayerLater());
}

void DriftGameOverPanel::OnDestroy() {
  // The check keeps a panel that is being destroyed from clearing the mark of another one that is
  // on show.
  if (Statics()._shownPanel == this) Statics()._shownPanel = nullptr;
}

engine::Task<> DriftGameOverPanel::TakePlayerLater() {
  // The wait runs on scaled time, so a stopped clock holds it up. There is one attempt: if the
  // local car is not registered by then, the handler stays empty.
  co_await engine::WaitForSeconds(PlayerLookupDelay);
  const Linker* linker = Linker::Instance();
  if (CarRoot* car = linker != nullptr ? linker->localPlayer.Get() : nullptr)
    tarn_PlayerHandler = car->PlayerHandler();
}

void DriftGameOverPanel::AddScore(int score) { moneyCount += static_cast<float>(score); }

void DriftGameOverPanel::Show() {
  ++shows;
  // A repeat ends here, before achievements, stats and the payout are touched a second time.
  if (showPanelRoutine) return;
  if (StellanAchievementsService* achievements = StellanAchievementsService::Instance())
    achievements->NotifyRaceFinished();
  if (StellanStatsService* stats = StellanStatsService::Instance()) stats->NotifyRaceCompleted(false);
  showPanelRoutine = engine::StartCoroutine(*this, ShowPanel());
  Statics()._shownPanel = this;
}

void DriftGameOverPanel::Hide() {
  if (engine::GameObject* content = panel.Get()) content->SetActive(false);
  if (Statics()._shownPanel == this) Statics()._shownPanel = nullptr;
}

engine::Task<> DriftGameOverPanel::ShowPanel() {
  // Hide closes only the result content; it does not enable these canvases again.
  for (const auto& canvas : canvases)
    if (engine::ui::Canvas* c = canvas.Get()) c->SetEnabled(false);
  co_await engine::NextFrame();

  int bonus = 0;
  const Tarn_PlayerHandler* handler = tarn_PlayerHandler.Get();
  // The flag is kept because it also decides below whether the bonus label and its column appear.
  _needProcent = handler != nullptr && handler->Profitability > 0;
  if (_needProcent) bonus = handler->GetProcentScore(moneyCount);
  // Hidden until allMoney is set further down, since the doubling multiplies that value.
  SetShown(doubleButton, false);
  // Real time, so the results still open when the time scale is 0. Nothing suspends after this
  // wait, so no click can come between showing the panel and paying.
  co_await engine::WaitForSecondsRealtime(1.0f);

  if (engine::GameObject* content = panel.Get()) content->SetActive(true);
  SetText(driftMoneyText, engine::FormatF(std::floor(moneyCount), 0));
  if (_needProcent) SetText(driftBonusMoneyText, " + " + engine::ToStringShortest(static_cast<float>(bonus)));
  const DriftManager* drift = driftManager.Get();
  SetText(driftFactorText, engine::ToStringShortest(drift != nullptr ? drift->MaxDriftFactor() : 0.0f));
  SetText(driftTimeText, FormatDriftTime(drift != nullptr ? drift->TotalDriftTime() : 0.0f));

  // The fraction is cut off after adding: 150 collected and a bonus of 30 give 180, the sum that
  // is shown, reported and paid.
  allMoney = static_cast<int>(moneyCount + static_cast<float>(bonus));
  SetText(totalMoneyText, engine::FormatF(allMoney, 0));
  FirebaseAnalytic::MoreMoney(AddMoneyType::InGame, allMoney);
  PlayerData::AddMoney(allMoney);

  if (engine::GameObject* content = panel.Get()) {
    // Sent after the labels are filled, so a receiver that reads them finds the final values. The
    // bonus column is likewise activated before its own message goes out.
    content->BroadcastMessage("Animate");
    content->BroadcastMessage("GetNumber");
    if (_needProcent) {
      if (engine::GameObject* column = bonusMoney.Get()) column->SetActive(true);
      content->BroadcastMessage("GetBonusNumber");
    }
  }
  SetShown(doubleButton, allMoney > 0);
  SetShown(restartButton, !isOnline);
}

void DriftGameOverPanel::MainMenuClick() {
  // The handle guards the operation itself, not just the button, because BackToMainMenu enters
  // here too.
  if (_clickMainMenuRoutine) return;
  _clickMainMenuRoutine = engine::StartCoroutine(*this, LockMainMenu());
  const Linker* linker = Linker::Instance();
  if (GameController* game = linker != nullptr ? linker->GameController.Get() : nullptr)
    game->SendFinishAnalytic(FinishedType::Home, RoundHalfEven(moneyCount), mp::DisconnectCause::None, -1);
  if (AdsManagerService* ads = ServiceContext::AdsManagerService())
    ads->ShowInterstitial(InterstitialTriggerType::home_from_result_screen);
  // Online, the connection is dropped only with a known car handler and from inside a room.
  // Offline, a connection that is still open only leaves its room.
  if (isOnline) {
    if (tarn_PlayerHandler && mp::Network::InRoom()) mp::Network::Disconnect();
  } else if (mp::Network::IsConnected()) {
    mp::Network::LeaveRoom(true);
  }
  Loading::PhotonLoadMainMenuLevel();
  // Both settings are global: a run left while paused would otherwise carry its stopped clock and
  // silent audio into the menu.
  engine::Time::SetTimeScale(1.0f);
  engine::AudioListener::SetPause(false);
}

engine::Task<> DriftGameOverPanel::LockMainMenu() {
  if (engine::ui::Button* b = mainMenuButton.Get()) b->SetInteractable(false);
  // Real time again, so the lock also ends when the game clock stands still. The button reference
  // is looked up anew afterwards because it may have emptied meanwhile.
  co_await engine::WaitForSecondsRealtime(MainMenuLock);
  if (engine::ui::Button* b = mainMenuButton.Get()) b->SetInteractable(true);
  // Clearing the handle is what lets MainMenuClick through again.
  _clickMainMenuRoutine = {};
}

void DriftGameOverPanel::RestartClick() {
  if (MainUIController* ui = mainUIController.Get()) ui->RestartDriftGame(RoundHalfEven(moneyCount));
}

void DriftGameOverPanel::DoubleClick() {
  AdsManagerService* ads = ServiceContext::AdsManagerService();
  if (ads == nullptr) return;
  // The ad can finish after the panel is gone. The callback therefore holds a reference it can
  // test and does nothing once that is empty.
  engine::Ref<DriftGameOverPanel> self = this;
  ads->ShowRewardedAd(
      [self] {
        if (DriftGameOverPanel* p = self.Get()) p->OnAdCompleted();
      },
      {});
}

void DriftGameOverPanel::OnAdCompleted() {
  // The label shows the multiplied total while only the difference is paid, as ShowPanel has
  // already credited allMoney. With 120 and a DoubleIndex of 2 it reads 240 and 120 more is added;
  // with 3 it reads 360 and 240 is added.
  SetText(totalMoneyText, std::to_string(allMoney * DoubleIndex));
  SetShown(doubleButton, false);
  const int extra = allMoney * (DoubleIndex - 1);
  PlayerData::AddMoney(extra);
  FirebaseAnalytic::CoinXbutton(extra);
  FirebaseAnalytic::MoreMoney(AddMoneyType::InGame, extra, false);
}

// ---- DriftMoneyPanel ----

void DriftMoneyPanel::OnEnable() {
  // The counter grows with every banked drift: its room is made before the first.
  if (engine::ui::RichText* text = _moneyText.Get()) text->Reserve(DriftManager::LabelRoom);
  _subscription = DriftManager::AddMoney().Subscribe([this](int money) { AddMoney(money); });
}

void DriftMoneyPanel::OnDisable() { _subscription.Reset(); }

void DriftMoneyPanel::AddMoney(int money) {
  _money += money;
  SetText(_moneyText, std::to_string(_money));
}

// Affects the HUD counter alone; the result panel's moneyCount keeps its sum.
void DriftMoneyPanel::ResetMoney() {
  _money = 0;
  SetText(_moneyText, "0");
}

}  // namespace tarn
