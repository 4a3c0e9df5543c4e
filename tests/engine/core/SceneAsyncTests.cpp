/*
 * Drives asynchronous scene loads frame by frame through the AsyncOperation that LoadSceneAsync
 * returns. Loads are worked off in the order they were asked for; each first loads, up to
 * kLoadedProgress, and then activates, which replaces the loaded scenes or adds to them.
 * SetAllowSceneActivation(false) holds a load between the two steps, and with it the loads queued
 * behind it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

// Scenes 0 "A", 1 "B" and 2 "C", each with one root object named after it.
class SceneAsyncTest : public test::AppFixture {
 protected:
  SceneAsyncTest() {
    for (int i = 0; i < 3; ++i) {
      // 'A' + i gives "A", "B" and "C" for the indices 0, 1 and 2. Each builder keeps its own copy
      // of the name, since it runs after this loop variable is gone.
      const std::string name(1, static_cast<char>('A' + i));
      SceneManager::RegisterScene(i, name, [name] { GameObject::Create(name + "Root"); });
    }
    SceneManager::LoadScene(0);
  }
  static std::vector<std::string> Roots() {
    std::vector<std::string> out;
    for (Scene scene : Application::Require().scenes().LoadedScenes())
      for (GameObject* go : scene.GetRootGameObjects()) out.push_back(go->name());
    return out;
  }
};

TEST_F(SceneAsyncTest, ProgressStopsAtLoadedWhileHeldAndActivationSwapsTheScene) {
  AsyncOperationPtr op = SceneManager::LoadSceneAsync(1);
  ASSERT_NE(op, nullptr);
  op->SetAllowSceneActivation(false);
  EXPECT_FLOAT_EQ(op->progress(), 0.0F) << "nothing happens before a frame ends";
  float last = 0.0F;
  // An allowed load is done within 3 frames, so 10 would show a hold that does not last.
  for (int i = 0; i < 10; ++i) {
    Tick();
    EXPECT_GE(op->progress(), last);
    last = op->progress();
  }
  EXPECT_FLOAT_EQ(op->progress(), AsyncOperation::kLoadedProgress);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "A");
  EXPECT_FALSE(log().Contains("[Scene] Loaded B (1)"));

  int completed = 0;
  auto sub = op->completed.Subscribe([&](AsyncOperation&) { ++completed; });
  op->SetAllowSceneActivation(true);
  Tick();
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0F);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "B");
  EXPECT_EQ(Roots(), std::vector<std::string>{"BRoot"}) << "a single load unloads the old scene";
  EXPECT_TRUE(log().Contains("[Scene] Loaded B (1)"));
  Frames(3);
  EXPECT_EQ(completed, 1);
}

TEST_F(SceneAsyncTest, AnAllowedLoadActivatesWithinAFewFramesAndAdditiveKeepsTheOldScene) {
  AsyncOperationPtr op = SceneManager::LoadSceneAsync(2, LoadSceneMode::Additive);
  int frames = 0;
  // The bound of 10 ends the loop if the load never completes, so the checks below fail instead of
  // the test hanging.
  while (!op->isDone() && frames < 10) {
    Tick();
    ++frames;
  }
  EXPECT_TRUE(op->isDone());
  EXPECT_LE(frames, 3);
  EXPECT_EQ(Roots(), (std::vector<std::string>{"ARoot", "CRoot"}));
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "A") << "additive loads leave the active scene";
}

TEST_F(SceneAsyncTest, ALaterLoadWaitsBehindAHeldOne) {
  AsyncOperationPtr held = SceneManager::LoadSceneAsync(1);
  held->SetAllowSceneActivation(false);
  AsyncOperationPtr next = SceneManager::LoadSceneAsync(2);
  Frames(10);
  EXPECT_FLOAT_EQ(next->progress(), 0.0F);
  held->SetAllowSceneActivation(true);
  // Both are single loads: B is activated first, then C replaces it. The one "Loaded B" line shows
  // that B was not skipped.
  Frames(10);
  EXPECT_TRUE(held->isDone());
  EXPECT_TRUE(next->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "C");
  EXPECT_EQ(log().Count("[Scene] Loaded B (1)"), 1U);
}

TEST_F(SceneAsyncTest, AnUnknownIndexGivesNoOperationAndAnError) {
  // Only 0, 1 and 2 are registered, so 7 is refused at the call itself, before any frame runs.
  EXPECT_EQ(SceneManager::LoadSceneAsync(7), nullptr);
  ASSERT_EQ(log().Errors().size(), 1U);
  EXPECT_NE(log().Errors()[0].find("build index 7"), std::string::npos);
}

}  // namespace
}  // namespace tarn::engine
