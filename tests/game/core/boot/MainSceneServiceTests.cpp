/*
 * Checks how the scene service turns the authored record into scene indexes, and how Loading uses
 * them to recognise the main menu. The indexes read 0 until Initialize takes them from the
 * ServiceResources in the loaded scene, and the first-menu index stays 0 until the session type is
 * announced. The cases therefore load a scene, register the services and then run only the steps
 * they examine. Disposal, missing resources and the record's JSON form are covered as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/json/JsonUtility.h"
#include "game/core/boot/Loading.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/services/FirstSessionService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// Scenes 0, 1 and 2 (named "Menu"); every one carries the service resources, as the
// boot scene's kept object would.
class MainSceneServiceTest : public test::AppFixture {
 protected:
  MainSceneServiceTest() { RegisterScenes(); }

  // Kept apart from the constructor because a restart in the middle of a test needs the scenes
  // registered again.
  void RegisterScenes() {
    for (int index : {0, 1, 2}) {
      engine::SceneManager::RegisterScene(
          index, index == 2 ? "Menu" : "Scene" + std::to_string(index), [this] {
            // Runs at every load and takes the record as it is then, so a test may change the
            // record until it loads a scene.
            auto* resources =
                engine::GameObject::Create("ServiceResources")->AddComponent<ServiceResources>();
            resources->LoadingMenuData = record;
          });
    }
    record->_videoSceneIndex = 1;
    record->_defaultMainMenuIndex = 2;
  }

  // Registers without preparing or initializing, which leaves the choice and order of those steps
  // to the test.
  void RegisterServices() {
    ServiceLocator::Register<FirstSessionService>(&firstSession);
    ServiceLocator::Register<MainSceneService>(&scenes);
  }

  std::shared_ptr<LoadingMenuData> record = std::make_shared<LoadingMenuData>();
  FirstSessionService firstSession;
  MainSceneService scenes;
};

TEST_F(MainSceneServiceTest, IndexesComeFromTheRecordAtInitialize) {
  engine::SceneManager::LoadScene(0);
  RegisterServices();
  EXPECT_EQ(scenes.VideoSceneIndex(), 0);
  EXPECT_EQ(scenes.MainMenuSceneIndex(), 0);

  scenes.Initialize();
  EXPECT_EQ(scenes.VideoSceneIndex(), 1);
  EXPECT_EQ(scenes.MainMenuSceneIndex(), 2);
  EXPECT_EQ(ServiceContext::MainSceneService(), &scenes);
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(MainSceneServiceTest, FirstMainMenuIndexWaitsForTheSessionAnnouncement) {
  engine::SceneManager::LoadScene(0);
  RegisterServices();
  scenes.Initialize();
  // Initialize alone does not set this index, although the ordinary menu index is already known.
  EXPECT_EQ(scenes.FirstMainMenuSceneIndex(), 0);

  firstSession.OnSessionTypeDefined.Invoke();
  EXPECT_EQ(scenes.FirstMainMenuSceneIndex(), 2);
}

TEST_F(MainSceneServiceTest, AQuestsMenuVariantPicksNoScene) {
  // The variant points at scene 0, which is also the active scene. If it were picked, the indexes
  // would read 0 and IsMainMenu would be true.
  record->_variants = {MenuVariant{.QuestID = 1, .SceneIndex = 0}};
  engine::SceneManager::LoadScene(0);
  RegisterServices();
  scenes.Prepare();
  scenes.Initialize();
  firstSession.OnSessionTypeDefined.Invoke();
  EXPECT_EQ(scenes.MainMenuSceneIndex(), 2);
  EXPECT_EQ(scenes.FirstMainMenuSceneIndex(), 2);
  EXPECT_FALSE(Loading::IsMainMenu());
}

TEST_F(MainSceneServiceTest, DisposeStopsListeningToTheAnnouncement) {
  engine::SceneManager::LoadScene(0);
  RegisterServices();
  scenes.Initialize();
  scenes.Dispose();
  firstSession.OnSessionTypeDefined.Invoke();
  EXPECT_EQ(scenes.FirstMainMenuSceneIndex(), 0);
  // Checked besides the index, because a subscription left behind could still call into a service
  // that has been destroyed.
  EXPECT_FALSE(firstSession.OnSessionTypeDefined.HasSubscribers());
}

// Scene 2 without Initialize is compared with index 0 and is not the menu; after Initialize the
// index is 2, so scene 2 matches and scene 0 no longer does.
TEST_F(MainSceneServiceTest, IsMainMenuComparesTheActiveSceneWithTheKnownIndex) {
  struct Case {
    int activeScene;
    bool initialized;
    bool isMainMenu;
  };
  // Before Initialize the main menu's index reads 0, so only scene 0 counts as the menu.
  for (const Case& c : {Case{0, false, true}, Case{2, false, false}, Case{0, true, false},
                        Case{2, true, true}, Case{1, true, false}}) {
    SCOPED_TRACE("scene " + std::to_string(c.activeScene) + (c.initialized ? " initialized" : ""));
    Restart();
    RegisterScenes();
    engine::SceneManager::LoadScene(c.activeScene);
    FirstSessionService session;
    MainSceneService service;
    ServiceLocator::Register<FirstSessionService>(&session);
    ServiceLocator::Register<MainSceneService>(&service);
    if (c.initialized) service.Initialize();
    EXPECT_EQ(Loading::IsMainMenu(), c.isMainMenu);
    EXPECT_EQ(Loading::GetActiveSceneIndex(), c.activeScene);
    // The locator was given pointers to this iteration's local services, so it is emptied before
    // they go out of scope.
    ServiceLocator::Clear();
  }
}

// With no service registered the menu index counts as 0 too: scene 2 is not the menu even though
// it bears that name, while scene 0 is.
TEST_F(MainSceneServiceTest, SceneQueriesWithoutTheService) {
  engine::SceneManager::LoadScene(2);
  EXPECT_FALSE(Loading::IsMainMenu());
  EXPECT_EQ(Loading::GetActiveSceneName(), "Menu");
  EXPECT_TRUE(Loading::IsBuildIndex());
  engine::SceneManager::LoadScene(0);
  EXPECT_TRUE(Loading::IsMainMenu());
}

TEST_F(MainSceneServiceTest, MissingResourcesFailItsStepsWithLoggedErrors) {
  // No scene loaded: no ServiceResources anywhere.
  RegisterServices();
  // The failure is both logged and thrown on, and the indexes keep their initial 0.
  EXPECT_THROW(scenes.Initialize(), std::runtime_error);
  ASSERT_EQ(log().Errors().size(), 1u);
  // A result of 0 from rfind with start position 0 means the message begins with this text; the
  // reason that follows is left open.
  EXPECT_EQ(log().Errors()[0].rfind("[GameInitializer] Error preparing service MainSceneService: ", 0), 0u);
  EXPECT_EQ(scenes.MainMenuSceneIndex(), 0);
}

TEST_F(MainSceneServiceTest, TheRecordReadsFromItsJsonForm) {
  auto data = engine::JsonUtility::FromJson<LoadingMenuData>(
      R"({"_defaultMainMenuIndex":4,"_videoSceneIndex":3,"_variants":[{"QuestID":7,"SceneIndex":9}]})");
  EXPECT_EQ(data.GetMainMenuIndex(), 4);
  EXPECT_EQ(data.GetVideoSceneIndex(), 3);
  ASSERT_EQ(data.GetVariants().size(), 1u);
  EXPECT_EQ(data.GetVariants()[0].SceneIndex, 9);
}

}  // namespace
}  // namespace tarn
