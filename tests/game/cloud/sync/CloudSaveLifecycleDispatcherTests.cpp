#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/sync/CloudSaveLifecycleDispatcher.h"
#include "tarn_test/AppFixture.h"

namespace tarn::authcloudsave {
namespace {

using Dispatcher = CloudSaveLifecycleDispatcher;

// Whether the store has unsaved changes tells whether a save ran: a change then a
// request, and the store is clean exactly when the dispatcher saved.
class CloudSaveLifecycleDispatcherTest : public test::AppFixture {
 protected:
  bool Unsaved() { return app().prefs().dirty(); }
  void Change() { engine::PlayerPrefs::SetInt("counter", ++counter_); }

  // A pause handler that notes whether the store was saved before it ran.
  Dispatcher::Callback NotingPauseHandler() {
    return std::make_shared<const std::function<void()>>(
        [this] { savedBeforeHandler.push_back(!Unsaved()); });
  }
  std::vector<bool> savedBeforeHandler;

 private:
  int counter_ = 0;
};

TEST_F(CloudSaveLifecycleDispatcherTest, RequestsWithinOneIntervalMakeOneSave) {
  Tick();
  Change();
  for (int i = 0; i < 10; ++i) {
    Dispatcher::RequestPreferenceSave();
    if (i == 0) {
      Tick();  // the first save comes at the next frame
      EXPECT_FALSE(Unsaved());
    }
    Change();
    Frames(5);  // ten requests over about a second
  }
  EXPECT_TRUE(Unsaved());
  ASSERT_NE(Dispatcher::Instance(), nullptr);
  EXPECT_TRUE(Dispatcher::Instance()->SaveRequested());
  EXPECT_EQ(Dispatcher::Instance()->gameObject()->name(), "CloudSaveLifecycleDispatcher");

  Seconds(3.0f);  // about 4 s after the first save: still waiting
  EXPECT_TRUE(Unsaved());
  Seconds(1.2f);
  EXPECT_FALSE(Unsaved());
  EXPECT_FALSE(Dispatcher::Instance()->SaveRequested());
}

TEST_F(CloudSaveLifecycleDispatcherTest, GoingToTheBackgroundSavesAtOnce) {
  Change();
  Dispatcher::RequestPreferenceSave();
  Tick();
  Change();
  Dispatcher::RequestPreferenceSave();
  Dispatcher::Register(NotingPauseHandler(), nullptr);
  Tick();
  ASSERT_TRUE(Unsaved());  // within the interval
  app().RaisePause(true);
  EXPECT_EQ(savedBeforeHandler, std::vector<bool>{true});
}

TEST_F(CloudSaveLifecycleDispatcherTest, WithoutARequestNothingSaves) {
  const Dispatcher::Callback handler = NotingPauseHandler();
  Dispatcher::Register(handler, nullptr);
  Dispatcher::Register(handler, nullptr);  // listed once
  Change();
  Seconds(6.0f);
  EXPECT_TRUE(Unsaved());
  app().RaisePause(false);  // resuming does nothing
  EXPECT_TRUE(savedBeforeHandler.empty());
  app().RaisePause(true);
  EXPECT_EQ(savedBeforeHandler, std::vector<bool>{false});

  Dispatcher::Unregister(handler, nullptr);
  app().RaisePause(true);
  EXPECT_EQ(savedBeforeHandler.size(), 1U);
}

TEST_F(CloudSaveLifecycleDispatcherTest, QuittingSavesThenCallsTheQuitHandlers) {
  bool savedFirst = false;
  auto quit = std::make_shared<const std::function<void()>>([&] { savedFirst = !Unsaved(); });
  Dispatcher::Register(nullptr, quit);
  Change();
  Dispatcher::RequestPreferenceSave();
  Tick();
  Change();
  Dispatcher::RequestPreferenceSave();
  app().Shutdown();
  EXPECT_TRUE(savedFirst);
}

}  // namespace
}  // namespace tarn::authcloudsave
