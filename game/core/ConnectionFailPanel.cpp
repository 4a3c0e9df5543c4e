/*
 * Shows a panel when an action needs a connection and reports its opening and closing to
 * analytics. The two checking methods return true when they put the panel up, so the caller can
 * stop, and false when the action may go on. Hide takes the panel down and then notifies OnHide.
 */
#include "game/core/ConnectionFailPanel.h"

#include "engine/core/Resources.h"
#include "game/core/AdsManagerService.h"
#include "game/core/InternetConnectionCheckerService.h"
#include "game/core/ServiceContext.h"
#include "game/remote/AnalyticsEnums.h"
#include "game/remote/FirebaseAnalytic.h"

namespace tarn {

namespace {

// A missing service counts as no connection, so the panel appears instead of the action going
// ahead.
bool HasInternet() {
  tarn::InternetConnectionCheckerService* checker = ServiceContext::InternetConnectionCheckerService();
  return checker != nullptr && checker->HasInternet();
}

bool IsRewardedAdReady() {
  const tarn::AdsManagerService* ads = ServiceContext::AdsManagerService();
  return ads != nullptr && ads->IsRewardedAdReady();
}

}  // namespace

void ConnectionFailPanel::RegisterTemplate() {
  engine::Resources::RegisterTemplate(TemplatePath, [] {
    engine::GameObject* root = engine::GameObject::Create("ConnectionFailPanel");
    engine::GameObject* body = engine::GameObject::Create("Panel");
    body->transform()->SetParent(root->transform(), false);
    root->AddComponent<ConnectionFailPanel>()->panel = body;
    return root;
  });
}

void ConnectionFailPanel::Awake() {
  // Created hidden: it only appears when an action needs the connection.
  if (panel != nullptr) panel->SetActive(false);
}

void ConnectionFailPanel::ShowDisconnect() {
  if (panel != nullptr) panel->SetActive(true);
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::ConnectionFailOpen);
}

bool ConnectionFailPanel::ShowInternetDisconnect() {
  if (HasInternet()) return false;
  ShowDisconnect();
  return true;
}

// Offline with a rewarded ad ready gives false and no panel; offline with none ready gives true.
bool ConnectionFailPanel::ShowChekReward() {
  if (HasInternet() || IsRewardedAdReady()) return false;
  ShowDisconnect();
  return true;
}

// Listeners run once the panel is inactive, so IsShown is already false for them; a repeated call
// returns early and sends no second close event.
void ConnectionFailPanel::Hide() {
  if (!IsShown()) return;
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::ConnectionFailClose);
  panel->SetActive(false);
  OnHide.Invoke();
}

bool ConnectionFailPanel::IsShown() const { return panel != nullptr && panel->activeSelf(); }

}  // namespace tarn
