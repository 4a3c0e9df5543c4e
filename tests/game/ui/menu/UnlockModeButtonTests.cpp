// The patrol button's lock and the hint of the stars still needed.

#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/menu/UnlockModeButton.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using UnlockModeButtonTest = test::AppFixture;

TEST_F(UnlockModeButtonTest, TheHintFillsInTheStarsAndABrokenPhraseFallsBack) {
  EXPECT_EQ(PatrolUnlockHint::Format(PatrolUnlockHint::Fallback, 25, 7),
            "Earn 25 stars in Chase to unlock Patrol (7/25)");
  // A placeholder may appear more than once: {0} is the stars needed and is filled in both places,
  // {1} the stars held.
  EXPECT_EQ(PatrolUnlockHint::Format("Noch {0}: {1}/{0}", 25, 3), "Noch 25: 3/25");
  // Two numbers are passed, so {2} has nothing to stand for. The whole phrase is dropped for the
  // fallback, with the same 25 and 3 filled in.
  EXPECT_EQ(PatrolUnlockHint::Format("Broken {2} phrase", 25, 3),
            "Earn 25 stars in Chase to unlock Patrol (3/25)");
  EXPECT_EQ(PatrolUnlockHint::Format("Open { brace", 25, 3),
            "Earn 25 stars in Chase to unlock Patrol (3/25)");
}

TEST_F(UnlockModeButtonTest, TheLockedButtonShowsTheStoredStarsAndStartsNothing) {
  engine::PlayerPrefs::SetInt("CollectedStars", 7);
  engine::World& world = app().world();
  // The two fields are assigned before EndConstruction, so the lock and the counter are already
  // wired when the checks below read them.
  world.BeginConstruction();
  engine::GameObject* go = engine::GameObject::Create("PatrolBtn");
  auto* lock = engine::GameObject::Create("PatrolLocked");
  auto* text = engine::ui::CreateUIObject("StarsCount")->AddComponent<engine::ui::TextLabel>();
  auto* unlock = go->AddComponent<UnlockModeButton>();
  unlock->_blocker = lock;
  unlock->_starsCountText = text;
  world.EndConstruction();
  EXPECT_FALSE(unlock->isEnadleMode) << "no police car owned";
  EXPECT_TRUE(lock->activeSelf());
  EXPECT_EQ(text->text(), "7/25");
  unlock->OnButtonClick();  // nothing to select, and nothing breaks
  engine::PlayerPrefs::SetInt("CollectedStars", 40);
  // ResetMode reads the store again. The count is not capped at the 25 needed, so 40 stored stars
  // read "40/25".
  unlock->ResetMode();
  EXPECT_EQ(text->text(), "40/25") << "the counter shows what is stored";
}

}  // namespace
}  // namespace tarn
