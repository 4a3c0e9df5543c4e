/*
 * Adds the developer components to the objects that carry them, driven by one constant table.
 * AttachDeveloperComponents compares the site's place with each row's and calls the functions of
 * those that match; a function adds its component to the site's host or to a kit-built part.
 * Functions that use the parts do nothing when these are null, while the others use the host
 * unchecked, so a site needs a valid host. No record is kept of what was attached: a second call
 * for the same site runs its rows again, and the caller must prevent that.
 */
#include "game/devtools/developer/DeveloperAttachments.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/devtools/overlays/FPSText.h"
#include "game/devtools/overlays/FrameTimingHud.h"
#include "game/devtools/studio/GameTrafficToggle.h"
#include "game/devtools/switch/DeveloperSwitch.h"
#include "game/devtools/windows/DebugWindows.h"
#include "game/devtools/windows/IpChecker.h"
#include "game/devtools/windows/TrafficBotControllerGUI.h"

namespace tarn {

namespace {

constexpr int kHudCorner = 3;  // bottom right

void AttachFrameTimingHud(const DeveloperSite& site) {
  site.host->AddComponent<FrameTimingHud>()->corner = kHudCorner;
}

void AttachFPSText(const DeveloperSite& site) {
  // Both the parts and the label may be null; the row is then skipped without an error.
  if (site.developer == nullptr || site.developer->fpsLabel == nullptr) return;
  site.developer->fpsLabel->gameObject()->AddComponent<FPSText>()->m_text = site.developer->fpsLabel;
}

void AttachStatsManagerGUI(const DeveloperSite& site) { site.host->AddComponent<StatsManagerGUI>(); }

void AttachGameTrafficToggle(const DeveloperSite& site) {
  if (site.developer == nullptr || site.developer->trafficToggle == nullptr) return;
  engine::GameObject* holder = site.developer->trafficToggle->gameObject();
  // Woken with its toggle set.
  const bool active = holder->activeSelf();
  holder->SetActive(false);
  holder->AddComponent<GameTrafficToggle>()->_toggle = site.developer->trafficToggle;
  // Puts back the state found above, so a holder that was inactive stays inactive.
  holder->SetActive(active);
}

void AttachRegionGUI(const DeveloperSite& site) {
  // Set before the window is added, so the endpoints are in place from its first moment.
  IpChecker::endpoints() = {DeveloperSwitch::PublicIpUrl(), DeveloperSwitch::InfoIpUrl()};
  site.host->AddComponent<RegionGUI>();
}

void AttachPhotonSynchronizeTrafficGUI(const DeveloperSite& site) {
  site.host->AddComponent<PhotonSynchronizeTrafficGUI>();
}

void AttachTrafficBotControllerGUI(const DeveloperSite& site) {
  site.host->AddComponent<TrafficBotControllerGUI>();
}

// One row per developer component; a place's rows run in this order.
constexpr std::array<DeveloperAttachment, 7> kAttachments{{
    {DeveloperPlace::Developer, "FrameTimingHud", &AttachFrameTimingHud},
    {DeveloperPlace::Developer, "FPSText", &AttachFPSText},
    {DeveloperPlace::Developer, "StatsManagerGUI", &AttachStatsManagerGUI},
    {DeveloperPlace::Developer, "GameTrafficToggle", &AttachGameTrafficToggle},
    {DeveloperPlace::RegionWindow, "RegionGUI", &AttachRegionGUI},
    {DeveloperPlace::RoomCallbacks, "PhotonSynchronizeTrafficGUI", &AttachPhotonSynchronizeTrafficGUI},
    {DeveloperPlace::CareerRace, "TrafficBotControllerGUI", &AttachTrafficBotControllerGUI},
}};

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const DeveloperAttachment> DeveloperAttachments() { return kAttachments; }

void AttachDeveloperComponents(const DeveloperSite& site) {
  for (const DeveloperAttachment& row : DeveloperAttachments())
    if (row.place == site.place) row.attach(site);
}

}  // namespace tarn
