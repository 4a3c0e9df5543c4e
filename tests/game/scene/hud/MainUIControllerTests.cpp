#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/SceneManager.h"
#include "game/scene/hud/MainUIController.h"
#include "game/ui/settings/SettingsController.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

struct PausePanelStandIn : IPanel {
  std::string name;
};
// Adds no members: the derived type alone shows whether a lookup for the base also accepts
// subclasses.
struct WidePausePanel : PausePanelStandIn {};

class MainUIRegistryTest : public test::AppFixture {};

TEST_F(MainUIRegistryTest, LookupsMatchTheExactTypeAndThePredicate) {
  PausePanelStandIn first, second;
  WidePausePanel wide;
  first.name = "first";
  second.name = "second";
  // The subclass goes in first, so a lookup that accepted derived types would return it instead of
  // first.
  MainUIController::Register(&wide);
  MainUIController::Register(&first);
  MainUIController::Register(&second);
  MainUIController::Register(&first);  // once is enough
  MainUIController::Register(nullptr);
  EXPECT_EQ(MainUIController::elements().size(), 3U);

  PausePanelStandIn* found = nullptr;
  ASSERT_TRUE(MainUIController::TryGetElement(found));
  EXPECT_EQ(found, &first) << "a subclass registered earlier does not match";
  ASSERT_TRUE(MainUIController::TryGetElement<PausePanelStandIn>(
      [](PausePanelStandIn* p) { return p->name == "second"; }, found));
  EXPECT_EQ(found, &second);
  // Starts with found still set to second, which shows that a failed lookup overwrites the old
  // result with null.
  EXPECT_FALSE(
      MainUIController::TryGetElement<PausePanelStandIn>([](PausePanelStandIn*) { return false; }, found));
  EXPECT_EQ(found, nullptr);

  WidePausePanel* wideFound = nullptr;
  ASSERT_TRUE(MainUIController::TryGetElement(wideFound));
  EXPECT_EQ(wideFound, &wide);

  MainUIController::Unregister(&first);
  // Removing an absent element is harmless, and second stays registered.
  MainUIController::Unregister(&first);
  ASSERT_TRUE(MainUIController::TryGetElement(found));
  EXPECT_EQ(found, &second);
  // These objects live on the stack, so they must leave the static registry before the test
  // returns.
  MainUIController::Unregister(&second);
  MainUIController::Unregister(&wide);
  EXPECT_FALSE(MainUIController::TryGetElement(found));
  EXPECT_EQ(found, nullptr);
}

TEST_F(MainUIRegistryTest, ASettingsScreenIsFoundWhileItLivesAcrossSceneLoadsAndLeavesWhenDestroyed) {
  engine::SceneManager::RegisterScene(0, "First", [] {});
  engine::SceneManager::RegisterScene(1, "Second", [] {});
  engine::SceneManager::LoadScene(0);
  engine::GameObject* kept = engine::GameObject::Create("Settings");
  auto* settings = kept->AddComponent<SettingsController>();
  engine::DontDestroyOnLoad(kept);
  engine::GameObject* local = engine::GameObject::Create("SceneSettings");
  // Belongs to the scene and is not kept, so the next load destroys it while the first one
  // survives.
  local->AddComponent<SettingsController>();
  EXPECT_EQ(MainUIController::elements().size(), 2U);

  engine::SceneManager::LoadScene(1);
  Tick();
  SettingsController* found = nullptr;
  ASSERT_TRUE(MainUIController::TryGetElement(found));
  EXPECT_EQ(found, settings) << "the scene's own left with its scene; the set outlives scenes";
  EXPECT_EQ(MainUIController::elements().size(), 1U);
  engine::Destroy(kept);
  // Destroy takes effect during the frame, so the registry is checked only after it.
  Tick();
  EXPECT_FALSE(MainUIController::TryGetElement(found));
}

}  // namespace
}  // namespace tarn
