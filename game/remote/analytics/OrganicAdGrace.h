#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "game/base/GameSections.h"

namespace tarn {

// Protects new organic players from full-screen ads: a fresh install sees no
// interstitial during its first minutes of play (counted across launches), and organic
// players afterwards get at most one every so many seconds. The numbers come from the
// remote "OrganicAds" section, which also spaces the menu's automatic car offers. The state is static; the
// component exists only while the grace runs, on a kept object that counts the play time.
class OrganicAdGrace : public engine::Component {
 public:
  static constexpr std::string_view LogTag = "[OrganicAdGrace]";
  static constexpr std::string_view ObjectName = "OrganicAdGrace";
  static constexpr float SaveInterval = 60.0F;    // s between saves of the play time
  static constexpr float MaxFrameSeconds = 0.5F;  // longest frame counted
  static constexpr std::string_view PrefState = "OrganicAdGrace_State";
  static constexpr std::string_view PrefPlayTime = "OrganicAdGrace_PlayTime";
  // The last automatic car offer, Unix milliseconds as text.
  static constexpr std::string_view PrefLastAutoOffer = "OrganicAdGrace_LastAutoOfferUtc";
  static constexpr int MaxAutoOfferIntervalMinutes = 10080;  // a week
  static constexpr int StateUndecided = 0;
  static constexpr int StateActive = 1;
  static constexpr int StateDone = 2;

  // Start-up hook before the first scene loads.
  static void Init();

  static bool IsOrganicUser();
  // The install's attribution has given no verdict yet (it counts as organic meanwhile).
  static bool VerdictPending();
  static bool IsGraceActive();
  // The grace length in force, in seconds of play.
  static float GraceSeconds();
  // Whether an interstitial may show now; `reason` says why not (for logs).
  static bool CanShowInterstitial(std::string& reason);
  static void NotifyInterstitialShown();
  // Whether the menu may offer a car by itself now; `reason` says why not (for logs).
  static bool CanShowAutoOffer(std::string& reason);
  // Records now as the last automatic offer (stored).
  static void NotifyAutoOfferShown();
  static void RestartGrace();
  // On every completion of remote configuration: the "OrganicAds" section, if any.
  static void ApplyRemoteConfig();
  // Takes a remote section's values, each negative one replaced by its default; no
  // section changes nothing.
  static void ApplyConfig(const OrganicAdsConfig* remote);

  static int State();
  static float PlayTime();
  static const OrganicAdsConfig& Config();
  // The component while the grace runs, else null.
  static OrganicAdGrace* Instance();

  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  static bool IsFreshInstall();
  // The stored last automatic offer; none when absent or not a number (logged).
  static std::optional<std::int64_t> LastAutoOfferMs();
  static void Finish(std::string_view reason);
  static void Save();
  static void EnsureInstance();

  float _saveTimer = 0.0F;
};

}  // namespace tarn
