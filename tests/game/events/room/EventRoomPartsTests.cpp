// The event room's set-up pieces, HUD and result panel: the countdown, the counter over
// the road pieces, the road dressing, the HUD offset, the way in from the menu, the room
// records and the panel's count-up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/events/room/EventDataSettings.h"
#include "game/events/room/EventGameOverVariant.h"
#include "game/events/room/EventHudBelowTopPanel.h"
#include "game/events/room/EventRoomTemplates.h"
#include "game/events/room/EventTimer.h"
#include "game/events/room/EventVisibleObjects.h"
#include "game/events/room/EventtemsCollectorManager.h"
#include "game/events/room/SwitchToScene.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;

// Turns the end of a task into a flag that a plain loop can poll. The task is taken by value, so
// the coroutine frame owns it; the flag is a reference to the caller's variable, which has to
// outlive the coroutine.
engine::Task<> AwaitAndFlag(engine::Task<> inner, bool& done) {
  co_await std::move(inner);
  done = true;
}

class EventRoomPartsTest : public test::AppFixture {
 protected:
  // Registered in the constructor so that the paths the tests hand to Init can be resolved before
  // a test body runs.
  EventRoomPartsTest() { EventRoomTemplates::RegisterTemplates(); }

  // Runs a routine on a helper object until it ends; false when it never did.
  bool Run(engine::Task<> routine) {
    bool done = false;
    // The host only lends the coroutine a component to run on; what that component does plays no
    // part in the result.
    auto* host = GameObject::Create("Host")->AddComponent<EventHudBelowTopPanel>();
    engine::StartCoroutine(*host, AwaitAndFlag(std::move(routine), done));
    // The limit of 100 ticks makes a stuck routine return false, which the tests assert on,
    // instead of looping for ever.
    for (int i = 0; i < 100 && !done; ++i) Tick();
    return done;
  }
};

TEST_F(EventRoomPartsTest, TheTimerShowsMinutesAndSeconds) {
  // Fractions are cut off, not rounded: 75.8 gives 75 whole seconds, so 1 minute and 15 seconds,
  // and 59.99 stays at 00:59. A time slightly below zero, as the last frame can leave, shows
  // 00:00.
  const std::vector<std::pair<float, std::string>> cases = {{75.8f, "01:15"},  {59.99f, "00:59"},
                                                            {600.0f, "10:00"}, {90.0f, "01:30"},
                                                            {-0.1f, "00:00"},  {0.0f, "00:00"}};
  for (const auto& [time, text] : cases) EXPECT_EQ(TimerViewer::Format(time), text) << time;
}

TEST_F(EventRoomPartsTest, TheTimeEndIsRaisedOnceAndNotAfterAStop) {
  GameObject* hud = engine::ui::CreateUIObject("Hud");
  auto* timer = GameObject::Create("EventTimer")->AddComponent<EventTimer>();
  timer->_parent = hud->transform();
  // One frame lets the component start, after which it must have switched itself off until Init
  // gives it a duration.
  Tick();
  EXPECT_FALSE(timer->enabled()) << "idle until Init";
  int ends = 0;
  // The subscription precedes Init, because the 0.2 s may already be running down while Run is
  // still ticking.
  auto sub = timer->OnTimeEnd.Subscribe([&] { ++ends; });
  ASSERT_TRUE(Run(timer->Init(0.2f, std::string(EventRoomTemplates::TimerPath))));
  ASSERT_NE(timer->_timerView.Get(), nullptr);
  EXPECT_NE(timer->_timerView->GetComponent<EventHudBelowTopPanel>(), nullptr);
  // Run() spent a frame or two; one long frame takes the rest below zero.
  Tick(0.3f);
  EXPECT_EQ(ends, 1);
  // The 0.3 s frame is longer than the whole 0.2 s countdown, so the remaining time overshoots
  // zero, yet the text must not go negative.
  EXPECT_EQ(timer->_timerView->_text->text(), "00:00");
  Frames(10);
  EXPECT_EQ(ends, 1) << "later frames raise nothing";

  auto* stopped = GameObject::Create("EventTimer")->AddComponent<EventTimer>();
  stopped->_parent = hud->transform();
  // The second timer raises into the same counter, so a stray end would push it from 1 to 2. Two
  // seconds are waited against a length of one, enough for an unstopped timer to run out.
  auto stoppedSub = stopped->OnTimeEnd.Subscribe([&] { ++ends; });
  ASSERT_TRUE(Run(stopped->Init(1.0f, std::string(EventRoomTemplates::TimerPath))));
  stopped->Stop();
  Seconds(2.0f);
  EXPECT_EQ(ends, 1) << "a stop raises nothing";
}

