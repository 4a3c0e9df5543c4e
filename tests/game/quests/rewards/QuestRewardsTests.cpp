// The quest rewards: the catalogue as shipped, the executor lookup, what each executor
// grants (and that parameters it cannot read grant nothing), and the two reward
// records of the daily-quest save.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/player/PlayerData.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/quests/EventBus.h"
#include "game/quests/rewards/RewardData.h"
#include "game/quests/rewards/RewardsFactory.h"
#include "game/quests/rewards/RewardsManager.h"
#include "game/ui/menu/OfferValidators.h"
#include "game/vehicle/effects/ChristmasCarFireworksPlayer.h"
#include "tarn_test/AppFixture.h"

namespace tarn::QuestRewards {
namespace {

class QuestRewardsTest : public test::AppFixture {
 protected:
  QuestRewardsTest() {
    // The balance goes into the preferences before the reload, so the service reads back the 5000
    // the tests count from.
    engine::PlayerPrefs::SetInt("Money", 5000);
    AdditionalParamsService::ReloadFromPrefs();
    ServiceLocator::Register<CurrencyService>(&currency);
    // The bus lives and dies with the test's application.
    QuestsContext::EventBus().AddListener<BonusEvent>({this, 0}, [this](const BonusEvent& e) {
      // Other kinds are ignored, so the counter shows that this very bonus was published.
      if (e.BonusType == BonusType::ChristmasMain) ++bonuses;
    });
  }

  // No executor is looked up here. The entry carries a class name and raw parameter text, so a
  // wrong name or broken JSON shows up when the entry is used.
  static RewardSE Entry(const std::string& type, const std::string& params) {
    RewardSE entry;
    entry.ID = 9;
    entry.RewardType = type;
    entry.RewardParams = params;
    return entry;
  }
  // A missing key gives an empty list, so a test can ask for the cars before one has been granted.
  static std::vector<std::string> OwnedCars() {
    if (!engine::PlayerPrefs::HasKey("BuyCarData")) return {};
    return engine::JsonUtility::FromJson<StringListWrapper>(engine::PlayerPrefs::GetString("BuyCarData"))
        .list;
  }
  // Reads the stored value and not the service, so a grant has to reach the preferences to be
  // seen.
  static int Money() { return engine::PlayerPrefs::GetInt("Money"); }

  CurrencyService currency;
  int bonuses = 0;
};

TEST_F(QuestRewardsTest, TheCatalogueHoldsTheFiveRewardsWithPicturesAndDescriptions) {
  struct Row {
    int id;
    std::string type, description;
  };
  const std::vector<Row> rows = {
      {1, "CarRewardExecutor", ""},       {2, "MoneyRewardExecutor", "1500"},
      {3, "ChristmasRewardExecutor", ""}, {4, "MoneyRewardExecutor", "1000"},
      {5, "NotingRewardExecutor", ""},
  };
  std::vector<RewardSE>& configs = RewardsManager::RewardConfigCatalog().Configs;
  // Stops the test on a wrong size, because the loop below indexes configs by the length of rows.
  ASSERT_EQ(configs.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].id);
    RewardSE& entry = configs[i];
    EXPECT_EQ(entry.ID, rows[i].id);
    EXPECT_EQ(entry.RewardType, rows[i].type);
    EXPECT_EQ(entry.GetLocalizedDescription(), rows[i].description);
    ASSERT_NE(entry.RewardExecutor, nullptr);
    EXPECT_EQ(entry.RewardExecutor->TypeName(), rows[i].type);
    const engine::SpritePtr picture = entry.GetSprite();
    ASSERT_NE(picture, nullptr) << entry.ImagePath;
    // The second call must return the same pointer, not an equal copy.
    EXPECT_EQ(entry.GetSprite(), picture) << "one path, one picture";
  }
  EXPECT_EQ(configs[0].RewardParams, R"({"carKey":"CLS63Premium"})");

