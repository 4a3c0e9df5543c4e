/*
 * Turns game actions into named events and passes them to the analytics client. SendEvent keeps an
 * event in a bounded queue until the gate has answered; after that the event goes straight to the
 * client, or is lost if analytics is unavailable. Start has to run for the queue to be flushed,
 * since it registers OnFirebaseChecked. Totals and first-session progress live in the player
 * preferences, which makes the order of calls matter: MimiGameStart raises the counters that
 * MiniGameFinish reads and that end first-session events. Scene changes set in-memory flags used
 * by the same first-session check.
 */
#include "game/remote/analytics/FirebaseAnalytic.h"

#include <cmath>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "game/core/data/RuntimeOptions.h"
#include "game/core/services/FirstSessionService.h"
#include "game/core/services/ServiceContext.h"
#include "game/remote/analytics/FirebaseGate.h"

namespace tarn {

namespace {

using engine::PlayerPrefs;

// Owns a copy of the name, because the caller's string_view may no longer be valid when the queue
// is flushed.
struct PendingEvent {
  std::string name;
  std::optional<FirebaseAnalytic::Parameters> parameters;
};

struct FirebaseAnalyticState {
  std::deque<PendingEvent> pendingEvents;
  // Guards the queue and its two flags; the gate's result may be the only other user.
  std::mutex pendingLock;
  // Becomes true when the gate answers; from then on TryEnqueue refuses events and SendEvent goes
  // to the client directly.
  bool pendingFlushed = false;
  // Limits the overflow warning to the first drop, since a full queue loses one old event for
  // every new one.
  bool pendingOverflowLogged = false;
  // Set when another scene follows the main menu, not when the menu itself opens. It ends the
  // Career variant of the first-session funnel.
  bool isMainMenuHasBeenOpened = false;
  bool isLoadedMainScene = false;
  engine::Event<AddMoneyType, int> OnMoneyEarned;
  engine::Event<AddMoneyType, int> OnGameplayMoneyEarned;
  bool started = false;
  engine::Subscription sceneChanged;
};

FirebaseAnalyticState& State() { return engine::Statics<FirebaseAnalyticState>(); }

// Returns the new total so that the caller can report the same number it stored: 3 stored and 1
// added gives 4.
int AddTo(std::string_view key, int amount) {
  const int total = PlayerPrefs::GetInt(key) + amount;
  PlayerPrefs::SetInt(key, total);
  return total;
}

// The map's text is part of a stored key, so changing what ToString returns for a map would start
// its count afresh.
std::string TrackCountKey(TraceName map) {
  return ToString(map) + std::string(FirebaseAnalytic::TrackCountSuffix);
}

}  // namespace

// ---- dispatch ----

void FirebaseAnalytic::Start() {
  FirebaseAnalyticState& state = State();
  // A repeated call does nothing, so the scene handler and the gate callback are registered once.
  if (state.started) return;
  state.started = true;
  state.sceneChanged = engine::SceneManager::activeSceneChanged().Subscribe(
      [](engine::Scene previous, engine::Scene next) { OnActiveSceneChanged(previous, next); });
  FirebaseGate::WhenResultReceived(&FirebaseAnalytic::OnFirebaseChecked);
}

std::shared_ptr<platform::IAnalyticsClient> FirebaseAnalytic::Client() {
  // The endpoint comes from the command line, which is read before the first event.
  if (!platform::AnalyticsClient::HasInstance() && platform::AnalyticsClient::DefaultEndpoint().empty())
    platform::AnalyticsClient::SetDefaultEndpoint(RuntimeOptions::Current().analyticsUrl);
  return platform::AnalyticsClient::DefaultInstance();
}

void FirebaseAnalytic::SendEvent(std::string_view name) { SendEvent(name, std::nullopt); }

// TryEnqueue decides under the lock whether the event still has to wait. A false result means the
// gate has already answered, so the event is either logged now or dropped; it is not queued again.
void FirebaseAnalytic::SendEvent(std::string_view name, const std::optional<Parameters>& parameters) {
  if (TryEnqueue(name, parameters)) return;
  if (FirebaseGate::IsAvailable()) TryLogEvent(name, parameters);
}

// Does not queue: before the gate is available the event is refused, and the caller has to keep it
// or try again. A standard exception from the client is logged and becomes false, so analytics
// trouble does not reach the game code.
bool FirebaseAnalytic::TryLogEvent(std::string_view name, const std::optional<Parameters>& parameters) {
  if (!FirebaseGate::IsAvailable()) return false;
  try {
    const std::shared_ptr<platform::IAnalyticsClient> client = Client();
    if (parameters) {
      client->LogEvent(name, *parameters);
    } else {
      client->LogEvent(name);
    }
    return true;
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  }
  return false;
}

// User properties have no queue, so one set before the gate is available is not kept; the false
// result tells the caller to repeat it.
bool FirebaseAnalytic::TrySetUserProperty(const std::string& name, const std::string& value) {
  if (!FirebaseGate::IsAvailable()) return false;
  try {
    Client()->SetUserProperty(name, value);
    return true;
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  }
  return false;
}

bool FirebaseAnalytic::TryEnqueue(std::string_view name, const std::optional<Parameters>& parameters) {
  FirebaseAnalyticState& state = State();
  std::string dropped;
  bool warn = false;
  {
    std::lock_guard lock(state.pendingLock);
    if (state.pendingFlushed) return false;
    // The queue keeps the newest events: with 100 waiting, the next one pushes out the front, and
    // the size stays at 100.
    if (state.pendingEvents.size() >= static_cast<std::size_t>(MaxPendingEvents)) {
      dropped = std::move(state.pendingEvents.front().name);
      state.pendingEvents.pop_front();
      warn = !state.pendingOverflowLogged;
      state.pendingOverflowLogged = true;
    }
    state.pendingEvents.push_back(PendingEvent{std::string(name), parameters});
  }
  // Logged after the lock is released, so that code run by the logger cannot block on the queue's
  // mutex.
  if (warn)
    engine::Debug::LogWarning(engine::FormatString(
        "[FirebaseAnalytic] Firebase is not ready, queue is full ({0}), oldest event {1} dropped",
        MaxPendingEvents, dropped));
  return true;
}

void FirebaseAnalytic::OnFirebaseChecked(bool available) {
  FirebaseAnalyticState& state = State();
  std::deque<PendingEvent> queued;
  {
    // Raising the flag and taking the queue under one lock leaves no gap: an event is either in
    // the swapped-out queue or sees the flag and is sent directly. If the two steps were separate,
    // an event could be queued after the swap and stay there unsent.
    std::lock_guard lock(state.pendingLock);
    state.pendingFlushed = true;
    queued.swap(state.pendingEvents);
  }
  if (available) {
    // Sent outside the lock, because the mutex is not recursive and an event raised during sending
    // would deadlock in TryEnqueue. An event that fails is logged and skipped, and the rest still
    // go out.
    for (const PendingEvent& event : queued) TryLogEvent(event.name, event.parameters);
  } else if (!queued.empty()) {
    engine::Debug::LogWarning(engine::FormatString(
        "[FirebaseAnalytic] Firebase is unavailable, {0} queued events dropped", queued.size()));
  }
}

void FirebaseAnalytic::OnActiveSceneChanged(engine::Scene previous, engine::Scene next) {
  FirebaseAnalyticState& state = State();
  const std::string name = next.name();
  // The flags change only when the previous scene is not valid. A scene whose name contains the
  // marker sets isLoadedMainScene; a later one without it then sets isMainMenuHasBeenOpened. The
  // screen view below is sent in either case.
  if (!previous.IsValid()) {
    if (engine::Contains(name, MainMenuSceneMarker)) {
      state.isLoadedMainScene = true;
    } else if (!state.isMainMenuHasBeenOpened && state.isLoadedMainScene) {
      state.isMainMenuHasBeenOpened = true;
    }
  }
  SendEvent(ScreenViewEvent,
            Parameters{{std::string(ScreenClassParam), ScreenClass}, {std::string(ScreenNameParam), name}});
}

// ---- counters ----

void FirebaseAnalytic::FirstOpen() {
  if (!PlayerPrefs::HasKey(FirstOpenKey)) {
    PlayerPrefs::SetInt(FirstOpenKey, 0);
  } else if (PlayerPrefs::GetInt(FirstOpenKey) == 0) {
    PlayerPrefs::SetInt(FirstOpenKey, 1);
  }
  PlayerPrefs::Save();
}

// FirstSessionEvent requires this count to be exactly 1, so it stays silent before the first call
// and again after the second.
void FirebaseAnalytic::NewUser() { AddTo(TotalSessionCountKey, 1); }

// Counts mini-game starts, as MimiGameStart raises it; TotalSessionCount is a separate counter
// raised by NewUser.
int FirebaseAnalytic::GetTotalSessionNumber() { return PlayerPrefs::GetInt(TotalSessionNumberKey); }

// There is no default label, so a compiler's switch warning can point out an enumerator without a
// case. Such a value would be reported under None.
FirstSessionCategory FirebaseAnalytic::GetFirstSessionCategory(FirstSessionEventType type) {
  using T = FirstSessionEventType;
  using C = FirstSessionCategory;
  switch (type) {
    case T::StartVideo:
    case T::CloseVideo:
      return C::OnPreviewScene;
    case T::MainMenuOpen:
    case T::ChangeNameOpen:
    case T::ChangeNameClose:
    case T::ChangeNameClick:
      return C::Nickname;
    case T::RewardMainMenuOpen:
    case T::RewardMainMenuSuccssed:
    case T::RewardClosed:
    case T::InterstitialClosed:
      return C::ADS;
    case T::TuningOpen:
    case T::TuningClose:
    case T::TuningClickFirstCategory:
    case T::TuningClickSecondCategory:
    case T::TuningBuy:
    case T::TuningRewardOpen:
    case T::TuningRewardSuccssed:
    case T::TuningReturnToMainCategorys:
    case T::TuningScrollOrChangeSettings:
    case T::TuningInterAfterClosing:
      return C::Tuning;
    case T::SettingsOpen:
    case T::SettingsTelegramLink:
    case T::SettingsClose:
    case T::SettingsChangeLanguage:
    case T::SettingsTelegramPanelOpen:
    case T::SettingsTogglePanels:
    case T::SettingsChangeGraphics:
    case T::SettingsChangeResolution:
    case T::SettingsChangeAntialiasing:
    case T::SettingsChangeFPS:
    case T::SettingsChangeBloom:
    case T::SettingsChangeInput:
    case T::SettingsTelegramPanelClose:
      return C::Settings;
    case T::GarageScrolling:
    case T::GarageBuyCarSC:
    case T::GarageBuyCarADShow:
    case T::GarageBuyCar7days:
    case T::GaragePreview:
    case T::GarageCareerPopUp:
    case T::GarageBuyPuzzle:
    case T::GarageBuyCarADSuccssed:
    case T::GarageCareerPopUpClose:
    case T::GaragePreviewSkip:
      return C::Garage;
    case T::CareerStartRace:
    case T::CareerClose:
      return C::Career;
    case T::TLEOpen:
    case T::TLEPlay:
    case T::TLEClose:
      return C::TLE;
    case T::PlayMenuOpen:
    case T::PlayMenuOffline:
    case T::PlayMenuOnline:
    case T::PlayMenuCareer:
    case T::PlayMenuChase:
    case T::PlayMenuPatrol:
    case T::PlayMenuClose:
    case T::PlayMenuCompetitive:
      return C::PlayMenu;
    case T::ConnectionFailOpen:
    case T::ConnectionFailClose:
      return C::InternetConnection;
    case T::IOSPrivacyPolicy:
    case T::IOSTermsOfUse:
      return C::IOSButtons;
    case T::ModeSelectionChangeMap:
    case T::ModeSelectionOpen:
    case T::ModeSelectionClose:
    case T::ModeSelectionCreate:
      return C::ModeSelection;
    case T::MultiplayerMenuOpen:
    case T::MultiplayerChangeRegion:
    case T::MutiplayerCreateMap:
    case T::MultiplayerJoinToRoom:
    case T::MultiplayerMenuClose:
      return C::Multiplayer;
    case T::SevenDayOpen:
    case T::SevenDayGetRewards:
    case T::SevenDayClose:
      return C::SevenDaysReward;
    case T::GadsmeTransition:
      return C::Gadsme;
    case T::RateUsOpen:
    case T::RateUsClose:
    case T::RateUsStartSelecting:
    case T::RateUsTransitionClick:
      return C::RateUs;
    case T::OnApplicationFocus:
    case T::OnApplicationFocusFalse:
    case T::OnApplicationOuit:
      return C::OnApllicationKeys;
    // These two have no category of their own and leave the switch for the None below.
    case T::None:
    case T::PopUpOfferOpen:
      break;
  }
  return C::None;
}

bool FirebaseAnalytic::IsMainMenuHasBeenOpened() { return State().isMainMenuHasBeenOpened; }
bool FirebaseAnalytic::IsLoadedMainScene() { return State().isLoadedMainScene; }

engine::Event<AddMoneyType, int>& FirebaseAnalytic::OnMoneyEarned() { return State().OnMoneyEarned; }
engine::Event<AddMoneyType, int>& FirebaseAnalytic::OnGameplayMoneyEarned() {
  return State().OnGameplayMoneyEarned;
}

// ---- the catalogue ----

bool FirebaseAnalytic::FirstSessionFunnelOpen() {
  FirstSessionType type = FirstSessionType::None;
  if (FirstSessionService* service = ServiceContext::FirstSessionService()) type = service->SessionType();
  if (type == FirstSessionType::Career) return !State().isMainMenuHasBeenOpened;
  return PlayerPrefs::GetInt(TotalSessionNumberKey) == 0;
}

void FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType type) {
  if (PlayerPrefs::GetInt(FirstOpenKey) != 0 || PlayerPrefs::GetInt(TotalSessionCountKey) != 1 ||
      !FirstSessionFunnelOpen())
    return;
  // Numbers the steps of the funnel across launches: with 4 stored, this event carries
  // ActionNumber 5 and 5 is stored. The number is used up even if the event is later dropped, so
  // gaps are possible in what arrives.
  const int number = PlayerPrefs::GetInt(FirstSessionEventKey) + 1;
  SendEvent(FirstSessionEventName, Parameters{{"Category", ToString(GetFirstSessionCategory(type))},
                                              {"Action", ToString(type)},
                                              {"ActionNumber", number}});
  PlayerPrefs::SetInt(FirstSessionEventKey, number);
  PlayerPrefs::Save();
}

