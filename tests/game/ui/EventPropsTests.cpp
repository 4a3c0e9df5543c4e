// The main menu's seasonal props and its event button over a live quest model: which
// props show on which day, what they hide, which quest's button the menu places and
// how a quest rebuild replaces it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/core/services/ServiceLocator.h"
#include "game/events/TleService.h"
#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/rewards/RewardsManager.h"
#include "game/ui/DevOpsEventButtonPosition.h"
#include "game/ui/EventMainMenuButton.h"
#include "game/ui/EventMenuObjects.h"
#include "game/ui/MenuDevOpsController.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/PropsManager.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::DateTime;
using engine::GameObject;

// Builds one catalogue record. Dates are day.month.year strings, and the reward is fixed at 1, the
// ID that the fixture below registers.
DailyQuestConfigSE Entry(int id, QuestType type, int goal, const char* start, const char* end) {
  DailyQuestConfigSE entry;
  entry.ID = id;
  entry.GoalProgress = goal;
  entry.startDate = start;
  entry.endDate = end;
  entry.rewardID = 1;
  entry.QuestType = type;
  return entry;
}

// Halloween (1) from 20.10 to 03.11.2025 and Christmas (3) from 15.12.2025 to 08.01.2026,
// built on 26.10.2025 unless a test builds on another day.
class EventPropsTest : public test::AppFixture {
 protected:
  // Sets the clock, the reward catalogue and the prop templates before any quest is built.
  // "Props/Missing" is deliberately not registered, so tests can use it as a path that loads
  // nothing.
  EventPropsTest() {
    engine::Clock::SetNow(DateTime(2025, 10, 26, 12, 0, 0));
    QuestRewards::RewardCatalog rewards;
    QuestRewards::RewardSE money;
    money.ID = 1;
    money.RewardType = "MoneyRewardExecutor";
    money.RewardParams = R"({"amount":10})";
    rewards.Configs.push_back(money);
    QuestRewards::RewardsManager::SetRewardConfigCatalog(std::move(rewards));
    // The lambda keeps a copy of the pointer, which stays valid after the loop because it refers
    // to a string literal. The created object carries its path as its name, and Shown relies on
    // that.
    for (const char* name : {"Props/A", "Props/B", "Props/C"})
      engine::Resources::RegisterTemplate(name, [name] { return GameObject::Create(name); });
  }

  // Creates the game context on first use and reuses it later, so a second call within a test
  // rebuilds the quests in place. Which quests come into being depends on the clock at the time of
  // the call.
  DailyQuestModel& Build(std::vector<DailyQuestConfigSE> entries) {
    if (GameContext::Instance() == nullptr) GameContext::Create();
    DailyQuestConfigCatalogSE catalog;
    catalog.Configs = std::move(entries);
    GameContext::Instance()->InitializeDailyQuests(std::move(catalog));
    return *GameContext::DailyQuestModel();
  }
  DailyQuestModel& BuildSeason() {
    return Build({Entry(1, QuestType::Halloween, 2, "20.10.2025", "03.11.2025"),
                  Entry(3, QuestType::ChristmasMain, 2, "15.12.2025", "08.01.2026")});
  }
  // Raises the score to the quest's goal. The quest must exist on the day the model was built. The
  // assertion leaves only this helper, so the calling test carries on after a failure.
  static void Win(int id) {
    Quest* quest = GameContext::DailyQuestModel()->QuestManager().GetQuest(id);
    ASSERT_NE(quest, nullptr);
    quest->Progress().CurrentScore(quest->Progress().Goal());
  }

  // Makes a manager with two separate lists: props earned by winning a quest, and sets that belong
  // to an event and may hide other objects. The caller starts the spawning itself.
  PropsManager* Props(std::vector<PropData> won, std::vector<PropsManager::EventPropsData> sets) {
    auto* props = GameObject::Create("PropsManager")->AddComponent<PropsManager>();
    props->_sourceData = std::make_shared<QuestDependPropsData>();
    props->_sourceData->Data = std::move(won);
    props->_deffaultPropsData = std::move(sets);
    return props;
  }
  // Looks the object up by name across the scene, so leftovers from an earlier case would count as
  // shown.
  static bool Shown(const char* name) { return GameObject::Find(name) != nullptr; }
};