  // The catalogue stays until it is replaced or read again.
  RewardCatalog replaced;
  replaced.Configs.push_back(Entry("NotingRewardExecutor", ""));
  // The count goes from the shipped 5 to 1 by replacement, and Init brings the 5 back.
  RewardsManager::SetRewardConfigCatalog(replaced);
  EXPECT_EQ(RewardsManager::RewardConfigCatalog().Configs.size(), 1U);
  RewardsManager::Init();
  EXPECT_EQ(RewardsManager::RewardConfigCatalog().Configs.size(), 5U);
}

TEST_F(QuestRewardsTest, ExecutorsAreFoundByTheirExactClassName) {
  std::vector<std::string_view> names;
  for (const auto& executor : RewardsFactory::rewardExecutors()) names.push_back(executor->TypeName());
  // The comparison covers order as well as names, so adding or moving an executor in the factory
  // means changing this list.
  EXPECT_EQ(names, (std::vector<std::string_view>{"MoneyRewardExecutor", "CarRewardExecutor",
                                                  "NotingRewardExecutor", "ChristmasRewardExecutor"}));
  RewardExecutor* money = RewardsFactory::CreateExecutor("MoneyRewardExecutor");
  ASSERT_NE(money, nullptr);
  // Both lookups give one shared executor, so two money rewards differ by the parameters in their
  // entries and not by their executor.
  EXPECT_EQ(RewardsFactory::CreateExecutor("MoneyRewardExecutor"), money);
  // Case matters, and so does the odd spelling: "NotingRewardExecutor" is the name that matches.
  for (const char* unknown : {"moneyrewardexecutor", "NothingRewardExecutor", ""})
    EXPECT_EQ(RewardsFactory::CreateExecutor(unknown), nullptr) << unknown;

  // An entry naming no executor grants and describes nothing.
  test::LogCapture capture(app());
  // The parameters are valid, so the unchanged 5000 is due to the name alone.
  RewardSE entry = Entry("moneyrewardexecutor", R"({"amount":1500})");
  entry.Execute();
  EXPECT_EQ(entry.GetLocalizedDescription(), "");
  EXPECT_EQ(entry.RewardExecutor, nullptr);
  EXPECT_EQ(Money(), 5000);
  EXPECT_EQ(capture.Errors().size(), 2U);
}

TEST_F(QuestRewardsTest, EachExecutorGrantsItsReward) {
  // Both offer flags are raised first, so a later false shows that a grant lowered them.
  BananValidator::CAN_BE_SHOWN() = true;
  Porsche911Validator::CAN_BE_SHOWN() = true;
  // The fireworks flag must start out false, or the true expected after the car grant would prove
  // nothing.
  ASSERT_FALSE(ChristmasCarFireworksPlayer::NEED_PLAY());

  RewardSE money = Entry("MoneyRewardExecutor", R"({"amount":1500})");
  money.Execute();
  // 5000 + 1500 = 6500.
  EXPECT_EQ(Money(), 6500);
  EXPECT_EQ(money.GetLocalizedDescription(), "1500");
  EXPECT_TRUE(BananValidator::CAN_BE_SHOWN()) << "money leaves the offers alone";

  // No owned-cars controller lives here (an event room): the stored list takes it.
  RewardSE car = Entry("CarRewardExecutor", R"({"carKey":"CLS63Premium"})");
  car.Execute();
  // No list was stored before this grant, so "Rio" came in along with the granted car.
  EXPECT_EQ(OwnedCars(), (std::vector<std::string>{"Rio", "CLS63Premium"}));
  EXPECT_FALSE(BananValidator::CAN_BE_SHOWN());
  EXPECT_FALSE(Porsche911Validator::CAN_BE_SHOWN());
  EXPECT_TRUE(ChristmasCarFireworksPlayer::NEED_PLAY());
  car.Execute();
  EXPECT_EQ(OwnedCars().size(), 2U) << "an owned car is not added twice";

  BananValidator::CAN_BE_SHOWN() = true;
  RewardSE christmas = Entry("ChristmasRewardExecutor", "");
  christmas.Execute();
  EXPECT_EQ(bonuses, 1);
  EXPECT_FALSE(BananValidator::CAN_BE_SHOWN());
  // The car grant left this flag false and the test does not raise it again, so the true comes
  // from the executors.
  EXPECT_TRUE(Porsche911Validator::CAN_BE_SHOWN());

  RewardSE nothing = Entry("NotingRewardExecutor", "");
  nothing.Execute();
  EXPECT_EQ(Money(), 6500);
  EXPECT_EQ(OwnedCars().size(), 2U);
  EXPECT_EQ(bonuses, 1);
}

