/*
 * Exercises the routine launched by ShaderWarmup::StartWarmup: which collections it takes, when it
 * works and when it gives up. The fixture builds a load screen with a hidden panel, and the tests
 * register settings, start the warm-up, show the panel and advance frames. The presence of an
 * object named "ShaderWarmup" tells whether the routine is still alive. Settings have to be
 * registered before the start, and work is expected once the panel is visible.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/device/DeviceExtras.h"
#include "game/core/boot/LoadScreen.h"
#include "game/core/boot/ShaderWarmup.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// Asks for the current application on each call, so the answer stays right after a Restart() has
// replaced the world.
bool HasWarmupObject() {
  for (engine::GameObject* go : engine::Application::Require().world().AllGameObjects())
    if (go->name() == "ShaderWarmup") return true;
  return false;
}

class ShaderWarmupTest : public test::AppFixture {
 protected:
  // Tests also call this by hand after Restart(), since the old screen and panel went with the
  // previous application.
  void SetUp() override {
    engine::GameObject* root = engine::GameObject::Create("LoadScreen");
    panel = engine::GameObject::Create("Loading");
    panel->transform()->SetParent(root->transform(), false);
    panel->SetActive(false);
    screen = root->AddComponent<LoadScreen>();
    screen->loadingObject = panel;
  }
  // With `here` false the collection gets a graphics API that differs from the running one on any
  // machine: Vulkan when Metal is running, Metal otherwise. The platform still matches, so the API
  // alone decides.
  static engine::GraphicsStateCollection Collection(int states, int variantCount, bool here = true) {
    engine::GraphicsStateCollection c;
    c.name = "recorded";
    c.graphicsDeviceType = engine::SystemGraphicsInfo::graphicsDeviceType();
    if (!here)
      c.graphicsDeviceType = c.graphicsDeviceType == engine::GraphicsDeviceType::Metal
                                 ? engine::GraphicsDeviceType::Vulkan
                                 : engine::GraphicsDeviceType::Metal;
    c.runtimePlatform = engine::CurrentPlatform();
    c.totalGraphicsStateCount = states;
    c.variantCount = variantCount;
    return c;
  }
  // The returned pointer is the registered object itself, so a test can fill `collections` after
  // registering and later read the call counts from it.
  std::shared_ptr<ShaderWarmupSettings> Settings(int perFrame) {
    auto settings = std::make_shared<ShaderWarmupSettings>();
    settings->statesPerFrame = perFrame;
    engine::Resources::Register(std::string(ShaderWarmupSettings::ResourcePath), settings);
    return settings;
  }
  // Returns the 1-based frame after which the object was gone, or -1 when it outlived the limit.
  int FramesUntilDone(int limit = 1000) {
    for (int frame = 1; frame <= limit; ++frame) {
      Tick();
      if (!HasWarmupObject()) return frame;
    }
    return -1;
  }

  LoadScreen* screen = nullptr;
  engine::Ref<engine::GameObject> panel;
};

TEST_F(ShaderWarmupTest, NothingStartsWithoutSettingsOrAMatchingCollection) {
  ShaderWarmup::StartWarmup();
  Frames(3);
  EXPECT_FALSE(HasWarmupObject());

  Restart();
  SetUp();
  Settings(10)->collections = {Collection(50, 5, false)};
  ShaderWarmup::StartWarmup();
  Frames(3);
  EXPECT_FALSE(HasWarmupObject());
  // Having nothing to do is silent too: neither case may leave a tagged log line.
  for (const auto& line : log().lines()) EXPECT_EQ(line.text.find("[ShaderWarmup]"), std::string::npos);
}

TEST_F(ShaderWarmupTest, ItStartsOncePerRun) {
  auto settings = Settings(10);
  settings->collections = {Collection(100, 5)};
  ShaderWarmup::StartWarmup();
  ShaderWarmup::StartWarmup();
  screen->ShowPanel();
  FramesUntilDone();
  // 100 states at 10 per frame take 10 calls. A second routine from the repeated start would add
  // calls of its own.
  EXPECT_EQ(settings->collections[0].warmUpCallCount(), 10) << "one routine";
  // A finished run still counts as started, so a later call creates no new object.
  ShaderWarmup::StartWarmup();
  Tick();
  EXPECT_FALSE(HasWarmupObject());
}

TEST_F(ShaderWarmupTest, WorkHappensOnlyUnderTheLoadingPanel) {
  auto settings = Settings(10);
  settings->collections = {Collection(100, 5), Collection(30, 40, false), Collection(20, 2)};
  ShaderWarmup::StartWarmup();
  Frames(50);
  ASSERT_TRUE(HasWarmupObject()) << "no panel, no work";
  EXPECT_EQ(settings->collections[0].warmUpCallCount(), 0);

  screen->ShowPanel();
  // 100 / 10 + 20 / 10 gives 12 frames of work, and the object disappears at the latest in the one
  // after.
  EXPECT_LE(FramesUntilDone(), 13);
  EXPECT_TRUE(settings->collections[0].isWarmedUp());
  EXPECT_EQ(settings->collections[1].warmUpCallCount(), 0) << "another API's collection is skipped";
  EXPECT_TRUE(settings->collections[2].isWarmedUp());
  bool logged = false;
  // rfind with position 0 is a prefix test, so the text after the bracket is left open. The totals
  // cover the two matching collections: 5 + 2 variants and 100 + 20 states.
  for (const auto& line : log().lines())
    logged = logged || line.text.rfind(
                           "[ShaderWarmup] 7 variants / 120 graphics states warmed up in 0.2 s of "
                           "loading screens (",
                           0) == 0;
  EXPECT_TRUE(logged);
}

TEST_F(ShaderWarmupTest, ABudgetOfFramesEndsACollectionThatNeverWarmsUp) {
  // With 0 per frame nothing ever warms up and the budget ends it: 200 / 1 + 60 = 260 frames. With
  // 1 and 50 the work finishes well inside the budget, after 100 / 1 = 100 and 100 / 50 = 2
  // frames.
  struct Case {
    int perFrame;
    int frames;  // visible frames of work
  };
  // Budget max(200 variants, 100 states) / max(perFrame, 1) + 60.
  for (const Case c : {Case{0, 260}, Case{1, 100}, Case{50, 2}}) {
    SCOPED_TRACE(c.perFrame);
    // A warm-up starts once per application run, so each case needs a new application.
    Restart();
    SetUp();
    auto settings = Settings(c.perFrame);
    settings->collections = {Collection(100, 200)};
    ShaderWarmup::StartWarmup();
    screen->ShowPanel();
    // The extra frame is the one in which the routine finds its work over and the object goes
    // away.
    EXPECT_EQ(FramesUntilDone(3000), c.frames + 1);
    EXPECT_EQ(settings->collections[0].warmUpCallCount(), c.frames);
  }
}

}  // namespace
}  // namespace tarn
