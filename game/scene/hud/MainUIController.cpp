/*
 * Runs the driving scene's pause flow and sliding top menu, and keeps the static list through
 * which panels are found by type. Button handlers reach the pause panel through that list and
 * reach the other scene objects through Linker, testing each for null, so a scene may lack some of
 * them. Two kinds of pause share the audio listener: the offline pause and the online loss of
 * focus, the latter tracked by _audioPausedOnFocusLoss. The top menu's flag and events are static,
 * so Awake resets the flag, and Start must record the closed position before the menu is moved.
 */
#include "game/scene/hud/MainUIController.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/boot/Loading.h"
#include "game/core/connectivity/InternetTriggerConnectionHandler.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/player/energy/EnergyService.h"
#include "game/scene/drift/DriftGameOverPanel.h"
#include "game/scene/hud/CarUiManager.h"
#include "game/scene/hud/OnlineRoomInfoPanel.h"
#include "game/scene/hud/PausePanel.h"
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/ui/settings/SettingsController.h"
#include "game/vehicle/hud/Kestro_UIManager.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

namespace {

// Looked up afresh on each call, as panels come and go with their scenes; null when none is
// registered.
PausePanel* RegisteredPausePanel() {
  PausePanel* panel = nullptr;
  MainUIController::TryGetElement(panel);
  return panel;
}

void SetShown(engine::GameObject* go, bool shown) {
  if (go != nullptr) go->SetActive(shown);
}

}  // namespace

// ---- statics ----

MainUIController::TopMenuState& MainUIController::TopMenu() { return engine::Statics<TopMenuState>(); }
engine::Event<>& MainUIController::OnMainMenu() { return TopMenu().onMainMenu; }
engine::Event<bool>& MainUIController::PanelMove() { return TopMenu().panelMove; }
bool MainUIController::IsShowingTopMenu() { return TopMenu().isShowingTopMenu; }

void MainUIController::Register(IPanel* panel) {
  if (panel == nullptr) return;
  auto& set = engine::Statics<PanelSet>()._elements;
  // Registering twice leaves one entry, so a single Unregister is enough and the order stays that
  // of first registration.
  if (std::find(set.begin(), set.end(), panel) == set.end()) set.push_back(panel);
}

void MainUIController::Unregister(IPanel* panel) {
  auto& set = engine::Statics<PanelSet>()._elements;
  set.erase(std::remove(set.begin(), set.end(), panel), set.end());
}

const std::vector<IPanel*>& MainUIController::elements() { return engine::Statics<PanelSet>()._elements; }

// ---- life cycle ----

void MainUIController::Awake() {
  Linker::Register(&Linker::MainUIController, this);
  if (Linker* linker = Linker::Instance()) _gameplayHandler = linker->Tarn_GamePlayHandler;
  // The flag outlives the scene: a run left with the top menu open would make the next
  // run's first top-menu press close a menu that is not there.
  TopMenu().isShowingTopMenu = false;
}

void MainUIController::Start() {
  online = AdditionalParamsService::ItsOnline();
  if (online)
    if (PausePanel* pause = RegisteredPausePanel()) pause->SetRestartButtonState(false);
  // Open and close targets are both worked out from this stored position, not from where the menu
  // is at the time, so interrupting a slide does not make the menu drift.
  if (engine::ui::RectTransform* rect = TopMenuRect()) _topAnchorPos = rect->anchoredPosition();
}

void MainUIController::OnDestroy() {
  topMenuTween.Kill();
  // If the object goes while focus is lost, it will not be there to undo its pause when focus
  // returns, so the sound is given back here.
  if (_audioPausedOnFocusLoss) {
    _audioPausedOnFocusLoss = false;
    engine::AudioListener::SetPause(false);
  }
}

void MainUIController::OnApplicationFocus(bool hasFocus) {
  if (!online) return;
  if (!hasFocus) {
    // The pause is claimed only if audio was running. Audio already paused by something else stays
    // paused when focus returns, because the flag was not set.
    if (!engine::AudioListener::pause()) {
      engine::AudioListener::SetPause(true);
      _audioPausedOnFocusLoss = true;
    }
  } else if (_audioPausedOnFocusLoss) {
    RestoreAudioPausedOnFocusLoss();
  }
}

void MainUIController::RestoreAudioPausedOnFocusLoss() {
  if (!_audioPausedOnFocusLoss) return;
  _audioPausedOnFocusLoss = false;
  engine::AudioListener::SetPause(false);
}

// ---- the pause flow ----

void MainUIController::HidePausePanel() {
  if (PausePanel* pause = RegisteredPausePanel()) pause->Hide();
}

// Sets fixed values rather than restoring saved ones: the time scale becomes 1 whatever it was
// before the pause.
void MainUIController::Unpause() {
  engine::AudioListener::SetPause(false);
  engine::Time::SetTimeScale(1.0F);
}

