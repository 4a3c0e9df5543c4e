// The main menu's offers: which entry the menu offers by itself and when, the organic
// grace in front of car offers, what each click does, the delayed close and the
// validators that tie invitations to the seasonal quests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/RateUsHandler.h"
#include "game/core/services/RateUsViewService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/SevenDayPopUpService.h"
#include "game/events/room/SwitchToScene.h"
#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/rewards/RewardsManager.h"
#include "game/quests/ui/PopUpView.h"
#include "game/remote/analytics/OrganicAdGrace.h"
#include "game/remote/analytics/TenjinProvider.h"
#include "game/scene/run/Linker.h"
#include "game/ui/PopUp.h"
#include "game/ui/PopUpClose.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/PopUpTemplates.h"
#include "game/ui/menu/OfferValidators.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/ScriptedAdsService.h"

namespace tarn {
namespace {

using engine::PlayerPrefs;

// The default dates enclose the fixture's clock of 26.10.2025, so a quest is running unless a test
// passes other dates. Its reward id of 1 is the one BuildQuests puts in the catalog.
DailyQuestConfigSE Quest(int id, QuestType type, const char* start = "20.10.2025",
                         const char* end = "03.11.2025") {
  DailyQuestConfigSE entry;
  entry.ID = id;
  entry.GoalProgress = 10;
  entry.startDate = start;
  entry.endDate = end;
  entry.rewardID = 1;
  entry.BonusType = BonusType::Pumpkin;
  entry.QuestType = type;
  return entry;
}

// Entries over the real templates; a kind's validator decides what the menu offers.
PopUpData Entry(EventPopUp kind, int priority, std::vector<std::string> templates,
                QuestType quest = QuestType::None) {
  PopUpData data;
  data.priority = priority;
  data.PopUp = kind;
  data.MainQuestType = quest;
  data.CarKey = "CLS63Premium";
  for (std::string& path : templates) {
    // The path decides the variant's type: "PopUps/CLS_1" becomes a car offer, while
    // "PopUps/E36_1" becomes an event invitation. This has to be worked out before the path is
    // moved into the variant below.
    const bool car = path.find("CLS") != std::string::npos || path.find("PoliceCar") != std::string::npos;
    data.PopUpGroup.popUpVariants.push_back(
        {std::move(path), car ? PopUpType::ShowCar : PopUpType::EventScene});
  }
  return data;
}

class PopUpManagerTest : public test::AppFixture {
 protected:
  // The templates are registered before the manager is made, since the entries name real template
  // paths. The manager serves as its own parent for the pop-ups, so no menu layout is needed.
  PopUpManagerTest() {
    engine::Clock::SetNow(engine::DateTime(2025, 10, 26, 12, 0, 0));
    PopUpTemplates::Register();
    manager = engine::ui::CreateUIObject("PopUpManager")->AddComponent<PopUpManager>();
    manager->_parent = manager->transform();
  }

  // Writes the stored session count that the manager compares with its minimum before it offers
  // anything by itself.
  void Runs(int count) { PlayerPrefs::SetInt("TotalSessionNumber", count); }
  // Names the live pop-up, or gives an empty text when there is none. The name follows from the
  // template, as "PopUps/CLS_1" gives "PopUp_CLS_1", so a test can tell which variant was chosen.
  std::string Live() const {
    const engine::GameObject* live = manager->popUpObject.Get();
    return live != nullptr ? live->name() : "";
  }
  // The reward catalog goes in before the model is built, because every quest made here names
  // reward 1. The model belongs to the game context, and the caller gets a reference to it.
  DailyQuestModel& BuildQuests(std::vector<DailyQuestConfigSE> entries) {
    QuestRewards::RewardCatalog rewards;
    QuestRewards::RewardSE money;
    money.ID = 1;
    money.RewardType = "MoneyRewardExecutor";
    money.RewardParams = R"({"amount":1500})";
    rewards.Configs.push_back(money);
    QuestRewards::RewardsManager::SetRewardConfigCatalog(std::move(rewards));
    if (GameContext::Instance() == nullptr) GameContext::Create();
    DailyQuestConfigCatalogSE catalog;
    catalog.Configs = std::move(entries);
    GameContext::Instance()->InitializeDailyQuests(std::move(catalog));
    return *GameContext::DailyQuestModel();
  }
  // The scene registry with the way into the event rooms.
  SwitchToScene* Rooms() {
    // A click that starts a quest race goes through the linker to this component, so tests of such
    // clicks call Rooms first.
    auto* linker = engine::GameObject::Create("Linker")->AddComponent<Linker>();
    auto* rooms = engine::GameObject::Create("SwitchToScene")->AddComponent<SwitchToScene>();
    linker->SwitchToScene = rooms;
    return rooms;
  }