TEST_F(EventPropsTest, PropsFollowTheirQuestsDatesAndWinsAndTheSetsHideWhatTheyReplace) {
  struct Case {
    const char* day;  // dd.mm of 2025, the menu's visit
    bool won;
    bool wonProp, setProp, plantShown;
  };
  for (const Case& c : std::vector<Case>{
           // A win is kept in the record, so the unwon case comes first.
           {"26.10", false, false, false, true},  // within its dates, not won
           {"26.10", true, true, false, true},    // won within its dates
           {"10.11", true, false, false, true},   // won, its dates passed
       }) {
    SCOPED_TRACE(c.day);
    // Goes back to October for each case, because the quest has to be built and won within its
    // dates before the clock moves to the day of the visit.
    engine::Clock::SetNow(DateTime(2025, 10, 26, 12, 0, 0));
    BuildSeason();
    if (c.won) Win(1);
    // stoi stops at the dot, so "26.10" gives day 26, and the text from the fourth character on
    // gives month 10.
    engine::Clock::SetNow(
        DateTime(2025, std::stoi(std::string(c.day).substr(3)), std::stoi(c.day), 12, 0, 0));
    GameObject* plant = GameObject::Create("Plant");
    // This set belongs to quest 3, which starts on 15.12. Both visit days lie before that, so in
    // all three cases its props stay away and the plant stays visible.
    PropsManager::EventPropsData christmas{3, {"Props/B", "Props/Missing", "Props/C"}, {plant}};
    PropsManager* props = Props({{1, "Props/A"}}, {christmas});
    props->SpawnProps();
    EXPECT_EQ(Shown("Props/A"), c.wonProp);
    EXPECT_EQ(Shown("Props/B"), c.setProp);
    EXPECT_EQ(plant->activeSelf(), c.plantShown);
    // Clears the scene between cases at once and not at the end of the frame, since the next case
    // looks up the same names straight away.
    for (const char* name : {"Props/A", "Props/B", "Props/C", "Plant", "PropsManager"})
      if (GameObject* go = GameObject::Find(name)) engine::DestroyImmediate(go);
  }
}

TEST_F(EventPropsTest, AChristmasSetShowsWhetherOrNotItsQuestIsWonAndUnknownQuestsAreSkipped) {
  // 20.12 lies within the Christmas dates and after Halloween has ended. Nobody wins quest 3 here,
  // so the set has to appear on its dates alone.
  engine::Clock::SetNow(DateTime(2025, 12, 20, 12, 0, 0));
  BuildSeason();
  GameObject* plant = GameObject::Create("Plant");
  // The missing path sits between two good ones, so C proves that loading goes on after it. The
  // empty entry in the hide list must be passed over as well.
  PropsManager::EventPropsData christmas{3, {"Props/B", "Props/Missing", "Props/C"}, {plant, {}}};
  PropsManager::EventPropsData unknown{42, {"Props/A"}, {}};
  Props({{42, "Props/A"}}, {unknown, christmas})->SpawnProps();
  EXPECT_TRUE(Shown("Props/B"));
  EXPECT_TRUE(Shown("Props/C")) << "a path that loads nothing is passed over";
  EXPECT_FALSE(plant->activeSelf());
  EXPECT_FALSE(Shown("Props/A")) << "quest 42 is in no catalogue";
  // Quest 42 stands once in the won list and once in the event sets, and each list reports it,
  // which makes two messages.
  EXPECT_EQ(log().Count("[PropsManager] Quest 42 is not in the quest catalogue: its props are skipped"), 2u);
}

