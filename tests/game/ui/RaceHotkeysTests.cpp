/*
 * Runs the race hotkeys in a small app with a menu scene and a race scene, and counts how often
 * they look for a HUD. Boot sets the device profile, scenes, input hooks and a counting finder
 * before the app starts, then picks up the hotkeys object. The tests step time in quarter seconds
 * and compare the search count with the HUD that the hotkeys hold.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/input/DeviceProfile.h"
#include "engine/input/VirtualInput.h"
#include "game/ui/InputDeviceTracker.h"
#include "game/ui/InputInstall.h"
#include "game/ui/RaceHotkeys.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class DrivingHud : public engine::Component {};

// A quarter is exact in binary, so the summed times meet the two-second limits without rounding
// drift.
constexpr float kQuarter = 0.25F;

class RaceHotkeysTest : public test::AppFixture {
 protected:
  // Scene 0 has no HUD; scene 1 has one.
  void Boot(engine::DeviceProfileData profile) {
    engine::DeviceProfile::Set(std::move(profile));
    engine::SceneManager::RegisterScene(0, "Menu", [] {});
    engine::SceneManager::RegisterScene(
        1, "Race", [] { engine::GameObject::Create("HUD")->AddComponent<DrivingHud>(); });
    InstallInputHooks(app());
    // The finder counts every call, including those that find nothing, so searches measures the
    // attempts and not the finds.
    RaceHotkeys::SetHudFinder([this]() -> engine::Component* {
      ++searches;
      return engine::FindObjectOfType<DrivingHud>();
    });
    app().Start(0);
    hotkeys = engine::GameObject::Find("RaceHotkeys")->GetComponent<RaceHotkeys>();
  }
  void Quarters(int n) {
    for (int i = 0; i < n; ++i) Tick(kQuarter);
  }

  RaceHotkeys* hotkeys = nullptr;
  int searches = 0;
};

TEST_F(RaceHotkeysTest, OnATouchDeviceTheHudIsNeverSought) {
  Boot(engine::DeviceProfileData::Phone());
  engine::SceneManager::LoadScene(1);
  Quarters(20);
  EXPECT_EQ(searches, 0);
  EXPECT_EQ(hotkeys->hud(), nullptr);
}

TEST_F(RaceHotkeysTest, TheHudIsSoughtEveryTwoSecondsUntilFound) {
  Boot(engine::DeviceProfileData::PhoneWithKeyboard());
  Quarters(1);  // t = 0.25: the first search
  EXPECT_EQ(searches, 1);
  Quarters(7);  // t = 2.0
  EXPECT_EQ(searches, 1);
  Quarters(1);  // t = 2.25
  EXPECT_EQ(searches, 2);

  auto* hud = engine::GameObject::Create("HUD")->AddComponent<DrivingHud>();
  Quarters(8);  // found at t = 4.25
  EXPECT_EQ(searches, 3);
  EXPECT_EQ(hotkeys->hud(), hud);
  Quarters(2);
  EXPECT_EQ(searches, 3);

  engine::Destroy(hud->gameObject());
  // The last search ran at t = 4.25, and losing the HUD does not shorten the two-second wait that
  // began there.
  Quarters(1);  // t = 5.0: gone, but the next search waits for t = 6.25
  EXPECT_EQ(hotkeys->hud(), nullptr);
  Quarters(4);
  EXPECT_EQ(searches, 3);
  Quarters(1);
  EXPECT_EQ(searches, 4);
}

TEST_F(RaceHotkeysTest, ASceneChangeForgetsTheHudAndSearchesAtOnce) {
  Boot(engine::DeviceProfileData::Desktop());
  Quarters(1);
  EXPECT_EQ(searches, 1);
  engine::SceneManager::LoadScene(1);
  Quarters(1);
  EXPECT_EQ(searches, 2);
  DrivingHud* first = engine::FindObjectOfType<DrivingHud>();
  ASSERT_EQ(hotkeys->hud(), first);
  // The id is kept because the first HUD is destroyed by the reload, and a new object could reuse
  // its address.
  const auto firstId = first->GetInstanceID();

  engine::SceneManager::LoadScene(1);  // the race restarts
  // Checked before any tick, so the old HUD must be forgotten with the load itself.
  EXPECT_EQ(hotkeys->hud(), nullptr);
  Quarters(1);
  EXPECT_EQ(searches, 3);
  ASSERT_NE(hotkeys->hud(), nullptr);
  EXPECT_NE(hotkeys->hud()->GetInstanceID(), firstId);
}

TEST_F(RaceHotkeysTest, WithoutAFinderNothingIsFound) {
  engine::SceneManager::RegisterScene(0, "Race",
                                      [] { engine::GameObject::Create("HUD")->AddComponent<DrivingHud>(); });
  InstallInputHooks(app());
  app().Start(0);
  // Twelve quarters make 3 s, long enough for the searches due at 0.25 s and 2.25 s.
  Quarters(12);
  EXPECT_EQ(engine::GameObject::Find("RaceHotkeys")->GetComponent<RaceHotkeys>()->hud(), nullptr);
}

}  // namespace
}  // namespace tarn
