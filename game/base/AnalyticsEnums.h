#pragma once

// The enumerations whose value names travel as analytics parameter values, and the
// first-session funnel with its categories. ToString gives a value's name; a number
// outside an enumeration reads as its digits, so a new value never breaks an event.

#include <string>

#include "engine/core/Event.h"

namespace tarn {

// The mode being played.
enum class ModeType {
  Offline = 0,
  Online = 1,
  Race = 2,
  Chase = 3,
  TLE = 4,
  Career = 5,
  Patrol = 6,
  None = 7
};

// The maps.
enum class TraceName {
  Free = 0,
  Night = 1,
  Sunset = 2,
  Snow = 3,
  LongCircle = 4,
  ShortCircle = 5,
  AutumnDrift = 6,
  None = 7,
  Miami = 8,
  NightTokyo = 9,
};

// Where a money gain came from.
enum class AddMoneyType { Reward = 1, Contacts = 2, InGame = 3, SevenDaysReward = 5, Career = 6, TLE = 7 };
enum class SpentMoneyType { BuyCar = 0, NickName = 1, Tuning = 2, Map = 3 };
// How a car was obtained.
enum class CarContentAction { Purchase = 0, EventRevard = 2, SevenDaysReward = 3, Career = 4 };

enum class AnalyticTuningPart {
  Paint_Body = 0,
  Paint_Rims = 1,
  Paint_Tinting = 2,
  Paint_Skins = 3,
  Wheels_Rims = 4,
  Wheels_Stance = 5,
  Front_Bumper = 6,
  Front_Styling = 7,
  Front_Hood = 8,
  Front_Headlights = 9,
  Side_Styling = 10,
  Side_Skirts = 11,
  Side_Mirrors = 12,
  Back_Bumper = 13,
  Back_Styling = 14,
  Back_Spoiler = 15,
  Back_Exhaust = 16,
};

enum class InterstitialTriggerType {
  None = 0,
  home_from_result_screen = 1,
  restart_from_pause = 2,
  restart_from_result_screen = 3,
  exit_tuning = 4,
  home_from_pause_career_chase_patrol = 5,
  pop_up = 6,
  next_career_level = 7,
};

enum class TLESourceType {
  Events_button = 0,
  Modes_menu = 1,
  Car_button = 2,
  Tuning_button = 3,
  Main_menu_banner = 4,
  Events_popUp = 5,
};
enum class TLEPopUpCloseType { Play = 1, Back = 2 };
enum class TLEPointEarnType { Race = 0, Reward = 1, ResultScreen = 3 };
enum class TLERewardsType { Coins = 0, Tuning = 1, Car = 2 };
enum class TLEType {
  None = 0,
  Halloween = 1,
  SakuraSpirit = 2,
  Christmas = 3,
  RetroWave = 4,
  MiamiHeatwave = 5
};

enum class EnergyShowType { Auto = 0, UserClick = 1 };
enum class EnergyClickEventType { Reward_ad = 0, Close = 2 };

// How a run was entered.
enum class InviteInRoomType {
  Create = 0,
  Joined = 1,
  EventHalloween = 2,
  EventChristmas = 3,
  EventSakuraSpirit = 4,
  CreateLock = 5,
  Career = 6,
  RetroWave = 7,
  MiamiHeatwave = 8,
};

// How a run ended.
enum class FinishedType {
  Home = 0,
  CrashCar = 1,
  Disconect = 2,
  Restart = 3,
  Exit = 4,
  RaceMode = 5,
  Catch = 6,
  Completed = 7,
  Fail = 8,
};

class HuntingProgressModel;

// Reports a hunting scene's duel starts and results; it listens to the scene's model
// from construction until Release. Its calls are the hunting duel's (game/modes/hunting).
class HuntingAnalytic {
 public:
  enum class HuntingFinishVariant { Win = 0, Loose = 1, Restart = 2, Home = 3, Crash = 4, None = 5 };

  HuntingAnalytic(HuntingProgressModel* model, TraceName traceName);
  ~HuntingAnalytic();
  HuntingAnalytic(const HuntingAnalytic&) = delete;
  HuntingAnalytic& operator=(const HuntingAnalytic&) = delete;
  void Release();

