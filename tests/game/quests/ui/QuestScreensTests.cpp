// The quest screens of the main menu over a live quest model: the event pop-up's free
// or rewarded run, the daily-tasks timer, the panel's rows and reward, the debug
// buttons' steps and the developer aids.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/device/Clock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/services/ServiceLocator.h"
#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/EventBus.h"
#include "game/quests/rewards/RewardsManager.h"
#include "game/quests/ui/DailyQuestModelTest.h"
#include "game/quests/ui/DailyQuestsPanelManager.h"
#include "game/quests/ui/DailyTasksObjects.h"
#include "game/quests/ui/PopUpController.h"
#include "game/quests/ui/PopUpView.h"
#include "game/quests/ui/QuestDebugButtons.h"
#include "game/quests/ui/QuestInspector.h"
#include "game/quests/ui/UIButtonDailyTasksController.h"
#include "game/quests/ui/UIDailyQuestView.h"
#include "game/quests/ui/UIRewardView.h"
#include "game/ui/PopUp.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/ScriptedAdsService.h"

namespace tarn {
namespace {

using engine::DateTime;
using engine::GameObject;

// Entries made here share reward 1 and the Pumpkin bonus, so one pumpkin event moves each running
// quest among them. The default range contains 26.10.2025, the day the fixture sets.
DailyQuestConfigSE Entry(int id, QuestType type, int goal, const char* start = "20.10.2025",
                         const char* end = "03.11.2025") {
  DailyQuestConfigSE entry;
  entry.ID = id;
  entry.GoalProgress = goal;
  entry.startDate = start;
  entry.endDate = end;
  entry.rewardID = 1;
  entry.BonusType = BonusType::Pumpkin;
  entry.QuestType = type;
  return entry;
}

engine::ui::RichText* Label(const char* name) {
  return engine::ui::CreateUIObject(name)->AddComponent<engine::ui::TextLabel>();
}

// Takes no parent in spite of its name: the result is a new UI object to which the tests add their
// components.
GameObject* Child(const char* name) { return engine::ui::CreateUIObject(name); }

// A game context whose quest model is built from the given entries, on 26.10.2025.
class QuestScreensTest : public test::AppFixture {
 protected:
  QuestScreensTest() {
    engine::Clock::SetNow(DateTime(2025, 10, 26, 12, 0, 0));
    QuestRewards::RewardCatalog rewards;
    QuestRewards::RewardSE money;
    // The id matches the rewardID that Entry sets, so a model built from those entries can find
    // this reward.
    money.ID = 1;
    money.RewardType = "MoneyRewardExecutor";
    money.RewardParams = R"({"amount":1500})";
    rewards.Configs.push_back(money);
    QuestRewards::RewardsManager::SetRewardConfigCatalog(std::move(rewards));
  }

  // The game context is created once and reused, so a second Build in a test gives the same
  // context a new set of quests. Quest pointers from before that call must not be kept.
  DailyQuestModel& Build(std::vector<DailyQuestConfigSE> entries) {
    if (GameContext::Instance() == nullptr) GameContext::Create();
    DailyQuestConfigCatalogSE catalog;
    catalog.Configs = std::move(entries);
    GameContext::Instance()->InitializeDailyQuests(std::move(catalog));
    DailyQuestModel* model = GameContext::DailyQuestModel();
    EXPECT_NE(model, nullptr);
    return *model;
  }