TEST_F(EventPropsTest, NothingSpawnsWithoutAQuestModelOrASourceRecord) {
  // No quest model has been built yet, so the first spawn has no dates or wins to go by.
  PropsManager* props = Props({{1, "Props/A"}}, {{1, {"Props/B"}, {}}});
  props->SpawnProps();
  EXPECT_FALSE(Shown("Props/B"));
  BuildSeason();
  // Now the model exists and quest 1 is within its dates, so the missing source record is the one
  // thing left that stops the set.
  props->_sourceData.reset();
  props->SpawnProps();
  EXPECT_FALSE(Shown("Props/B"));
}

TEST_F(EventPropsTest, TheAsynchronousSpawnLoadsOneAfterAnotherAndOnlyTheFirstSetInItsDates) {
  BuildSeason();
  // Props/A belongs to the won list and needs the win; the two sets need just the dates.
  Win(1);
  // Both sets name quest 1, which is in its dates: only the first is made.
  PropsManager* props = Props({{1, "Props/A"}}, {{1, {"Props/B"}, {}}, {1, {"Props/C"}, {}}});
  engine::StartCoroutine(*props, props->AsyncSpawnProps());
  EXPECT_FALSE(Shown("Props/A")) << "a load completes in a later frame";
  // Ten frames leave room for A and B to load one after the other, and for C to show up if the
  // second set were wrongly taken.
  Frames(10);
  EXPECT_TRUE(Shown("Props/A"));
  EXPECT_TRUE(Shown("Props/B"));
  EXPECT_FALSE(Shown("Props/C"));
}

// ---- the event button ----

class EventButtonTest : public EventPropsTest {
 protected:
  // Runs after the base constructor, so the clock, rewards and prop templates are already in
  // place. It registers the event templates and links the controller to the place where the button
  // goes.
  EventButtonTest() {
    EventMenuObjects::RegisterTemplates();
    position = engine::ui::CreateUIObject("Position")->AddComponent<DevOpsEventButtonPosition>();
    position->eventMainMenuData = std::make_shared<EventMainMenuData>();
    // Maps quest IDs to button templates. Record 4 names a path without a template on purpose,
    // which separates "no record" from "a record that cannot be loaded".
    position->eventMainMenuData->ButtonDatas = {{1, EventMenuObjects::ButtonPath(EventPopUp::E36)},
                                                {2, EventMenuObjects::ButtonPath(EventPopUp::Lexus)},
                                                {3, EventMenuObjects::ButtonPath(EventPopUp::Porsche911)},
                                                {4, "UI/Event/NoSuchButton"}};
    controller = GameObject::Create("MenuDevOpsController")->AddComponent<MenuDevOpsController>();
    controller->_devOpsEventButtonPosition = position;
  }
  // Empties the registry, so no service registered by a test is carried into the next one.
  ~EventButtonTest() override { ServiceLocator::Clear(); }

  // Reads the kind from the placed button and gives None when there is no button, so a test can
  // check both with one comparison.
  EventPopUp ShownKind() const {
    const EventMainMenuButton* button = position->EventMainMenuButton();
    return button != nullptr ? button->_eventPopUpType : EventPopUp::None;
  }

  DevOpsEventButtonPosition* position = nullptr;
  MenuDevOpsController* controller = nullptr;
};