TEST_F(EventRoomPartsTest, TheCounterSumsTheLiveSpawners) {
  // A road piece with `points` collectibles, all picked up.
  auto road = [&](int points) {
    GameObject* piece = GameObject::Create("RoadPiece");
    auto* spawner = piece->AddComponent<EventItemSpawner>();
    for (int i = 0; i < points; ++i) {
      GameObject* point = GameObject::Create("Point");
      point->transform()->SetParent(piece->transform(), false);
      // The points lie 15 m apart along the piece, so a road of three has them at 0, 15 and 30.
      point->transform()->SetLocalPosition({0.0f, 0.8f, 15.0f * static_cast<float>(i)});
      spawner->_availableSpawnPoints.emplace_back(point->AddComponent<EventItemSpawnPoint>());
    }
    // EXPECT is used because the lambda returns a pointer, and gtest's ASSERT macros can only be
    // used where the function returns void. Pumpkins are the only kind offered.
    EXPECT_TRUE(Run(spawner->Init({{EventRoomTemplates::ItemPath(BonusType::Pumpkin), 1.0f}})));
    return spawner;
  };
  auto collect = [](EventItemSpawner* spawner) {
    // The event is raised with the item itself as its argument, which is how listeners learn what
    // was picked up.
    for (const engine::Ref<PickUpItem>& item : spawner->SpawnItems()) item->OnPickUp.Invoke(item.Get());
  };
  EventItemSpawner* first = road(3);
  EventItemSpawner* second = road(4);
  GameObject* hud = engine::ui::CreateUIObject("Hud");
  auto* counter = GameObject::Create("Counter")->AddComponent<EventtemsCollectorManager>();
  counter->_prefab = hud->transform();
  ASSERT_TRUE(Run(
      counter->Init({first, second}, std::string(EventRoomTemplates::CounterPath), "Pumpkins_Collected")));
  EventItemCollectViewer* view = counter->_eventItemCollectViewer.Get();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->_collectedCount->text(), "0");
  EXPECT_EQ(view->_collectItemName->key(), "Pumpkins_Collected");
  EXPECT_NE(view->GetComponent<EventHudBelowTopPanel>(), nullptr);

  // Three from the first piece and four from the second make 7, though the counter belongs to
  // neither of them.
  collect(first);
  collect(second);
  EXPECT_EQ(view->_collectedCount->text(), "7");
  engine::Destroy(second->gameObject());
  // The tick lets the destruction take effect before the next pick-up is counted.
  Tick();
  // Raising the first item's event again adds one and refreshes the text. The first piece now
  // stands at 3 + 1 = 4; a counter that still included the destroyed piece would show 8.
  first->SpawnItems().front()->OnPickUp.Invoke(first->SpawnItems().front().Get());
  EXPECT_EQ(view->_collectedCount->text(), "4") << "the destroyed piece no longer counts";
}