void MainUIController::OnPaused() {
  if (PausePanel* pause = RegisteredPausePanel()) pause->Show();
  if (online) return;
  engine::AudioListener::SetPause(true);
  engine::Time::SetTimeScale(0.0F);
  OnGamePaused.Invoke();
}

void MainUIController::OnResumed() {
  HidePausePanel();
  if (online) return;
  Unpause();
}

void MainUIController::OpenSettings() {
  HidePausePanel();
  SettingsController* settings = nullptr;
  if (TryGetElement(settings)) settings->StatusSettings(true);
}

// Goes straight back to the game, not to the pause panel: OpenSettings hid that panel but left the
// offline pause on, so it has to be lifted here.
void MainUIController::CloseSettings() {
  HidePausePanel();
  Unpause();
}

void MainUIController::RestartGame() {
  // Both checks show their own warning or pop-up when they refuse.
  if (InternetTriggerConnectionHandler::CheckTriggerWithWarning(TriggersEnum::ChangeLevels)) return;
  // The energy check comes after the connection check, so a restart refused for the connection
  // spends nothing. A refusal returns before the pause panel is hidden, leaving the game paused as
  // it was. Without an energy service the restart goes ahead.
  if (EnergyService* energy = ServiceContext::EnergyService();
      energy != nullptr &&
      !energy->TrySpendEnergyIfRequired(AdditionalParamsService::CurrentMode(), ShownedType::Race))
    return;
  HidePausePanel();
  Linker* linker = Linker::Instance();
  if (GameController* game = linker != nullptr ? linker->GameController.Get() : nullptr)
    game->SendFinishAnalytic(FinishedType::Restart, 0, platform::mp::DisconnectCause::None, -1);
  if (AdsManagerService* ads = ServiceContext::AdsManagerService())
    ads->ShowInterstitial(InterstitialTriggerType::restart_from_pause);
  Loading::PhotonRestartLevel();
  Unpause();
}

// The restart from the result screen. It skips the connection and energy checks of RestartGame and
// passes count on to the finish report, where RestartGame passes 0.
void MainUIController::RestartDriftGame(int count) {
  HidePausePanel();
  Linker* linker = Linker::Instance();
  if (GameController* game = linker != nullptr ? linker->GameController.Get() : nullptr)
    game->SendFinishAnalytic(FinishedType::Restart, count, platform::mp::DisconnectCause::None, -1);
  if (AdsManagerService* ads = ServiceContext::AdsManagerService())
    ads->ShowInterstitial(InterstitialTriggerType::restart_from_result_screen);
  Loading::PhotonRestartLevel();
  Unpause();
}

void MainUIController::MainMenu() {
  HidePausePanel();
  const ModeType mode = AdditionalParamsService::CurrentMode();
  if (mode == ModeType::Career || mode == ModeType::Patrol) {
    // The mode decides how to leave.
    OnResumed();
    // OnResumed has run first, so in an offline game the listeners start with time scale 1 and
    // audio on.
    OnMainMenu().Invoke();
    return;
  }
  if (CarUiManager* hud = carUiManager.Get()) hud->OffDrone();
  Linker* linker = Linker::Instance();
  if (GameController* game = linker != nullptr ? linker->GameController.Get() : nullptr)
    game->ActiveMainCamera();
  Tarn_GamePlayHandler* handler = _gameplayHandler.Get();
  // Awake copies the handler from Linker, which may not have held it yet; this second look covers
  // that case.
  if (handler == nullptr && linker != nullptr) handler = linker->Tarn_GamePlayHandler.Get();
  DriftGameOverPanel* drift = linker != nullptr ? linker->DriftGameOverPanel.Get() : nullptr;
  if (online) {
    // The exit handlers run before the disconnect, while the room connection has not yet been
    // closed from here. There is no Unpause on this path because OnPaused leaves time and audio
    // alone online.
    if (handler != nullptr) handler->ExitPlayerBtn(true);
    if (drift != nullptr) drift->ExitPlayerBtn(true);
    platform::mp::Network::Disconnect();
    return;
  }
  if (handler != nullptr) handler->ExitPlayerBtn(false);
  if (drift != nullptr) drift->ExitPlayerBtn(false);
  Unpause();
}

// ---- the top menu ----

engine::ui::RectTransform* MainUIController::TopMenuRect() const {
  const engine::ui::Image* menu = topMenu.Get();
  return menu != nullptr ? menu->gameObject()->GetComponent<engine::ui::RectTransform>() : nullptr;
}

// The flag alone is not enough: it is static and can be set without a menu, and the menu may sit
// under an inactive parent. It also turns false as soon as a close begins, so a menu still sliding
// away does not count as open.
bool MainUIController::IsTopMenuOpen() const {
  const engine::ui::Image* menu = topMenu.Get();
  return IsShowingTopMenu() && menu != nullptr && menu->gameObject()->activeInHierarchy();
}

