/*
 * Turns analytics enumeration values into the text that is sent for them. Every overload works
 * alike: it keeps a constant table of value and name pairs and hands the value with that table to
 * one shared engine lookup, which falls back to the number. The argument's type alone picks the
 * overload, as scoped enumerations don't convert to one another. No changing state is shared, so
 * the calls need no set-up or order. The strings are the output itself, so editing one changes
 * what analytics receives, while an enumerator added without a row is reported as digits.
 */
#include "game/base/AnalyticsEnums.h"

#include "engine/text/EnumNames.h"

namespace tarn {

// A value outside its enumeration reads as its number.
std::string ToString(ModeType value) {
  // Built at compile time and kept once for all calls. Each row carries its own enumerator, so a
  // name is tied to the value and not to the row's position; other tables here rely on this,
  // because their numbers have gaps.
  static constexpr engine::EnumName<ModeType> kNames[] = {
      {ModeType::Offline, "Offline"}, {ModeType::Online, "Online"}, {ModeType::Race, "Race"},
      {ModeType::Chase, "Chase"},     {ModeType::TLE, "TLE"},       {ModeType::Career, "Career"},
      {ModeType::Patrol, "Patrol"},   {ModeType::None, "None"},
  };
  // The whole array is passed without a separate count, so adding a row needs no other change.
  // Career is 5 and gives "Career"; 8 has no row and gives "8".
  return engine::EnumNameOrNumber(value, kNames);
}

// None is 7 here and sits between AutumnDrift (6) and Miami (8), so a test such as "below None"
// would leave out Miami and NightTokyo. A zeroed value reads as "Free", not "None".
std::string ToString(TraceName value) {
  static constexpr engine::EnumName<TraceName> kNames[] = {
      {TraceName::Free, "Free"},
      {TraceName::Night, "Night"},
      {TraceName::Sunset, "Sunset"},
      {TraceName::Snow, "Snow"},
      {TraceName::LongCircle, "LongCircle"},
      {TraceName::ShortCircle, "ShortCircle"},
      {TraceName::AutumnDrift, "AutumnDrift"},
      {TraceName::None, "None"},
      {TraceName::Miami, "Miami"},
      {TraceName::NightTokyo, "NightTokyo"},
  };
  // A scoped enumeration without a stated base type can hold any int, so a number cast from stored
  // or received data is legal input: 10 is one past NightTokyo and reads as "10".
  return engine::EnumNameOrNumber(value, kNames);
}

// The values are 1, 2, 3, 5, 6 and 7. Neither 0 nor 4 has a name, so a zeroed value shows up as
// "0" instead of passing for a real source.
std::string ToString(AddMoneyType value) {
  static constexpr engine::EnumName<AddMoneyType> kNames[] = {
      {AddMoneyType::Reward, "Reward"}, {AddMoneyType::Contacts, "Contacts"},
      {AddMoneyType::InGame, "InGame"}, {AddMoneyType::SevenDaysReward, "SevenDaysReward"},
      {AddMoneyType::Career, "Career"}, {AddMoneyType::TLE, "TLE"},
  };
  return engine::EnumNameOrNumber(value, kNames);
}

// The values run from 0 to 3 with no None among them, so a zeroed value can't be told from a real
// BuyCar.
std::string ToString(SpentMoneyType value) {
  static constexpr engine::EnumName<SpentMoneyType> kNames[] = {
      {SpentMoneyType::BuyCar, "BuyCar"},
      {SpentMoneyType::NickName, "NickName"},
      {SpentMoneyType::Tuning, "Tuning"},
      {SpentMoneyType::Map, "Map"},
  };
  return engine::EnumNameOrNumber(value, kNames);
}

// Shares some names with AddMoneyType but not the numbers: SevenDaysReward is 3 here and 5 there,
// Career 4 here and 6 there. Convert between the two by name, never by casting.
std::string ToString(CarContentAction value) {
  // The text follows the enumerator letter for letter, "EventRevard" included, since that is the
  // value analytics gets.
  static constexpr engine::EnumName<CarContentAction> kNames[] = {
      {CarContentAction::Purchase, "Purchase"},
      {CarContentAction::EventRevard, "EventRevard"},
      {CarContentAction::SevenDaysReward, "SevenDaysReward"},
      {CarContentAction::Career, "Career"},
  };
  // 1 is not in use between Purchase (0) and EventRevard (2), so it comes out as "1".
  return engine::EnumNameOrNumber(value, kNames);
}

// The prefixes form unbroken runs: Paint 0 to 3, Wheels 4 and 5, Front 6 to 9, Side 10 to 12, Back
// 13 to 16. A part numbered after 16 would fall outside its group's run unless it is a Back one.
std::string ToString(AnalyticTuningPart value) {
  static constexpr engine::EnumName<AnalyticTuningPart> kNames[] = {
      {AnalyticTuningPart::Paint_Body, "Paint_Body"},
      {AnalyticTuningPart::Paint_Rims, "Paint_Rims"},
      {AnalyticTuningPart::Paint_Tinting, "Paint_Tinting"},
      {AnalyticTuningPart::Paint_Skins, "Paint_Skins"},
      {AnalyticTuningPart::Wheels_Rims, "Wheels_Rims"},
      {AnalyticTuningPart::Wheels_Stance, "Wheels_Stance"},
      {AnalyticTuningPart::Front_Bumper, "Front_Bumper"},
      {AnalyticTuningPart::Front_Styling, "Front_Styling"},
      {AnalyticTuningPart::Front_Hood, "Front_Hood"},
      {AnalyticTuningPart::Front_Headlights, "Front_Headlights"},
      {AnalyticTuningPart::Side_Styling, "Side_Styling"},
      {AnalyticTuningPart::Side_Skirts, "Side_Skirts"},
      {AnalyticTuningPart::Side_Mirrors, "Side_Mirrors"},
      {AnalyticTuningPart::Back_Bumper, "Back_Bumper"},
      {AnalyticTuningPart::Back_Styling, "Back_Styling"},
      {AnalyticTuningPart::Back_Spoiler, "Back_Spoiler"},
      {AnalyticTuningPart::Back_Exhaust, "Back_Exhaust"},
  };
  return engine::EnumNameOrNumber(value, kNames);
}

// These names are lower case with underscores because the enumerators are, so code that compares
// the text must match case. None is 0 and gives the word "None", not an empty string.
std::string ToString(InterstitialTriggerType value) {
  static constexpr engine::EnumName<InterstitialTriggerType> kNames[] = {
      {InterstitialTriggerType::None, "None"},
      {InterstitialTriggerType::home_from_result_screen, "home_from_result_screen"},
      {InterstitialTriggerType::restart_from_pause, "restart_from_pause"},
      {InterstitialTriggerType::restart_from_result_screen, "restart_from_result_screen"},
      {InterstitialTriggerType::exit_tuning, "exit_tuning"},
      {InterstitialTriggerType::home_from_pause_career_chase_patrol, "home_from_pause_career_chase_patrol"},
      {InterstitialTriggerType::pop_up, "pop_up"},
      {InterstitialTriggerType::next_career_level, "next_career_level"},
  };
  return engine::EnumNameOrNumber(value, kNames);
}

// There is no None value: 0 is Events_button, so a source left at zero is reported as a press of
// that button.
std::string ToString(TLESourceType value) {
  static constexpr engine::EnumName<TLESourceType> kNames[] = {
      {TLESourceType::Events_button, "Events_button"},
      {TLESourceType::Modes_menu, "Modes_menu"},
      {TLESourceType::Car_button, "Car_button"},
      {TLESourceType::Tuning_button, "Tuning_button"},
      {TLESourceType::Main_menu_banner, "Main_menu_banner"},
      {TLESourceType::Events_popUp, "Events_popUp"},
  };
  return engine::EnumNameOrNumber(value, kNames);
}

// Numbering starts at 1, so a zeroed value gives "0" and stays distinct from Play and Back.
std::string ToString(TLEPopUpCloseType value) {
  static constexpr engine::EnumName<TLEPopUpCloseType> kNames[] = {
      {TLEPopUpCloseType::Play, "Play"},
      {TLEPopUpCloseType::Back, "Back"},
  };
  return engine::EnumNameOrNumber(value, kNames);
}

// ResultScreen is 3, not 2. The row is third in the table, yet it is found by its value; 2 itself
// gives "2".
std::string ToString(TLEPointEarnType value) {
  static constexpr engine::EnumName<TLEPointEarnType> kNames[] = {
      {TLEPointEarnType::Race, "Race"},
      {TLEPointEarnType::Reward, "Reward"},
      {TLEPointEarnType::ResultScreen, "ResultScreen"},
  };
  return engine::EnumNameOrNumber(value, kNames);
}

// The text doesn't identify the enumeration: "Tuning" also comes from SpentMoneyType and
// FirstSessionCategory, so the parameter it is sent under has to tell them apart.
std::string ToString(TLERewardsType value) {
  static constexpr engine::EnumName<TLERewardsType> kNames[] = {
      {TLERewardsType::Coins, "Coins"},
      {TLERewardsType::Tuning, "Tuning"},
      {TLERewardsType::Car, "Car"},
  };
  return engine::EnumNameOrNumber(value, kNames);
}

// The numbers don't line up with the event entries of InviteInRoomType: SakuraSpirit is 2 here and
// 4 there, RetroWave 4 here and 7 there. Christmas is 3 in both, so one matching case doesn't make
// a cast valid.
std::string ToString(TLEType value) {
  static constexpr engine::EnumName<TLEType> kNames[] = {
      {TLEType::None, "None"},
      {TLEType::Halloween, "Halloween"},
      {TLEType::SakuraSpirit, "SakuraSpirit"},
      {TLEType::Christmas, "Christmas"},
      {TLEType::RetroWave, "RetroWave"},
      {TLEType::MiamiHeatwave, "MiamiHeatwave"},
  };
  return engine::EnumNameOrNumber(value, kNames);
}

// Zero means Auto, so a value that was never set reads as an automatic showing.
std::string ToString(EnergyShowType value) {
  static constexpr engine::EnumName<EnergyShowType> kNames[] = {
      {EnergyShowType::Auto, "Auto"},
      {EnergyShowType::UserClick, "UserClick"},
  };
  return engine::EnumNameOrNumber(value, kNames);
}

// Close is 2 and 1 is not in use, so counting up from Reward_ad doesn't reach Close: 1 gives "1".
std::string ToString(EnergyClickEventType value) {
  static constexpr engine::EnumName<EnergyClickEventType> kNames[] = {
      {EnergyClickEventType::Reward_ad, "Reward_ad"},
      {EnergyClickEventType::Close, "Close"},
  };
  return engine::EnumNameOrNumber(value, kNames);
}

// Three event entries carry an "Event" prefix, while RetroWave and MiamiHeatwave don't. Building
// these strings by adding a prefix to a TLEType name would therefore miss the last two.
std::string ToString(InviteInRoomType value) {
  static constexpr engine::EnumName<InviteInRoomType> kNames[] = {
      {InviteInRoomType::Create, "Create"},
      {InviteInRoomType::Joined, "Joined"},
      {InviteInRoomType::EventHalloween, "EventHalloween"},
      {InviteInRoomType::EventChristmas, "EventChristmas"},
      {InviteInRoomType::EventSakuraSpirit, "EventSakuraSpirit"},
      {InviteInRoomType::CreateLock, "CreateLock"},
      {InviteInRoomType::Career, "Career"},
      {InviteInRoomType::RetroWave, "RetroWave"},
      {InviteInRoomType::MiamiHeatwave, "MiamiHeatwave"},
  };
  return engine::EnumNameOrNumber(value, kNames);
}

// Has no None value, and 0 is Home, so an ending that was never set reads as a return home. The
// text "Disconect" matches the enumerator's spelling and is what gets sent.
std::string ToString(FinishedType value) {
  static constexpr engine::EnumName<FinishedType> kNames[] = {
      {FinishedType::Home, "Home"},           {FinishedType::CrashCar, "CrashCar"},
      {FinishedType::Disconect, "Disconect"}, {FinishedType::Restart, "Restart"},
      {FinishedType::Exit, "Exit"},           {FinishedType::RaceMode, "RaceMode"},
      {FinishedType::Catch, "Catch"},         {FinishedType::Completed, "Completed"},
      {FinishedType::Fail, "Fail"},
  };
  return engine::EnumNameOrNumber(value, kNames);
}

// The enumeration is nested in HuntingAnalytic, so this overload can only be declared after that
// class is defined. Its numbers differ from FinishedType: Restart is 2 here and 3 there, and Home
// is 3 here and 0 there.
std::string ToString(HuntingAnalytic::HuntingFinishVariant value) {
  static constexpr engine::EnumName<HuntingAnalytic::HuntingFinishVariant> kNames[] = {
      {HuntingAnalytic::HuntingFinishVariant::Win, "Win"},
      {HuntingAnalytic::HuntingFinishVariant::Loose, "Loose"},
      {HuntingAnalytic::HuntingFinishVariant::Restart, "Restart"},
      {HuntingAnalytic::HuntingFinishVariant::Home, "Home"},
      {HuntingAnalytic::HuntingFinishVariant::Crash, "Crash"},
      {HuntingAnalytic::HuntingFinishVariant::None, "None"},
  };
  // None is the last value, 5, so a zeroed variant gives "Win"; code with no result yet has to set
  // None itself.
  return engine::EnumNameOrNumber(value, kNames);
}

// Each step is sent under its own name, so these strings are the identity of the funnel's steps:
// changing one starts a new step and ends the old one.
std::string ToString(FirstSession value) {
  static constexpr engine::EnumName<FirstSession> kNames[] = {
      {FirstSession::Start_Video, "Start_Video"},
      {FirstSession::Close_Video, "Close_Video"},
      {FirstSession::MainMenuOpen, "MainMenuOpen"},
      {FirstSession::C_Play, "C_Play"},
      {FirstSession::C_Offline, "C_Offline"},
      {FirstSession::C_CreateOffline, "C_CreateOffline"},
      {FirstSession::C_Online, "C_Online"},
      {FirstSession::C_Join, "C_Join"},
      {FirstSession::C_CreateOnline, "C_CreateOnline"},
      {FirstSession::C_Settings, "C_Settings"},
      {FirstSession::C_Tuning, "C_Tuning"},
      {FirstSession::Close_Tuning, "Close_Tuning"},
      {FirstSession::C_ChangeName, "C_ChangeName"},
      {FirstSession::C_RewardMainMenu, "C_RewardMainMenu"},
      {FirstSession::C_CreateCompetitive, "C_CreateCompetitive"},
      {FirstSession::C_Event, "C_Event"},
  };
  // 12, 13 and 16 are not in use. Close_Tuning (11) is followed by C_ChangeName (14), and a value
  // of 12 gives "12".
  return engine::EnumNameOrNumber(value, kNames);
}

// Groups the first launch's events. The numbers skip 5, 17 and 20, and None is 0, so a zeroed
// category reads as "None".
std::string ToString(FirstSessionCategory value) {
  static constexpr engine::EnumName<FirstSessionCategory> kNames[] = {
      {FirstSessionCategory::None, "None"},
      {FirstSessionCategory::OnPreviewScene, "OnPreviewScene"},
      {FirstSessionCategory::OnChangeScene, "OnChangeScene"},
      {FirstSessionCategory::Nickname, "Nickname"},
      {FirstSessionCategory::ADS, "ADS"},
      {FirstSessionCategory::Tuning, "Tuning"},
      {FirstSessionCategory::Settings, "Settings"},
      {FirstSessionCategory::Garage, "Garage"},
      {FirstSessionCategory::Career, "Career"},
      {FirstSessionCategory::TLE, "TLE"},
      {FirstSessionCategory::PlayMenu, "PlayMenu"},
      {FirstSessionCategory::InternetConnection, "InternetConnection"},
      {FirstSessionCategory::IOSButtons, "IOSButtons"},
      {FirstSessionCategory::ModeSelection, "ModeSelection"},
      {FirstSessionCategory::Multiplayer, "Multiplayer"},
      {FirstSessionCategory::SevenDaysReward, "SevenDaysReward"},
      {FirstSessionCategory::Gadsme, "Gadsme"},
      {FirstSessionCategory::RateUs, "RateUs"},
      {FirstSessionCategory::OnApllicationKeys, "OnApllicationKeys"},
  };
  // Gadsme is 18 but stands in the seventeenth row, which shows why the row's position can't serve
  // as the number. 17 has no row and gives "17".
  return engine::EnumNameOrNumber(value, kNames);
}

// Names the steps of the numbered funnel. The category table is indexed by these same numbers, so
// a new step needs a fresh number, a row here and a category there; closing up the gaps would
// shift steps onto other categories.
std::string ToString(FirstSessionEventType value) {
  // Some names are close to those in FirstSession but stand for other values: StartVideo is 1
  // here, while Start_Video is 0 there. Only MainMenuOpen is spelled the same in both, and it is 3
  // here and 2 there.
  static constexpr engine::EnumName<FirstSessionEventType> kNames[] = {
      {FirstSessionEventType::None, "None"},
      {FirstSessionEventType::StartVideo, "StartVideo"},
      {FirstSessionEventType::CloseVideo, "CloseVideo"},
      {FirstSessionEventType::MainMenuOpen, "MainMenuOpen"},
      {FirstSessionEventType::ChangeNameOpen, "ChangeNameOpen"},
      {FirstSessionEventType::ChangeNameClose, "ChangeNameClose"},
      {FirstSessionEventType::RewardMainMenuOpen, "RewardMainMenuOpen"},
      {FirstSessionEventType::TuningOpen, "TuningOpen"},
      {FirstSessionEventType::ModeSelectionChangeMap, "ModeSelectionChangeMap"},
      {FirstSessionEventType::TuningClose, "TuningClose"},
      {FirstSessionEventType::SettingsOpen, "SettingsOpen"},
      {FirstSessionEventType::SettingsTelegramLink, "SettingsTelegramLink"},
      {FirstSessionEventType::SettingsClose, "SettingsClose"},
      {FirstSessionEventType::GarageScrolling, "GarageScrolling"},
      {FirstSessionEventType::GarageBuyCarSC, "GarageBuyCarSC"},
      {FirstSessionEventType::GarageBuyCarADShow, "GarageBuyCarADShow"},
      {FirstSessionEventType::GarageBuyCar7days, "GarageBuyCar7days"},
      {FirstSessionEventType::GaragePreview, "GaragePreview"},
      {FirstSessionEventType::GarageCareerPopUp, "GarageCareerPopUp"},
      {FirstSessionEventType::CareerStartRace, "CareerStartRace"},
      {FirstSessionEventType::CareerClose, "CareerClose"},
      {FirstSessionEventType::TLEOpen, "TLEOpen"},
      {FirstSessionEventType::TLEPlay, "TLEPlay"},
      {FirstSessionEventType::TLEClose, "TLEClose"},
      {FirstSessionEventType::PlayMenuOpen, "PlayMenuOpen"},
      {FirstSessionEventType::PlayMenuOffline, "PlayMenuOffline"},
      {FirstSessionEventType::PlayMenuOnline, "PlayMenuOnline"},
      {FirstSessionEventType::PlayMenuCareer, "PlayMenuCareer"},
      {FirstSessionEventType::PlayMenuChase, "PlayMenuChase"},
      {FirstSessionEventType::PlayMenuPatrol, "PlayMenuPatrol"},
      {FirstSessionEventType::PlayMenuClose, "PlayMenuClose"},
      {FirstSessionEventType::GarageBuyPuzzle, "GarageBuyPuzzle"},
      {FirstSessionEventType::ConnectionFailOpen, "ConnectionFailOpen"},
      {FirstSessionEventType::IOSPrivacyPolicy, "IOSPrivacyPolicy"},
      {FirstSessionEventType::IOSTermsOfUse, "IOSTermsOfUse"},
      {FirstSessionEventType::ModeSelectionOpen, "ModeSelectionOpen"},
      {FirstSessionEventType::ModeSelectionClose, "ModeSelectionClose"},
      {FirstSessionEventType::ModeSelectionCreate, "ModeSelectionCreate"},
      {FirstSessionEventType::ChangeNameClick, "ChangeNameClick"},
      {FirstSessionEventType::MultiplayerMenuOpen, "MultiplayerMenuOpen"},
      {FirstSessionEventType::MultiplayerChangeRegion, "MultiplayerChangeRegion"},
      {FirstSessionEventType::MutiplayerCreateMap, "MutiplayerCreateMap"},
      {FirstSessionEventType::MultiplayerJoinToRoom, "MultiplayerJoinToRoom"},
      {FirstSessionEventType::MultiplayerMenuClose, "MultiplayerMenuClose"},
      {FirstSessionEventType::TuningClickFirstCategory, "TuningClickFirstCategory"},
      {FirstSessionEventType::TuningClickSecondCategory, "TuningClickSecondCategory"},
      {FirstSessionEventType::TuningBuy, "TuningBuy"},
      {FirstSessionEventType::TuningRewardOpen, "TuningRewardOpen"},
      {FirstSessionEventType::TuningRewardSuccssed, "TuningRewardSuccssed"},
      {FirstSessionEventType::TuningReturnToMainCategorys, "TuningReturnToMainCategorys"},
      {FirstSessionEventType::TuningScrollOrChangeSettings, "TuningScrollOrChangeSettings"},
      {FirstSessionEventType::SettingsChangeLanguage, "SettingsChangeLanguage"},
      {FirstSessionEventType::SettingsTelegramPanelOpen, "SettingsTelegramPanelOpen"},
      {FirstSessionEventType::SettingsTogglePanels, "SettingsTogglePanels"},
      {FirstSessionEventType::SettingsChangeGraphics, "SettingsChangeGraphics"},
      {FirstSessionEventType::SettingsChangeResolution, "SettingsChangeResolution"},
      {FirstSessionEventType::SettingsChangeAntialiasing, "SettingsChangeAntialiasing"},
      {FirstSessionEventType::SettingsChangeFPS, "SettingsChangeFPS"},
      {FirstSessionEventType::SettingsChangeBloom, "SettingsChangeBloom"},
      {FirstSessionEventType::SevenDayOpen, "SevenDayOpen"},
      {FirstSessionEventType::SevenDayGetRewards, "SevenDayGetRewards"},
      {FirstSessionEventType::SevenDayClose, "SevenDayClose"},
      {FirstSessionEventType::GadsmeTransition, "GadsmeTransition"},
      {FirstSessionEventType::RateUsOpen, "RateUsOpen"},
      {FirstSessionEventType::RateUsClose, "RateUsClose"},
      {FirstSessionEventType::RateUsStartSelecting, "RateUsStartSelecting"},
      {FirstSessionEventType::RateUsTransitionClick, "RateUsTransitionClick"},
      {FirstSessionEventType::RewardMainMenuSuccssed, "RewardMainMenuSuccssed"},
      {FirstSessionEventType::GarageBuyCarADSuccssed, "GarageBuyCarADSuccssed"},
      {FirstSessionEventType::PlayMenuCompetitive, "PlayMenuCompetitive"},
      {FirstSessionEventType::OnApplicationFocus, "OnApplicationFocus"},
      {FirstSessionEventType::OnApplicationFocusFalse, "OnApplicationFocusFalse"},
      {FirstSessionEventType::OnApplicationOuit, "OnApplicationOuit"},
      {FirstSessionEventType::SettingsChangeInput, "SettingsChangeInput"},
      {FirstSessionEventType::TuningInterAfterClosing, "TuningInterAfterClosing"},
      {FirstSessionEventType::RewardClosed, "RewardClosed"},
      {FirstSessionEventType::InterstitialClosed, "InterstitialClosed"},
      {FirstSessionEventType::ConnectionFailClose, "ConnectionFailClose"},
      {FirstSessionEventType::GarageCareerPopUpClose, "GarageCareerPopUpClose"},
      {FirstSessionEventType::GaragePreviewSkip, "GaragePreviewSkip"},
      {FirstSessionEventType::SettingsTelegramPanelClose, "SettingsTelegramPanelClose"},
      {FirstSessionEventType::PopUpOfferOpen, "PopUpOfferOpen"},
  };
  // The table has 82 rows for values from 0 to 93, with twelve numbers not in use, among them 7, 8
  // and 17. PopUpOfferOpen (93) gives its name, while 91 gives "91", so an event with such a
  // number still carries a readable value.
  return engine::EnumNameOrNumber(value, kNames);
}

}  // namespace tarn
