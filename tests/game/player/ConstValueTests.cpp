/*
 * Compares each listed key constant with its literal text and then checks that no text occurs
 * twice. The table feeds both steps: the loop compares an entry and puts its actual text into a
 * set, whose size is measured at the end.
 */
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "game/player/ConstValue.h"

namespace tarn {
namespace {

TEST(ConstValueTests, EveryKeyHasItsExactText) {
  struct Entry {
    std::string_view actual;
    std::string_view expected;
  };
  // The expected texts are literals because many cannot be worked out from the field name:
  // _startsKey holds CollectedStars and _lowDeviceKey holds DeviceMemory. Letter case counts too,
  // as in _Metallic beside metallicBody. Renaming a field is harmless, but changing its text makes
  // data stored or sent under the old key unreachable.
  const Entry table[] = {
      {ConstValue::_buyCarData, "BuyCarData"},
      {ConstValue::_selectedCar, "SelectedCar"},
      {ConstValue::_nickname, "Nickname"},
      {ConstValue::_money, "Money"},
      {ConstValue::_puzzle, "Puzzle"},
      {ConstValue::_multiplayer, "Multiplayer"},
      {ConstValue::_itsOnline, "ItsOnline"},
      {ConstValue::_donate, "Donate"},
      {ConstValue::_CLS63Premium, "CLS63Premium"},
      {ConstValue::_E36Premium, "E36Premium"},
      {ConstValue::_Porsche911Premium, "Porsche911Premium"},
      {ConstValue::_LexusPremium, "LexusPremium"},
      {ConstValue::_PoliceCarPremium, "PoliceCarPremium"},
      {ConstValue::_AudiR8Premium, "AudiR8Premium"},
      {ConstValue::_HuracanV4Premium, "HuracanV4Premium"},
      {ConstValue::_MersAMGPremium, "MersAMGPremium"},
      {ConstValue::_BugattiDivoPremium, "BugattiDivoPremium"},
      {ConstValue::_McLaren720Premium, "McLaren720Premium"},
      {ConstValue::_BMWM4Premium, "BMWM4Premium"},
      {ConstValue::_BMWM1, "BMWM1"},
      {ConstValue::_BMWM3, "BMWM3"},
      {ConstValue::_telegaLink, "TelegaLink"},
      {ConstValue::_itsTrafficMode, "ItsTrafficMode"},
      {ConstValue::_noDamage, "NoDamage"},
      {ConstValue::_damageFactor, "DamageFactor"},
      {ConstValue::_map, "map"},
      {ConstValue::_password, "password"},
      {ConstValue::_mapName, "mapName"},
      {ConstValue::_isLoaded, "isLoaded"},
      {ConstValue::_pLoaded, "pLoaded"},
      {ConstValue::_isCompetitive, "IsCompetitive"},
      {ConstValue::_wheelDiameter, "WheelDiameter"},
      {ConstValue::_metallicBody, "metallicBody"},
      {ConstValue::_smoothBody, "smoothBody"},
      {ConstValue::_metallic, "_Metallic"},
      {ConstValue::_smoothness, "_Smoothness"},
      {ConstValue::_suspensionFront, "suspensionFront"},
      {ConstValue::_camberFront, "camberFront"},
      {ConstValue::_wheelExitFront, "wheelExitFront"},
      {ConstValue::_widthFront, "widthFront"},
      {ConstValue::_wheelScaleFront, "wheelScaleFront"},
      {ConstValue::_suspensionRear, "suspensionRear"},
      {ConstValue::_camberRear, "camberRear"},
      {ConstValue::_wheelExitRear, "wheelExitRear"},
      {ConstValue::_widthRear, "widthRear"},
      {ConstValue::_wheelScaleRear, "wheelScaleRear"},
      {ConstValue::_toner, "toner"},
      {ConstValue::_rateUsKey, "RateUsComplete"},
      {ConstValue::_lowDeviceKey, "DeviceMemory"},
      {ConstValue::_deviceParamsKey, "DeviceParametersSent"},
      {ConstValue::_startsKey, "CollectedStars"},
      {ConstValue::_Taxi, "TaxiPremium"},
      {ConstValue::_TLEKey, "TLE_Points_"},
  };
  // The fixed count fails when a row is added or removed without changing it here. It cannot
  // notice a new field in ConstValue that was never given a row, so add both together.
  ASSERT_EQ(std::size(table), 53U);
  // The set compares the characters, not the addresses, so two fields that hold equal text
  // collapse into one element and the size falls below 53.
  std::set<std::string_view> distinct;
  for (const Entry& e : table) {
    EXPECT_EQ(e.actual, e.expected);
    distinct.insert(e.actual);
  }
  // No two fields share a text, so a copy-paste slip cannot hide behind the table.
  EXPECT_EQ(distinct.size(), std::size(table));
}

}  // namespace
}  // namespace tarn