TEST_F(QuestRewardsTest, ParametersThatCannotBeReadGrantNothing) {
  // The cases are no text, an unquoted key, an array in place of an object, a negative amount, a
  // number given as a string, an empty car key and plain text in place of JSON.
  const std::vector<RewardSE> entries = {
      Entry("MoneyRewardExecutor", ""),
      Entry("MoneyRewardExecutor", "{amount:1500"),
      Entry("MoneyRewardExecutor", "[1500]"),
      Entry("MoneyRewardExecutor", R"({"amount":-1500})"),
      Entry("MoneyRewardExecutor", R"({"amount":"1500"})"),
      Entry("CarRewardExecutor", R"({"carKey":""})"),
      Entry("CarRewardExecutor", "CLS63Premium"),
  };
  // Works on a copy of each entry, with a fresh log capture per pass, so errors do not add up from
  // one case to the next.
  for (RewardSE entry : entries) {
    SCOPED_TRACE(entry.RewardType + " " + entry.RewardParams);
    test::LogCapture capture(app());
    entry.Execute();
    EXPECT_EQ(Money(), 5000);
    EXPECT_TRUE(OwnedCars().empty());
    EXPECT_FALSE(ChristmasCarFireworksPlayer::NEED_PLAY());
    ASSERT_EQ(capture.Errors().size(), 1U);
    EXPECT_NE(capture.Errors()[0].find("nothing is granted"), std::string::npos);
    // Asked after the errors are counted, so anything this call logs does not disturb the count of
    // 1.
    EXPECT_EQ(entry.GetLocalizedDescription(), "");
  }
}

TEST_F(QuestRewardsTest, TheSaveRecordsOfRewards) {
  RewardsUsedParamsSE used;
  EXPECT_EQ(used.GetCount(5), 0);
  used.AddOrUpdate(5, 1);
  used.AddOrUpdate(5, 2);
  used.AddOrUpdate(7, 1);
  // AddOrUpdate overwrites: id 5 ends at 2, not at 1 + 2 = 3, and keeps its place ahead of id 7.
  EXPECT_EQ(used._rewardParams, (std::vector<RewardParam>{{5, 2}, {7, 1}}));
  EXPECT_EQ(used.GetCount(5), 2);
  // The exact text is the save format. Renaming a member would change its key, and records stored
  // under the old key would no longer match.
  EXPECT_EQ(engine::JsonUtility::ToJson(used),
            R"({"_rewardParams":[{"ID":5,"Count":2},{"ID":7,"Count":1}]})");

  RewardData data;
  EXPECT_FALSE(data.IsRewardAssigned());
  // An ID of -1 stands for no assigned reward.
  EXPECT_EQ(engine::JsonUtility::ToJson(data), R"({"ID":-1,"IsReceived":false})");
  data.ID = 3;
  data.IsReceived = true;
  EXPECT_TRUE(data.IsRewardAssigned());
  // Clear resets both fields, so a reward assigned later does not start out as received.
  data.Clear();
  EXPECT_FALSE(data.IsRewardAssigned());
  EXPECT_FALSE(data.IsReceived);
}

}  // namespace
}  // namespace tarn::QuestRewards
