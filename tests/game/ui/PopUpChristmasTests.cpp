// The Christmas invitation over a live quest model: the free or rewarded race, the
// count and time texts in English, a missing or ill-formed quest, and the dormant
// step pieces' states.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/device/Clock.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/services/ServiceLocator.h"
#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/rewards/RewardsManager.h"
#include "game/ui/ChristmasSteps.h"
#include "game/ui/PopUp.h"
#include "game/ui/PopUpChristmasController.h"
#include "game/ui/PopUpChristmasView.h"
#include "game/ui/PopUpTemplates.h"
#include "game/ui/UiBuilder.h"
#include "game/ui/menu/OfferValidators.h"
#include "game/ui/widgets/ProgressBar.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/ScriptedAdsService.h"

namespace tarn {
namespace {

using engine::DateTime;
using engine::GameObject;
using engine::TimeSpan;

// The default dates enclose the fixture's clock of 20.12.2025, so an entry built without dates is
// running. The rewardID of 1 matches the single reward that the fixture puts in the catalog.
DailyQuestConfigSE Entry(int id, QuestType type, int goal, const char* start = "01.12.2025",
                         const char* end = "22.12.2025") {
  DailyQuestConfigSE entry;
  entry.ID = id;
  entry.GoalProgress = goal;
  entry.startDate = start;
  entry.endDate = end;
  entry.rewardID = 1;
  entry.BonusType = BonusType::ChristmasMain;
  entry.QuestType = type;
  return entry;
}

// 20.12.2025 18:30, English texts, scripted ads; the quest model is built per test.
class ChristmasTest : public test::AppFixture {
 protected:
  // The clock, the language and the reward catalog are set before a test calls Build, because the
  // model's quests are dated against that clock and their entries refer to reward 1.
  ChristmasTest() {
    engine::Clock::SetNow(DateTime(2025, 12, 20, 18, 30, 0));
    engine::Localization::SetCurrentLanguage("English");
    engine::ui::CreateUIObject("Localization")->AddComponent<engine::LocalizationManager>();
    QuestRewards::RewardCatalog rewards;
    QuestRewards::RewardSE money;
    money.ID = 1;
    money.RewardType = "MoneyRewardExecutor";
    money.RewardParams = R"({"amount":1500})";
    rewards.Configs.push_back(money);
    QuestRewards::RewardsManager::SetRewardConfigCatalog(std::move(rewards));
    ServiceLocator::Register<AdsManagerService>(&ads);
  }
  void TearDown() override {
    // The locator was given the address of a fixture member, so the service is withdrawn here,
    // before that member is destroyed with the fixture.
    ServiceLocator::Unregister<AdsManagerService>();
    AppFixture::TearDown();
  }

  // Creates the game context on the first call and reuses it after that. Call it before QuestOf,
  // which needs the model. A failed assertion here ends Build alone, not the test that called it.
  void Build(std::vector<DailyQuestConfigSE> entries) {
    if (GameContext::Instance() == nullptr) GameContext::Create();
    DailyQuestConfigCatalogSE catalog;
    catalog.Configs = std::move(entries);
    GameContext::Instance()->InitializeDailyQuests(std::move(catalog));
    ASSERT_NE(GameContext::DailyQuestModel(), nullptr);
  }
  // Requires a built model that holds this id, because both results are dereferenced unchecked.
  static Quest& QuestOf(int id) { return *GameContext::DailyQuestModel()->QuestManager().GetQuest(id); }

  // The invitation from the menu's Christmas template.
  void MakePopUp() {
    // The template path resolves only once the templates are registered, so this comes before the
    // load.
    PopUpTemplates::Register();
    const engine::Template* source = engine::Resources::LoadTemplate("PopUps/Porsche911_1");
    ASSERT_NE(source, nullptr);
    GameObject* root = engine::Instantiate(*source);
    popUp = root->GetComponent<PopUp>();
    view = root->GetComponent<PopUpChristmasView>();
    controller = root->GetComponent<PopUpChristmasController>();
    // The text helpers below read through these pointers, so a template without the components
    // must fail here first.
    ASSERT_NE(view, nullptr);
    ASSERT_NE(controller, nullptr);
    play = view->_button.Get();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->gameObject()->name(), "PopUpPlay");
  }

  // The helpers read what the player would see on the labels, so the tests cover the formatting as
  // well as the model's values.
  std::string Count() const { return view->_textEventCount->text(); }
  std::string TimeLeft() const { return view->_textTimeLeft->text(); }
  bool LogoShown() const { return view->_imageAdsLogo->gameObject()->activeSelf(); }