void MainUIController::ShowTopMenu() {
  // Stops a close still in progress, whose completion would otherwise deactivate the menu while it
  // is opening.
  topMenuTween.Kill();
  engine::ui::RectTransform* rect = TopMenuRect();
  if (rect != nullptr) {
    rect->gameObject()->SetActive(true);
    FitTopMenuToScreen();
    // With a closed y of 100 the menu slides to 100 - 210 = -110. The x target is 0 in both
    // directions.
    topMenuTween = engine::TweenAnchorPos(*rect, {0.0F, _topAnchorPos.y - TopMenuDrop}, TopMenuDuration);
  }
  // The flag changes before the event is raised, so a listener that asks IsShowingTopMenu gets the
  // new state. Both happen even without a menu rectangle.
  TopMenu().isShowingTopMenu = true;
  PanelMove().Invoke(true);
}

void MainUIController::CloseTopMenu(bool immediate) {
  topMenuTween.Kill();
  engine::ui::RectTransform* rect = TopMenuRect();
  const glm::vec2 closed{0.0F, _topAnchorPos.y};
  if (immediate) {
    if (rect != nullptr) rect->SetAnchoredPosition(closed);
    TopMenu().isShowingTopMenu = false;
    PanelMove().Invoke(false);
    // Deactivation comes after the event, so listeners are called while the menu object is still
    // active.
    if (rect != nullptr) rect->gameObject()->SetActive(false);
    return;
  }
  if (rect != nullptr) {
    // The callback holds a Ref and tests it, since the menu object may be gone when the slide
    // ends.
    engine::Ref<engine::GameObject> menu(rect->gameObject());
    topMenuTween = engine::TweenAnchorPos(*rect, closed, TopMenuDuration).OnComplete([menu] {
      if (engine::GameObject* go = menu.Get()) go->SetActive(false);
    });
  }
  // The state flips when the slide starts, not when it ends, so a StatusTopPanel press during the
  // close opens the menu again.
  TopMenu().isShowingTopMenu = false;
  PanelMove().Invoke(false);
}

void MainUIController::StatusTopPanel() {
  if (IsShowingTopMenu()) {
    CloseTopMenu(false);
  } else {
    ShowTopMenu();
  }
}

void MainUIController::OpenTopMenu() {
  // Tests the menu object as well as the flag, so a menu flagged as showing but inactive is opened
  // again. HideTopMenu goes by the flag alone.
  if (!IsTopMenuOpen()) ShowTopMenu();
}

void MainUIController::HideTopMenu(bool immediate) {
  if (IsShowingTopMenu()) CloseTopMenu(immediate);
}

void MainUIController::FitTopMenuToScreen() {
  engine::ui::RectTransform* rect = TopMenuRect();
  if (rect == nullptr) return;
  const engine::Transform* above = rect->transform()->parent();
  const auto* parent =
      above != nullptr ? above->gameObject()->GetComponent<engine::ui::RectTransform>() : nullptr;
  const float width = rect->rect().width;
  if (parent == nullptr || width <= 0.0F) return;
  // Shrinks a menu too wide for its parent and never enlarges it. For a menu 1100 wide in a parent
  // of 1000, (1000 - 76) / 1100 gives 0.84; in a parent of 1400 the ratio is above 1 and is cut to
  // 1. The width test above keeps the division from zero.
  const float scale = std::min(1.0F, (parent->rect().width - 2.0F * TopMenuSideMargin) / width);
  rect->transform()->SetLocalScale({scale, scale, 1.0F});
}

// ---- hiding and the room panels ----

void MainUIController::HideMainUI() {
  Linker* linker = Linker::Instance();
  if (linker == nullptr) return;
  _isMainUIHidden = true;
  if (Kestro_UIManager* vehicleUi = linker->Kestro_UIManager.Get()) SetShown(vehicleUi->gameObject(), false);
  if (Tarn_UIGamePlayPanel* hud = linker->Tarn_UIGameplayPanel.Get()) SetShown(hud->gameObject(), false);
  gameObject()->SetActive(false);
}

void MainUIController::OnOpenPlayersListButtonPressed() {
  if (tarn::OnlineRoomInfoPanel* panel = onlineRoomInfoPanel.Get()) panel->Show();
}

void MainUIController::OnClosePlayersListButtonPressed() {
  if (tarn::OnlineRoomInfoPanel* panel = onlineRoomInfoPanel.Get()) panel->Hide();
}

void MainUIController::OnChangeCameraButtonPressed() {
  Linker* linker = Linker::Instance();
  if (GameController* game = linker != nullptr ? linker->GameController.Get() : nullptr)
    game->ChangeCameraMode();
}

}  // namespace tarn