  // Looks the quest up on every call because a reload makes the quest objects again. The id must
  // belong to a current quest, as the result is dereferenced unchecked.
  static Quest& QuestOf(int id) { return *GameContext::DailyQuestModel()->QuestManager().GetQuest(id); }
};

// ---- the widgets ----

TEST_F(QuestScreensTest, TheRowClampsItsBarAndShowsArrowsBesideEitherButton) {
  auto* view = Child("Row")->AddComponent<UIDailyQuestView>();
  view->m_progressSlider = Child("Bar")->AddComponent<engine::ui::Slider>();
  // 1.4 is cut to 1, -0.2 is raised to 0, and 0.25 passes through unchanged.
  for (const auto& [given, shown] :
       std::vector<std::pair<float, float>>{{1.4F, 1.0F}, {-0.2F, 0.0F}, {0.25F, 0.25F}}) {
    view->SetProgressSliderValue(given);
    EXPECT_FLOAT_EQ(view->m_progressSlider->value(), shown) << given;
  }
  view->m_progressText = Label("Progress");
  view->SetProgressText(3, 7);
  EXPECT_EQ(view->m_progressText->text(), "3/100");  // the default format ignores the goal

  view->m_replaceButtonHolder = Child("Replace");
  view->m_watchButtonHolder = Child("Watch");
  view->m_arrowsHolder = Child("Arrows");
  struct Case {
    bool replace, watch, arrows;
  };
  for (const Case c : {Case{true, true, true}, Case{false, true, true}, Case{true, false, true},
                       Case{false, false, false}}) {
    // The arrows depend on both buttons, so each setter has to take the other's state into
    // account. In the third case, turning the watch button off must not hide the arrows that the
    // replace button still needs.
    view->SetReplaceButtonState(c.replace).SetWatchButtonState(c.watch);
    EXPECT_EQ(view->m_arrowsHolder->activeSelf(), c.arrows) << c.replace << c.watch;
  }
}

TEST_F(QuestScreensTest, TheRewardWidgetsFormatTheirCounts) {
  auto* view = Child("Reward")->AddComponent<UIDailyRewardView>();
  view->m_completedCountText = Label("Count");
  view->SetCompletedCountText(2, 5);
  // Unlike the row's default progress format, this one uses both numbers.
  EXPECT_EQ(view->m_completedCountText->text(), "2/5");
  view->m_checkmarkHolder = Child("Check");
  view->SetCheckmarkState(false);
  EXPECT_FALSE(view->m_checkmarkHolder->activeSelf());
}

TEST_F(QuestScreensTest, TheDailyTasksTimerReadsDaysAndHours) {
  using engine::TimeSpan;
  EXPECT_EQ(UIButtonDailyTasksController::FormatTimeLeft(TimeSpan(2, 5, 0, 0), "d", "h"), "2d. 5h.");
  // 30 hours split into 1 day and 6 hours. Minutes are dropped and not rounded, so 59 minutes and
  // 59 seconds read as 0 hours.
  EXPECT_EQ(UIButtonDailyTasksController::FormatTimeLeft(TimeSpan::FromHours(30), "d", "h"), "1d. 6h.");
  EXPECT_EQ(UIButtonDailyTasksController::FormatTimeLeft(TimeSpan(0, 59, 59), "d", "h"), "0d. 0h.");
}

TEST_F(QuestScreensTest, APlayButtonRemembersItsPressForTheRun) {
  GameObject* object = Child("PlayHalloween");
  auto* button = object->AddComponent<engine::ui::Button>();
  // The component gets no reference to the button. It works with the Button on its own object,
  // which is why that one is added first.
  object->AddComponent<PopUpHalloweenPlayButton>();
  EXPECT_FALSE(PopUpHalloweenPlayButton::PlayPressed());
  button->Press();
  EXPECT_TRUE(PopUpHalloweenPlayButton::PlayPressed());
  // Each play button class keeps its own flag, so a Halloween press leaves the Sakura and winter
  // ones false.
  EXPECT_FALSE(PopUpSakuraSpiritButton::PlayPressed());
  EXPECT_FALSE(PopUpWinterPlayButton::PlayPressed());
}

// ---- the event pop-up ----

class PopUpControllerTest : public QuestScreensTest {
 protected:
  void SetUp() override {
    // The ads service is registered and the quests are built before the controller exists, so both
    // are there when it starts.
    ServiceLocator::Register<AdsManagerService>(&ads);
    Build({Entry(1, QuestType::Halloween, 10)});
    GameObject* object = Child("HalloweenPopUp");
    popUp = object->AddComponent<PopUp>();
    view = object->AddComponent<PopUpView>();
    view->_textPumpkinCount = Label("Count");
    view->_textTimeLeft = Label("TimeLeft");
    GameObject* line = Child("Line");
    line->AddComponent<engine::ui::TextLabel>();
    view->_textFirstRaceIsFree = line->AddComponent<engine::ui::LocalizedLabel>();
    view->_imageAdsLogo = Child("AdsLogo")->AddComponent<engine::ui::Image>();
    view->_button = Child("Play")->AddComponent<engine::ui::Button>();
    // The controller's settings are filled in after it is added but before the first frame runs.
    // It must therefore not rely on them while it is being added.
    controller = object->AddComponent<PopUpController>();
    controller->_questId = 1;
    controller->_firstText = "PopUp_FirstRunFree";
    controller->_watchVideoText = "PopUp_WatchVideo";
    controller->_timeLeft = "PopUp_TimeLeft";
    controller->_dayText = "d";
    controller->_hourText = "h";
  }
  void TearDown() override {
    // The registered service is a member of this fixture, so it is withdrawn before the fixture,
    // and the service with it, goes away.
    ServiceLocator::Unregister<AdsManagerService>();
    QuestScreensTest::TearDown();
  }