  test::ScriptedAdsService ads;
  PopUp* popUp = nullptr;
  engine::ui::Button* play = nullptr;
  PopUpChristmasView* view = nullptr;
  PopUpChristmasController* controller = nullptr;
};

// Covers the switch from a free race to one paid with an ad. Starting the quest uses up the free
// attempt, so the same pop-up changes its type, its label key and its logo, and play stays off
// until an ad is loaded.
TEST_F(ChristmasTest, TheFirstRaceIsFreeAndTheNextWaitsForAnAd) {
  Build({Entry(5, QuestType::ChristmasMain, 10)});
  MakePopUp();
  // Instantiating fills in nothing yet. These frames let the components start and read the quest.
  Frames(2);
  EXPECT_EQ(popUp->Type, PopUpType::EventScene);
  EXPECT_FALSE(LogoShown());
  EXPECT_EQ(view->_textFirstRaceIsFree->key(), "PopUp_FirstRunFree");
  EXPECT_TRUE(play->interactable());
  EXPECT_EQ(Count(), "0/10");
  // To the tick before 22.12 00:00: 1 day, 5 hours and some minutes.
  EXPECT_EQ(TimeLeft(), "Time left: 1d 5h");

  // The model changes while the pop-up is already open, and the next ShowPopUp has to pick up both
  // the used attempt and the score of 3.
  QuestOf(5).StartQuest();
  QuestOf(5).Progress().CurrentScore(3);
  popUp->ShowPopUp();
  EXPECT_EQ(popUp->Type, PopUpType::EventSceneAfterReward);
  EXPECT_TRUE(LogoShown());
  EXPECT_EQ(view->_textFirstRaceIsFree->key(), "PopUp_WatchVideo");
  // No ad has been reported ready so far, so a race that needs one can't be started.
  EXPECT_FALSE(play->interactable());
  EXPECT_EQ(Count(), "3/10");

  // The load event alone enables play, without showing the pop-up again.
  ads.ready = true;
  // The ready flag is raised before the event, so that a listener asking the service finds the ad
  // there.
  ads.OnRewardedAdLoaded.Invoke();
  EXPECT_TRUE(play->interactable());
}

TEST_F(ChristmasTest, WithoutItsQuestTheInvitationShowsNothingToPlayAndWarnsOnce) {
  // A button opens the pop-up without asking the validator, which would have refused.
  ASSERT_FALSE(Porsche911Validator::CAN_BE_SHOWN());
  // The pass without a model must come first, because Build leaves its model in the game context
  // and a later pass would still find it.
  for (const bool withModel : {false, true}) {
    SCOPED_TRACE(withModel ? "a model without quest 5" : "no quest model");
    if (withModel) Build({Entry(1, QuestType::Halloween, 10)});
    MakePopUp();
    // The log is emptied for each pass, so the count below belongs to this pop-up alone.
    log().Clear();
    Frames(2);
    // Together with the first frames, these repeated shows give the controller several chances to
    // warn, yet one warning is expected.
    popUp->ShowPopUp();
    popUp->ShowPopUp();
    EXPECT_EQ(Count(), "0/0");
    EXPECT_EQ(TimeLeft(), "");
    EXPECT_FALSE(play->interactable());
    EXPECT_EQ(log().Count("[PopUpChristmasController] Quest 5 is missing: the invitation shows no progress"),
              1U);
    // The tick lets the destruction finish, so the next pass does not share the scene with the old
    // pop-up.
    engine::Destroy(popUp->gameObject());
    Tick();
  }
}

TEST_F(ChristmasTest, NegativeAttemptsCountAsZero) {
  // The model drops entries with a negative goal; a stored attempt count is the
  // record's as it was read.
  Build({Entry(5, QuestType::ChristmasMain, 10)});
  MakePopUp();
  // Zero free attempts make the clamping visible. Unclamped, -1 < 0 would make the race free;
  // clamped, 0 < 0 is false and the race needs an ad.
  controller->_freeAttempts = 0;
  // Both values are set after instantiating but before the first frame, which is when the
  // controller evaluates them.
  QuestOf(5).AttemptCount(-1);
  Frames(2);
  EXPECT_EQ(Count(), "0/10");
  // -1 attempts counts as 0, which is not below 0 free attempts.
  EXPECT_EQ(popUp->Type, PopUpType::EventSceneAfterReward);
}

// Calls the static formatter directly, so no quest or pop-up is needed.
TEST_F(ChristmasTest, TheTimeLeftReadsWholeDaysAndHours) {
  struct Case {
    TimeSpan left;
    const char* text;
  };
  // Whole days are split off first and the rest is cut down to whole hours: 30 h gives 1d 6h, and
  // 59 min 59 s gives 0d 0h. A time already past, such as -7 h, reads as zero instead of showing a
  // minus sign.
  for (const Case& c :
       {Case{TimeSpan(1, 5, 0, 0), "Left 1d 5h"}, Case{TimeSpan::FromHours(30), "Left 1d 6h"},
        Case{TimeSpan(0, 59, 59), "Left 0d 0h"}, Case{TimeSpan::FromHours(-7), "Left 0d 0h"}}) {
    EXPECT_EQ(PopUpChristmasController::FormatTimeLeft("Left", c.left, "d", "h"), c.text)
        << c.left.TotalHours();
  }
}

// ---- the step pieces ----

class ChristmasStepTest : public ChristmasTest {
 protected:
  // Plain pointers to the pieces wired into one step, kept so that a test can look at each piece
  // without going through the view.
  struct Parts {
    UIChristmasStep* view;
    engine::ui::Image* background;
    engine::ui::Image* item;
    engine::ui::Image* selected;
    GameObject* selectPanel;
    GameObject* completePanel;
    GameObject* lockPanel;
    engine::ui::TextLabel* counter;
  };

