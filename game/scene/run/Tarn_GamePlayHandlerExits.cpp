// Ending a run and the ways out of it: the main menu, a restart, the pause.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "engine/ui/Canvas.h"
#include "game/core/boot/LoadScreen.h"
#include "game/core/boot/Loading.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/connectivity/InternetTriggerConnectionHandler.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/network/RoomProtocol.h"
#include "game/player/cars/CarData.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/scene/hud/Tarn_UIGameOverPanel.h"
#include "game/scene/hud/UITimeBlocker.h"
#include "game/scene/road/RoadPath.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/DistanceHandler.h"
#include "game/scene/run/FinishRaceData.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/vehicle/Kestro.h"
#include "game/vehicle/Kestro_CarController.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

namespace {

namespace mp = platform::mp;

}  // namespace

// ---- ending a run ----

void Tarn_GamePlayHandler::PlayerCrashed(Tarn_PlayerHandler* player) {
  // The sums start at zero, so a crash reported without a player still raises the event, with a
  // null player and four zeros.
  RunScores scores{};
  if (player != nullptr) player->ApplyScore(scores);
  // Cleared before the event, so listeners that ask IsGameStarted already see the run as over.
  _isGameStarted = false;
  OnPlayerDied().Invoke(player, scores);
}

void Tarn_GamePlayHandler::ExitPlayer(Tarn_PlayerHandler* player) {
  if (player == nullptr) return;
  // The scores are collected while the car is still active; they go out with the event after it
  // has been deactivated.
  RunScores scores{};
  player->ApplyScore(scores);
  // A handle reads empty once the car has been destroyed; a car whose destruction is
  // only pending (a lost room takes its cars at the end of the frame) still ends its run.
  if (!engine::Ref<Tarn_PlayerHandler>(player)) return;
  // Listeners receive a player that is already deactivated but still exists.
  player->Deactivate();
  OnPlayerExitOnline().Invoke(player, scores);
}

void Tarn_GamePlayHandler::OnClientStateChanged(mp::ClientState, mp::ClientState state) {
  // Leaving on purpose also disconnects the client. The exits set _isLeaving beforehand, so that
  // disconnect is not taken for a lost race.
  if (state != mp::ClientState::Disconnected || _isLeaving || !onlineMode) return;
  Tarn_PlayerHandler* player = Player();
  if (player == nullptr) return;
  const tarn::Linker* linker = Linker();
  const Tarn_UIGameOverPanel* panel = linker != nullptr ? linker->Tarn_UIGameOver.Get() : nullptr;
  // An active panel means the results are already up, and a second ExitPlayer would raise the exit
  // event again. Without a panel there is nothing to show them on.
  if (panel == nullptr || panel->IsActive()) return;
  engine::Debug::LogWarning("[Tarn_GamePlayHandler] Connection lost in the race, showing the results", this);
  ExitPlayer(player);
}

bool Tarn_GamePlayHandler::GameOverPanelShown() const {
  const tarn::Linker* linker = Linker();
  const Tarn_UIGameOverPanel* panel = linker != nullptr ? linker->Tarn_UIGameOver.Get() : nullptr;
  return panel != nullptr && panel->IsActive();
}

// ---- exits ----

void Tarn_GamePlayHandler::ExitPlayerBtn(bool) {
  // Set before anything else, because the disconnect further down reports back through
  // OnClientStateChanged.
  _isLeaving = true;
  if (Tarn_PlayerHandler* player = Player()) {
    // The result panel offers the way out.
    ExitPlayer(player);
    // While the player exists, the button only ends the run. The steps below are for a press
    // without a player, such as when the connection failed before the spawn.
    return;
  }
  // No player means no earnings, so the run is reported with 0 money, and -1 stands in for the
  // event item.
  if (GameController* game = gameController.Get())
    game->SendFinishAnalytic(FinishedType::Disconect, 0, mp::DisconnectCause::None, -1);
  if (AdsManagerService* ads = ServiceContext::AdsManagerService())
    ads->ShowInterstitial(InterstitialTriggerType::home_from_result_screen);
  if (GameController* game = gameController.Get()) game->ShowLoadPanel();
  // An online run in a room drops the whole connection; every other case only leaves the room.
  if (onlineMode && mp::Network::InRoom()) {
    mp::Network::Disconnect();
  } else {
    mp::Network::LeaveRoom();
  }
  Loading::PhotonLoadMainMenuLevel();
  // Pausing may have changed these global settings, and the menu must not inherit a frozen clock
  // or muted sound.
  engine::Time::SetTimeScale(1.0f);
  engine::AudioListener::SetPause(false);
}