  PopUpManager* manager = nullptr;
};

// ---- the automatic offer ----

TEST_F(PopUpManagerTest, TheMenuOffersNothingBeforeTheSecondRunAndThenTurnsTheSwitches) {
  manager->AddPopUp(Entry(EventPopUp::CLS, 20, {"PopUps/CLS_1"}));
  // Both switches are put back in each pass to values that a turn would change, so an early turn
  // at 0 or 1 runs can't go unnoticed.
  for (int runs : {0, 1}) {
    Runs(runs);
    BananValidator::CAN_BE_SHOWN() = false;
    Porsche911Validator::CAN_BE_SHOWN() = true;
    manager->ScriptStart();
    EXPECT_EQ(Live(), "") << runs;
    EXPECT_FALSE(BananValidator::CAN_BE_SHOWN()) << "kept at " << runs;
    EXPECT_TRUE(Porsche911Validator::CAN_BE_SHOWN()) << "kept at " << runs;
  }
  // Nothing allowed (the CLS switch is off), yet the switches turn.
  Runs(2);
  // The entries are judged before the switches turn. The CLS offer is therefore still refused in
  // this call, even though its switch is on by the time the call returns.
  manager->ScriptStart();
  EXPECT_EQ(Live(), "");
  EXPECT_TRUE(BananValidator::CAN_BE_SHOWN());
  EXPECT_FALSE(Porsche911Validator::CAN_BE_SHOWN());
  // The next start offers it.
  manager->ScriptStart();
  // The switch turned by the previous start now lets the same entry through.
  EXPECT_EQ(Live(), "PopUp_CLS_1");
  EXPECT_FALSE(manager->_isAutoShow);
}

TEST_F(PopUpManagerTest, TheBestAllowedEntryShowsItsSecondVariantAndEqualPrioritiesKeepTheirOrder) {
  Runs(2);
  // Its priority of 90 is the highest, so it would win if the validator were not asked before the
  // priorities are compared.
  manager->AddPopUp(Entry(EventPopUp::PoliceCar, 90, {"PopUps/PoliceCar_1"}));  // never offered by itself
  manager->AddPopUp(Entry(EventPopUp::None, 10, {"PopUps/E36_1"}));
  // Taking the first variant would give Lexus, and taking the later entry of priority 30 would
  // give CLS. E36 means that the earlier entry won and its variant at index 1 was used.
  manager->AddPopUp(Entry(EventPopUp::None, 30, {"PopUps/Lexus_1", "PopUps/E36_1", "PopUps/Porsche911_1"}));
  manager->AddPopUp(Entry(EventPopUp::None, 30, {"PopUps/CLS_1"}));
  manager->ScriptStart();
  EXPECT_EQ(Live(), "PopUp_E36_1");
  ASSERT_TRUE(manager->currentData);
  // The entry of priority 10 also shows E36, so the name alone does not prove the choice. Three
  // variants identify the entry of priority 30.
  EXPECT_EQ(manager->currentData->PopUpGroup.popUpVariants.size(), 3u);

  // One variant: that one.
  manager->_popUpList = {Entry(EventPopUp::None, 1, {"PopUps/Lexus_1"})};
  // The earlier pop-up is still live here, so this start also has to replace it.
  manager->ScriptStart();
  EXPECT_EQ(Live(), "PopUp_Lexus_1");
}

TEST_F(PopUpManagerTest, TheGuardedShowStandsBackForOtherPopUpsWonQuestsAndBadIndices) {
  // The quest is within its dates and has been won, so the refusal at index 1 comes from the win
  // and not from the calendar.
  BuildQuests({Quest(1, QuestType::Halloween)});
  GameContext::DailyQuestModel()->QuestManager().GetQuest(1)->GoalReached(true);
  // The indices used below follow the order of adding: 0 can be shown, 1 belongs to the won quest
  // and 2 has no variants.
  manager->AddPopUp(Entry(EventPopUp::None, 1, {"PopUps/E36_1"}));
  manager->AddPopUp(Entry(EventPopUp::E36, 1, {"PopUps/E36_1"}, QuestType::Halloween));
  manager->AddPopUp(Entry(EventPopUp::None, 1, {}));  // an empty group

  // The four calls try an index past the end, a negative one, and an empty group with variant 1
  // and with variant 0, where falling back to the first variant finds nothing either.
  manager->ShowPopUpByIndex(3, 1);
  manager->ShowPopUpByIndex(-1, 1);
  manager->ShowPopUpByIndex(2, 1);
  manager->ShowPopUpByIndex(2, 0);
  EXPECT_EQ(Live(), "");
  manager->ShowPopUpByIndex(1, 1);
  EXPECT_EQ(Live(), "") << "its quest is won";

  // Each obstacle is raised alone against entry 0 and then lowered again. The last call shows that
  // entry, which proves that the refusals came from the obstacles.
  RateUsViewService::SetMustShowenAfter(true);
  manager->ShowPopUpByIndex(0, 1);
  EXPECT_EQ(Live(), "");
  RateUsViewService::SetMustShowenAfter(false);

  SevenDayPopUpService sevenDay;
  ServiceLocator::Register<SevenDayPopUpService>(&sevenDay);
  sevenDay.IsShowen = true;
  manager->ShowPopUpByIndex(0, 1);
  EXPECT_EQ(Live(), "");
  sevenDay.IsShowen = false;
  manager->ShowPopUpByIndex(0, 5);  // past the last variant: the first
  EXPECT_EQ(Live(), "PopUp_E36_1");
  // The service is a local variable, so the locator must let go of it before the test returns.
  ServiceLocator::Unregister<SevenDayPopUpService>();
}

// ---- the grace ----

TEST_F(PopUpManagerTest, TheGraceHoldsBackAutomaticCarOffersOnly) {
  OrganicAdGrace::Init();  // a fresh install: the grace runs
  ASSERT_TRUE(OrganicAdGrace::IsGraceActive());
  // Two runs are enough for an automatic offer, which leaves the grace as the one reason for
  // holding it back.
  Runs(2);
  manager->AddPopUp(Entry(EventPopUp::CLS, 20, {"PopUps/CLS_1", "PopUps/CLS_2"}));
  manager->AddPopUp(Entry(EventPopUp::None, 5, {"PopUps/E36_1"}));
  manager->ScriptStart();
  EXPECT_TRUE(log().Contains("[PopUpManager] Skip automatic offer: organic grace"));
  // The CLS entry wins on priority and is then stopped. The manager does not fall back to the E36
  // invitation, although the grace would allow that one.
  EXPECT_EQ(Live(), "") << "no other entry is tried";
  // The time of the last automatic offer is stored when such an offer is shown, so neither a
  // skipped offer nor the button's show below may write it.
  EXPECT_FALSE(PlayerPrefs::HasKey(OrganicAdGrace::PrefLastAutoOffer));

  // A button asks no grace.
  manager->ShowPopUp(EventPopUp::CLS, 1);
  EXPECT_EQ(Live(), "PopUp_CLS_2");
  EXPECT_FALSE(PlayerPrefs::HasKey(OrganicAdGrace::PrefLastAutoOffer));
  manager->HidePopUp();

  // An invitation never asks.
  manager->_popUpList = {Entry(EventPopUp::None, 5, {"PopUps/E36_1"})};
  // The skip message from the first start is still in the log and would spoil the check below.
  log().Clear();
  manager->ScriptStart();
  EXPECT_EQ(Live(), "PopUp_E36_1");
  EXPECT_FALSE(log().Contains("Skip automatic offer"));
}

TEST_F(PopUpManagerTest, AnOfferHeldByTheGraceComesOnceAPaidAnswerEndsIt) {
  OrganicAdGrace::Init();
  // While the verdict is pending, a held offer waits for the answer. Without this state the test
  // would not exercise the waiting.
  ASSERT_TRUE(OrganicAdGrace::VerdictPending());
  Runs(2);
  manager->AddPopUp(Entry(EventPopUp::CLS, 20, {"PopUps/CLS_1", "PopUps/CLS_2"}));
  manager->ScriptStart();
  // The offer must stay back for as long as no answer has come, not just for the frame in which it
  // was asked for.
  Frames(10);
  EXPECT_EQ(Live(), "");
  // No second ScriptStart follows, so it is the waiting offer itself that appears once the answer
  // is in. It still takes the second variant and stores its time.
  TenjinProvider::SetOrganicUser(false);
  Frames(3);
  EXPECT_EQ(Live(), "PopUp_CLS_2");
  EXPECT_TRUE(PlayerPrefs::HasKey(OrganicAdGrace::PrefLastAutoOffer));
}

TEST_F(PopUpManagerTest, TheIntervalSpacesAutomaticCarOffers) {
  // The two install times differ, which marks an update, and they must be set before Init reads
  // them. With the grace out of the way, the interval alone decides.
  engine::PackageInfo::Data().firstInstallTime = 1;  // an updated install: no grace
  engine::PackageInfo::Data().lastUpdateTime = 2;
  OrganicAdGrace::Init();
  OrganicAdsConfig remote;
  remote.AutoOfferIntervalMinutes = 60;
  OrganicAdGrace::ApplyConfig(&remote);
  Runs(2);
  manager->AddPopUp(Entry(EventPopUp::CLS, 20, {"PopUps/CLS_1"}));
  manager->ScriptStart();
  EXPECT_EQ(Live(), "PopUp_CLS_1");
  // The stored time is kept for comparison with its value after the refused offer.
  const std::string shownAt = PlayerPrefs::GetString(OrganicAdGrace::PrefLastAutoOffer);
  EXPECT_FALSE(shownAt.empty());
  manager->HidePopUp();

  // The first offer came at 12:00 and this is 12:30, so 30 of the 60 minutes have passed and the
  // offer is skipped.
  engine::Clock::SetNow(engine::DateTime(2025, 10, 26, 12, 30, 0));
  manager->ScriptStart();
  EXPECT_EQ(Live(), "");
  EXPECT_TRUE(log().Contains("[PopUpManager] Skip automatic offer: organic offer interval 60min"));
  // A refused offer must not move the stored time. Otherwise every menu visit would restart the
  // hour and the next offer might not come at all.
  EXPECT_EQ(PlayerPrefs::GetString(OrganicAdGrace::PrefLastAutoOffer), shownAt);
}

// ---- clicks and hiding ----

TEST_F(PopUpManagerTest, ACarOfferWhoseCarTheGarageLacksIsHiddenWithoutARide) {
  // With no matching entry the call does nothing, and it must not fail on the empty list.
  manager->ShowPopUp(EventPopUp::CLS);
  EXPECT_EQ(Live(), "");  // no such entry
  manager->AddPopUp(Entry(EventPopUp::CLS, 20, {"PopUps/CLS_1"}));
  manager->ShowPopUp(EventPopUp::CLS);
  ASSERT_NE(manager->LivePopUp(), nullptr);
  // Pressing the real button also covers its wiring to the manager's click handling. The car key
  // in the message is the one Entry gives to each offer.
  manager->LivePopUp()->click->Press();
  EXPECT_TRUE(log().Contains("[PopUpManager] Offer car 'CLS63Premium' is not in the garage"));
  EXPECT_EQ(Live(), "");
  EXPECT_FALSE(manager->showCar);
}

TEST_F(PopUpManagerTest, EventClicksStartTheQuestRaceOrWaitForTheirAd) {
  // Quest 3 runs in December while the clock stands in October, so the nested quest can't be raced
  // and the click falls back to quest 1.
  DailyQuestModel& model = BuildQuests({Quest(1, QuestType::Halloween), Quest(2, QuestType::ChristmasMain),
                                        Quest(3, QuestType::ChristmasTree, "01.12.2025", "31.12.2025")});
  Rooms();
  PopUpData entry = Entry(EventPopUp::E36, 40, {"PopUps/E36_1"}, QuestType::Halloween);
  entry.HasNestedQuests = true;  // its nested quest is not running: the main quest's race
  entry.QuestTypes = {QuestType::ChristmasTree};
  manager->AddPopUp(entry);

  // Without ads the after-interstitial kind starts nothing at all.
  manager->ShowPopUp(EventPopUp::E36);
  // No ads service is registered yet, so this kind of click has no interstitial to wait for and
  // must leave the attempt count at 0.
  manager->PopUpClick(PopUpType::EventSceneAfterInter);
  EXPECT_EQ(model.QuestManager().GetQuest(1)->AttemptCount(), 0);

  test::ScriptedAdsService ads;
  ServiceLocator::Register<AdsManagerService>(&ads);
  manager->PopUpClick(PopUpType::EventSceneAfterInter);
  ASSERT_EQ(ads.interstitials.size(), 1u);
  EXPECT_EQ(ads.interstitials[0], InterstitialTriggerType::pop_up);
  // The attempt count is the measure throughout this test: it rises by one for each race that
  // really starts.
  EXPECT_EQ(model.QuestManager().GetQuest(1)->AttemptCount(), 1);
  EXPECT_EQ(AdditionalParamsService::OldTLEID(), 1);
  EXPECT_EQ(Live(), "PopUp_E36_1") << "the pop-up stays until the scene changes";

  // A failed rewarded ad earns no race, so the count stays at 1.
  ads.rewarded = test::ScriptedAdsService::Answer::Fail;
  manager->PopUpClick(PopUpType::EventSceneAfterReward);
  EXPECT_EQ(model.QuestManager().GetQuest(1)->AttemptCount(), 1);
  ads.rewarded = test::ScriptedAdsService::Answer::Complete;
  // The template's variant is a plain event scene. Changing the live pop-up's type sends the
  // button press down the rewarded path.
  manager->LivePopUp()->Type = PopUpType::EventSceneAfterReward;
  manager->LivePopUp()->click->Press();
  EXPECT_EQ(model.QuestManager().GetQuest(1)->AttemptCount(), 2);

  // A closed pop-up's ad that completes later starts nothing.
  ads.rewarded = test::ScriptedAdsService::Answer::Hold;
  // The ad is left open while its pop-up is hidden and then completes with success. The late
  // answer must find its pop-up gone and leave the count at 2.
  manager->PopUpClick(PopUpType::EventSceneAfterReward);
  manager->HidePopUp();
  ads.FinishHeld(true);
  EXPECT_EQ(model.QuestManager().GetQuest(1)->AttemptCount(), 2);
  // The ads object is local to this test, so it is withdrawn before it goes out of scope.
  ServiceLocator::Unregister<AdsManagerService>();
}

TEST_F(PopUpManagerTest, APopUpGoesWhenAnotherShowsItClosesOrTheRateUsPromptComes) {
  manager->AddPopUp(Entry(EventPopUp::E36, 1, {"PopUps/E36_1"}));
  manager->AddPopUp(Entry(EventPopUp::Lexus, 1, {"PopUps/Lexus_1"}));
  manager->ShowPopUp(EventPopUp::E36);
  // This reference turns false once its object is destroyed, which is how the test sees that the
  // first pop-up is really gone and not just replaced.
  engine::Ref<engine::GameObject> first = manager->popUpObject;
  manager->ShowPopUp(EventPopUp::Lexus);
  // Destruction takes effect with the tick, so the old object is checked after it.
  Tick();
  EXPECT_FALSE(first);
  EXPECT_EQ(Live(), "PopUp_Lexus_1");
  EXPECT_EQ(manager->currentData->PopUp, EventPopUp::Lexus);

  // The blocker closes it.
  manager->LivePopUp()->closeButton->Press();
  EXPECT_EQ(Live(), "");
  // Closing clears the pop-up and its data together, so no data remains for a pop-up that is no
  // longer there.
  EXPECT_FALSE(manager->currentData);

  manager->ShowPopUp(EventPopUp::E36, 0);
  // The prompt's event reaches the manager without a direct call, so this covers the manager's
  // subscription to it.
  RateUsHandler::OnShow().Invoke();
  EXPECT_EQ(Live(), "");
  // Unlike ShowPopUpByIndex, which falls back to the first variant, this call shows nothing when
  // the variant does not exist.
  manager->ShowPopUp(EventPopUp::E36, 1);  // no such variant
  EXPECT_EQ(Live(), "");
}

TEST_F(PopUpManagerTest, TheCloseShowsAfterItsDelayAndClosesThePopUp) {
  manager->AddPopUp(Entry(EventPopUp::E36, 1, {"PopUps/E36_1"}));
  manager->ShowPopUp(EventPopUp::E36);
  Tick();
  const engine::Transform* close = manager->popUpObject->transform()->Find("Window")->Find("PopUpClose");
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(close->gameObject()->activeSelf());
  // The two waits bracket the delay: the button is still hidden after 1.4 s and is there after 1.6
  // s.
  Seconds(1.4F);
  EXPECT_FALSE(close->gameObject()->activeSelf());
  Seconds(0.2F);
  ASSERT_TRUE(close->gameObject()->activeSelf());
  // This is the button that appears late, a second way out beside the blocker that other tests
  // press.
  close->gameObject()->GetComponent<engine::ui::Button>()->Press();
  EXPECT_EQ(Live(), "");
  EXPECT_TRUE(PopUpManager::IsCarSaleOffer(PopUpType::ShowCar));
  EXPECT_FALSE(PopUpManager::IsCarSaleOffer(PopUpType::EventScene));
}

// ---- the validators ----

TEST_F(PopUpManagerTest, ValidatorsFollowTheirQuestsTheirSwitchesAndThePlayButtons) {
  const auto can = [](EventPopUp kind) { return PopupValidators::Get(kind)->CanBeShown(); };
  ASSERT_EQ(PopupValidators::PopUpShowValidators().size(), 6u);
  // An entry of kind None carries no condition, whereas PoliceCar is refused outright and can be
  // opened only on request.
  EXPECT_TRUE(can(EventPopUp::None));
  EXPECT_FALSE(can(EventPopUp::PoliceCar));
  EXPECT_TRUE(can(EventPopUp::CLS));
  // Without a quest model no invitation.
  for (EventPopUp kind : {EventPopUp::E36, EventPopUp::Lexus, EventPopUp::Porsche911})
    EXPECT_FALSE(can(kind));

  // The clock stands in October, so the spring quest behind Lexus is outside its dates while the
  // other two quests are running.
  BuildQuests({Quest(1, QuestType::Halloween), Quest(2, QuestType::SakuraSpirit, "01.04.2025", "30.04.2025"),
               Quest(5, QuestType::ChristmasMain)});
  EXPECT_TRUE(can(EventPopUp::E36));
  EXPECT_FALSE(can(EventPopUp::Lexus)) << "out of its dates";
  EXPECT_TRUE(can(EventPopUp::Porsche911));
  GameContext::DailyQuestModel()->QuestManager().GetQuest(1)->GoalReached(true);
  EXPECT_FALSE(can(EventPopUp::E36)) << "won";

  // With play already pressed, the Christmas invitation follows its switch: off refuses it and on
  // allows it again, although the quest has not changed.
  PopUpWinterPlayButton::PlayPressed() = true;
  Porsche911Validator::CAN_BE_SHOWN() = false;
  EXPECT_FALSE(can(EventPopUp::Porsche911));
  Porsche911Validator::CAN_BE_SHOWN() = true;
  EXPECT_TRUE(can(EventPopUp::Porsche911));
  PopUpHalloweenPlayButton::PlayPressed() = true;
  // The win is taken back so that the quest is open again. The refusal then rests on the pressed
  // button alone.
  GameContext::DailyQuestModel()->QuestManager().GetQuest(1)->GoalReached(false);
  EXPECT_FALSE(can(EventPopUp::E36)) << "its play button was pressed";
}

}  // namespace
}  // namespace tarn
