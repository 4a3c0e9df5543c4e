// The hunting duel in the straight maps' scenes: the disabled manager with its reward,
// bot table and screens, the bot and overlay templates, and a duel played once something
// initialises the manager.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/modes/career/CareerView.h"
#include "game/modes/career/MarkerController.h"
#include "game/modes/hunting/BotWings.h"
#include "game/modes/hunting/HuntingBot.h"
#include "game/modes/hunting/HuntingManager.h"
#include "game/modes/hunting/HuntingProgressModel.h"
#include "game/modes/hunting/HuntingSceneObjects.h"
#include "game/modes/hunting/HuntingScreens.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/traffic/ai/BotTemplateBuilder.h"
#include "game/vehicle/CarRoot.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/OfflineHighwayRun.h"

namespace tarn {
namespace {

// At this step one second is 50 ticks, so the 60 s allowed for the duel at the end come to about
// 3000 frames.
constexpr float kDt = 0.02f;
constexpr int kFree = 3;

// Every test here starts from an app prepared for an offline highway run with the career and
// hunting templates registered. Some tests then load a map and read the objects it holds, others
// instantiate a template directly with no map at all. The last one calls Initialize by hand, the
// step that the loaded maps are shown not to take.
class HuntingSceneTest : public test::AppFixture {
 protected:
  HuntingSceneTest() {
    test::PrepareOfflineHighwayRun(app(), kDt);
    // The career's templates are needed beside the duel's own, because the damage overlay's player
    // panel is checked against the career's row template.
    CareerView::RegisterTemplates();
    HuntingSceneObjects::RegisterTemplates();
  }
  // Returns null until the Linker holds a run handler and that handler has a player, so callers
  // let time pass after loading a map and then assert on the result.
  Tarn_PlayerHandler* Player() const {
    Tarn_GamePlayHandler* run = Linker::Instance()->Tarn_GamePlayHandler.Get();
    return run != nullptr ? run->Player() : nullptr;
  }
};

TEST_F(HuntingSceneTest, EveryStraightMapHoldsOneDisabledDuelAndTheCircleMapsNone) {
  for (const int scene : {kFree, 4, 5, 10}) {
    SCOPED_TRACE(scene);
    engine::SceneManager::LoadScene(scene);
    const auto managers = engine::FindObjectsOfType<HuntingManager>();
    // An assertion rather than an expectation, since front() on an empty list is undefined. It
    // leaves the whole test, so the maps after a failing one are not visited.
    ASSERT_EQ(managers.size(), 1u);
    const HuntingManager& manager = *managers.front();
    EXPECT_FALSE(manager._isEnabled);
    // The progress model does not exist before Initialize, so code that reads it must first know
    // that the duel was initialised.
    EXPECT_EQ(manager.huntingProgressModel, nullptr);
    EXPECT_TRUE(manager._enableInModes.empty());
    EXPECT_GE(manager._data.size(), 3u);
    ASSERT_TRUE(manager._huntingRewardsManager);
    EXPECT_EQ(manager._huntingRewardsManager->reward.Type, CurrencyType::Money);
    EXPECT_EQ(manager._huntingRewardsManager->reward.Count, 1000);
    EXPECT_TRUE(manager._mainUIRoot);
    // Its own table: every character's duel bot, none of the career's AI cars.
    for (const HuntingBotData& data : manager._data) {
      // The path is looked up through the manager's own table and compared with the builder's
      // path. Loading it as well catches a path that is spelled the same on both sides but has no
      // template registered under it.
      const std::string path = manager._pathData.GetPath(data.BotType);
      EXPECT_EQ(path, HuntingSceneObjects::BotPath(data.BotType));
      EXPECT_NE(engine::Resources::LoadTemplate(path), nullptr) << path;
    }
    const HuntingUIManager* screens = manager._huntingUIManager.Get();
    ASSERT_NE(screens, nullptr);
    ASSERT_TRUE(screens->_preHuntCanvasGroup);
    // Both screens are already in the map but fully transparent. The same holds for the finish
    // banner below, so nothing of the duel shows before it starts.
    EXPECT_FLOAT_EQ(screens->_preHuntCanvasGroup->alpha(), 0.0f);
    EXPECT_TRUE(screens->_preHuntSlider);
    ASSERT_TRUE(screens->_finishCanvasGroup);
    EXPECT_FLOAT_EQ(screens->_finishCanvasGroup->alpha(), 0.0f);
    ASSERT_TRUE(screens->_animator);
    // OnFinish raises one of these two flags by name, Win for a won duel and Lose for a lost one,
    // so the map's animator has to declare both.
    EXPECT_TRUE(screens->_animator->HasParameter("Win"));
    EXPECT_TRUE(screens->_animator->HasParameter("Lose"));
    ASSERT_EQ(screens->_huntUIVariants.size(), 2u);
    for (const HuntData& hunt : screens->_huntUIVariants)
      EXPECT_NE(engine::Resources::LoadTemplate(hunt.PathToPrefab), nullptr) << hunt.PathToPrefab;
  }
  // The circle maps are loaded in the same test after the straight ones, so this also shows that
  // no manager is carried over from the map before.
  for (const int circle : {6, 7, 8}) {
    engine::SceneManager::LoadScene(circle);
    EXPECT_TRUE(engine::FindObjectsOfType<HuntingManager>().empty()) << circle;
  }
}

TEST_F(HuntingSceneTest, UninitialisedTheDuelSendsNoBot) {
  engine::SceneManager::LoadScene(kFree);
  // Thirty seconds give a bot time to appear. The last test gets one on this same map after
  // calling Initialize, which is the only thing left out here.
  Seconds(30.0f);
  // Without a player the empty bot list would prove nothing, as the run itself might not have
  // started.
  ASSERT_NE(Player(), nullptr);
  EXPECT_TRUE(engine::FindObjectsOfType<HuntingBot>().empty());
  EXPECT_FALSE(engine::FindObjectOfType<HuntingManager>()->_isEnabled);
}

TEST_F(HuntingSceneTest, EveryDuelBotIsTheCareerCarWithTheHuntingDriver) {
  // The list of models drives the test, so a model added there needs a duel template under its
  // BotPath or this fails with its type in the trace.
  for (const BotCarModel& model : BotTemplateBuilder::Models()) {
    SCOPED_TRACE(static_cast<int>(model.Type));
    const engine::Template* source =
        engine::Resources::LoadTemplate(HuntingSceneObjects::BotPath(model.Type));
    ASSERT_NE(source, nullptr);
    engine::GameObject* car = engine::Instantiate(*source);
    const auto* bot = car->GetComponent<HuntingBot>();
    ASSERT_NE(bot, nullptr);
    // Compared by pointer: the driver must hold the body of this very car and not one that belongs
    // to another object.
    EXPECT_EQ(bot->rigid.Get(), car->GetComponent<engine::Rigidbody>());
    EXPECT_TRUE(bot->botCollider);
    EXPECT_EQ(bot->wheelColliders.size(), 4u);
    EXPECT_EQ(bot->wheelModels.size(), 4u);
    ASSERT_TRUE(bot->arrows);
    EXPECT_FALSE(bot->arrows->activeSelf()) << "shown once the bot waits";
    EXPECT_TRUE(bot->botIcon);
    EXPECT_TRUE(bot->canvas);
    // Wings are checked in both directions: a model with the flag must have the component, and one
    // without it must not.
    EXPECT_EQ(car->GetComponent<BotWings>() != nullptr, model.wings);
    // Each car is released at the end of its pass, so the cars do not pile up in the world while
    // the list is walked.
    engine::Destroy(car);
  }
}

TEST_F(HuntingSceneTest, TheOverlaysCarryEveryFieldTheirScreensFill) {
  // No map is loaded here, so every reference checked below has to come from the template itself
  // and cannot be filled in by a scene.
  engine::GameObject* damage =
      engine::Instantiate(*engine::Resources::LoadTemplate(HuntingSceneObjects::DamageHuntPath));
  const auto* view = damage->GetComponent<DamageHuntUIVariant>();
  ASSERT_NE(view, nullptr);
  EXPECT_NE(damage->GetComponent<engine::ui::Canvas>(), nullptr) << "drawn above the HUD";
  EXPECT_TRUE(view->MarkerController);
  EXPECT_TRUE(view->MarkerController->markerData);
  EXPECT_NE(view->MarkerController->markerPrefab, nullptr);
  ASSERT_TRUE(view->PlayerHuntUIPanel);
  // Pointer equality means that the panel uses the registered career row itself, so a change to
  // that row also changes the duel's player list.
  EXPECT_EQ(view->PlayerHuntUIPanel->itemPrefab, engine::Resources::LoadTemplate(CareerView::RowPath));
  EXPECT_TRUE(view->PlayerHuntUIPanel->yourPosition);
  EXPECT_TRUE(view->PlayerHuntUIPanel->gridParent);
  for (const auto* group :
       {&view->topCanvasGroup, &view->playersCanvasGroup, &view->markerCanvasGroup, &view->infoCanvasGroup})
    EXPECT_TRUE(*group);
  EXPECT_TRUE(view->playerHealthSlider);
  EXPECT_TRUE(view->botHealthSlider);
  // The health texts are lists, so one value can be shown in several places. At least one text is
  // required for each side.
  EXPECT_FALSE(view->playersHealthText.empty());
  EXPECT_FALSE(view->botsHealthText.empty());
  EXPECT_TRUE(view->playerNickname);
  EXPECT_TRUE(view->botNickname);
  EXPECT_TRUE(view->_timerText);
  EXPECT_TRUE(view->topPanel);

  engine::GameObject* distance =
      engine::Instantiate(*engine::Resources::LoadTemplate(HuntingSceneObjects::DistanceHuntPath));
  const auto* gap = distance->GetComponent<DistanceHuntUIVariant>();
  ASSERT_NE(gap, nullptr);
  EXPECT_TRUE(gap->gapText);
}

TEST_F(HuntingSceneTest, TheBannerShowsTheCaptionOfTheAnimatorsState) {
  engine::SceneManager::LoadScene(kFree);
  HuntingUIManager* screens = engine::FindObjectOfType<HuntingManager>()->_huntingUIManager.Get();
  // The banner component sits on the same object as the finish canvas group, which is how it is
  // reached from the screens.
  const auto* banner = screens->_finishCanvasGroup->gameObject()->GetComponent<HuntingBanner>();
  ASSERT_NE(banner, nullptr);
  EXPECT_FALSE(banner->win->activeSelf());
  EXPECT_FALSE(banner->lose->activeSelf());
  screens->OnFinish(true);
  // One tick gives the animator and the banner a frame to react to the result before the captions
  // are read.
  Tick(kDt);
  EXPECT_TRUE(banner->win->activeSelf());
  EXPECT_FALSE(banner->lose->activeSelf());
  // The wait is the fade plus 4.5 s, which is 0.2 s more than the 4.3 s a win is shown, so the
  // caption must be gone by then.
  Seconds(HuntingUIManager::FadeTime + 4.5f);
  EXPECT_FALSE(banner->win->activeSelf()) << "the win shows its 4.3 s";
  // The loss follows on the same banner, which shows that it can be used again once a win has run
  // its course.
  screens->OnFinish(false);
  Tick(kDt);
  EXPECT_TRUE(banner->lose->activeSelf());
}

// A stock car held at 120 km/h down its lane catches the waiting bot and wins its duel.
TEST_F(HuntingSceneTest, InitialisedTheDuelSpawnsItsBotAndACruisingCarWinsIt) {
  engine::SceneManager::LoadScene(kFree);
  // The player is not there as soon as the map is loaded, so the run gets a second to bring it up
  // before Initialize needs it.
  Seconds(1.0f);
  Tarn_PlayerHandler* player = Player();
  ASSERT_NE(player, nullptr);
  HuntingManager* manager = engine::FindObjectOfType<HuntingManager>();
  manager->Initialize(ModeType::Offline, player);
  ASSERT_TRUE(manager->_isEnabled);
  // Taken only after Initialize, because the pointer is null before it.
  HuntingProgressModel* model = manager->huntingProgressModel.get();
  // Counters rather than flags, so that the end can demand exactly one start and one win and a
  // repeated event would fail.
  int started = 0, won = 0;
  auto onStart = model->OnHuntStart.Subscribe([&] { ++started; });
  auto onWin = model->OnCompleted.Subscribe([&] { ++won; });
  engine::Rigidbody* body = player->carRoot->GetComponent<engine::Rigidbody>();
  bool botSeen = false;
  // The loop stops at the first win and gives up after a simulated minute, so a duel that never
  // ends fails the checks below instead of hanging.
  for (int frame = 0; frame < static_cast<int>(60.0f / kDt) && won == 0; ++frame) {
    const glm::vec3 v = body->velocity();
    // 120 / 3.6 is 33.3 m/s along the road. It is set again before every tick so that nothing
    // slows the car between frames. The vertical speed is kept so the car still settles on the
    // road, and the sideways speed is zeroed to hold the lane.
    body->SetVelocity({0.0f, v.y, 120.0f / 3.6f});
    Tick(kDt);
    // Remembered across frames, because the model reports only the bot of the moment and need not
    // still hold one when the loop ends.
    botSeen = botSeen || model->CurrentBot() != nullptr;
  }
  EXPECT_TRUE(botSeen);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(won, 1);
}

}  // namespace
}  // namespace tarn
