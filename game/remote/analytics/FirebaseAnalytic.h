#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/base/AnalyticsEnums.h"
#include "platform/analytics/AnalyticsClient.h"

namespace tarn {

// The one dispatcher of the game's analytics events. Every catalogue event is built by
// one operation here and sent through SendEvent, which holds up to 100 events until the
// gate has the dependency check's real result and then sends or drops them, in order.
// It also keeps the counters the events report (in the preference store) and reports
// every change of the active scene as a screen view.
class FirebaseAnalytic {
 public:
  FirebaseAnalytic() = delete;

  using Parameter = platform::AnalyticsParameter;
  using Parameters = platform::AnalyticsParameters;

  // ---- event names ----
  static constexpr std::string_view FirstSessionEventName = "FirstSessionEvent";
  static constexpr std::string_view ScreenViewEvent = "screen_view";
  static constexpr std::string_view MiniGameStartEvent = "MiniGameStart";
  static constexpr std::string_view MiniGameFinishEvent = "MiniGameFinish";
  static constexpr std::string_view MoreMoneyEvent = "MoreMoney";
  static constexpr std::string_view LessMoneyEvent = "LessMoney";
  static constexpr std::string_view OpenContentEvent = "OpenContent";
  static constexpr std::string_view TuningPurchaseEvent = "Tuning_purchase";
  static constexpr std::string_view InterstitialTriggerEvent = "Interstitial_trigger";
  static constexpr std::string_view TLEMenuOpenEvent = "TLE_menu_open";
  static constexpr std::string_view TLEMenuCloseEvent = "TLE_menu_close";
  static constexpr std::string_view TLEPopUpOpenEvent = "TLE_event_menu_open";
  static constexpr std::string_view TLEPopUpCloseEvent = "TLE_event_menu_close";
  static constexpr std::string_view TLEPointsEarnEvent = "TLE_points_earn";
  static constexpr std::string_view TLERewardsEvent = "TLE_rewards";
  static constexpr std::string_view EnergyMenuOpenEvent = "Energy_menu_open";
  static constexpr std::string_view EnergyMenuCloseEvent = "Energy_menu_close";
  static constexpr std::string_view FetchRemoteErrorEvent = "FetchRemoteError";
  static constexpr std::string_view HuntingStartEvent = "Hunting_Start";
  static constexpr std::string_view HuntingFinishEvent = "Hunting_Finish";
  static constexpr std::string_view DeviceParametersEvent = "device_parameters";
  static constexpr std::string_view GarageTutorialEvent = "GarageTutorial";
  static constexpr std::string_view DroneLaunchEvent = "DroneLaunch";

  static constexpr std::string_view ScreenClassParam = "screen_class";
  static constexpr std::string_view ScreenNameParam = "screen_name";
  static constexpr std::string_view ScreenClass = "game.scene";
  static constexpr std::string_view MainMenuSceneMarker = "TarnMainMenu";

  // ---- preference keys ----
  static constexpr std::string_view FirstOpenKey = "FirstOpen";
  static constexpr std::string_view TotalSessionCountKey = "TotalSessionCount";
  static constexpr std::string_view TotalSessionNumberKey = "TotalSessionNumber";
  static constexpr std::string_view TrackCountSuffix = "Count";
  static constexpr std::string_view TotalAddedBalanceKey = "TotalAdedBalanceCoins";
  static constexpr std::string_view TotalSpentBalanceKey = "TotalSpentBalanceCoins";
  static constexpr std::string_view FirstSessionEventKey = "FirstSessionEvent";

  static constexpr int MaxPendingEvents = 100;

  // Start-up hook: screen views and the flush of the queue on the gate's real result.
  static void Start();

  // ---- dispatch ----
  static void SendEvent(std::string_view name);
  static void SendEvent(std::string_view name, const std::optional<Parameters>& parameters);
  // False when the gate is not available or the client throws (logged).
  static bool TryLogEvent(std::string_view name, const std::optional<Parameters>& parameters);
  static bool TrySetUserProperty(const std::string& name, const std::string& value);
  // True when the event was queued for the gate's real result.
  static bool TryEnqueue(std::string_view name, const std::optional<Parameters>& parameters);
  // The analytics client in use, set up on first use from the run's options.
  static std::shared_ptr<platform::IAnalyticsClient> Client();

  // ---- counters ----
  static void FirstOpen();
  static void NewUser();
  static int GetTotalSessionNumber();
  static FirstSessionCategory GetFirstSessionCategory(FirstSessionEventType type);
  // The player has gone from the main menu to another scene in this launch.
  static bool IsMainMenuHasBeenOpened();
  static bool IsLoadedMainScene();

  // Raised by every money gain, and by those earned in play.
  static engine::Event<AddMoneyType, int>& OnMoneyEarned();
  static engine::Event<AddMoneyType, int>& OnGameplayMoneyEarned();

  // ---- the catalogue ----
  static void FirstSessionEvent(FirstSessionEventType type);
  static void NewFirstEvent(FirstSession value);
  static void MimiGameStart(TraceName map, ModeType mode, InviteInRoomType source, std::string_view carKey,
                            int level);
  static void MiniGameFinish(TraceName map, int money, FinishedType finish, std::string_view disconnectCause,
                             ModeType mode, std::string_view carKey, int cameraType, int level,
                             float playTimeSeconds, int eventItems);
  static void MoreMoney(AddMoneyType type, int amount) { MoreMoney(type, amount, true); }
  static void MoreMoney(AddMoneyType type, int amount, bool isGameplayEarning);
  static void LessMoney(SpentMoneyType type, int amount);
  static void OpenContent(std::string_view carKey, CarContentAction action);
  static void TuningPurchase(std::string_view carKey, AnalyticTuningPart part, int cost);
  static void InterstitialTrigger(bool shown, InterstitialTriggerType trigger);
  static void TLEMenuOpen(TLESourceType source);
  static void TLEMenuClose();
  static void TLEPopUpOpen(TLESourceType source);
  static void TLEPopUpClose(TLEPopUpCloseType type);
  static void TLEPointsEarn(TLEPointEarnType source, TLEType type, int amount);
  static void TLERewards(TLERewardsType kind, TLEType type, int coins);
  static void EnergyMenuOpen(ModeType mode, EnergyShowType how);
  static void EnergyMenuClose(EnergyClickEventType action, ModeType mode);
  static void ErrorFetchRemote();
  static void HuntingStart(std::string_view carName, TraceName map, int difficulty);
  static void HuntingFinish(std::string_view carName, TraceName map, int difficulty,
                            HuntingAnalytic::HuntingFinishVariant result);
  // Logged directly, not queued: true only when the client took it.
  static bool DeviceParams(int ramMb, std::string_view cpu, int cpuCores, int gpuMemMb,
                           std::string_view resolution);
  static void GarageTutorial(std::string_view action);
  static void DroneLaunch();
  // Kept for their callers; they send nothing.
  static void CoinXbutton(int count) {}
  static void DailyReward(int day, std::string_view action, std::string_view source) {}

 private:
  static void OnActiveSceneChanged(engine::Scene previous, engine::Scene next);
  static void OnFirebaseChecked(bool available);
  static bool FirstSessionFunnelOpen();
};

}  // namespace tarn