  // Wires a step by hand instead of loading a template. The panels and icons are separate objects,
  // not children of the root, so each one's state can be read by itself.
  static Parts MakeStep() {
    GameObject* root = engine::ui::CreateUIObject("Step");
    Parts parts{};
    parts.view = root->AddComponent<UIChristmasStep>();
    parts.background = root->AddComponent<engine::ui::Image>();
    parts.item = engine::ui::CreateUIObject("Item")->AddComponent<engine::ui::Image>();
    parts.selected = engine::ui::CreateUIObject("Selected")->AddComponent<engine::ui::Image>();
    parts.selectPanel = engine::ui::CreateUIObject("SelectPanel");
    parts.completePanel = engine::ui::CreateUIObject("CompletePanel");
    parts.lockPanel = engine::ui::CreateUIObject("LockPanel");
    auto* filler = root->AddComponent<ProgressFiller>();
    parts.counter = engine::ui::CreateUIObject("Counter")->AddComponent<engine::ui::TextLabel>();
    // The filler gets its own counter label and bar, because a step writes its progress text, such
    // as 1/4, through it.
    filler->_progressCounter = parts.counter;
    filler->_fillBar = engine::ui::CreateUIObject("Fill")->AddComponent<engine::ui::Image>();
    parts.view->_background = parts.background;
    parts.view->_itemIconField = parts.item;
    parts.view->_selectIcon = parts.selected;
    parts.view->_progressFiller = filler;
    parts.view->_selectPanel = parts.selectPanel;
    parts.view->_completePanel = parts.completePanel;
    parts.view->_lockPanel = parts.lockPanel;
    return parts;
  }

  static StepData Data(int questId, QuestType type) {
    StepData data;
    // One free attempt puts the limit between 0 and 1 attempts, which the free start test relies
    // on.
    data.FreeAtempts = 1;
    // The four sprites have different names, because StateOf and the icon checks recognise a
    // sprite by its name.
    data.DefaultBack = UiBuilder::Sprite("DefaultBack", {10.0F, 10.0F});
    data.SelectBack = UiBuilder::Sprite("SelectBack", {10.0F, 10.0F});
    data.ItemIcon = UiBuilder::Sprite("ItemIcon", {10.0F, 10.0F});
    data.SelectItemIcon = UiBuilder::Sprite("SelectItemIcon", {10.0F, 10.0F});
    data.QuestID = questId;
    data.QuestType = type;
    return data;
  }

