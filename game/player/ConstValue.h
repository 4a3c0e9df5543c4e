/*
 * Holds fixed key strings as compile-time constants, with no code and no state. The text, not the
 * constant's name, is what a store or a peer sees. Renaming a constant therefore only touches the
 * code, while changing its text leaves values saved under the old one unread and sets online
 * clients apart. Some names and texts differ, so search for both.
 */
#pragma once

#include <string_view>

namespace tarn {

// The shared key strings of the game: preference-store keys, room and player
// property keys, car keys and a few names kept for old data.
struct ConstValue {
  // Preference keys of the player's data (synchronised ones are mirrored to the cloud).
  static constexpr std::string_view _buyCarData = "BuyCarData";
  static constexpr std::string_view _selectedCar = "SelectedCar";
  static constexpr std::string_view _nickname = "Nickname";
  static constexpr std::string_view _money = "Money";
  static constexpr std::string_view _puzzle = "Puzzle";
  static constexpr std::string_view _multiplayer = "Multiplayer";
  // Old key, deleted at start-up.
  static constexpr std::string_view _itsOnline = "ItsOnline";
  static constexpr std::string_view _donate = "Donate";

  // Car keys.
  static constexpr std::string_view _CLS63Premium = "CLS63Premium";
  static constexpr std::string_view _E36Premium = "E36Premium";
  static constexpr std::string_view _Porsche911Premium = "Porsche911Premium";
  static constexpr std::string_view _LexusPremium = "LexusPremium";
  static constexpr std::string_view _PoliceCarPremium = "PoliceCarPremium";
  static constexpr std::string_view _AudiR8Premium = "AudiR8Premium";
  static constexpr std::string_view _HuracanV4Premium = "HuracanV4Premium";
  static constexpr std::string_view _MersAMGPremium = "MersAMGPremium";
  static constexpr std::string_view _BugattiDivoPremium = "BugattiDivoPremium";
  static constexpr std::string_view _McLaren720Premium = "McLaren720Premium";
  static constexpr std::string_view _BMWM4Premium = "BMWM4Premium";
  // This key and the next have no Premium ending, unlike the car keys above them, so the ending
  // cannot be assumed when a key is built from a car's name.
  static constexpr std::string_view _BMWM1 = "BMWM1";
  static constexpr std::string_view _BMWM3 = "BMWM3";

  static constexpr std::string_view _telegaLink = "TelegaLink";
  // Old keys, deleted at start-up.
  static constexpr std::string_view _itsTrafficMode = "ItsTrafficMode";
  static constexpr std::string_view _noDamage = "NoDamage";
  static constexpr std::string_view _damageFactor = "DamageFactor";

  // Room and player property keys of online play.
  static constexpr std::string_view _map = "map";
  // The six keys of this group repeat texts of RoomProtocol (MapKey, PasswordKey, MapNameKey,
  // IsLoadedKey, PlayerLoadedKey and IsCompetitiveKey); a change on one side only would make a
  // reader look for a key that its writer does not set.
  static constexpr std::string_view _password = "password";
  static constexpr std::string_view _mapName = "mapName";
  static constexpr std::string_view _isLoaded = "isLoaded";
  // Belongs to a player, whereas isLoaded above belongs to the room.
  static constexpr std::string_view _pLoaded = "pLoaded";
  // Starts with a capital, unlike the other keys of the group, and matching is case-sensitive.
  static constexpr std::string_view _isCompetitive = "IsCompetitive";

  // Tuning and material names.
  static constexpr std::string_view _wheelDiameter = "WheelDiameter";
  static constexpr std::string_view _metallicBody = "metallicBody";
  static constexpr std::string_view _smoothBody = "smoothBody";
  // A different key from metallicBody above: the underscore and the capital are part of the text.
  static constexpr std::string_view _metallic = "_Metallic";
  static constexpr std::string_view _smoothness = "_Smoothness";
  static constexpr std::string_view _suspensionFront = "suspensionFront";
  static constexpr std::string_view _camberFront = "camberFront";
  static constexpr std::string_view _wheelExitFront = "wheelExitFront";
  static constexpr std::string_view _widthFront = "widthFront";
  static constexpr std::string_view _wheelScaleFront = "wheelScaleFront";
  // The rear keys mirror the five front ones, stem by stem, with Rear in place of Front.
  static constexpr std::string_view _suspensionRear = "suspensionRear";
  static constexpr std::string_view _camberRear = "camberRear";
  static constexpr std::string_view _wheelExitRear = "wheelExitRear";
  static constexpr std::string_view _widthRear = "widthRear";
  static constexpr std::string_view _wheelScaleRear = "wheelScaleRear";
  static constexpr std::string_view _toner = "toner";

  static constexpr std::string_view _rateUsKey = "RateUsComplete";
  static constexpr std::string_view _lowDeviceKey = "DeviceMemory";
  static constexpr std::string_view _deviceParamsKey = "DeviceParametersSent";
  // The text says Stars where the constant says starts; a lookup goes by the text.
  static constexpr std::string_view _startsKey = "CollectedStars";
  static constexpr std::string_view _Taxi = "TaxiPremium";
  // Prefix of the per-event save keys: "{prefix}Data_{event type}".
  static constexpr std::string_view _TLEKey = "TLE_Points_";
};

}  // namespace tarn