TEST_F(EventButtonTest, TheFirstActiveQuestWithARecordPlacesItsButtonOnce) {
  // SakuraSpirit (2) lies ahead and is not made; of Halloween (1) and an entry of the
  // same dates (4, whose template is missing) the list's first decides.
  Build({Entry(1, QuestType::Halloween, 2, "20.10.2025", "03.11.2025"),
         Entry(2, QuestType::SakuraSpirit, 2, "01.04.2026", "15.04.2026"),
         Entry(4, QuestType::ChristmasTree, 2, "20.10.2025", "03.11.2025")});
  // Quests 1 and 4 are both running on 26.10. Quest 1 comes first in the list, so its record gives
  // the E36 button and the missing template of quest 4 plays no part.
  controller->Init();
  EXPECT_EQ(ShownKind(), EventPopUp::E36);
  const EventMainMenuButton* first = position->EventMainMenuButton();
  EXPECT_EQ(first->transform()->parent(), position->transform());
  EXPECT_EQ(first->gameObject()->name(), "EventMainMenuButton");
  controller->Init();
  EXPECT_EQ(position->EventMainMenuButton(), first) << "a placed button blocks later calls";
  EXPECT_EQ(position->transform()->childCount(), 1u);

  // Removal finishes with the frame, so the child count is read after a tick.
  position->SetReset();
  Tick();
  EXPECT_EQ(position->EventMainMenuButton(), nullptr);
  EXPECT_EQ(position->transform()->childCount(), 0u);
}

TEST_F(EventButtonTest, WithTheWeeklyEventsOnOrNoRecordTheMenuHasNoButton) {
  TleService tle;
  tle.TleRemoteData = TleRemoteData{};
  tle.TleRemoteData->IsEnable = true;
  // The registry is given the address of a local object, so the service must stay alive for as
  // long as it is registered.
  ServiceLocator::Register<TleService>(&tle);
  BuildSeason();  // the rebuild's Init is refused too
  controller->Init();
  EXPECT_EQ(ShownKind(), EventPopUp::None);
  tle.TleRemoteData->IsEnable = false;
  // With the weekly events off, Init is called with a quest ID directly, which tests the record
  // lookup apart from the choice of the active quest.
  position->Init(7);
  EXPECT_EQ(ShownKind(), EventPopUp::None) << "no record for quest 7";
  position->Init(4);
  EXPECT_EQ(ShownKind(), EventPopUp::None) << "a record whose template is missing";
  EXPECT_EQ(log().Count("[DevOpsEventButtonPosition] No button template 'UI/Event/NoSuchButton'"), 1u);
  // The two failed attempts must not block the place: a valid quest still gets its button
  // afterwards.
  position->Init(1);
  EXPECT_EQ(ShownKind(), EventPopUp::E36);
  // The service dies when this body ends, before the fixture's destructor runs, so it is taken out
  // of the registry here.
  ServiceLocator::Clear();
}

TEST_F(EventButtonTest, AQuestRebuildReplacesTheButtonByTheNewActiveQuests) {
  BuildSeason();
  controller->Init();
  ASSERT_EQ(ShownKind(), EventPopUp::E36);
  // Moves the date past Halloween and into Christmas, so the rebuilt model has quest 3 running,
  // and its record names the Porsche911 button.
  engine::Clock::SetNow(DateTime(2025, 12, 20, 12, 0, 0));
  BuildSeason();  // raises the rebuild
  // Checked before any tick: the new button is in place at once, while the old one remains a child
  // until the frame ends.
  EXPECT_EQ(ShownKind(), EventPopUp::Porsche911);
  Tick();
  EXPECT_EQ(position->transform()->childCount(), 1u) << "the old button went at the frame's end";

  // Back in October a listening controller would switch to E36, so an unchanged Porsche911 shows
  // that the rebuild was not heard.
  controller->gameObject()->SetActive(false);
  engine::Clock::SetNow(DateTime(2025, 10, 26, 12, 0, 0));
  BuildSeason();
  EXPECT_EQ(ShownKind(), EventPopUp::Porsche911) << "an inactive controller hears no rebuild";
}