 private:
  TraceName _traceName = TraceName::None;
  std::string _car;  // the car selected when the scene's duel began
  HuntingProgressModel* _huntingProgressModel = nullptr;
  engine::Subscription _start;
  engine::Subscription _exit;
};

// One-time funnel steps of a fresh install; each is sent once, by its own name.
enum class FirstSession {
  Start_Video = 0,
  Close_Video = 1,
  MainMenuOpen = 2,
  C_Play = 3,
  C_Offline = 4,
  C_CreateOffline = 5,
  C_Online = 6,
  C_Join = 7,
  C_CreateOnline = 8,
  C_Settings = 9,
  C_Tuning = 10,
  Close_Tuning = 11,
  C_ChangeName = 14,
  C_RewardMainMenu = 15,
  C_CreateCompetitive = 17,
  C_Event = 18,
};

enum class FirstSessionCategory {
  None = 0,
  OnPreviewScene = 1,
  OnChangeScene = 2,
  Nickname = 3,
  ADS = 4,
  Tuning = 6,
  Settings = 7,
  Garage = 8,
  Career = 9,
  TLE = 10,
  PlayMenu = 11,
  InternetConnection = 12,
  IOSButtons = 13,
  ModeSelection = 14,
  Multiplayer = 15,
  SevenDaysReward = 16,
  Gadsme = 18,
  RateUs = 19,
  OnApllicationKeys = 21,
};

// The steps of the first launch's numbered funnel. The numbers are fixed: the
// category table is indexed by them.
enum class FirstSessionEventType {
  None = 0,
  StartVideo = 1,
  CloseVideo = 2,
  MainMenuOpen = 3,
  ChangeNameOpen = 4,
  ChangeNameClose = 5,
  RewardMainMenuOpen = 6,
  TuningOpen = 9,
  ModeSelectionChangeMap = 10,
  TuningClose = 11,
  SettingsOpen = 12,
  SettingsTelegramLink = 13,
  SettingsClose = 14,
  GarageScrolling = 15,
  GarageBuyCarSC = 16,
  GarageBuyCarADShow = 18,
  GarageBuyCar7days = 19,
  GaragePreview = 20,
  GarageCareerPopUp = 21,
  CareerStartRace = 22,
  CareerClose = 23,
  TLEOpen = 24,
  TLEPlay = 25,
  TLEClose = 26,
  PlayMenuOpen = 27,
  PlayMenuOffline = 28,
  PlayMenuOnline = 29,
  PlayMenuCareer = 30,
  PlayMenuChase = 31,
  PlayMenuPatrol = 32,
  PlayMenuClose = 33,
  GarageBuyPuzzle = 34,
  ConnectionFailOpen = 35,
  IOSPrivacyPolicy = 38,
  IOSTermsOfUse = 39,
  ModeSelectionOpen = 40,
  ModeSelectionClose = 41,
  ModeSelectionCreate = 42,
  ChangeNameClick = 43,
  MultiplayerMenuOpen = 44,
  MultiplayerChangeRegion = 45,
  MutiplayerCreateMap = 46,
  MultiplayerJoinToRoom = 47,
  MultiplayerMenuClose = 48,
  TuningClickFirstCategory = 49,
  TuningClickSecondCategory = 50,
  TuningBuy = 51,
  TuningRewardOpen = 52,
  TuningRewardSuccssed = 53,
  TuningReturnToMainCategorys = 54,
  TuningScrollOrChangeSettings = 55,
  SettingsChangeLanguage = 56,
  SettingsTelegramPanelOpen = 57,
  SettingsTogglePanels = 58,
  SettingsChangeGraphics = 59,
  SettingsChangeResolution = 60,
  SettingsChangeAntialiasing = 61,
  SettingsChangeFPS = 62,
  SettingsChangeBloom = 63,
  SevenDayOpen = 64,
  SevenDayGetRewards = 65,
  SevenDayClose = 66,
  GadsmeTransition = 69,
  RateUsOpen = 70,
  RateUsClose = 71,
  RateUsStartSelecting = 72,
  RateUsTransitionClick = 73,
  RewardMainMenuSuccssed = 74,
  GarageBuyCarADSuccssed = 75,
  PlayMenuCompetitive = 76,
  OnApplicationFocus = 79,
  OnApplicationFocusFalse = 80,
  OnApplicationOuit = 81,
  SettingsChangeInput = 82,
  TuningInterAfterClosing = 84,
  RewardClosed = 85,
  InterstitialClosed = 86,
  ConnectionFailClose = 87,
  GarageCareerPopUpClose = 89,
  GaragePreviewSkip = 90,
  SettingsTelegramPanelClose = 92,
  PopUpOfferOpen = 93,
};

std::string ToString(ModeType value);
std::string ToString(TraceName value);
std::string ToString(AddMoneyType value);
std::string ToString(SpentMoneyType value);
std::string ToString(CarContentAction value);
std::string ToString(AnalyticTuningPart value);
std::string ToString(InterstitialTriggerType value);
std::string ToString(TLESourceType value);
std::string ToString(TLEPopUpCloseType value);
std::string ToString(TLEPointEarnType value);
std::string ToString(TLERewardsType value);
std::string ToString(TLEType value);
std::string ToString(EnergyShowType value);
std::string ToString(EnergyClickEventType value);
std::string ToString(InviteInRoomType value);
std::string ToString(FinishedType value);
std::string ToString(HuntingAnalytic::HuntingFinishVariant value);
std::string ToString(FirstSession value);
std::string ToString(FirstSessionCategory value);
std::string ToString(FirstSessionEventType value);

}  // namespace tarn
