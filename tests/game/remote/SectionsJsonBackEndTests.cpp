/*
 * Pins how section objects travel to and from JSON text through JsonSerializationHelper, which
 * sends two registered types to a general JSON library and the others tested here to the engine's
 * own reader. The engine route skips unknown members and keeps those the text lacks, while the
 * library route refuses a value whose kind doesn't fit. Both sit behind the same calls, whose bool
 * result reports failure unless the caller asks for the exception.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/base/GameSections.h"
#include "game/base/JsonSerializationHelper.h"
#include "game/remote/sections/CareerSections.h"
#include "game/remote/sections/TleSections.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// Adds nothing to its base, so it shows that the choice of library goes by the exact type:
// deriving from a registered type doesn't register the new one.
struct DerivedTle : TleRemoteSettings {};

class JsonBackEndTest : public test::AppFixture {};

TEST_F(JsonBackEndTest, NoObjectSerialisesAsTheEmptyString) {
  EXPECT_EQ(JsonSerializationHelper::Serialize(static_cast<const CarPrices*>(nullptr)), "");
  EXPECT_EQ(JsonSerializationHelper::Serialize(static_cast<const TleRemoteSettings*>(nullptr)), "");
}

TEST_F(JsonBackEndTest, OnlyTheTwoRegisteredTypesUseTheGeneralLibrary) {
  EXPECT_TRUE(JsonSerializationHelper::UsesLibraryJson<StageRewardsData>());
  EXPECT_TRUE(JsonSerializationHelper::UsesLibraryJson<TleRemoteSettings>());
  EXPECT_FALSE(JsonSerializationHelper::UsesLibraryJson<DerivedTle>());
  EXPECT_FALSE(JsonSerializationHelper::UsesLibraryJson<CarPrices>());
  EXPECT_FALSE(JsonSerializationHelper::UsesLibraryJson<RewardInfo>());
}

TEST_F(JsonBackEndTest, PopulatingNothingIsFalseEvenWhenForced) {
  EXPECT_FALSE(JsonSerializationHelper::PopulateObject(R"({"tleRemote_cfg":{}})",
                                                       static_cast<TleRemoteSettings*>(nullptr)));
  // The third argument lets a parse exception out to the caller; with a null target the call still
  // just returns false.
  EXPECT_FALSE(JsonSerializationHelper::PopulateObject("{}", static_cast<CarPrices*>(nullptr), true));
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(JsonBackEndTest, AMalformedTextIsLoggedOrReachesTheCaller) {
  TleRemoteSettings tle;
  EXPECT_FALSE(JsonSerializationHelper::PopulateObject("{\"tleRemote_cfg\":", &tle));
  // Unforced, the cut-off text costs one error line and a false result; forced, the same text
  // throws.
  EXPECT_EQ(log().Errors().size(), 1U);
  EXPECT_THROW(JsonSerializationHelper::PopulateObject("{\"tleRemote_cfg\":", &tle, true),
               engine::JsonException);
}

TEST_F(JsonBackEndTest, TheEngineReaderKeepsMembersTheTextLacks) {
  OrganicAdsConfig config;
  // Differs from the code default, so its survival proves that populating writes into the existing
  // object instead of a fresh one.
  config.version = "2.5";
  ASSERT_TRUE(JsonSerializationHelper::PopulateObject(R"({"GraceMinutes":3,"Unknown":1})", &config));
  EXPECT_EQ(config.GraceMinutes, 3);
  EXPECT_EQ(config.version, "2.5");
  EXPECT_EQ(config.InterstitialIntervalSeconds, 120);
  EXPECT_EQ(
      JsonSerializationHelper::Serialize(&config),
      R"({"version":"2.5","GraceMinutes":3,"InterstitialIntervalSeconds":120,"AutoOfferIntervalMinutes":0})");
}

TEST_F(JsonBackEndTest, TheGeneralLibraryIsStrictAboutKindsAndKeepsNulls) {
  struct Case {
    const char* text;
    bool ok;
  };
  // The string "3" and 4.0 convert to an integer without loss, and 1 serves as a flag; 2.5 would
  // lose its fraction.
  for (const Case& c : {Case{R"({"tleRemote_cfg":{"EnergyForOneRace":"three"}})", false},
                        Case{R"({"tleRemote_cfg":{"EnergyForOneRace":"3"}})", true},
                        Case{R"({"tleRemote_cfg":{"EnergyForOneRace":2.5}})", false},
                        Case{R"({"tleRemote_cfg":{"EnergyForOneRace":4.0,"IsEnable":1}})", true},
                        Case{R"({"tleRemote_cfg":{"ActiveTleItems":{}}})", false}, Case{"[]", false}}) {
    SCOPED_TRACE(c.text);
    TleRemoteSettings tle;
    EXPECT_EQ(JsonSerializationHelper::PopulateObject(c.text, &tle), c.ok);
  }
  TleRemoteSettings tle;
  EXPECT_EQ(JsonSerializationHelper::Serialize(&tle), R"({"tleRemote_cfg":null})");
  auto read = JsonSerializationHelper::Deserialize<TleRemoteSettings>(
      R"({"tleRemote_cfg":{"EnergyForOneRace":4,"TLEItem":[{"TLEBonusInfo":{"type":1,"data":{"pointsPerAd":50}}}]}})");
  EXPECT_EQ(read.tleRemote_cfg->EnergyForOneRace, 4);
  // The payload is kept as compact text beside its type.
  EXPECT_EQ(read.tleRemote_cfg->TLEItem[0].TLEBonusInfo.rawData, R"({"pointsPerAd":50})");
  // The written form carries `data`, parsed back from the kept text.
  EXPECT_NE(JsonSerializationHelper::Serialize(&read).find(
                R"("TLEBonusInfo":{"type":1,"data":{"pointsPerAd":50}})"),
            std::string::npos);
}

TEST_F(JsonBackEndTest, TheCareerRewardListUsesTheGeneralLibraryForm) {
  StageRewardsData stage;
  // The entries spell their members Type/Data and type/data, and both are read.
  ASSERT_TRUE(JsonSerializationHelper::PopulateObject(
      R"({"Rewards":[{"Type":2,"Data":{"car":"Rio"}},{"type":1,"data":{"currency":0,"amount":500}}]})",
      &stage));
  ASSERT_EQ(stage.rewards.size(), 2U);
  EXPECT_EQ(stage.rewards[0].type, RewardType::Car);
  EXPECT_EQ(stage.rewards[0].rawData, R"({"car":"Rio"})");
  EXPECT_EQ(stage.rewards[1].data["amount"], 500);
}

}  // namespace
}  // namespace tarn
