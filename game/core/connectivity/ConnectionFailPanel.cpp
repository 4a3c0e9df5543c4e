/*
 * Builds the connection-failed window as a template and runs its showing and hiding. The two
 * conditional Show methods test the connection, open the window through ShowDisconnect when it is
 * needed, and return whether they did, so a caller can stop its action on true. Both buttons end
 * in Hide, which reports the close and then raises OnHide.
 */
#include "game/core/connectivity/ConnectionFailPanel.h"

#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/base/AnalyticsEnums.h"
#include "game/core/connectivity/InternetConnectionCheckerService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/ServiceContext.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/ui/PopUpBlocker.h"
#include "game/ui/UiBuilder.h"

namespace tarn {

namespace {

// A checker that is not registered counts as no connection, so the panel shows rather than letting
// the action through.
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
    using engine::ui::RectTransform;
    engine::GameObject* root = engine::ui::CreateUIObject("ConnectionFailPanel");
    UiBuilder::AddCanvas(root, CanvasSortingOrder);
    auto* rootRect = root->GetComponent<RectTransform>();
    RectTransform* body = UiBuilder::Stretched(rootRect, "Panel");
    // The shade catches every tap outside the window while the panel shows.
    RectTransform* shade = UiBuilder::Stretched(body, "Blocker");
    UiBuilder::AddImage(shade, UiBuilder::Sprite("ConnectionFailShade", UiBuilder::ReferenceResolution));
    RectTransform* window =
        UiBuilder::Child(body, "Window", UiBuilder::Center, {0.0F, 0.0F}, {900.0F, 500.0F});
    UiBuilder::AddImage(window, UiBuilder::Sprite("ConnectionFailWindow", {900.0F, 500.0F}));
    UiBuilder::AddLabel(window, "ConnectionFailed", "No internet connection", "ConnectionFailed",
                        {0.0F, 100.0F}, {800.0F, 120.0F}, 44.0F);
    engine::ui::Button* retry = UiBuilder::AddButton(window, "RetryBtn", "Retry", "Retry", UiBuilder::Center,
                                                     {-200.0F, -140.0F}, {320.0F, 100.0F});
    engine::ui::Button* close = UiBuilder::AddButton(window, "CloseBtn", "Close", "Close", UiBuilder::Center,
                                                     {200.0F, -140.0F}, {320.0F, 100.0F});
    MakePopUpBlocker(shade, close);

    auto* panel = root->AddComponent<ConnectionFailPanel>();
    // The panel toggled is the child body, not the root, so hiding it leaves the root object and
    // this component active.
    panel->panel = body->gameObject();
    // The button callbacks hold this handle instead of the raw pointer, so a click after the
    // component is destroyed does nothing.
    engine::Ref<ConnectionFailPanel> self(panel);
    // Retry asks the checker to probe again at once, then lets the player go on.
    retry->onClick.AddPersistentListener(panel, "ForceCheck", [] {
      if (InternetConnectionCheckerService* checker = ServiceContext::InternetConnectionCheckerService())
        checker->ForceCheck();
    });
    // Added after ForceCheck, and closes the window whatever the probe finds; a later action that
    // needs the connection can open it again.
    retry->onClick.AddPersistentListener(panel, "Hide", [self] {
      if (ConnectionFailPanel* p = self.Get()) p->Hide();
    });
    close->onClick.AddPersistentListener(panel, "Hide", [self] {
      if (ConnectionFailPanel* p = self.Get()) p->Hide();
    });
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

bool ConnectionFailPanel::ShowChekReward() {
  // A rewarded ad that is already loaded can be shown offline, so the panel opens only when both
  // are lacking: offline with an ad ready returns false, offline without one returns true.
  if (HasInternet() || IsRewardedAdReady()) return false;
  ShowDisconnect();
  return true;
}

void ConnectionFailPanel::Hide() {
  // Hiding twice reports one close and raises OnHide once. The check also covers a null panel,
  // which the lines below use directly.
  if (!IsShown()) return;
  FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::ConnectionFailClose);
  panel->SetActive(false);
  // Raised last, so listeners already see IsShown as false and may show the panel again.
  OnHide.Invoke();
}

bool ConnectionFailPanel::IsShown() const { return panel != nullptr && panel->activeSelf(); }

}  // namespace tarn
