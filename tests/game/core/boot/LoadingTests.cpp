/*
 * Checks when a scene change counts as loading and what may delay its activation. Switches and
 * restarts count until the new scene is active, a preload counts only once it is activated, and a
 * showing ad holds a change for a limited time. The fixture starts in scene 0 of three empty
 * scenes, and the cases count frames until the change is done.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneManager.h"
#include "game/core/boot/Loading.h"
#include "game/remote/analytics/AdPresentation.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class LoadingTest : public test::AppFixture {
 protected:
  LoadingTest() {
    for (int i = 0; i < 3; ++i) engine::SceneManager::RegisterScene(i, "S" + std::to_string(i), [] {});
    engine::SceneManager::LoadScene(0);
  }
  // Focused frames of `dt` until the current change is done; -1 past `limit` frames.
  int FramesUntilDone(float dt, int limit = 1000) {
    for (int frame = 1; frame <= limit; ++frame) {
      Tick(dt);
      if (!Loading::IsSceneLoading()) return frame;
    }
    return -1;
  }
};

TEST_F(LoadingTest, ASwitchCountsAsLoadingUntilTheSceneIsActive) {
  EXPECT_FALSE(Loading::IsSceneLoading());
  Loading::SwitchScene(2);
  EXPECT_TRUE(Loading::IsSceneLoading());
  EXPECT_GT(FramesUntilDone(0.1F), 0);
  EXPECT_EQ(Loading::GetActiveSceneName(), "S2");
  Loading::RestartScene();
  EXPECT_TRUE(Loading::IsSceneLoading());
  FramesUntilDone(0.1F);
  EXPECT_EQ(Loading::GetActiveSceneIndex(), 2);
  // One load from the switch and one from the restart; the index alone could not tell a restart
  // from no load.
  EXPECT_EQ(log().Count("[Scene] Loaded S2 (2)"), 2U);
}

TEST_F(LoadingTest, APreloadWaitsForItsActivationAndIsNoSceneChange) {
  auto op = Loading::PreloadScene(1);
  Frames(10);
  EXPECT_FALSE(Loading::IsSceneLoading());
  // A held load stops at the loaded mark and stays there until its activation is allowed, however
  // many frames pass.
  EXPECT_FLOAT_EQ(op->progress(), engine::AsyncOperation::kLoadedProgress);
  EXPECT_EQ(Loading::GetActiveSceneIndex(), 0);
  Loading::ActivatePreloadedScene(op);
  EXPECT_TRUE(Loading::IsSceneLoading());
  Tick();
  EXPECT_EQ(Loading::GetActiveSceneIndex(), 1);
  EXPECT_FALSE(Loading::IsSceneLoading());
}

TEST_F(LoadingTest, AnAdHoldsTheActivationForAtMostThreeFocusedSeconds) {
  AdPresentation::Begin();
  Loading::SwitchScene(1);
  // 5 s frames count 0.5 s each: 6 frames.
  EXPECT_EQ(FramesUntilDone(5.0F), 6);

  // The ad limit applies to each change anew: this second load is held for its own 3 s although
  // the first used up the full time.
  AdPresentation::Begin();
  Loading::SwitchScene(2);
  app().RaiseFocus(false);
  // 60 s unfocused is twenty times the limit, so counting even a small part of it would release
  // the load.
  Seconds(60.0F, 0.25F);
  EXPECT_TRUE(Loading::IsSceneLoading()) << "time without focus does not count";
  app().RaiseFocus(true);
  const int frames = FramesUntilDone(0.25F);
  // 3 s at 0.25 s a frame are 12 frames; one more is allowed for the change to finish.
  EXPECT_GE(frames, 12);
  EXPECT_LE(frames, 13);
}

TEST_F(LoadingTest, TheEndOfTheAdReleasesTheLoadAtOnceAndNoAdHoldsNothing) {
  AdPresentation::Begin();
  Loading::SwitchScene(1);
  // 4 frames of 0.25 s make 1 s, well inside the 3 s limit, so the release that follows is due to
  // the end of the ad.
  Frames(4, 0.25F);
  EXPECT_TRUE(Loading::IsSceneLoading());
  AdPresentation::End();
  EXPECT_LE(FramesUntilDone(0.25F), 2);

  Loading::SwitchScene(2);
  EXPECT_LE(FramesUntilDone(0.25F), 3) << "without an ad the load runs at its own pace";
}

}  // namespace
}  // namespace tarn