TEST_F(EventRoomPartsTest, TheHudOffsetMovesAViewOnceAndLeavesOtherObjectsAlone) {
  GameObject* view = engine::ui::CreateUIObject("View");
  auto* rect = view->GetComponent<engine::ui::RectTransform>();
  rect->SetAnchoredPosition({10.0f, 20.0f});
  EventHudBelowTopPanel::Attach(rect);
  // The second call is the point of the test: the offset must be subtracted from y once, not
  // twice, while x stays at 10.
  EventHudBelowTopPanel::Attach(rect);
  EXPECT_EQ(rect->anchoredPosition(), glm::vec2(10.0f, 20.0f - EventHudBelowTopPanel::OffsetY));
  GameObject* plain = GameObject::Create("Plain");
  plain->transform()->SetLocalPosition({1.0f, 2.0f, 3.0f});
  // This object has no RectTransform, so it is not a UI view and has to keep its position in the
  // world.
  EventHudBelowTopPanel::Attach(plain->transform());
  EXPECT_EQ(plain->transform()->localPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
  // A null transform must be tolerated; the check is simply that the call returns.
  EventHudBelowTopPanel::Attach(nullptr);
}

TEST_F(EventRoomPartsTest, TheRoadDressingHidesTheQuestsObjectsAndAddsDecorations) {
  GameObject* piece = GameObject::Create("RoadPiece");
  auto* objects = piece->AddComponent<EventVisibleObjects>();
  GameObject* sign = GameObject::Create("Sign");
  GameObject* tree = GameObject::Create("Tree");
  // Two entries share one quest type to show which of them wins, and the first also holds an empty
  // reference, which the hiding has to step over.
  objects->_offObjects = {{QuestType::Halloween, {sign, engine::Ref<GameObject>()}},
                          {QuestType::Halloween, {tree}}};
  const std::vector<std::string> decorations = {EventRoomTemplates::DecorationPath(QuestType::Halloween),
                                                EventRoomTemplates::DecorationPath(QuestType::SakuraSpirit)};
  // Hiding and decorating are independent: SakuraSpirit has no entry here, so the sign stays
  // visible, but both decorations are still created.
  ASSERT_TRUE(Run(objects->Init(decorations, QuestType::SakuraSpirit)));
  EXPECT_TRUE(sign->activeSelf()) << "no entry for that quest type: nothing hidden";
  ASSERT_EQ(objects->_gameObjects.size(), 2u) << "the decorations still come";
  EXPECT_EQ(objects->_gameObjects[0]->transform()->parent(), piece->transform());

  // Now there are no decorations and a type that does match. The search stops at the first
  // Halloween entry, so the tree in the second stays active.
  ASSERT_TRUE(Run(objects->Init({}, QuestType::Halloween)));
  EXPECT_FALSE(sign->activeSelf());
  EXPECT_TRUE(tree->activeSelf()) << "only the first matching entry";
}

TEST_F(EventRoomPartsTest, TheMenuRecordsTheQuestAndChangesOnlyTheModeWithoutARoom) {
  // The key is stored before the component exists, so its removal can only come from the component
  // starting up.
  engine::PlayerPrefs::SetInt("EventScene", 1);
  auto* rooms = GameObject::Create("SwitchToScene")->AddComponent<SwitchToScene>();
  // The only room is for quest 1 and the CLS pop-up, so the request below for quest 3 and Lexus
  // matches neither part of it.
  rooms->eventRoomSettings = {{{1}, EventPopUp::CLS, TraceName::Night}};
  Tick();
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("EventScene")) << "the old key goes at start";
  // Starting from Offline makes the switch to TLE visible. The mode and the quest id are recorded
  // even when no room fits the request.
  AdditionalParamsService::SetMode(ModeType::Offline);
  rooms->SetQuestId(3);
  rooms->CreateEventRoom(EventPopUp::Lexus);
  EXPECT_EQ(AdditionalParamsService::OldTLEID(), 3);
  EXPECT_EQ(AdditionalParamsService::CurrentMode(), ModeType::TLE);
}

// The authored rooms: one per quest 1-5, each item kind a collectible of that kind.
TEST_F(EventRoomPartsTest, EveryQuestHasARoomWhoseItemsAreCollectibles) {
  const std::shared_ptr<EventDataSettings> settings = EventDataSettings::Load();
  ASSERT_NE(settings, nullptr);
  for (int quest = 1; quest <= 5; ++quest) {
    const EventGameSettings* room = settings->GetSettingsByEventType(quest);
    ASSERT_NE(room, nullptr) << quest;
    EXPECT_EQ(room->TimeInRace, 90.0f);
    EXPECT_EQ(room->EventGameOverVariantPath, "UI/Event/GameOver");
    EXPECT_EQ(room->TimerViewerPath, "UI/Event/Timer");
    EXPECT_EQ(room->EventItemCollectViewerPath, "UI/Event/Counter");
    // An empty list would let the loop below pass without checking an item.
    ASSERT_FALSE(room->PickUpItemsData.empty()) << quest;
    for (const ItemSpawnData& kind : room->PickUpItemsData) {
      const engine::Template* prefab = engine::Resources::LoadTemplate(kind.PrefabPath);
      ASSERT_NE(prefab, nullptr) << kind.PrefabPath;
      // The collectible is checked on an instance, since the template itself is only the recipe.
      // Its bonus type has to equal the room's, or picking it up would not count for the quest the
      // room belongs to.
      GameObject* go = engine::Instantiate(*prefab);
      ASSERT_NE(go->GetComponent<PickUpItem>(), nullptr) << kind.PrefabPath;
      EXPECT_EQ(go->GetComponent<PickUpItem>()->BonusType(), room->BonusType) << kind.PrefabPath;
    }
    for (const std::string& path : room->InteractiveObjectsPath)
      EXPECT_NE(engine::Resources::LoadTemplate(path), nullptr) << path;
  }
  EXPECT_EQ(settings->GetSettingsByEventType(1)->CarKey, "CLS63Premium");
  // An id past the last quest gives null and not some default room, so callers have to check the
  // result.
  EXPECT_EQ(settings->GetSettingsByEventType(6), nullptr);
}

