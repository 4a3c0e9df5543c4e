// The room's pick-ups and the running quests: collecting advances the room's quest
// through the quest bus, and the result panel replays that gain from the progress it
// read when the room was prepared.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/device/Clock.h"
#include "engine/render/Animator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/events/room/EventGameOverVariant.h"
#include "game/events/room/EventItemSpawner.h"
#include "game/events/room/EventRoomTemplates.h"
#include "game/events/room/QuestItemView.h"
#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/Quest.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;

// Sets the flag once the inner task has finished, so Run can poll for it. The flag belongs to the
// caller and has to outlive the coroutine.
engine::Task<> AwaitAndFlag(engine::Task<> inner, bool& done) {
  co_await std::move(inner);
  done = true;
}

class EventRoomQuestTest : public test::AppFixture {
 protected:
  EventRoomQuestTest() {
    // The day lies between the start and end dates given to the quests below, 20 October and 3
    // November, so they count as running. It is set before a test creates any quest.
    engine::Clock::SetNow(engine::DateTime(2025, 10, 26, 12, 0, 0));
    EventRoomTemplates::RegisterTemplates();
  }

  bool Run(engine::Task<> routine) {
    bool done = false;
    // Any component would do as the host; the coroutine just needs one to run on.
    auto* host = GameObject::Create("Host")->AddComponent<EventItemSpawnPoint>();
    engine::StartCoroutine(*host, AwaitAndFlag(std::move(routine), done));
    for (int i = 0; i < 100 && !done; ++i) Tick();
    return done;
  }

  // A road piece with `points` pumpkins, spawned as the event modes spawn.
  EventItemSpawner* Road(int points) {
    GameObject* piece = GameObject::Create("RoadPiece");
    auto* spawner = piece->AddComponent<EventItemSpawner>();
    for (int i = 0; i < points; ++i) {
      GameObject* point = GameObject::Create("Point");
      point->transform()->SetParent(piece->transform(), false);
      point->transform()->SetLocalPosition({0.0f, 0.8f, 15.0f * static_cast<float>(i)});
      spawner->_availableSpawnPoints.emplace_back(point->AddComponent<EventItemSpawnPoint>());
    }
    // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(Run(spawner->Init({{EventRoomTemplates::ItemPath(BonusType::Pumpkin), 1.0f}})));
    return spawner;
  }
};

TEST_F(EventRoomQuestTest, PickUpsAdvanceTheRoomsQuestAndThePanelReplaysTheGain) {
  GameContext* context = GameContext::Create();
  ASSERT_NE(context, nullptr);
  Tick();
  DailyQuestConfigSE halloween;
  halloween.ID = 1;
  halloween.GoalProgress = 10;
  halloween.startDate = "20.10.2025";
  halloween.endDate = "03.11.2025";
  halloween.rewardID = 5;
  halloween.BonusType = BonusType::Pumpkin;
  halloween.QuestType = QuestType::Halloween;
  // Copied so that dates, goal and reward are identical. The Christmas quest is therefore running
  // too, and only its different kind can keep pumpkins from advancing it.
  DailyQuestConfigSE christmas = halloween;
  christmas.ID = 3;
  christmas.BonusType = BonusType::ChristmasMain;
  christmas.QuestType = QuestType::ChristmasMain;
  context->InitializeDailyQuests(DailyQuestConfigCatalogSE{{halloween, christmas}});
  DailyQuestModel* model = GameContext::DailyQuestModel();
  ASSERT_NE(model, nullptr);
  Quest* quest = model->QuestManager().GetQuest(1);
  ASSERT_NE(quest, nullptr);
  // With an argument CurrentScore writes the score, without one it reads it. Starting at 2 makes
  // progress from before the run distinguishable from the run's own gain.
  quest->Progress().CurrentScore(2);

  // The room of quest 1: its panel is made when the room is prepared.
  AdditionalParamsService::SetOldTLEID(1);
  auto* controller = GameObject::Create("GameOver")->AddComponent<EventGameOverPanelController>();
  controller->parent = engine::ui::CreateUIObject("Hud")->transform();
  ASSERT_TRUE(Run(controller->Init(std::string(EventRoomTemplates::GameOverPath))));
  EventGameOverVariant* panel = controller->gameOverVariant.Get();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->MainQuestID, 1);
  EXPECT_EQ(panel->currentCountInSave, 2);
  EXPECT_EQ(panel->needCollectCount, 10);

  // A quest widget made before the run replays the gain once.
  app().world().BeginConstruction();
  GameObject* widgetObject = engine::ui::CreateUIObject("QuestItem");
  auto* widget = widgetObject->AddComponent<QuestItemView>();
  widget->QuestId = 1;
  widget->ItemCountText =
      engine::ui::AddUIChild(widgetObject->GetComponent<engine::ui::RectTransform>(), "Count")
          ->gameObject()
          ->AddComponent<engine::ui::Text>();
  app().world().EndConstruction();
  EXPECT_EQ(widget->ItemCountText->text(), "2/10");

  EventItemSpawner* road = Road(3);
  // No call to the quest is made here; the pick-up events alone have to reach it. Three pumpkins
  // take it from 2 to 5.
  for (const engine::Ref<PickUpItem>& item : road->SpawnItems()) item->OnPickUp.Invoke(item.Get());
  quest = model->QuestManager().GetQuest(1);
  ASSERT_NE(quest, nullptr);
  EXPECT_EQ(quest->Progress().CurrentScore(), 5) << "2 + the room's 3";
  EXPECT_EQ(model->QuestManager().GetQuest(3)->Progress().CurrentScore(), 0) << "not a Christmas bonus";

  // The panel must count from the 2 it read at preparation: 2 + 3 = 5. Had it read the quest again
  // now, it would start from 5 and end at 8/10.
  controller->CreateGameOverPanel(road->CollectedCount());
  Seconds(3.0f);
  EXPECT_EQ(panel->_itemCountText->text(), "5/10");
  EXPECT_FALSE(panel->_animation->GetBool("IsComplete"));

  // The widget also keeps the score from when it was made, and the gain it replays is the
  // difference to the present one, 5 - 2 = 3.
  EXPECT_EQ(widget->InSaves(), 2);
  widget->Animate();
  Seconds(2.0f);
  EXPECT_EQ(widget->Collected(), 3);
  EXPECT_EQ(widget->ItemCountText->text(), "5/10");
  // A text the widget would never write itself: if a second Animate did anything, it would be
  // overwritten.
  widget->ItemCountText->SetText("unchanged");
  widget->Animate();
  Seconds(2.0f);
  EXPECT_EQ(widget->ItemCountText->text(), "unchanged") << "a widget animates once";
}

}  // namespace
}  // namespace tarn
