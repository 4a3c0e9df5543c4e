/*
 * Puts the rate-us prompt on screen and takes it away. ShowRateUs waits, then either postpones or
 * asks RateUsHandler, whose OnShow event comes back here to ShowPopup; OnHide leads to HidePopUp.
 * The pop-up reference, the postponed mark and the scene index live in shared statics, so they do
 * not belong to one service object.
 */
#include "game/core/services/RateUsViewService.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "game/core/connectivity/InternetConnectionCheckerService.h"
#include "game/core/prompts/RateUsController.h"
#include "game/core/services/RateUsHandler.h"
#include "game/core/services/ServiceContext.h"
#include "game/network/PhotonLobbyManager.h"
#include "game/ui/menu/MenuController.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

namespace {

struct RateUsViewState {
  engine::Ref<RateUsController> controller;
  bool MustShowenAfter = false;
  int _sceneIndex = -1;
};

RateUsViewState& State() { return engine::Statics<RateUsViewState>(); }

int ActiveSceneIndex() { return engine::SceneManager::GetActiveScene().buildIndex(); }

}  // namespace

void RateUsViewService::Prepare() {
  _show = RateUsHandler::OnShow().Subscribe(&RateUsViewService::ShowPopup);
  _hide = RateUsHandler::OnHide().Subscribe(&RateUsViewService::HidePopUp);
}

// Sets the baseline from which RateUsHandler counts later sessions.
void RateUsViewService::Initialize() { RateUsHandler::SetOldSession(); }

void RateUsViewService::Dispose() {
  _show.Reset();
  _hide.Reset();
  _delayed = {};
}

// Follows the live controller, not a separate flag, so it holds only while a created pop-up is
// referenced.
bool RateUsViewService::IsShowen() { return State().controller.Get() != nullptr; }
bool RateUsViewService::MustShowenAfter() { return State().MustShowenAfter; }
void RateUsViewService::SetMustShowenAfter(bool value) { State().MustShowenAfter = value; }
void RateUsViewService::ChangeSceneIndex(int sceneIndex) { State()._sceneIndex = sceneIndex; }

void RateUsViewService::ShowRateUs() { _delayed = ShowRateUsAfterDelay(); }

bool RateUsViewService::MustPostpone() {
  InternetConnectionCheckerService* checker = ServiceContext::InternetConnectionCheckerService();
  // A checker that is not registered counts as no internet, so the prompt waits.
  if (checker == nullptr || !checker->HasInternet()) return true;
  if (PhotonLobbyManager::IsLobbyActive()) return true;
  if (platform::mp::Network::InRoom() || platform::mp::Network::InLobby()) return true;
  return MenuController::SelectModeActive();
}

engine::Task<> RateUsViewService::ShowRateUsAfterDelay() {
  RateUsViewState& state = State();
  // Picks the delay before waiting: the postponed one applies only if an earlier try was put off
  // and the active scene now differs from the recorded one.
  const bool fromElsewhere = state.MustShowenAfter && ActiveSceneIndex() != state._sceneIndex;
  co_await engine::WaitForSecondsRealtime(static_cast<float>(fromElsewhere ? PostponedDelayMs : ShowDelayMs) /
                                          1000.0F);
  // Checked after the wait, because the player may have entered a lobby or room or lost the
  // connection meanwhile. Postponing starts no new timer; another ShowRateUs call has to try
  // again.
  if (MustPostpone()) {
    state.MustShowenAfter = true;
    state._sceneIndex = ActiveSceneIndex();
    co_return;
  }
  RateUsHandler::TryShowRateUs();
}

void RateUsViewService::ShowPopup() {
  const engine::Template* popUp = engine::Resources::LoadTemplate(PopUpPath);
  if (popUp == nullptr) return;
  engine::GameObject* created = engine::Instantiate(*popUp);
  auto* controller = created != nullptr ? created->GetComponentInChildren<RateUsController>(true) : nullptr;
  if (controller == nullptr) {
    IService::Create<RateUsViewService>().Error("Check enable RateUsController in object");
    return;
  }
  State().controller = controller;
}

void RateUsViewService::HidePopUp() {
  if (RateUsController* controller = State().controller.Get()) engine::Destroy(controller->gameObject());
  // Clearing the reference makes IsShowen false at once, without relying on when the destroyed
  // object goes away.
  State().controller = {};
}

}  // namespace tarn