// The event's name is also its preference key, which makes each value go out at most once. It must
// be called before the first MimiGameStart, because that raises TotalSessionNumber above 0 and
// ends these events.
void FirebaseAnalytic::NewFirstEvent(FirstSession value) {
  const std::string name = ToString(value);
  if (PlayerPrefs::GetInt(FirstOpenKey) != 0 || PlayerPrefs::GetInt(TotalSessionNumberKey) != 0 ||
      PlayerPrefs::HasKey(name))
    return;
  SendEvent(name);
  PlayerPrefs::SetInt(name, 1);
  PlayerPrefs::Save();
}

void FirebaseAnalytic::MimiGameStart(TraceName map, ModeType mode, InviteInRoomType source,
                                     std::string_view carKey, int level) {
  // Both counters are raised before the event is built, so it reports numbers that include this
  // start.
  const int trackSessions = AddTo(TrackCountKey(map), 1);
  const int totalSessions = AddTo(TotalSessionNumberKey, 1);
  SendEvent(MiniGameStartEvent, Parameters{{"NameTrack", ToString(map)},
                                           {"ActivityMode", ToString(mode)},
                                           {"TrackSessionNumber", trackSessions},
                                           {"TotalSessionNumber", totalSessions},
                                           {"TotalSessionCount", PlayerPrefs::GetInt(TotalSessionCountKey)},
                                           {"Source", ToString(source)},
                                           {"NameCar", carKey},
                                           {"Level", level}});
}