TEST_F(EventButtonTest, TheButtonListensToItsOwnButtonUntilItGoes) {
  GameObject* made =
      engine::Instantiate(*engine::Resources::LoadTemplate(EventMenuObjects::ButtonPath(EventPopUp::Lexus)));
  auto* button = made->GetComponent<engine::ui::Button>();
  ASSERT_NE(button, nullptr);
  // The component has found the Button on its own object and added exactly one listener.
  EXPECT_EQ(button->onClick.runtimeListenerCount(), 1u);
  // No pop-up manager in the scene: the click opens nothing and does not fail.
  button->onClick.Invoke();
  // Removes only the component. The Button lives on, so its count shows whether the listener was
  // taken off.
  engine::DestroyImmediate(made->GetComponent<EventMainMenuButton>());
  EXPECT_EQ(button->onClick.runtimeListenerCount(), 0u);

  // A button set in advance is wired by the screen, not by the component.
  auto* preset = engine::ui::CreateUIObject("Preset");
  auto* own = preset->AddComponent<engine::ui::Button>();
  // The batch lets the button field be filled before the component wakes. Assigned later, the
  // field would be empty at that moment and the component would wire itself as above.
  engine::World& world = app().world();
  world.BeginConstruction();
  auto* event = preset->AddComponent<EventMainMenuButton>();
  event->button = own;
  world.EndConstruction();
  EXPECT_EQ(own->onClick.runtimeListenerCount(), 0u);
}

TEST_F(EventButtonTest, AClickOpensItsKindsPopUpTheChosenVariantOrNothing) {
  for (const char* name : {"PopUps/Test_1", "PopUps/Test_2"})
    engine::Resources::RegisterTemplate(name, [name] { return GameObject::Create(name); });
  // Only E36 gets pop-up data, with two variants, so a Lexus button has nothing to open.
  PopUpData halloween;
  halloween.PopUp = EventPopUp::E36;
  halloween.PopUpGroup.popUpVariants = {{"PopUps/Test_1", PopUpType::EventScene},
                                        {"PopUps/Test_2", PopUpType::EventScene}};
  engine::World& world = app().world();
  // The settings are filled inside the batch, so they are present when the manager wakes.
  world.BeginConstruction();
  auto* manager = GameObject::Create("PopUpManager")->AddComponent<PopUpManager>();
  manager->settings.PopUps = {halloween};
  world.EndConstruction();

  struct Case {
    EventPopUp kind;
    bool byIndex;
    int index;
    const char* shown;  // the live pop-up's name, or none
  };
  // Index 1 opens the second variant and 0 the first, while 2 lies past the end and opens nothing.
  // Lexus has no data and opens nothing either. Without an index, either E36 variant is
  // acceptable, hence "any".
  for (const Case& c : std::vector<Case>{{EventPopUp::E36, true, 1, "PopUps/Test_2"},
                                         {EventPopUp::E36, true, 0, "PopUps/Test_1"},
                                         {EventPopUp::E36, true, 2, nullptr},
                                         {EventPopUp::Lexus, false, 0, nullptr},
                                         {EventPopUp::E36, false, 0, "any"}}) {
    // Closes the previous case's pop-up and lets a frame pass, so a pop-up found later must come
    // from this case's click.
    manager->HidePopUp();
    Tick();
    GameObject* made = engine::Instantiate(
        *engine::Resources::LoadTemplate(EventMenuObjects::ButtonPath(EventPopUp::Lexus)));
    auto* event = made->GetComponent<EventMainMenuButton>();
    // All cases start from the Lexus template, so the fields overwritten here decide what opens,
    // not the template.
    event->_eventPopUpType = c.kind;
    event->_needShowByIndex = c.byIndex;
    event->_eventPopUpIndex = c.index;
    made->GetComponent<engine::ui::Button>()->onClick.Invoke();
    const GameObject* live = manager->popUpObject.Get();
    if (c.shown == nullptr) {
      EXPECT_EQ(live, nullptr) << c.index;
    } else {
      ASSERT_NE(live, nullptr) << c.index;
      if (std::string(c.shown) != "any") {
        EXPECT_EQ(live->name(), c.shown);
      }
    }
    // The test never assigns the manager, so the button must have looked it up, even in the cases
    // that open nothing.
    EXPECT_EQ(event->popUpManager.Get(), manager) << "found in the scene";
    engine::DestroyImmediate(made);
  }
}

}  // namespace
}  // namespace tarn
