// The career run reaches its race and its result by the buttons' names alone: each of
// the career screen's and the result panel's buttons is pressable once shown, and not
// before.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ButtonPresser.h"
#include "engine/core/Resources.h"
#include "engine/input/InterfaceInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "game/core/services/ServiceLocator.h"
#include "game/modes/CareerManagerService.h"
#include "game/modes/CareerMenuController.h"
#include "game/modes/career/CareerFinishPanel.h"
#include "game/modes/career/CareerMenuObjects.h"
#include "tarn_test/AppFixture.h"

namespace tarn::app {
namespace {

class CareerScreensPressTest : public test::AppFixture {
 protected:
  // The career service goes into the locator as a bare pointer to this fixture's own member, so
  // each test starts with a fresh career and has to fill it through Career before any screen reads
  // it.
  void SetUp() override {
    engine::GameObject* events = engine::GameObject::Create("EventSystem");
    events->AddComponent<engine::ui::EventSystem>();
    events->AddComponent<engine::ui::StandaloneInputModule>();
    engine::FeedInterfaceFromInput(app());
    CareerFinishPanelView::RegisterTemplates();
    ServiceLocator::Register<CareerManagerService>(&career);
  }
  void TearDown() override {
    // The locator still points at a member of this fixture, so the entry is taken out before the
    // application goes down and before the fixture itself is destroyed.
    ServiceLocator::Unregister<CareerManagerService>();
    AppFixture::TearDown();
  }
  // Two levels of four stages, the player at `level` / `stage`.
  void Career(int level, int stage) {
    std::vector<CareerLevelData> ladder(2);
    for (int l = 0; l < 2; ++l) {
      ladder[l].LevelIndex = l;
      // Levels above the player's are locked: at level 0, level 1 is locked and level 0 is open.
      ladder[l].IsLocked = l > level;
      // The flag is true for each stage behind the player. Career(0, 3) sets it for stages 0 to 2
      // of level 0, and leaves it false for stage 3 and for all of level 1.
      for (int s = 0; s < 4; ++s)
        ladder[l].CareerStageDatas.push_back({s, l < level || (l == level && s < stage), nullptr});
    }
    career.ProgressModel = std::make_shared<CareerProgressModel>(CareerSaveData{level, stage, false}, ladder);
    // The bots' settings mirror the ladder, one config per level with four stages in each, and are
    // filled before Initialize runs over them.
    career.CareerBotSettingsData()->dataConfigs.assign(2, BotDataConfig{});
    career.CareerBotSettingsData()->dataConfigs[0].CareerStages.resize(4);
    career.CareerBotSettingsData()->dataConfigs[1].CareerStages.resize(4);
    career.CareerBotSettingsData()->Initialize();
  }
  // Find describes what stands in the way of a press; an empty text means nothing does.
  static bool Pressable(const std::string& name) { return ButtonPresser::Find(name).problem.empty(); }

  CareerManagerService career;
};

TEST_F(CareerScreensPressTest, TheStartIsPressableOnlyOnceTheCareerScreenIsOpen) {
  Career(0, 0);
  engine::GameObject* root = engine::ui::CreateUIObject("Canvas");
  root->AddComponent<engine::ui::Canvas>();
  root->AddComponent<engine::ui::GraphicRaycaster>();
  CareerMenuController* menu = CareerMenuObjects::Build(root->GetComponent<engine::ui::RectTransform>());
  Frames(2);
  // Checked after the screen is built but before it is shown, so the later success can only come
  // from opening it.
  EXPECT_FALSE(Pressable("startRace"));
  menu->ShowCareerMenu();
  Frames(30);
  EXPECT_TRUE(Pressable("startRace")) << ButtonPresser::Find("startRace").problem;
  EXPECT_TRUE(Pressable("backButton"));
}

TEST_F(CareerScreensPressTest, AFinishedLevelOffersTheClaimThenTheWinPartsButtons) {
  // Stage 3 is the last of the four, so completing it finishes level 0.
  Career(0, 3);
  career.RewardController = std::make_shared<CareerRewardController>();
  career.RewardController->IsAdditionalRewardsEnabled = true;
  auto* opener = engine::GameObject::Create("Hud")->AddComponent<CareerFinishPanel>();
  opener->Init();
  career.ProgressModel->CompleteStage();
  opener->Finished(true);
  Frames(60);
  // The win part's button stays out of reach until the reward is claimed.
  EXPECT_FALSE(Pressable("returnInMenuButton"));
  ASSERT_TRUE(Pressable("claimRewardButton")) << ButtonPresser::Find("claimRewardButton").problem;
  ButtonPresser presser(app(), {"claimRewardButton"});
  // Pressed at once, done once the claim has been answered.
  for (int i = 0; i < 40 && !presser.done(); ++i) {
    // The presser acts before the first tick, and the loop gives up after 40 frames, so an
    // unanswered claim fails the assertion below instead of hanging.
    presser.AfterFrame();
    Tick();
  }
  ASSERT_TRUE(presser.done());
  Frames(90);
  for (const char* name : {"returnInMenuButton", "nextLevelButton", "choseCarButton"})
    EXPECT_TRUE(Pressable(name)) << name << ": " << ButtonPresser::Find(name).problem;
  EXPECT_FALSE(Pressable("inMenuButton"));
}

TEST_F(CareerScreensPressTest, ALossOffersTheLosePartsButtons) {
  // A loss in the middle of a level: no stage is completed and no reward controller is set.
  Career(0, 1);
  auto* opener = engine::GameObject::Create("Hud")->AddComponent<CareerFinishPanel>();
  opener->Init();
  opener->Finished(false);
  Frames(60);
  for (const char* name : {"inMenuButton", "restartButton"})
    EXPECT_TRUE(Pressable(name)) << name << ": " << ButtonPresser::Find(name).problem;
  EXPECT_FALSE(Pressable("returnInMenuButton"));
}

}  // namespace
}  // namespace tarn::app
