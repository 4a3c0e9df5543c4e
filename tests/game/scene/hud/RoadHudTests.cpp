// The road HUD over a bound car: texts rewritten only when their values change, the
// damage bar's percent from prepared strings, the badges sliding in and out, and the
// near-miss pop-ups beside the car.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/scene/RaceScreensBuilder.h"
#include "game/scene/hud/Tarn_UIDynamicScoreDisplayer.h"
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// Drives two pieces of UI through real frames and reads back what they show. The first fixture
// loads a small scene whose build callback fills a set of screens, then creates a player object
// whose fields the tests write directly. A test binds that player with Activate, changes a field,
// ticks, and compares the text or badge position. The second fixture builds a displayer by hand
// under a car object and feeds it scores, either through the static near-miss event or by calling
// DisplayScore. What is on screen carries over from one table row to the next, so the order of
// rows matters.
constexpr float kDt = 1.0F / 60.0F;

class RoadHudTest : public test::AppFixture {
 protected:
  RoadHudTest() {
    // The callback captures this and writes into the fixture's screens, so the hud pointer can be
    // taken only after the scene has loaded.
    engine::SceneManager::RegisterScene(3, "Road", [this] {
      engine::GameObject::Create("Linker")->AddComponent<Linker>();
      RaceScreensBuilder::BuildRoadHud(engine::GameObject::Create("Screens")->transform(), screens);
    });
    engine::SceneManager::LoadScene(3);
    Tick();
    hud = screens.hud;
    player = engine::GameObject::Create("Car")->AddComponent<Tarn_PlayerHandler>();
  }
  std::string Text(const engine::Ref<engine::ui::RichText>& text) const { return text->text(); }
  // A badge is the nearest Image at or above the text, and it is the badge that slides rather than
  // the text. The search includes inactive objects, so a hidden badge can still be measured.
  static float BadgeX(const engine::ui::RichText& text) {
    return text.gameObject()
        ->GetComponentInParent<engine::ui::Image>(true)
        ->rectTransform()
        ->anchoredPosition()
        .x;
  }

  RaceScreens screens;
  Tarn_UIGamePlayPanel* hud = nullptr;
  Tarn_PlayerHandler* player = nullptr;
};