void FirebaseAnalytic::MiniGameFinish(TraceName map, int money, FinishedType finish,
                                      std::string_view disconnectCause, ModeType mode,
                                      std::string_view carKey, int cameraType, int level,
                                      float playTimeSeconds, int eventItems) {
  // Converting NaN or infinity to an integer is undefined, so such a time is reported as 0.
  // Otherwise the fraction is cut off: 95.7 seconds become 95.
  const std::int64_t allTime =
      std::isfinite(playTimeSeconds) ? static_cast<std::int64_t>(playTimeSeconds) : 0;
  SendEvent(MiniGameFinishEvent,
            Parameters{{"NameTrack", ToString(map)},
                       {"AllTime", allTime},
                       {"RaceEarnings", money},
                       {"TrackSessionNumber", PlayerPrefs::GetInt(TrackCountKey(map))},
                       {"TotalSessionNumber", PlayerPrefs::GetInt(TotalSessionNumberKey)},
                       {"TotalSessionCount", PlayerPrefs::GetInt(TotalSessionCountKey)},
                       {"Source", ToString(finish)},
                       {"Messenger", disconnectCause},
                       {"ActivityMode", ToString(mode)},
                       {"NameCar", carKey},
                       {"Camera", std::to_string(cameraType)},
                       {"Level", std::to_string(level)},
                       {"TLEitems", std::to_string(eventItems)}});
}

