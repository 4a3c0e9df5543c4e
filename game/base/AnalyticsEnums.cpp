#include "game/base/AnalyticsEnums.h"

namespace tarn {

namespace {

// A value outside its enumeration reads as its number.
template <class E>
std::string Digits(E value) {
  return std::to_string(static_cast<int>(value));
}

}  // namespace

std::string ToString(ModeType value) {
  using E = ModeType;
  switch (value) {
    case E::Offline:
      return "Offline";
    case E::Online:
      return "Online";
    case E::Race:
      return "Race";
    case E::Chase:
      return "Chase";
    case E::TLE:
      return "TLE";
    case E::Career:
      return "Career";
    case E::Patrol:
      return "Patrol";
    case E::None:
      return "None";
  }
  return Digits(value);
}

std::string ToString(TraceName value) {
  using E = TraceName;
  switch (value) {
    case E::Free:
      return "Free";
    case E::Night:
      return "Night";
    case E::Sunset:
      return "Sunset";
    case E::Snow:
      return "Snow";
    case E::LongCircle:
      return "LongCircle";
    case E::ShortCircle:
      return "ShortCircle";
    case E::AutumnDrift:
      return "AutumnDrift";
    case E::None:
      return "None";
    case E::Miami:
      return "Miami";
    case E::NightTokyo:
      return "NightTokyo";
  }
  return Digits(value);
}

std::string ToString(AddMoneyType value) {
  using E = AddMoneyType;
  switch (value) {
    case E::Reward:
      return "Reward";
    case E::Contacts:
      return "Contacts";
    case E::InGame:
      return "InGame";
    case E::SevenDaysReward:
      return "SevenDaysReward";
    case E::Career:
      return "Career";
    case E::TLE:
      return "TLE";
  }
  return Digits(value);
}

std::string ToString(SpentMoneyType value) {
  using E = SpentMoneyType;
  switch (value) {
    case E::BuyCar:
      return "BuyCar";
    case E::NickName:
      return "NickName";
    case E::Tuning:
      return "Tuning";
    case E::Map:
      return "Map";
  }
  return Digits(value);
}

std::string ToString(CarContentAction value) {
  using E = CarContentAction;
  switch (value) {
    case E::Purchase:
      return "Purchase";
    case E::EventRevard:
      return "EventRevard";
    case E::SevenDaysReward:
      return "SevenDaysReward";
    case E::Career:
      return "Career";
  }
  return Digits(value);
}

std::string ToString(AnalyticTuningPart value) {
  using E = AnalyticTuningPart;
  switch (value) {
    case E::Paint_Body:
      return "Paint_Body";
    case E::Paint_Rims:
      return "Paint_Rims";
    case E::Paint_Tinting:
      return "Paint_Tinting";
    case E::Paint_Skins:
      return "Paint_Skins";
    case E::Wheels_Rims:
      return "Wheels_Rims";
    case E::Wheels_Stance:
      return "Wheels_Stance";
    case E::Front_Bumper:
      return "Front_Bumper";
    case E::Front_Styling:
      return "Front_Styling";
    case E::Front_Hood:
      return "Front_Hood";
    case E::Front_Headlights:
      return "Front_Headlights";
    case E::Side_Styling:
      return "Side_Styling";
    case E::Side_Skirts:
      return "Side_Skirts";
    case E::Side_Mirrors:
      return "Side_Mirrors";
    case E::Back_Bumper:
      return "Back_Bumper";
    case E::Back_Styling:
      return "Back_Styling";
    case E::Back_Spoiler:
      return "Back_Spoiler";
    case E::Back_Exhaust:
      return "Back_Exhaust";
  }
  return Digits(value);
}

std::string ToString(InterstitialTriggerType value) {
  using E = InterstitialTriggerType;
  switch (value) {
    case E::None:
      return "None";
    case E::home_from_result_screen:
      return "home_from_result_screen";
    case E::restart_from_pause:
      return "restart_from_pause";
    case E::restart_from_result_screen:
      return "restart_from_result_screen";
    case E::exit_tuning:
      return "exit_tuning";
    case E::home_from_pause_career_chase_patrol:
      return "home_from_pause_career_chase_patrol";
    case E::pop_up:
      return "pop_up";
    case E::next_career_level:
      return "next_career_level";
  }
  return Digits(value);
}

std::string ToString(TLESourceType value) {
  using E = TLESourceType;
  switch (value) {
    case E::Events_button:
      return "Events_button";
    case E::Modes_menu:
      return "Modes_menu";
    case E::Car_button:
      return "Car_button";
    case E::Tuning_button:
      return "Tuning_button";
    case E::Main_menu_banner:
      return "Main_menu_banner";
    case E::Events_popUp:
      return "Events_popUp";
  }
  return Digits(value);
}

std::string ToString(TLEPopUpCloseType value) {
  using E = TLEPopUpCloseType;
  switch (value) {
    case E::Play:
      return "Play";
    case E::Back:
      return "Back";
  }
  return Digits(value);
}

std::string ToString(TLEPointEarnType value) {
  using E = TLEPointEarnType;
  switch (value) {
    case E::Race:
      return "Race";
    case E::Reward:
      return "Reward";
    case E::ResultScreen:
      return "ResultScreen";
  }
  return Digits(value);
}

std::string ToString(TLERewardsType value) {
  using E = TLERewardsType;
  switch (value) {
    case E::Coins:
      return "Coins";
    case E::Tuning:
      return "Tuning";
    case E::Car:
      return "Car";
  }
  return Digits(value);
}

std::string ToString(TLEType value) {
  using E = TLEType;
  switch (value) {
    case E::None:
      return "None";
    case E::Halloween:
      return "Halloween";
    case E::SakuraSpirit:
      return "SakuraSpirit";
    case E::Christmas:
      return "Christmas";
    case E::RetroWave:
      return "RetroWave";
    case E::MiamiHeatwave:
      return "MiamiHeatwave";
  }
  return Digits(value);
}

std::string ToString(EnergyShowType value) {
  using E = EnergyShowType;
  switch (value) {
    case E::Auto:
      return "Auto";
    case E::UserClick:
      return "UserClick";
  }
  return Digits(value);
}

std::string ToString(EnergyClickEventType value) {
  using E = EnergyClickEventType;
  switch (value) {
    case E::Reward_ad:
      return "Reward_ad";
    case E::Close:
      return "Close";
  }
  return Digits(value);
}

std::string ToString(InviteInRoomType value) {
  using E = InviteInRoomType;
  switch (value) {
    case E::Create:
      return "Create";
    case E::Joined:
      return "Joined";
    case E::EventHalloween:
      return "EventHalloween";
    case E::EventChristmas:
      return "EventChristmas";
    case E::EventSakuraSpirit:
      return "EventSakuraSpirit";
    case E::CreateLock:
      return "CreateLock";
    case E::Career:
      return "Career";
    case E::RetroWave:
      return "RetroWave";
    case E::MiamiHeatwave:
      return "MiamiHeatwave";
  }
  return Digits(value);
}

std::string ToString(FinishedType value) {
  using E = FinishedType;
  switch (value) {
    case E::Home:
      return "Home";
    case E::CrashCar:
      return "CrashCar";
    case E::Disconect:
      return "Disconect";
    case E::Restart:
      return "Restart";
    case E::Exit:
      return "Exit";
    case E::RaceMode:
      return "RaceMode";
    case E::Catch:
      return "Catch";
    case E::Completed:
      return "Completed";
    case E::Fail:
      return "Fail";
  }
  return Digits(value);
}

std::string ToString(HuntingAnalytic::HuntingFinishVariant value) {
  using E = HuntingAnalytic::HuntingFinishVariant;
  switch (value) {
    case E::Win:
      return "Win";
    case E::Loose:
      return "Loose";
    case E::Restart:
      return "Restart";
    case E::Home:
      return "Home";
    case E::Crash:
      return "Crash";
    case E::None:
      return "None";
  }
  return Digits(value);
}

std::string ToString(FirstSession value) {
  using E = FirstSession;
  switch (value) {
    case E::Start_Video:
      return "Start_Video";
    case E::Close_Video:
      return "Close_Video";
    case E::MainMenuOpen:
      return "MainMenuOpen";
    case E::C_Play:
      return "C_Play";
    case E::C_Offline:
      return "C_Offline";
    case E::C_CreateOffline:
      return "C_CreateOffline";
    case E::C_Online:
      return "C_Online";
    case E::C_Join:
      return "C_Join";
    case E::C_CreateOnline:
      return "C_CreateOnline";
    case E::C_Settings:
      return "C_Settings";
    case E::C_Tuning:
      return "C_Tuning";
    case E::Close_Tuning:
      return "Close_Tuning";
    case E::C_ChangeName:
      return "C_ChangeName";
    case E::C_RewardMainMenu:
      return "C_RewardMainMenu";
    case E::C_CreateCompetitive:
      return "C_CreateCompetitive";
    case E::C_Event:
      return "C_Event";
  }
  return Digits(value);
}

std::string ToString(FirstSessionCategory value) {
  using E = FirstSessionCategory;
  switch (value) {
    case E::None:
      return "None";
    case E::OnPreviewScene:
      return "OnPreviewScene";
    case E::OnChangeScene:
      return "OnChangeScene";
    case E::Nickname:
      return "Nickname";
    case E::ADS:
      return "ADS";
    case E::Tuning:
      return "Tuning";
    case E::Settings:
      return "Settings";
    case E::Garage:
      return "Garage";
    case E::Career:
      return "Career";
    case E::TLE:
      return "TLE";
    case E::PlayMenu:
      return "PlayMenu";
    case E::InternetConnection:
      return "InternetConnection";
    case E::IOSButtons:
      return "IOSButtons";
    case E::ModeSelection:
      return "ModeSelection";
    case E::Multiplayer:
      return "Multiplayer";
    case E::SevenDaysReward:
      return "SevenDaysReward";
    case E::Gadsme:
      return "Gadsme";
    case E::RateUs:
      return "RateUs";
    case E::OnApllicationKeys:
      return "OnApllicationKeys";
  }
  return Digits(value);
}

std::string ToString(FirstSessionEventType value) {
  using E = FirstSessionEventType;
  switch (value) {
    case E::None:
      return "None";
    case E::StartVideo:
      return "StartVideo";
    case E::CloseVideo:
      return "CloseVideo";
    case E::MainMenuOpen:
      return "MainMenuOpen";
    case E::ChangeNameOpen:
      return "ChangeNameOpen";
    case E::ChangeNameClose:
      return "ChangeNameClose";
    case E::RewardMainMenuOpen:
      return "RewardMainMenuOpen";
    case E::TuningOpen:
      return "TuningOpen";
    case E::ModeSelectionChangeMap:
      return "ModeSelectionChangeMap";
    case E::TuningClose:
      return "TuningClose";
    case E::SettingsOpen:
      return "SettingsOpen";
    case E::SettingsTelegramLink:
      return "SettingsTelegramLink";
    case E::SettingsClose:
      return "SettingsClose";
    case E::GarageScrolling:
      return "GarageScrolling";
    case E::GarageBuyCarSC:
      return "GarageBuyCarSC";
    case E::GarageBuyCarADShow:
      return "GarageBuyCarADShow";
    case E::GarageBuyCar7days:
      return "GarageBuyCar7days";
    case E::GaragePreview:
      return "GaragePreview";
    case E::GarageCareerPopUp:
      return "GarageCareerPopUp";
    case E::CareerStartRace:
      return "CareerStartRace";
    case E::CareerClose:
      return "CareerClose";
    case E::TLEOpen:
      return "TLEOpen";
    case E::TLEPlay:
      return "TLEPlay";
    case E::TLEClose:
      return "TLEClose";
    case E::PlayMenuOpen:
      return "PlayMenuOpen";
    case E::PlayMenuOffline:
      return "PlayMenuOffline";
    case E::PlayMenuOnline:
      return "PlayMenuOnline";
    case E::PlayMenuCareer:
      return "PlayMenuCareer";
    case E::PlayMenuChase:
      return "PlayMenuChase";
    case E::PlayMenuPatrol:
      return "PlayMenuPatrol";
    case E::PlayMenuClose:
      return "PlayMenuClose";
    case E::GarageBuyPuzzle:
      return "GarageBuyPuzzle";
    case E::ConnectionFailOpen:
      return "ConnectionFailOpen";
    case E::IOSPrivacyPolicy:
      return "IOSPrivacyPolicy";
    case E::IOSTermsOfUse:
      return "IOSTermsOfUse";
    case E::ModeSelectionOpen:
      return "ModeSelectionOpen";
    case E::ModeSelectionClose:
      return "ModeSelectionClose";
    case E::ModeSelectionCreate:
      return "ModeSelectionCreate";
    case E::ChangeNameClick:
      return "ChangeNameClick";
    case E::MultiplayerMenuOpen:
      return "MultiplayerMenuOpen";
    case E::MultiplayerChangeRegion:
      return "MultiplayerChangeRegion";
    case E::MutiplayerCreateMap:
      return "MutiplayerCreateMap";
    case E::MultiplayerJoinToRoom:
      return "MultiplayerJoinToRoom";
    case E::MultiplayerMenuClose:
      return "MultiplayerMenuClose";
    case E::TuningClickFirstCategory:
      return "TuningClickFirstCategory";
    case E::TuningClickSecondCategory:
      return "TuningClickSecondCategory";
    case E::TuningBuy:
      return "TuningBuy";
    case E::TuningRewardOpen:
      return "TuningRewardOpen";
    case E::TuningRewardSuccssed:
      return "TuningRewardSuccssed";
    case E::TuningReturnToMainCategorys:
      return "TuningReturnToMainCategorys";
    case E::TuningScrollOrChangeSettings:
      return "TuningScrollOrChangeSettings";
    case E::SettingsChangeLanguage:
      return "SettingsChangeLanguage";
    case E::SettingsTelegramPanelOpen:
      return "SettingsTelegramPanelOpen";
    case E::SettingsTogglePanels:
      return "SettingsTogglePanels";
    case E::SettingsChangeGraphics:
      return "SettingsChangeGraphics";
    case E::SettingsChangeResolution:
      return "SettingsChangeResolution";
    case E::SettingsChangeAntialiasing:
      return "SettingsChangeAntialiasing";
    case E::SettingsChangeFPS:
      return "SettingsChangeFPS";
    case E::SettingsChangeBloom:
      return "SettingsChangeBloom";
    case E::SevenDayOpen:
      return "SevenDayOpen";
    case E::SevenDayGetRewards:
      return "SevenDayGetRewards";
    case E::SevenDayClose:
      return "SevenDayClose";
    case E::GadsmeTransition:
      return "GadsmeTransition";
    case E::RateUsOpen:
      return "RateUsOpen";
    case E::RateUsClose:
      return "RateUsClose";
    case E::RateUsStartSelecting:
      return "RateUsStartSelecting";
    case E::RateUsTransitionClick:
      return "RateUsTransitionClick";
    case E::RewardMainMenuSuccssed:
      return "RewardMainMenuSuccssed";
    case E::GarageBuyCarADSuccssed:
      return "GarageBuyCarADSuccssed";
    case E::PlayMenuCompetitive:
      return "PlayMenuCompetitive";
    case E::OnApplicationFocus:
      return "OnApplicationFocus";
    case E::OnApplicationFocusFalse:
      return "OnApplicationFocusFalse";
    case E::OnApplicationOuit:
      return "OnApplicationOuit";
    case E::SettingsChangeInput:
      return "SettingsChangeInput";
    case E::TuningInterAfterClosing:
      return "TuningInterAfterClosing";
    case E::RewardClosed:
      return "RewardClosed";
    case E::InterstitialClosed:
      return "InterstitialClosed";
    case E::ConnectionFailClose:
      return "ConnectionFailClose";
    case E::GarageCareerPopUpClose:
      return "GarageCareerPopUpClose";
    case E::GaragePreviewSkip:
      return "GaragePreviewSkip";
    case E::SettingsTelegramPanelClose:
      return "SettingsTelegramPanelClose";
  }
  return Digits(value);
}

}  // namespace tarn
