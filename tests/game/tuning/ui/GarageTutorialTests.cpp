#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScreenView.h"
#include "game/player/PlayerData.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/run/SceneInitializer.h"
#include "game/tuning/ui/GarageTutorial.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/MenuBoot.h"

namespace tarn::TuningUI::Tutorial {
namespace {

using State = GarageTutorial::State;

class GarageTutorialStateTest : public test::AppFixture {};

TEST_F(GarageTutorialStateTest, AFreshInstallWaitsForItsFirstDriveAndASpendEndsItBeforeThat) {
  GarageTutorial::Bootstrap();
  EXPECT_EQ(GarageTutorial::Current(), State::WaitingForRace);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(GarageTutorial::StateKey), 1);

  // A scene without a gameplay controller changes nothing; a driving scene makes it ready.
  GarageTutorial::OnSceneLoaded({}, engine::LoadSceneMode::Single);
  EXPECT_EQ(GarageTutorial::Current(), State::WaitingForRace);
  engine::GameObject::Create("SceneInitializer")->AddComponent<SceneInitializer>();
  GarageTutorial::OnSceneLoaded({}, engine::LoadSceneMode::Single);
  EXPECT_EQ(GarageTutorial::Current(), State::Ready);

  GarageTutorial::OnMoneySpent();
  EXPECT_EQ(GarageTutorial::Current(), State::Done);
  GarageTutorial::SetCurrent(State::WaitingForRace);
  GarageTutorial::OnMoneySpent();
  EXPECT_EQ(GarageTutorial::Current(), State::Done) << "a spend before the first drive never shows it";
}

TEST_F(GarageTutorialStateTest, AnInstallThatHadOpenedBeforeNeverShowsIt) {
  engine::PlayerPrefs::SetInt(FirebaseAnalytic::FirstOpenKey, 1);
  GarageTutorial::Bootstrap();
  EXPECT_EQ(GarageTutorial::Current(), State::None);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(GarageTutorial::StateKey));
}

class GarageTutorialViewTest : public test::MenuBootFixture {
 protected:
  static void PressOnScreen(const std::string& name) {
    for (const auto& element : engine::ui::ScreenView::Capture())
      if (element.object && element.object->name() == name)
        if (auto* button = element.object->GetComponent<engine::ui::Button>()) return button->Press();
    FAIL() << name << " is not on screen";
  }
  std::vector<std::string> Actions() const {
    std::vector<std::string> out;
    std::ifstream in(dataPath() / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      const auto at = line.find("\"Action\":\"");
      if (line.find("\"GarageTutorial\"") != std::string::npos && at != std::string::npos)
        out.push_back(line.substr(at + 10, line.find('"', at + 10) - at - 10));
    }
    return out;
  }
};

TEST_F(GarageTutorialViewTest, AfterTheFirstDriveTheArrowThenTheBuyButtonAreHighlighted) {
  engine::PlayerPrefs::SetInt(GarageTutorial::StateKey, static_cast<int>(State::Ready));
  BootToMenu();
  // The connection panel of an offline boot covers the arrow: nothing is highlighted yet.
  Seconds(1.0F);
  EXPECT_EQ(GarageTutorialView::Highlighted(), nullptr);
  EXPECT_EQ(GarageTutorial::Current(), State::Ready);
  PressOnScreen("CloseBtn");
  Seconds(0.5F);
  ASSERT_NE(GarageTutorialView::Highlighted(), nullptr);
  EXPECT_EQ(GarageTutorialView::Highlighted()->name(), "NextCarBtn");
  EXPECT_EQ(GarageTutorial::Current(), State::Done) << "done once the arrow is first clickable";
  EXPECT_NE(engine::ui::ScreenView::Render().find("(covered) <SettingsBtn>"), std::string::npos)
      << "the dimmed screen takes every other tap";

  GarageTutorialView::Highlighted()->GetComponent<engine::ui::Button>()->Press();
  for (int i = 0; i < 600 && (GarageTutorialView::Highlighted() == nullptr ||
                              GarageTutorialView::Highlighted()->name() != "BuyBtn");
       ++i)
    Tick();
  ASSERT_NE(GarageTutorialView::Highlighted(), nullptr);
  EXPECT_EQ(GarageTutorialView::Highlighted()->name(), "BuyBtn");
  GarageTutorialView::Highlighted()->GetComponent<engine::ui::Button>()->Press();
  Seconds(0.5F);
  EXPECT_EQ(GarageTutorialView::Highlighted(), nullptr);
  EXPECT_EQ(engine::FindObjectOfType<GarageTutorialView>(), nullptr);
  EXPECT_EQ(Actions(), (std::vector<std::string>{"arrow_show", "arrow_click", "buy_show", "buy_click"}));
}

}  // namespace
}  // namespace tarn::TuningUI::Tutorial