TEST_F(EventRoomPartsTest, TheCountUpStepsTowardsTheGoal) {
  using Steps = std::vector<QuestCountStep>;
  // The arguments are the count before the run, the amount collected and the goal. From 7 with 5
  // collected only three steps fit below the goal; the surplus two are dropped, and the flag is
  // set on the step that reaches 10.
  EXPECT_EQ(QuestCountUpSteps(7, 5, 10), (Steps{{"8/10", false}, {"9/10", false}, {"10/10", true}}));
  EXPECT_EQ(QuestCountUpSteps(10, 3, 10), Steps{}) << "already complete: nothing more";
  EXPECT_EQ(QuestCountUpSteps(4, 0, 10), Steps{});
  // Short of the goal there is one step for each item collected, and none of them carries the
  // completion flag.
  EXPECT_EQ(QuestCountUpSteps(2, 3, 10), (Steps{{"3/10", false}, {"4/10", false}, {"5/10", false}}));
}

// 7 of 10 before the run and 5 collected: 7/10, then 8/10 and 9/10 with a pause after
// each, then 10/10 with the completion flag.
TEST_F(EventRoomPartsTest, TheResultPanelCountsUpToTheGoalAndPlaysTheCompletion) {
  GameObject* parent = engine::ui::CreateUIObject("Hud");
  auto* controller = GameObject::Create("GameOver")->AddComponent<EventGameOverPanelController>();
  controller->parent = parent->transform();
  ASSERT_TRUE(Run(controller->Init(std::string(EventRoomTemplates::GameOverPath))));
  EventGameOverVariant* panel = controller->gameOverVariant.Get();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->ButtonsUsable()) << "hidden until the end";
  // Both counts are written by hand after Init and before the panel is shown, because showing it
  // starts the count-up from them.
  panel->currentCountInSave = 7;
  panel->needCollectCount = 10;

  std::vector<std::string> shown;
  // A text is stored only when it differs from the last one, so the list holds the sequence of
  // values shown and not one entry per frame.
  auto record = [&] {
    const std::string& text = panel->_itemCountText->text();
    if (shown.empty() || shown.back() != text) shown.push_back(text);
  };
  controller->CreateGameOverPanel(5);
  controller->CreateGameOverPanel(9);  // a second end: ignored
  EXPECT_TRUE(panel->ButtonsUsable());
  // The amount comes from the first call; had the second been taken, this would be 9.
  EXPECT_EQ(panel->needAddCount, 5);
  // Sampling before each tick catches the opening 7/10, and 0.05 s steps are fine enough to see
  // each value in turn. The 120 ticks cover 6 s, time for the whole count with its pauses.
  for (int i = 0; i < 120; ++i) {
    record();
    Tick(0.05f);
  }
  record();
  EXPECT_EQ(shown, (std::vector<std::string>{"7/10", "8/10", "9/10", "10/10"}));
  EXPECT_TRUE(panel->_animation->GetBool("IsComplete"));

  // Without the ad service nothing restarts; the button rests for 3 seconds either way.
  panel->OnRestartClick();
  EXPECT_FALSE(panel->_restart->interactable());
  // The two waits bracket the rest period: at 2.9 s the button is still off, at 3.1 s it is on
  // again.
  Seconds(2.9f);
  EXPECT_FALSE(panel->_restart->interactable());
  Seconds(0.2f);
  EXPECT_TRUE(panel->_restart->interactable());
}

TEST_F(EventRoomPartsTest, APanelAlreadyAtItsGoalPlaysNothingMore) {
  auto* controller = GameObject::Create("GameOver")->AddComponent<EventGameOverPanelController>();
  controller->parent = engine::ui::CreateUIObject("Hud")->transform();
  ASSERT_TRUE(Run(controller->Init(std::string(EventRoomTemplates::GameOverPath))));
  EventGameOverVariant* panel = controller->gameOverVariant.Get();
  ASSERT_NE(panel, nullptr);
  panel->currentCountInSave = 10;
  panel->needCollectCount = 10;
  // Three more were collected, but the saved count already equals the goal, so there are no steps
  // to play. The text stays at 10/10 and the completion flag, which belongs to reaching the goal,
  // is not raised a second time.
  controller->CreateGameOverPanel(3);
  Seconds(3.0f);
  EXPECT_EQ(panel->_itemCountText->text(), "10/10");
  EXPECT_FALSE(panel->_animation->GetBool("IsComplete"));
}

}  // namespace
}  // namespace tarn