TEST_F(RoadHudTest, UnboundTheHudShowsNothingAndBoundItShowsWhatTheCarScores) {
  EXPECT_FALSE(hud->content->activeSelf());
  player->nearMisses = 4;
  // Four near misses would read "Money 120" on a bound HUD, so an unchanged "Money 0" shows that
  // these frames did not reach the player's values.
  Frames(3, kDt);
  EXPECT_EQ(Text(hud->score), "Money 0") << "nothing is written while unbound";

  hud->SetStatsPanelState(true);
  hud->Activate(player);
  EXPECT_TRUE(hud->content->activeSelf());
  struct Case {
    int nearMisses;
    float highSpeed;
    int combo;
    const char *money, *speed, *shownCombo;
  };
  // Starting values equal to the last written ones (0) leave the laid-out texts. Each
  // number carries the caption a player reads it by.
  const Case cases[] = {{0, 0.0F, 0, "Money 0", "High speed 0.0 s", "Combo \u00d70"},
                        {4, 12.345F, 3, "Money 120", "High speed 12.3 s", "Combo \u00d73"},
                        {4, 12.36F, 1, "Money 120", "High speed 12.4 s", "Combo \u00d71"},
                        {7, 0.0F, 0, "Money 210", "High speed 0.0 s", "Combo \u00d70"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    player->nearMisses = c.nearMisses;
    player->highSpeedCurrent = c.highSpeed;
    player->combo = c.combo;
    Tick(kDt);
    EXPECT_EQ(Text(hud->score), c.money);
    EXPECT_EQ(Text(hud->highSpeed), c.speed);
    EXPECT_EQ(Text(hud->combo), c.shownCombo);
  }
}

TEST_F(RoadHudTest, TheDamageBarReadsInWholePercentsOfTheWreckingDamage) {
  hud->SetStatsPanelState(true);
  hud->Activate(player);
  EXPECT_TRUE(hud->damageSlider->gameObject()->activeSelf()) << "this car can crash";
  struct Case {
    float damage;
    const char* shown;
  };
  // The car wrecks at 50 damage, so the percent is damage / 50 * 100, cut down to a whole number
  // and held within 0 to 100. 49.99 gives 99.98 and reads 99%, so 100% appears only at the
  // wrecking damage itself; 0.1 gives 0.2 and reads 0%.
  for (const Case c : {Case{0.0F, "0%"}, Case{12.5F, "25%"}, Case{49.99F, "99%"}, Case{50.0F, "100%"},
                       Case{80.0F, "100%"}, Case{-5.0F, "0%"}, Case{0.1F, "0%"}}) {
    SCOPED_TRACE(c.damage);
    player->damage = c.damage;
    Tick(kDt);
    EXPECT_EQ(Text(hud->damageText), c.shown);
  }
}

TEST_F(RoadHudTest, ACarThatCannotCrashGetsNoDamageBarNorPercent) {
  // Set before Activate, which is where the bar and its text are switched off.
  player->canCrash = false;
  hud->Activate(player);
  EXPECT_FALSE(hud->damageSlider->gameObject()->activeSelf());
  EXPECT_FALSE(hud->damageText->gameObject()->activeSelf());
  // Half of the wrecking damage would read 50% on a car that can crash; here the text must keep
  // its 0%.
  player->damage = 25.0F;
  Frames(2, kDt);
  EXPECT_EQ(Text(hud->damageText), "0%");
}

TEST_F(RoadHudTest, TheComboBadgeShowsFromTwoAndTheHighSpeedBadgeAboveATenth) {
  hud->SetStatsPanelState(true);
  // The resting positions are read before Activate, while no frame has yet moved a badge; the
  // expected offsets below are measured from them.
  const float comboHome = BadgeX(*hud->combo), speedHome = BadgeX(*hud->highSpeed);
  hud->Activate(player);
  struct Case {
    int combo;
    float highSpeed;
    bool comboShown, speedShown;
  };
  // Both limits are tested from each side: combo 1 hides and 2 shows, speed 0.1 hides and 0.11
  // shows. The last row drops only the combo, so its badge must slide out again while the speed
  // badge stays in place.
  for (const Case c : {Case{1, 0.1F, false, false}, Case{2, 0.11F, true, true}, Case{0, 5.0F, false, true}}) {
    SCOPED_TRACE(c.combo);
    player->combo = c.combo;
    player->highSpeedCurrent = c.highSpeed;
    Frames(240, kDt);  // long enough to arrive
    EXPECT_NEAR(BadgeX(*hud->combo), comboHome + (c.comboShown ? 0.0F : Tarn_UIGamePlayPanel::HiddenSlide),
                0.5F);
    EXPECT_NEAR(BadgeX(*hud->highSpeed),
                speedHome + (c.speedShown ? 0.0F : Tarn_UIGamePlayPanel::HiddenSlide), 0.5F);
  }
}

TEST_F(RoadHudTest, WithTheStatsBlockHiddenTheTextsAndBadgesFreezeWhileTheDamageBarGoesOn) {
  hud->SetStatsPanelState(false);
  hud->Activate(player);
  const float comboHome = BadgeX(*hud->combo);
  // With the block shown these would read "Money 150" and a combo of 4; the damage of 10 out of 50
  // is still drawn, as 20%.
  player->nearMisses = 5;
  player->combo = 4;
  player->damage = 10.0F;
  Frames(60, kDt);
  EXPECT_EQ(Text(hud->score), "Money 0");
  EXPECT_EQ(Text(hud->combo), "Combo \u00d70");
  EXPECT_FLOAT_EQ(BadgeX(*hud->combo), comboHome);
  EXPECT_EQ(Text(hud->damageText), "20%");
}

// ---- the near-miss pop-ups ----

class NearMissPopUpTest : public test::AppFixture {
 protected:
  NearMissPopUpTest() {
    engine::GameObject::Create("Localization")->AddComponent<engine::LocalizationManager>();
    engine::World& world = engine::Application::Require().world();
    // The settings and the NearMissText child are put in place before EndConstruction, so the
    // displayer is complete when construction ends.
    world.BeginConstruction();
    engine::GameObject* car = engine::GameObject::Create("Car");
    engine::GameObject* node = engine::GameObject::Create("ScoreDisplayer");
    node->transform()->SetParent(car->transform(), false);
    display = node->AddComponent<Tarn_UIDynamicScoreDisplayer>();
    auto settings = std::make_shared<DynamicScoreDisplayerSetting>();
    // High is listed twice and XHigh not at all, which lets a test check both the choice between
    // duplicates and the fallback height.
    settings->_textHeight = {{CarHeights::High, 1.8F}, {CarHeights::Low, 1.1F}, {CarHeights::High, 2.5F}};
    display->_settings = settings;
    engine::GameObject* text = engine::ui::CreateUIObject("NearMissText", node->transform());
    // Of this position the pop-ups keep x and z, with x changing sign for the right side; y is
    // replaced by the height for the car's class.
    text->GetComponent<engine::ui::RectTransform>()->SetAnchoredPosition3D({-1.5F, 0.3F, 0.2F});
    text->AddComponent<engine::ui::WorldText>();
    world.EndConstruction();
  }
  std::vector<float> Alphas() const {
    std::vector<float> out;
    for (const auto& text : display->scoreTexts) out.push_back(text->color().a);
    return out;
  }

  Tarn_UIDynamicScoreDisplayer* display = nullptr;
};

TEST_F(NearMissPopUpTest, InertUntilActivatedThenPlacedAtTheCarClassesHeight) {
  EXPECT_FALSE(display->gameObject()->activeSelf()) << "an inactive displayer switches its object off";
  // Sent before activation, this near miss must leave no trace: the slots checked at the end are
  // all still hidden.
  Tarn_PlayerHandler::OnNearMiss().Invoke(nullptr, 100, Tarn_PlayerHandler::LeftSide);
  struct Case {
    CarHeights height;
    float y;
  };
  for (const Case c : {Case{CarHeights::High, 1.8F}, Case{CarHeights::XHigh, 1.2F}}) {
    DynamicScoreDisplayerSetting settings = *display->_settings;
    EXPECT_FLOAT_EQ(settings.GetHeight(static_cast<int>(c.height)), c.y) << "the first pair wins; none: 1.2";
  }
  display->Activate(static_cast<int>(CarHeights::High));
  EXPECT_TRUE(display->gameObject()->activeSelf());
  EXPECT_FALSE(display->nearMissText->gameObject()->activeSelf()) << "the template stays hidden";
  EXPECT_EQ(display->nearMissText->rectTransform()->anchoredPosition3D(), glm::vec3(-1.5F, 1.8F, 0.2F));
  for (const auto& text : display->scoreTexts) {
    ASSERT_NE(text.Get(), nullptr);
    EXPECT_FALSE(text->gameObject()->activeSelf());
  }
}

TEST_F(NearMissPopUpTest, ANearMissShowsItsScoreOnThePassedSideAndFades) {
  display->Activate(static_cast<int>(CarHeights::Low));
  Tarn_PlayerHandler::OnNearMiss().Invoke(nullptr, 133, Tarn_PlayerHandler::RightSide);
  Tick(0.1F);
  // The index moves on before a slot is written, so the first pop-up after activation lands in
  // slot 1 and the next in slot 2.
  engine::ui::WorldText* shown = display->scoreTexts[1].Get();
  EXPECT_EQ(shown->text(), "<b>+133</b> Near miss");
  EXPECT_EQ(shown->visibleText(), "+133 Near miss");
  EXPECT_EQ(shown->rectTransform()->anchoredPosition3D(), glm::vec3(1.5F, 1.1F, 0.2F))
      << "the right side mirrors x";
  EXPECT_EQ(shown->alignment(), engine::ui::TextAlignmentOptions::Left);
  EXPECT_TRUE(shown->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(shown->color().a, 1.0F);

  Tarn_PlayerHandler::OnNearMiss().Invoke(nullptr, 100, Tarn_PlayerHandler::LeftSide);
  Tick(0.1F);
  EXPECT_EQ(display->scoreTexts[2]->alignment(), engine::ui::TextAlignmentOptions::Right);
  EXPECT_LT(shown->color().a, 1.0F) << "only the newest stays opaque";
  // 120 frames of 0.02 s are 2.4 s, enough for both pop-ups to fade out and switch their objects
  // off.
  Frames(120, 0.02F);
  for (const auto& text : display->scoreTexts) EXPECT_FALSE(text->gameObject()->activeSelf());
}

TEST_F(NearMissPopUpTest, AnEleventhNearMissReusesTheOldestSlot) {
  display->Activate(static_cast<int>(CarHeights::Low));
  // There are ten slots, and score i goes to slot i modulo 10. The tenth, 110, lands in slot 0,
  // and the eleventh, 111, wraps to slot 1 and overwrites 101.
  for (int i = 1; i <= 11; ++i) display->DisplayScore(100 + i, -1.5F);
  Tick(0.02F);
  EXPECT_EQ(display->index, 1);
  EXPECT_EQ(display->scoreTexts[1]->visibleText(), "+111 Near miss");
  EXPECT_EQ(display->scoreTexts[0]->visibleText(), "+110 Near miss");
  const std::vector<float> alphas = Alphas();
  // A single short tick is enough to take the older pop-ups below full opacity, leaving the reused
  // slot as the only opaque one.
  for (std::size_t i = 0; i < alphas.size(); ++i) {
    if (i == 1) {
      EXPECT_FLOAT_EQ(alphas[i], 1.0F);
    } else {
      EXPECT_LT(alphas[i], 1.0F) << "slot " << i;
    }
  }
}

TEST_F(NearMissPopUpTest, ThePhraseFollowsTheLanguageChosenBetweenNearMisses) {
  display->Activate(static_cast<int>(CarHeights::Low));
  struct Case {
    const char* language;
    int score;
    const char* shown;
  };
  // The phrase is looked up when a score is displayed, so a language change takes effect at the
  // next pop-up. The plus sign is put before the number whatever its sign, hence "+-3", and 1234
  // gets no thousands separator.
  for (const Case c : {Case{"English", 7, "+7 Near miss"}, Case{"French", 1234, "+1234 De justesse"},
                       Case{"French", 5, "+5 De justesse"}, Case{"English", -3, "+-3 Near miss"}}) {
    ASSERT_TRUE(engine::Localization::SetCurrentLanguage(c.language));
    display->DisplayScore(c.score, 1.5F);
    EXPECT_EQ(display->scoreTexts[static_cast<std::size_t>(display->index)]->visibleText(), c.shown)
        << c.language << " " << c.score;
  }
}

}  // namespace
}  // namespace tarn