  // Background sprite and the shown parts: selected icon, item icon, three panels.
  static std::string StateOf(const Parts& p) {
    // Icons are judged by their component's enabled flag and panels by their object's active flag.
    // "SelectBack 1 0 1 0 0" thus means the select background, the selected icon and the select
    // panel, with everything else off. A background that has no sprite yet reads "none".
    std::string shown = p.background->sprite() != nullptr ? p.background->sprite()->name : "none";
    for (const bool on : {p.selected->enabled(), p.item->enabled(), p.selectPanel->activeSelf(),
                          p.completePanel->activeSelf(), p.lockPanel->activeSelf()})
      shown += on ? " 1" : " 0";
    return shown;
  }
};

TEST_F(ChristmasStepTest, EachStateShowsItsBackgroundIconsAndPanel) {
  Parts p = MakeStep();
  p.view->Init(Data(2, QuestType::ChristmasTree), 1, 4);
  struct Case {
    ChristmasDayStates state;
    const char* shown;
  };
  // The states are applied one after another to the same step, so an icon or panel left on by the
  // previous state would show up in the text. The raw value 2 must look the same as Complete.
  for (const Case& c : {Case{ChristmasDayStates::Locked, "DefaultBack 0 1 0 0 1"},
                        Case{ChristmasDayStates::Selected, "SelectBack 1 0 1 0 0"},
                        Case{ChristmasDayStates::Complete, "DefaultBack 0 1 0 1 0"},
                        Case{static_cast<ChristmasDayStates>(2), "DefaultBack 0 1 0 1 0"}}) {
    p.view->ChangeState(c.state);
    EXPECT_EQ(StateOf(p), c.shown) << static_cast<int>(c.state);
  }
  // The step still shows the complete panel at this point, so Select also has to take that down.
  p.view->Select();
  EXPECT_EQ(StateOf(p), "SelectBack 1 0 1 0 0");
  // Each icon keeps its own sprite whether or not it is shown, so changing state just switches the
  // images on and off.
  EXPECT_EQ(p.item->sprite()->name, "ItemIcon");
  EXPECT_EQ(p.selected->sprite()->name, "SelectItemIcon");
}

TEST_F(ChristmasStepTest, AStepFollowsItsQuestAndSkipsAQuestTheModelLacks) {
  Build({Entry(2, QuestType::ChristmasTree, 4), Entry(3, QuestType::ChristmasDeer, 0),
         Entry(5, QuestType::ChristmasMain, 10)});
  // A score of 1 against the goal of 4 gives the "1/4" expected below.
  QuestOf(2).Progress().CurrentScore(1);
  struct Case {
    int questId;
    QuestType type;
    const char* shown;
    const char* counter;
  };
  // The step finds its quest by id but judges whether it is active by the type in its data. In the
  // last case quest 5 exists, so the counter reads 0/10, while the Santa type has no running quest
  // and the step is locked.
  for (const Case& c : {
           Case{2, QuestType::ChristmasTree, "SelectBack 1 0 1 0 0", "1/4"},
           // A won quest is complete while other steps' quests are active; a goal of 0
           // is reached from the start.
           Case{3, QuestType::ChristmasDeer, "DefaultBack 0 1 0 1 0", "0/0"},
           // Its type has no quest active now.
           Case{5, QuestType::ChristmasSanta, "DefaultBack 0 1 0 0 1", "0/10"},
       }) {
    Parts p = MakeStep();
    ChristmasStep step(p.view, Data(c.questId, c.type));
    step.Init();
    EXPECT_EQ(StateOf(p), c.shown) << c.questId;
    EXPECT_EQ(p.counter->text(), c.counter) << c.questId;
  }

  Parts p = MakeStep();
  // The state is recorded before Init, so the comparison shows that a skipped step leaves its view
  // untouched.
  const std::string before = StateOf(p);
  // A quest of this type is running under id 2, so it is the unknown id 9 alone that causes the
  // skip.
  ChristmasStep missing(p.view, Data(9, QuestType::ChristmasTree));
  missing.Init();
  EXPECT_EQ(StateOf(p), before);
  EXPECT_EQ(log().Count("[ChristmasStep] Quest 9 is not in the quest model: step skipped"), 1U);
  // With no quest behind it the step must answer both questions with no, not fail on the missing
  // quest.
  EXPECT_FALSE(missing.CanFreeStart());
  EXPECT_FALSE(missing.IsComplete());
}

TEST_F(ChristmasStepTest, AFreeStartNeedsFewerAttemptsThanTheStepAllows) {
  Build({Entry(2, QuestType::ChristmasTree, 4)});
  Parts p = MakeStep();
  ChristmasStep step(p.view, Data(2, QuestType::ChristmasTree));
  step.Init();
  // The comparison is strict against the one free attempt: -4 and 0 are below 1 and race for free,
  // while 1 is not below 1.
  for (const auto& [attempts, free] : std::vector<std::pair<int, bool>>{{-4, true}, {0, true}, {1, false}}) {
    // The count changes after Init, so the step has to ask its quest at each call and not keep a
    // copy.
    QuestOf(2).AttemptCount(attempts);
    EXPECT_EQ(step.CanFreeStart(), free) << attempts;
  }
  EXPECT_FALSE(step.IsComplete());
  // Reaching the goal of 4 completes the step at once, again without another Init.
  QuestOf(2).Progress().CurrentScore(4);
  EXPECT_TRUE(step.IsComplete());
}

}  // namespace
}  // namespace tarn