// Handlers run before the stored total changes, so one that reads TotalAddedBalanceKey still sees
// the old sum. TotalBalance is the sum of all gains and not the player's current money: 1500
// stored and 500 gained reports a BalanceDifference of 500 and a TotalBalance of 2000.
void FirebaseAnalytic::MoreMoney(AddMoneyType type, int amount, bool isGameplayEarning) {
  FirebaseAnalyticState& state = State();
  state.OnMoneyEarned.Invoke(type, amount);
  if (isGameplayEarning) state.OnGameplayMoneyEarned.Invoke(type, amount);
  const int total = AddTo(TotalAddedBalanceKey, amount);
  SendEvent(MoreMoneyEvent,
            Parameters{{"Source", ToString(type)}, {"BalanceDifference", amount}, {"TotalBalance", total}});
}

// Spending has its own running sum and is not subtracted from the gains, so TotalBalance here
// means the total spent. No money event is raised.
void FirebaseAnalytic::LessMoney(SpentMoneyType type, int amount) {
  const int total = AddTo(TotalSpentBalanceKey, amount);
  SendEvent(LessMoneyEvent,
            Parameters{{"Source", ToString(type)}, {"BalanceDifference", amount}, {"TotalBalance", total}});
}

void FirebaseAnalytic::OpenContent(std::string_view carKey, CarContentAction action) {
  SendEvent(OpenContentEvent, Parameters{{"ModelCar", carKey}, {"Action", ToString(action)}});
}