  test::ScriptedAdsService ads;
  PopUp* popUp = nullptr;
  PopUpView* view = nullptr;
  PopUpController* controller = nullptr;
};

TEST_F(PopUpControllerTest, TheFirstRunIsFreeAndTheNextWaitsForAnAd) {
  // The controller fills the view while frames run; before that the labels have no quest data.
  Frames(2);
  EXPECT_EQ(view->_textPumpkinCount->text(), "0/10");
  // 26.10 12:00 to the tick before 03.11 00:00: 7 days and 11 hours.
  EXPECT_NE(view->_textTimeLeft->text().find(" 7"), std::string::npos) << view->_textTimeLeft->text();
  EXPECT_EQ(popUp->Type, PopUpType::EventScene);
  EXPECT_FALSE(view->_imageAdsLogo->gameObject()->activeSelf());
  EXPECT_EQ(view->_textFirstRaceIsFree->key(), "PopUp_FirstRunFree");

  // Starting the quest uses up the free run: from here the pop-up asks for a video and takes its
  // after-reward type.
  QuestOf(1).StartQuest();
  QuestOf(1).Progress().CurrentScore(4);
  // The labels are checked after the pop-up is shown again, which is when the new score of 4 and
  // the changed offer are read.
  popUp->ShowPopUp();
  EXPECT_EQ(view->_textPumpkinCount->text(), "4/10");
  EXPECT_EQ(popUp->Type, PopUpType::EventSceneAfterReward);
  EXPECT_TRUE(view->_imageAdsLogo->gameObject()->activeSelf());
  EXPECT_EQ(view->_textFirstRaceIsFree->key(), "PopUp_WatchVideo");
  EXPECT_FALSE(view->_button->interactable());

  // The flag is raised before the event, so a listener that asks the service on being called finds
  // an ad ready. The button was disabled until then.
  ads.ready = true;
  ads.OnRewardedAdLoaded.Invoke();
  EXPECT_TRUE(view->_button->interactable());
}

TEST_F(PopUpControllerTest, AnEmptyKeyShowsTheEmptyKey) {
  // An empty key is replaced by the key "Empty" and is not passed on as it is.
  view->SetTextFirstRaceIsFree("");
  EXPECT_EQ(view->_textFirstRaceIsFree->key(), "Empty");
}

// ---- the daily quests panel ----

class PanelTest : public QuestScreensTest {
 protected:
  // Call this after Build, and after setting any scores the first layout should show. The window
  // starts out closed, so it is activated by hand, and the Tick lets the panel make its rows.
  DailyQuestsPanelManager* MakePanel() {
    GameObject* canvas = Child("Canvas");
    auto* rect = canvas->GetComponent<engine::ui::RectTransform>();
    GameObject* mainPanel = Child("MainPanel");
    DailyTasksObjects::Built built =
        DailyTasksObjects::Build(rect, mainPanel->GetComponent<engine::ui::RectTransform>());
    // The window is the parent of the panel's own object, and opening or closing works on that
    // parent.
    window = built.panel->gameObject()->transform()->parent()->gameObject();
    window->SetActive(true);
    Tick();
    return built.panel;
  }
  GameObject* window = nullptr;
};

TEST_F(PanelTest, FinishedQuestsComeLastWithTheirCheckmark) {
  Build({Entry(1, QuestType::Halloween, 10), Entry(2, QuestType::Halloween, 4),
         Entry(3, QuestType::Halloween, 3)});
  QuestOf(2).Progress().CurrentScore(4);
  QuestOf(3).Progress().CurrentScore(1);
  DailyQuestsPanelManager* panel = MakePanel();
  ASSERT_EQ(panel->QuestViewCount(), 3);

  // Unfinished quests keep their catalogue order, 1 and then 3, and quest 2 moves to the end with
  // its 4/4.
  const std::vector<std::string> texts{"0/10", "1/3", "4/4"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(panel->GetTaskView(i)->m_progressText->text(), texts[i]) << i;
  UIDailyQuestView* finished = panel->GetTaskView(2);
  EXPECT_TRUE(finished->m_checkmarkHolder->activeSelf());
  // A finished row trades its progress bar for the checkmark and has no background sprite, while
  // unfinished rows keep theirs.
  EXPECT_FALSE(finished->m_progressSlider->gameObject()->activeSelf());
  EXPECT_EQ(finished->m_taskBackgroundImage->sprite(), nullptr);
  EXPECT_NEAR(panel->GetTaskView(1)->m_progressSlider->value(), 1.0F / 3.0F, 1e-6);
  EXPECT_FALSE(panel->GetTaskView(0)->m_checkmarkHolder->activeSelf());
  EXPECT_NE(panel->GetTaskView(0)->m_taskBackgroundImage->sprite(), nullptr);

  UIDailyRewardView* reward = panel->m_rewardView.Get();
  // The reward is checked first because its description is read through this pointer below.
  ASSERT_NE(GameContext::DailyQuestModel()->Reward(), nullptr);
  EXPECT_TRUE(reward->gameObject()->activeSelf());
  EXPECT_EQ(reward->m_rewardNameText->text(),
            GameContext::DailyQuestModel()->Reward()->GetLocalizedDescription());
  EXPECT_FALSE(reward->m_rewardInfoText->gameObject()->activeSelf());
}

TEST_F(PanelTest, AShorterListHidesTheSurplusRows) {
  DailyQuestModel& model = Build(
      {Entry(1, QuestType::Halloween, 10), Entry(2, QuestType::Halloween, 10, "20.10.2025", "28.10.2025")});
  DailyQuestsPanelManager* panel = MakePanel();
  ASSERT_EQ(panel->QuestViewCount(), 2);
  // Quest 2's range ended: the period's rebuild drops it.
  engine::Clock::SetNow(DateTime(2025, 10, 29, 12, 0, 0));
  // Rebuilding the model does not lay out the panel by itself here; the test then calls
  // OnDayUpdated to bring the rows in line.
  model.HandleTimeOver();
  ASSERT_EQ(model.Quests().size(), 1U);
  panel->OnDayUpdated();
  EXPECT_EQ(panel->QuestViewCount(), 2);  // the rows the panel made stay
  EXPECT_TRUE(panel->GetTaskView(0)->gameObject()->activeSelf());
  ASSERT_NE(panel->GetTaskView(1), nullptr);
  // The surplus row is hidden and not destroyed, so GetTaskView(1) still returns it.
  EXPECT_FALSE(panel->GetTaskView(1)->gameObject()->activeSelf());
}

TEST_F(PanelTest, WithoutACurrentRewardTheRewardIsHidden) {
  // Emptied before Build, so the rewardID of 1 finds no entry when the model is made.
  QuestRewards::RewardsManager::SetRewardConfigCatalog({});
  Build({Entry(1, QuestType::Halloween, 10)});
  DailyQuestsPanelManager* panel = MakePanel();
  EXPECT_FALSE(panel->m_rewardView->gameObject()->activeSelf());
}

TEST_F(PanelTest, ACompletedQuestMovesItsRowDown) {
  Build({Entry(1, QuestType::Halloween, 2), Entry(2, QuestType::Halloween, 5)});
  DailyQuestsPanelManager* panel = MakePanel();
  // Setting the score to the goal completes the quest. The panel reorders its rows in response,
  // without a Tick or a call to OnDayUpdated.
  QuestOf(1).Progress().CurrentScore(2);
  EXPECT_EQ(panel->GetTaskView(0)->m_progressText->text(), "0/5");
  EXPECT_TRUE(panel->GetTaskView(1)->m_checkmarkHolder->activeSelf());
}

TEST_F(PanelTest, NoModelDisablesThePanel) {
  GameObject* object = Child("Panel");
  // Build is not called in this test, so there is no quest model. The object is inactive while the
  // panel is added, so the panel's start-up runs at SetActive(true), finds no model and switches
  // the component off.
  object->SetActive(false);
  auto* panel = object->AddComponent<DailyQuestsPanelManager>();
  object->SetActive(true);
  EXPECT_FALSE(panel->enabled());
  EXPECT_TRUE(log().Contains(DailyQuestsPanelManager::NoModelMessage));
}

// ---- the debug buttons ----

TEST_F(QuestScreensTest, TheGoalStepsNeverDropBelowOne) {
  struct Case {
    int goal, step, lowered;
  };
  // 120 - 50 gives 70, while 30 - 50 would be -20 and stops at 1. A goal that is already 0 stays 0
  // and is not lifted to 1.
  for (const Case c : {Case{30, 50, 1}, Case{120, 50, 70}, Case{1, 50, 1}, Case{51, 50, 1}, Case{0, 50, 0}})
    EXPECT_EQ(ButtonQuestDebugChangeTarget::LoweredGoal(c.goal, c.step), c.lowered) << c.goal;
}

TEST_F(QuestScreensTest, TheTargetButtonsChangeTheLiveGoal) {
  Build({Entry(1, QuestType::Halloween, 30), Entry(2, QuestType::SakuraSpirit, 30)});
  GameObject* object = Child("Target");
  auto* button = object->AddComponent<ButtonQuestDebugChangeTarget>();
  // The button acts on entries of this kind, so the SakuraSpirit entry must keep its goal of 30.
  button->_questType = QuestType::Halloween;
  button->_text = Label("Goal");
  button->_buttonMinus = Child("Minus")->AddComponent<engine::ui::Button>();
  button->_buttonPlus = Child("Plus")->AddComponent<engine::ui::Button>();
  Tick();
  EXPECT_EQ(button->_text->text(), "Goal:30 ");

  // 30 - 50 stops at 1. The plus button then adds the full step to that floor, giving 51 and not
  // the original 30.
  button->_buttonMinus->Press();
  EXPECT_EQ(button->_text->text(), "Goal:1 ");
  EXPECT_EQ(QuestOf(1).Progress().Goal(), 1);  // the reload made the quest again
  EXPECT_EQ(GameContext::DailyQuestModel()->Catalog().Configs[1].GoalProgress, 30);
  button->_buttonPlus->Press();
  EXPECT_EQ(button->_text->text(), "Goal:51 ");
  EXPECT_EQ(QuestOf(1).Progress().Goal(), 51);
}

TEST_F(QuestScreensTest, ChangeDatesStartsTheQuestYesterday) {
  // The day before 1 March 2025 is 28 February, so the expected start date also checks the step
  // back over a month's end.
  engine::Clock::SetNow(DateTime(2025, 3, 1, 9, 0, 0));
  // The model starts without entries, yet a Halloween entry heads the catalogue after the press,
  // so the button does not need one to be listed beforehand.
  Build({});
  GameObject* object = Child("Dates");
  auto* button = object->AddComponent<ButtonQuestDebugChangeDates>();
  button->QuestTypes = {QuestType::Halloween};
  button->_text = Label("Dates");
  button->_button = Child("DatesBtn")->AddComponent<engine::ui::Button>();
  Tick();
  int rebuilt = 0;
  // The subscription has to stay in scope for the counting; one press must cause exactly one
  // rebuild.
  engine::Subscription counted = GameContext::OnReinitQuests().Subscribe([&] { ++rebuilt; });
  button->_button->Press();
  EXPECT_EQ(rebuilt, 1);
  // Taken after the press, because the rebuild may replace what an earlier reference pointed to.
  const DailyQuestConfigCatalogSE& catalog = GameContext::DailyQuestModel()->Catalog();
  ASSERT_FALSE(catalog.Configs.empty());
  EXPECT_EQ(catalog.Configs.front().QuestType, QuestType::Halloween);
  EXPECT_EQ(catalog.Configs.front().startDate, "28.02.2025");
  EXPECT_EQ(button->_text->text(), "Change dates:28.02.2025-" + catalog.Configs.front().endDate);
  // A live quest with this id shows that the changed dates put today in range, beyond being
  // written to the entry.
  EXPECT_NE(GameContext::DailyQuestModel()->QuestManager().GetQuest(catalog.Configs.front().ID), nullptr);
}

TEST_F(QuestScreensTest, ResetCountsTheSavedQuestsAndWipesThem) {
  Build({Entry(1, QuestType::Halloween, 10)});
  // Gives the quest progress, so the check for 0 after the press has something to wipe.
  QuestOf(1).Progress().CurrentScore(3);
  GameObject* object = Child("Reset");
  auto* button = object->AddComponent<ButtonQuestDebugReset>();
  button->_text = Label("ResetText");
  button->_button = Child("ResetBtn")->AddComponent<engine::ui::Button>();
  Tick();
  EXPECT_EQ(button->_text->text(), "Reset: count:1 ");
  button->_button->Press();
  // The rebuilt model reads the resource catalogue: its quest 1 starts again from 0.
  for (const QuestSave& record : GameContext::PlayerProgress()->DailyQuestsData.QuestsSave.Save())
    EXPECT_EQ(record.CurrentScore, 0) << record.ID;
  // Whether quest 1 exists after the reset depends on the resource catalogue and the date, so its
  // absence is accepted.
  if (const Quest* quest = GameContext::DailyQuestModel()->QuestManager().GetQuest(1)) {
    EXPECT_EQ(quest->Progress().CurrentScore(), 0);
  }
}

// ---- the developer aids ----

TEST_F(QuestScreensTest, InspectorsFollowTheirQuests) {
  // Registered before Build, so the inspectors can be attached for the quests that it creates.
  QuestInspector::Register();
  Build({Entry(1, QuestType::Halloween, 10), Entry(2, QuestType::Halloween, 5)});
  Tick();
  GameObject* holder = GameObject::Find(QuestManager::ObjectName);
  ASSERT_NE(holder, nullptr);
  std::vector<QuestInspector*> inspectors = holder->GetComponents<QuestInspector>();
  ASSERT_EQ(inspectors.size(), 2U);
  EXPECT_EQ(inspectors[0]->_id, 1);
  EXPECT_EQ(inspectors[1]->_targetProgress, 5);
  // From 26.10 to 03.11 is 8 calendar days, although the time left is 7 days and 11 hours. This
  // figure therefore differs from the whole days on the menu timer.
  EXPECT_EQ(inspectors[0]->_daysLeft, "8");

  QuestsContext::EventBus().Invoke(BonusEvent{{}, BonusType::Pumpkin});
  // No Tick runs between the event and this check, so the inspector has to follow the quest's
  // change at once.
  EXPECT_EQ(inspectors[0]->_currentProgress, 1);

  Build({Entry(3, QuestType::Halloween, 7)});
  Tick();
  // The holder is looked up again after the second Build because the earlier pointer may be stale.
  // Finding a single inspector shows that the two old ones did not stay behind.
  holder = GameObject::Find(QuestManager::ObjectName);
  ASSERT_NE(holder, nullptr);
  inspectors = holder->GetComponents<QuestInspector>();
  ASSERT_EQ(inspectors.size(), 1U);
  EXPECT_EQ(inspectors[0]->_id, 3);
}

TEST_F(QuestScreensTest, TheTestPanelCreatesCompletesAndResets) {
  DailyQuestModel& model = Build({Entry(1, QuestType::Halloween, 2),
                                  Entry(2, QuestType::SakuraSpirit, 3, "01.04.2025", "15.04.2025"),
                                  Entry(3, QuestType::ChristmasMain, 3, "15.12.2025", "08.01.2026"),
                                  Entry(4, QuestType::ChristmasTree, 4, "15.12.2025", "08.01.2026"),
                                  Entry(5, QuestType::ChristmasDeer, 5, "15.12.2025", "08.01.2026")});
  // On 26.10 only entry 1 is in range; the others lie in April or begin in December.
  ASSERT_EQ(model.Quests().size(), 1U);
  auto* tester = Child("Tester")->AddComponent<DailyQuestModelTest>();
  tester->Initialize(model);

  tester->CreateAllQuests();
  // All five entries become quests, in range or not, and they start from 0.
  ASSERT_EQ(model.Quests().size(), 5U);
  for (const auto& quest : model.Quests()) EXPECT_EQ(quest->Quest().Progress().CurrentScore(), 0);

  tester->CompleteAllQuests();
  for (const auto& quest : model.Quests()) EXPECT_TRUE(quest->Quest().Progress().IsProgressReached());

  tester->ResetToDefaultState();
  // The reset leaves the list empty even though entry 1 is in range today, so it does not validate
  // the catalogue again.
  EXPECT_TRUE(model.Quests().empty());
}

TEST_F(QuestScreensTest, TheMenuButtonOpensTheWindowAndTheDeveloperPanelStaysHidden) {
  DailyQuestModel& model = Build({Entry(1, QuestType::Halloween, 10)});
  GameObject* canvas = Child("Canvas");
  GameObject* mainPanel = Child("MainPanel");
  DailyTasksObjects::Built built =
      DailyTasksObjects::Build(canvas->GetComponent<engine::ui::RectTransform>(),
                               mainPanel->GetComponent<engine::ui::RectTransform>());
  Tick();
  GameObject* button = GameObject::Find(DailyTasksObjects::ButtonName);
  ASSERT_NE(button, nullptr);
  // 26.10 12:00 to the tick before 03.11 00:00 (English units until a language is set).
  EXPECT_EQ(button->GetComponent<UIButtonDailyTasksView>()->_textTimer->text(), "7d. 11h.");
  // The window exists but is closed, and Find does not see inactive objects, so null here means
  // hidden and not missing.
  EXPECT_EQ(GameObject::Find(DailyTasksObjects::PanelName), nullptr);
  EXPECT_EQ(GameObject::Find(DailyTasksObjects::DeveloperPanelName),
            nullptr);  // only active objects are found

  button->GetComponent<engine::ui::Button>()->Press();
  EXPECT_NE(GameObject::Find(DailyTasksObjects::PanelName), nullptr);
  // Opening the window through the button also records the visit in the saved quest data.
  EXPECT_TRUE(model.DailyQuestsData()->IsDailyQuestWindowVisited);
  // The row is there right after the press, with no Tick in between, so opening the window has to
  // lay out the panel itself.
  ASSERT_EQ(built.panel->QuestViewCount(), 1);
  EXPECT_EQ(built.panel->GetTaskView(0)->m_progressText->text(), "0/10");
  // Closing deactivates the window again, so the same Find that succeeded after the press now
  // returns null.
  GameObject::Find(DailyTasksObjects::CloseName)->GetComponent<engine::ui::Button>()->Press();
  EXPECT_EQ(GameObject::Find(DailyTasksObjects::PanelName), nullptr);
}

TEST_F(QuestScreensTest, WithoutQuestsTheMenuButtonHides) {
  GameObject* canvas = Child("Canvas");
  GameObject* mainPanel = Child("MainPanel");
  // The menu objects are built without a call to Build for the quests, so there is no model to
  // show.
  DailyTasksObjects::Build(canvas->GetComponent<engine::ui::RectTransform>(),
                           mainPanel->GetComponent<engine::ui::RectTransform>());
  Tick();
  EXPECT_EQ(GameObject::Find(DailyTasksObjects::ButtonName), nullptr);
  // Having no quests is a normal state for the menu button: it hides and no error is logged.
  EXPECT_TRUE(log().Errors().empty());
}

}  // namespace
}  // namespace tarn
