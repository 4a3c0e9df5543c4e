/*
 * Plays the boot, intro and menu scenes on simulated time and checks when the intro gives way to
 * the menu: on the time-out, on a touch after a short lock, on a video error, or at once when
 * there is no player. SetUp only registers scene builders. EnterIntro then loads the boot scene,
 * starts the services and switches to the intro, so a case must change its flags before calling
 * it. The outcome is read from the active scene, the manager's ready flag and the log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/input/VirtualInput.h"
#include "engine/video/VideoPlayer.h"
#include "game/core/boot/IntroVideoLoadManager.h"
#include "game/core/boot/LoadScreen.h"
#include "game/core/boot/Loading.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/services/FirstSessionService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

const std::string kMenuLoaded = "[Scene] Loaded Menu (2)";

// Boot (the loading screen), the intro (a 60 s clip, longer than the time-out) and the
// menu; the intro is entered as the boot does, so the menu loads held behind it.
class IntroVideoTest : public test::AppFixture {
 protected:
  // The builders run when their scene loads, not here, so they see the record and the flags as
  // they stand at that moment.
  void SetUp() override {
    engine::SceneManager::RegisterScene(0, "Boot", [this] {
      engine::GameObject* kept = engine::GameObject::Create("ServiceResources");
      kept->AddComponent<ServiceResources>()->LoadingMenuData = record;
      // The resources must outlive the boot scene, because the switch to the intro happens after
      // the services have read them.
      engine::DontDestroyOnLoad(kept);
      if (withLoadScreen) engine::GameObject::Create("LoadScreen")->AddComponent<LoadScreen>();
    });
    engine::SceneManager::RegisterScene(1, "Intro", [this] {
      engine::GameObject* go = engine::GameObject::Create("LoadManager");
      manager = go->AddComponent<LoadManager>();
      if (!withPlayer) return;
      player = go->AddComponent<engine::VideoPlayer>();
      player->SetPlayOnAwake(false);
      auto clip = std::make_shared<engine::VideoClip>();
      clip->length = 60.0;
      player->SetClip(clip);
      manager->_videoPlayer = player;
    });
    engine::SceneManager::RegisterScene(2, "Menu", [] {});
    record->_videoSceneIndex = 1;
    record->_defaultMainMenuIndex = 2;
  }
  // The order matters: the boot scene supplies the ServiceResources that the scene service reads
  // in Initialize, and the session announcement must follow Initialize, which subscribes to it.
  void EnterIntro() {
    engine::SceneManager::LoadScene(0);
    ServiceLocator::Register<FirstSessionService>(&firstSession);
    ServiceLocator::Register<MainSceneService>(&scenes);
    scenes.Prepare();
    scenes.Initialize();
    firstSession.OnSessionTypeDefined.Invoke();
    Tick();
    Loading::SwitchScene(1);
    while (Loading::IsSceneLoading()) Tick();
    ASSERT_EQ(Loading::GetActiveSceneName(), "Intro");
  }
  std::string Active() { return Loading::GetActiveSceneName(); }

  std::shared_ptr<LoadingMenuData> record = std::make_shared<LoadingMenuData>();
  FirstSessionService firstSession;
  MainSceneService scenes;
  // Both flags are read inside the scene builders, so setting them after EnterIntro has no effect.
  bool withLoadScreen = true;
  bool withPlayer = true;
  // Filled by the intro builder; the player stays null when withPlayer is false.
  engine::Ref<LoadManager> manager;
  engine::Ref<engine::VideoPlayer> player;
};

TEST_F(IntroVideoTest, TheTimeOutHandsOverToTheMainMenu) {
  EnterIntro();
  Seconds(1.0F);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(LoadScreen::Instance()->IsMainMenuReady());
  // 1.0 + 13.8 = 14.8 s keeps the intro and 0.4 s more, 15.2 s in all, ends it, so the time-out is
  // pinned between those two marks.
  Seconds(13.8F);
  EXPECT_EQ(Active(), "Intro") << "a ready menu waits for the end of the video";
  Seconds(0.4F);
  EXPECT_EQ(Active(), "Menu");
  EXPECT_EQ(log().Count(kMenuLoaded), 1U);
}

TEST_F(IntroVideoTest, ATouchSkipsOnlyAfterTheLockTime) {
  EnterIntro();
  engine::VirtualInput input;
  // The first touch begins after 0.2 s and must be ignored; the second begins after a further 0.5
  // s and six frames, when the lock has run out.
  Seconds(0.2F);
  input.TouchBegin(0, {10.0F, 10.0F});
  Frames(3);
  input.TouchEnd(0);
  Frames(3);
  EXPECT_EQ(Active(), "Intro") << "too early";
  EXPECT_FALSE(manager->isReady);
  Seconds(0.5F);
  // A fresh touch with another id is needed, since the first one has already ended.
  input.TouchBegin(1, {10.0F, 10.0F});
  Frames(3);
  EXPECT_EQ(Active(), "Menu");
}

TEST_F(IntroVideoTest, AnErrorAndTheEndInOneFrameEndThePartOnce) {
  EnterIntro();
  Seconds(1.0F);
  // No frame passes between the two events, so both reach the manager before it can leave the
  // scene. The ready flag is checked before the next frame as well.
  player->RaiseError("decoder lost");
  player->loopPointReached.Invoke(*player);
  EXPECT_TRUE(manager->isReady);
  EXPECT_EQ(log().Count("[LoadManager] Video error: decoder lost"), 1U);
  Frames(5);
  EXPECT_EQ(Active(), "Menu");
  EXPECT_EQ(log().Count(kMenuLoaded), 1U);
  // ShowInitLoading_Next shows the panel when no menu load is held, so a second call after the
  // first had used up the held load would leave it visible.
  EXPECT_FALSE(LoadScreen::Instance()->IsVisible()) << "no second hand-over showed the panel";
}

TEST_F(IntroVideoTest, APausedApplicationPausesTheVideoAndResumesIt) {
  EnterIntro();
  Seconds(1.0F);
  ASSERT_TRUE(player->isPlaying());
  app().RaisePause(true);
  EXPECT_FALSE(player->isPlaying());
  app().RaisePause(false);
  EXPECT_TRUE(player->isPlaying());
}

TEST_F(IntroVideoTest, WithoutAPlayerThePartEndsOnTheFirstFrame) {
  withPlayer = false;
  EnterIntro();
  Frames(5);
  EXPECT_EQ(Active(), "Menu");
}

TEST_F(IntroVideoTest, WithoutALoadScreenTheSwitchIsSkippedWithAnError) {
  withLoadScreen = false;
  EnterIntro();
  // 16 s lies beyond the 15.2 s by which the time-out has fired in the normal case, so the missing
  // switch is not just a matter of waiting longer.
  Seconds(16.0F);
  EXPECT_TRUE(manager->isReady);
  EXPECT_FALSE(player->enabled()) << "nothing holds the picture: the player stops";
  EXPECT_EQ(Active(), "Intro");
  EXPECT_EQ(log().Count("[LoadManager] LoadScreen.Instance is null, scene switch skipped."), 1U);
  // Readiness has to read true even without a screen to ask; otherwise the intro would wait for a
  // menu that nobody loads.
  EXPECT_TRUE(LoadManager::IsMainMenuReady());
}

}  // namespace
}  // namespace tarn