void FirebaseAnalytic::TuningPurchase(std::string_view carKey, AnalyticTuningPart part, int cost) {
  SendEvent(TuningPurchaseEvent,
            Parameters{{"ModelCar", carKey}, {"Category", ToString(part)}, {"CurrencyAmount", cost}});
}

// Shown is sent as the text true or false, not as a boolean parameter.
void FirebaseAnalytic::InterstitialTrigger(bool shown, InterstitialTriggerType trigger) {
  SendEvent(InterstitialTriggerEvent,
            Parameters{{"Shown", shown ? "true" : "false"}, {"Source", ToString(trigger)}});
}

void FirebaseAnalytic::TLEMenuOpen(TLESourceType source) {
  SendEvent(TLEMenuOpenEvent, Parameters{{"Source", ToString(source)}});
}

void FirebaseAnalytic::TLEMenuClose() { SendEvent(TLEMenuCloseEvent); }

// The pop-up events go out as TLE_event_menu_open and TLE_event_menu_close, which are easily
// confused with the menu's TLE_menu_open and TLE_menu_close.
void FirebaseAnalytic::TLEPopUpOpen(TLESourceType source) {
  SendEvent(TLEPopUpOpenEvent, Parameters{{"Source", ToString(source)}});
}

void FirebaseAnalytic::TLEPopUpClose(TLEPopUpCloseType type) {
  SendEvent(TLEPopUpCloseEvent, Parameters{{"Source", ToString(type)}});
}