void Tarn_GamePlayHandler::MainMenu(InterstitialTriggerType trigger) {
  // Marks the exit as intended before the disconnect below, so the client-state handler does not
  // open the results.
  _isLeaving = true;
  if (AdsManagerService* ads = ServiceContext::AdsManagerService()) ads->ShowInterstitial(trigger);
  if (GameController* game = gameController.Get()) game->ShowLoadPanel();
  // Online and competitive runs give up the connection itself, while other runs leave the room and
  // stay connected. Outside a room neither call is made.
  if (onlineMode || IsCompetitiveMode) {
    if (mp::Network::InRoom()) mp::Network::Disconnect();
  } else if (mp::Network::IsConnected() && mp::Network::InRoom()) {
    mp::Network::LeaveRoom();
  }
  // Switched off before the menu is loaded, so this client's scene no longer follows the room's.
  mp::Network::SetAutomaticallySyncScene(false);
  isMainMenuClick = false;
  Loading::PhotonLoadMainMenuLevel();
  engine::Time::SetTimeScale(1.0f);
  engine::AudioListener::SetPause(false);
}

FinishedType Tarn_GamePlayHandler::MainMenuFinishType() const {
  const Tarn_PlayerHandler* player = Player();
  // A crash outranks the mode: a crashed car in a competitive race reports CrashCar, not RaceMode.
  // The crash counts only for a car that is able to crash.
  if (player != nullptr && player->canCrash && player->IsCrashed()) return FinishedType::CrashCar;
  if (IsCompetitiveMode) return FinishedType::RaceMode;
  return FinishedType::Home;
}

void Tarn_GamePlayHandler::DefaultMainMenu(int tleItem) {
  // MainMenu clears the flag again, so a scene change already under way guards a second
  // press, which would report the run's end twice and load the menu again.
  if (isMainMenuClick || Loading::IsSceneLoading()) return;
  isMainMenuClick = true;
  Tarn_PlayerHandler* player = Player();
  // The report goes out before MainMenu, which leaves the room and starts the scene change; the
  // money is read while the player is still there.
  if (GameController* game = gameController.Get()) {
    game->SendFinishAnalytic(MainMenuFinishType(), player != nullptr ? player->GetTotalMoney() : 0,
                             mp::DisconnectCause::None, tleItem);
  }
  MainMenu(InterstitialTriggerType::home_from_result_screen);
}

// Returns false only when the connection check stops the restart, and then nothing has been
// reported, shown or loaded. The report precedes the reload because it reads the current player's
// money.
bool Tarn_GamePlayHandler::Restart(bool allowAds, bool sendAnalytics) {
  // The check shows its own warning when a connection is needed and missing.
  if (InternetTriggerConnectionHandler::CheckTriggerWithWarning(TriggersEnum::ChangeLevels)) return false;
  if (sendAnalytics) AnalyticEventRestart(-1);
  if (GameController* game = gameController.Get()) game->ShowLoadPanel();
  if (allowAds) {
    if (AdsManagerService* ads = ServiceContext::AdsManagerService())
      ads->ShowInterstitial(InterstitialTriggerType::restart_from_result_screen);
  }
  Loading::PhotonRestartLevel();
  return true;
}

int Tarn_GamePlayHandler::RestartAnalyticMoney() const {
  const ModeType mode = AdditionalParamsService::CurrentMode();
  // For example, a player holding 500 reports 500 in a free run but 0 in TLE or Career; a missing
  // player also gives 0.
  if (mode == ModeType::TLE || mode == ModeType::Career) return 0;
  Tarn_PlayerHandler* player = Player();
  return player != nullptr ? player->GetTotalMoney() : 0;
}

void Tarn_GamePlayHandler::AnalyticEventRestart(int tleItems) {
  // Without a game controller the restart goes unreported but still takes place.
  if (GameController* game = gameController.Get())
    game->SendFinishAnalytic(FinishedType::Restart, RestartAnalyticMoney(), mp::DisconnectCause::None,
                             tleItems);
}

void Tarn_GamePlayHandler::Paused() {
  const bool wasPaused = paused;
  // The flag is flipped before the event, so listeners already read the new state. Starting from
  // false, the first call raises OnPaused and the second OnResumed. This method leaves the time
  // scale and the sound alone, so any freezing is up to the listeners.
  paused = !paused;
  if (wasPaused) {
    OnResumed().Invoke();
  } else {
    OnPaused().Invoke();
  }
}

}  // namespace tarn
