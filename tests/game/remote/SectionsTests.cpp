/*
 * Checks how a RemoteItem turns a JSON text into a typed section, from the validity rule to the
 * object left in CurrentClass. ParseDataFromJsonOrUseDefault takes a valid text and otherwise
 * falls back to the item's JsonDefault, and RawValue tells which text is in use. Several tests
 * start from an authored item, while others build one by hand to reach an unreadable default or
 * two items of one class. Log lines are part of the checked behaviour, so some tests clear the log
 * between steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "game/base/GameSections.h"
#include "game/remote/RemoteItem.h"
#include "game/remote/sections/CareerSections.h"
#include "game/remote/sections/TleSections.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class SectionsTest : public test::AppFixture {
 protected:
  // An item of `type` whose default is the authored one.
  RemoteItem Authored(ConfigItemType type) {
    // Load hands out one shared object, so a new RemoteItem is built from the authored name, type
    // and default. Parsing into the loaded item would change what its other holders see.
    auto data = RemoteConfigData::Load();
    for (const auto& item : data->RemoteItems)
      if (item && item->Type() == type) return RemoteItem(item->ParamName(), type, item->JsonDefault());
    // Marks the test as failed without stopping it; the caller goes on with an empty item.
    ADD_FAILURE() << "no authored item of kind " << ToString(type);
    return {};
  }
};

TEST_F(SectionsTest, EveryKindWithAClassHasAValidAuthoredDefaultUnderItsOwnName) {
  auto data = RemoteConfigData::Load();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(RemoteConfigData::Load(), data) << "loading twice gives the same object";

  std::set<ConfigItemType> kinds;
  for (const auto& item : data->RemoteItems) {
    ASSERT_NE(item, nullptr);
    SCOPED_TRACE(item->ParamName());
    EXPECT_EQ(item->ParamName(), ToString(item->Type()));
    EXPECT_TRUE(kinds.insert(item->Type()).second) << "one item per kind";
    EXPECT_TRUE(item->IsValidValue(item->JsonDefault()));
    // Fills CurrentClass on the shared item, which the GetAllConfigs count below depends on,
    // because an unparsed item contributes no section.
    item->ParseDataFromJsonOrUseDefault(item->JsonDefault());
    EXPECT_NE(item->CurrentClass, nullptr);
  }
  // The streamed front() is evaluated only when the expectation fails, so it is never called on an
  // empty list.
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
  EXPECT_EQ(kinds.size(), 18U);
  // The result is keyed by class, so 18 entries for 18 kinds also shows that no two kinds share a
  // class.
  EXPECT_EQ(data->GetAllConfigs().size(), 18U);
  EXPECT_EQ(RemotesHelper::TryGetConfigType(ConfigItemType::SecondCareerParams), nullptr);
  EXPECT_EQ(RemotesHelper::TryGetConfigType(ConfigItemType::None), nullptr);
}

// A valid text is an object that names at least one top-level field, can be read, and leaves no
// member empty that the default fills. Whether letter case matters depends on the reader behind
// the kind, which is why Events and TleRemoteSettings differ on it.
TEST_F(SectionsTest, TheValidityRule) {
  struct Case {
    ConfigItemType kind;
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {ConfigItemType::Events, R"({"events_cfg":{}})", true},
      {ConfigItemType::Events, R"({"EventDays":3})", false},      // names no top-level field
      {ConfigItemType::Events, R"({"Events_cfg":{}})", false},    // exact names
      {ConfigItemType::Events, R"({"events_cfg":null})", false},  // the default fills it
      {ConfigItemType::Events, "[]", false},
      {ConfigItemType::Events, R"("events_cfg")", false},
      {ConfigItemType::Events, "5", false},
      {ConfigItemType::Events, "not json", false},
      {ConfigItemType::Events, "", false},
      {ConfigItemType::TleRemoteSettings, R"({"TLEREMOTE_CFG":{}})", true},  // any letter case
      {ConfigItemType::TleRemoteSettings, R"({"tleRemote_cfg":null})", false},
      {ConfigItemType::TleRemoteSettings, R"({"tleRemote_cfg":{"IsEnable":[1]}})", false},  // unreadable
      {ConfigItemType::EnergyServiceConfig, R"({"energyConfig_cfg":{}})", true},
      {ConfigItemType::EnergyServiceConfig, R"({"energyConfig_cfg":null})", true},  // a value record
      {ConfigItemType::CarPricesSettings, R"({"carPrices_cfg":[{"CarId":"Rio","Price":0}]})", true},
      {ConfigItemType::CarPricesSettings, R"({"other":1,"carPrices_cfg":[]})", true},
      {ConfigItemType::CarPricesSettings, R"({"carPrices_cfg":null})", false},
      {ConfigItemType::CareerBossesSettings, R"({"Levels":[]})", false},  // leaves SecondLevels empty
      {ConfigItemType::CareerBossesSettings, R"({"Levels":[],"SecondLevels":[]})", true},
      {ConfigItemType::OrganicAds, R"({"GraceMinutes":3})", true},  // version keeps its code default
      {ConfigItemType::MainMenuCarStrip, R"({"Enabled":"yes"})",
       true},  // the engine reader skips a wrong kind
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.kind) + " " + c.text);
    EXPECT_EQ(Authored(c.kind).IsValidValue(c.text), c.valid);
  }
  // A text otherwise valid that nests deeper than 64 levels anywhere, even in a member
  // no field reads, is refused.
  const auto nested = [](std::size_t depth) {
    // The outer object is itself one level, hence depth - 1 brackets: nested(64) is 1 + 63 levels
    // and passes, nested(65) is one too many.
    return R"({"carPrices_cfg":[],"x":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
  };
  // The depth of 10000 is far past the limit, where unbounded recursion could exhaust the stack;
  // it has to give a plain false as well.
  for (const auto& [depth, valid] : {std::pair{64u, true}, std::pair{65u, false}, std::pair{10000u, false}}) {
    SCOPED_TRACE(depth);
    EXPECT_EQ(Authored(ConfigItemType::CarPricesSettings).IsValidValue(nested(depth)), valid);
  }
}

TEST_F(SectionsTest, AnInvalidTextFallsBackToTheDefaultWithAnError) {
  RemoteItem item = Authored(ConfigItemType::CarPricesSettings);
  // The field is named but holds a string where a list belongs. The engine reader skips the wrong
  // kind, so the member stays empty while the default fills it, and the text is refused.
  item.ParseDataFromJsonOrUseDefault(R"({"carPrices_cfg":"cheap"})");
  EXPECT_EQ(log().Errors(),
            std::vector<std::string>{"Failed to Parse.Type: CarPricesSettings use default Params: " +
                                     item.JsonDefault()});
  EXPECT_EQ(item.RawValue(), item.JsonDefault());
  auto* prices = dynamic_cast<CarPrices*>(item.CurrentClass.get());
  ASSERT_NE(prices, nullptr);
  EXPECT_TRUE(prices->carPrices_cfg.has_value());
  // The document in use by size and digest: its text may be tens of kilobytes.
  const std::string named =
      "Type: CarPricesSettings, Params: " + std::to_string(item.JsonDefault().size()) + " bytes, digest ";
  const std::vector<std::string> infos = log().Texts(engine::LogType::Log);
  // Searching with rfind from position 0 is a prefix test, and the length check asks for exactly
  // 16 characters of digest without fixing their value.
  EXPECT_TRUE(std::any_of(infos.begin(), infos.end(), [&](const std::string& line) {
    return line.rfind(named, 0) == 0 && line.size() == named.size() + 16;
  }));

  log().Clear();
  item.ParseDataFromJsonOrUseDefault("");
  EXPECT_TRUE(log().Errors().empty()) << "an empty text uses the default silently";
}

TEST_F(SectionsTest, AValidTextBecomesANewSection) {
  RemoteItem item = Authored(ConfigItemType::CarPricesSettings);
  item.ParseDataFromJsonOrUseDefault("");
  // Holding the old section keeps it alive after the replacement. Its address can't be reused
  // meanwhile, so comparing the two pointers below is meaningful.
  const std::shared_ptr<IBaseItem> before = item.CurrentClass;

  const std::string text = R"({"carPrices_cfg":[{"CarId":"Rio","Price":0},{"CarId":"Vega","Price":1500}]})";
  item.ParseDataFromJsonOrUseDefault(text);
  EXPECT_EQ(item.RawValue(), text);
  auto* prices = dynamic_cast<CarPrices*>(item.CurrentClass.get());
  ASSERT_NE(prices, nullptr);
  ASSERT_EQ(prices->carPrices_cfg->size(), 2U);
  EXPECT_EQ((*prices->carPrices_cfg)[1].CarId, "Vega");
  EXPECT_EQ((*prices->carPrices_cfg)[1].Price, 1500);
  EXPECT_NE(item.CurrentClass, before) << "replaced, not changed in place";
  // Whoever holds the earlier section keeps a steady view: it still has the default's empty list
  // after the item has moved on to two prices.
  EXPECT_TRUE(dynamic_cast<CarPrices&>(*before).carPrices_cfg->empty());
}

TEST_F(SectionsTest, KindsWithoutClassAndUnreadableDefaults) {
  RemoteItem secondCareer("SecondCareerParams", ConfigItemType::SecondCareerParams, "{}");
  secondCareer.ParseDataFromJsonOrUseDefault("{}");
  EXPECT_EQ(secondCareer.CurrentClass, nullptr);
  EXPECT_EQ(secondCareer.GetDefaultObject(), nullptr);
  // Counted over both calls above, the parse and GetDefaultObject; neither yields a section for a
  // kind that has no class.
  EXPECT_EQ(log().Count("Failed to get type SecondCareerParams"), 2U);

  log().Clear();
  RemoteItem organic("OrganicAds", ConfigItemType::OrganicAds, "{broken");
  // Neither the empty text nor the broken default can supply values, so the section left in place
  // carries the defaults written in code.
  organic.ParseDataFromJsonOrUseDefault("");
  EXPECT_TRUE(log().Contains("Target is null.Type: OrganicAds"));
  auto* config = dynamic_cast<OrganicAdsConfig*>(organic.CurrentClass.get());
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->version, "1.0");
  EXPECT_EQ(config->GraceMinutes, 15);
  EXPECT_EQ(config->InterstitialIntervalSeconds, 120);
  // Without a readable default nothing is compared: a text naming a field passes.
  EXPECT_TRUE(organic.IsValidValue(R"({"version":"2"})"));
}

TEST_F(SectionsTest, CodeDefaultsOfTheAdThresholdsAreSinglePrecision) {
  // With "{}" as the default and only one threshold in the text, the other thresholds show their
  // code defaults.
  RemoteItem item("GoogleAdsAdImpressionParams", ConfigItemType::GoogleAdsAdImpressionParams, "{}");
  item.ParseDataFromJsonOrUseDefault(R"({"AdsAdImpression_cfg":{"google_ads_ad_bundle_1":1.5}})");
  auto& ads = dynamic_cast<GoogleAdsAdImpression&>(*item.CurrentClass);
  EXPECT_EQ(ads.AdsAdImpression_cfg->google_ads_ad_bundle_1, 1.5);
  // 0.2F widened to double is about 0.200000003, not 0.2, so the expected value must go through
  // float too.
  EXPECT_EQ(ads.AdsAdImpression_cfg->google_ads_ad_bundle_2, static_cast<double>(0.2F));
  // 0.3F widens to about 0.300000012; equality with 0.3 would mean the default had become a double
  // literal.
  EXPECT_NE(ads.AdsAdImpression_cfg->google_ads_ad_bundle_3, 0.3);
}

TEST_F(SectionsTest, TheWeeklyEventsAreReadByTheGeneralLibrary) {
  RemoteItem item = Authored(ConfigItemType::TleRemoteSettings);
  // TleRemote_Cfg, isenable and eventid differ from the fields in letter case and still match, as
  // the library route allows.
  const std::string text = R"({"TleRemote_Cfg":{"isenable":true,"ActiveTleItems":[2],
    "TLEItem":[{"eventid":2,"EventActiveDays":[6],
      "ScoreThresholdForReward":[{"Score":10,"RewardInfo":{"type":1,"data":{"currency":0,"amount":500}}}],
      "tLESettings":{"type":2,"data":{"scoreForPlace":[3,2,1]}}}]}})";
  // Must hold before the parse: a refused text would fall back to the default, and the checks
  // below would then read authored data.
  ASSERT_TRUE(item.IsValidValue(text));
  item.ParseDataFromJsonOrUseDefault(text);
  const auto& tle = dynamic_cast<TleRemoteSettings&>(*item.CurrentClass);
  ASSERT_TRUE(tle.tleRemote_cfg.has_value());
  EXPECT_TRUE(tle.tleRemote_cfg->IsEnable);
  ASSERT_EQ(tle.tleRemote_cfg->TLEItem.size(), 1U);
  const TleItem& event = tle.tleRemote_cfg->TLEItem[0];
  EXPECT_EQ(event.EventId, TLEType::SakuraSpirit);
  EXPECT_EQ(event.EventActiveDays, std::vector<engine::DayOfWeek>{engine::DayOfWeek::Saturday});
  EXPECT_EQ(event.ScoreThresholdForReward[0].RewardInfo.type, RewardType::Currency);
  // The text had currency before amount. The kept payload is written anew from the parsed object,
  // here with its names in alphabetical order, and is not a slice of the input.
  EXPECT_EQ(event.ScoreThresholdForReward[0].RewardInfo.rawData, R"({"amount":500,"currency":0})");
  EXPECT_EQ(event.tLESettings.type, TLEEventType::Race);
  EXPECT_EQ(event.tLESettings.rawData, R"({"scoreForPlace":[3,2,1]})");
}

TEST_F(SectionsTest, HostileTextsFallBackWithoutHarm) {
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  RemoteItem tle = Authored(ConfigItemType::TleRemoteSettings);
  RemoteItem prices = Authored(ConfigItemType::CarPricesSettings);
  // The texts cover nesting far beyond 64 levels in a payload and in a plain member, 1e400 beyond
  // the largest double (about 1.8e308), 99999999999 beyond a 32-bit integer, and 20000 braces left
  // open.
  const std::string hostile[] = {
      R"({"tleRemote_cfg":{"TLEItem":[{"tLESettings":{"type":1,"data":)" + deep + "}}]}}",
      R"({"tleRemote_cfg":{"EnergyForOneRace":1e400}})",
      R"({"tleRemote_cfg":{"EnergyForOneRace":99999999999}})",
      R"({"carPrices_cfg":[{"CarId":)" + deep + "}]}",
      "{\"carPrices_cfg\":[" + std::string(20000, '{'),
  };
  for (const std::string& text : hostile) {
    // Both items get each text, so they also meet documents written for the other kind; a section
    // must be in place after every parse.
    for (RemoteItem* item : {&tle, &prices}) {
      item->ParseDataFromJsonOrUseDefault(text);
      ASSERT_NE(item->CurrentClass, nullptr);
    }
  }
  EXPECT_FALSE(tle.IsValidValue(hostile[0]));
  EXPECT_FALSE(tle.IsValidValue(hostile[2]));
  // Looks at the state after the last text, which belongs to the other kind, so the item is back
  // on its default.
  EXPECT_EQ(tle.RawValue(), tle.JsonDefault());
}

TEST_F(SectionsTest, AllConfigsTakeTheLastEntryOfAClass) {
  RemoteConfigData data;
  // A and B share a class, the null entry must be skipped, and C is never parsed. Only the two
  // parsed items can contribute, and they compete for one key.
  data.RemoteItems = {
      std::make_shared<RemoteItem>("A", ConfigItemType::MainMenuCarStrip, R"({"Enabled":false})"), nullptr,
      std::make_shared<RemoteItem>("B", ConfigItemType::MainMenuCarStrip, R"({"Enabled":false})"),
      std::make_shared<RemoteItem>("C", ConfigItemType::GarageTutorial, R"({"isActive":true})")};
  data.RemoteItems[0]->ParseDataFromJsonOrUseDefault(R"({"Enabled":false})");
  // B comes later in the list and differs from A only in this value, so Enabled being true below
  // proves that B's section won.
  data.RemoteItems[2]->ParseDataFromJsonOrUseDefault(R"({"Enabled":true})");
  const auto configs = data.GetAllConfigs();
  ASSERT_EQ(configs.size(), 1U) << "an item not parsed yet has no section";
  auto strip = std::dynamic_pointer_cast<MainMenuCarStripConfig>(configs.at(typeid(MainMenuCarStripConfig)));
  EXPECT_TRUE(strip->Enabled);
}

}  // namespace
}  // namespace tarn