void FirebaseAnalytic::TLEPointsEarn(TLEPointEarnType source, TLEType type, int amount) {
  SendEvent(TLEPointsEarnEvent,
            Parameters{{"Source", ToString(source)}, {"TLE_type", ToString(type)}, {"Number", amount}});
}

// The coin amount counts only for the Coins kind; for another kind Number is 0 whatever the caller
// passes.
void FirebaseAnalytic::TLERewards(TLERewardsType kind, TLEType type, int coins) {
  SendEvent(TLERewardsEvent, Parameters{{"Type", ToString(kind)},
                                        {"TLE_type", ToString(type)},
                                        {"Number", kind == TLERewardsType::Coins ? coins : 0}});
}

void FirebaseAnalytic::EnergyMenuOpen(ModeType mode, EnergyShowType how) {
  // An opening without a mode is not reported, whereas EnergyMenuClose sends its event for None as
  // well.
  if (mode == ModeType::None) return;
  SendEvent(EnergyMenuOpenEvent, Parameters{{"Source", ToString(mode)}, {"Type", ToString(how)}});
}

void FirebaseAnalytic::EnergyMenuClose(EnergyClickEventType action, ModeType mode) {
  SendEvent(EnergyMenuCloseEvent, Parameters{{"Action", ToString(action)}, {"Source", ToString(mode)}});
}

void FirebaseAnalytic::ErrorFetchRemote() { SendEvent(FetchRemoteErrorEvent); }

// Unlike MimiGameStart, this raises no counter, so a hunt reported here does not end the
// first-session events.
void FirebaseAnalytic::HuntingStart(std::string_view carName, TraceName map, int difficulty) {
  SendEvent(HuntingStartEvent,
            Parameters{{"Difficulty", difficulty}, {"NameTrack", ToString(map)}, {"NameCar", carName}});
}

void FirebaseAnalytic::HuntingFinish(std::string_view carName, TraceName map, int difficulty,
                                     HuntingAnalytic::HuntingFinishVariant result) {
  SendEvent(HuntingFinishEvent, Parameters{{"Difficulty", difficulty},
                                           {"NameTrack", ToString(map)},
                                           {"NameCar", carName},
                                           {"Result", ToString(result)}});
}

// Bypasses the queue so that the result is known at once; a call before the gate is available
// returns false and leaves nothing behind to be sent later.
bool FirebaseAnalytic::DeviceParams(int ramMb, std::string_view cpu, int cpuCores, int gpuMemMb,
                                    std::string_view resolution) {
  return TryLogEvent(DeviceParametersEvent, Parameters{{"ram_mb", ramMb},
                                                       {"cpu", cpu},
                                                       {"cpu_cores", cpuCores},
                                                       {"gpu_mem_mb", gpuMemMb},
                                                       {"resolution", resolution}});
}

void FirebaseAnalytic::GarageTutorial(std::string_view action) {
  SendEvent(GarageTutorialEvent, Parameters{{"Action", action}});
}

void FirebaseAnalytic::DroneLaunch() { SendEvent(DroneLaunchEvent); }

}  // namespace tarn
