// The chase's interface template, laid out as the engine's editor would: the in-run HUD
// and its result panel with eight stars.
#include <string>

#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/modes/police/CatchUI.h"
#include "game/modes/police/ChaseFinalPanel.h"
#include "game/modes/police/ChaseModeController.h"
#include "game/modes/police/ChaseSceneObjects.h"
#include "game/ui/UiBuilder.h"

namespace tarn {

namespace {

using engine::GameObject;
using engine::ui::CanvasGroup;
using engine::ui::RectTransform;

// The three buttons stand 350 apart, so a width of 300 leaves a gap of 50 between neighbours. A
// wider size needs their x offsets moved as well.
constexpr glm::vec2 kButtonSize{300.0F, 110.0F};
// The star row starts at a fixed -350 with a step of 100, which is centred only for eight stars;
// another count needs another start.
constexpr int kStars = 8;

// The key comes last here so that callers without one can leave it out, whereas AddLabel takes it
// before the position.
engine::ui::TextLabel* Label(RectTransform* parent, std::string name, std::string text, glm::vec2 position,
                             glm::vec2 size, std::string key = {}) {
  return UiBuilder::AddLabel(parent, std::move(name), std::move(text), std::move(key), position, size);
}

// Hides the object twice over, by zero alpha and by deactivating it, so showing it takes both
// activating the object and raising the alpha of the returned group.
CanvasGroup* HiddenGroup(RectTransform* rect) {
  auto* group = rect->gameObject()->AddComponent<CanvasGroup>();
  group->SetAlpha(0.0F);
  rect->gameObject()->SetActive(false);
  return group;
}

// Builds the result panel under root and stores each part in its ChaseFinalPanel field as soon as
// it exists. Captions that don't change are created without being kept. Parts shown at different
// moments are deactivated separately, so the panel can be revealed in stages.
ChaseFinalPanel* BuildFinalPanel(RectTransform* root) {
  RectTransform* rect = UiBuilder::Stretched(root, "ChaseFinalPanel");
  auto* panel = rect->gameObject()->AddComponent<ChaseFinalPanel>();
  RectTransform* main = UiBuilder::Stretched(rect, "Policecmain");
  panel->policecmain = main->gameObject();
  // Black at zero alpha: darkening the screen later needs only the alpha changed.
  engine::ui::Image* fade = UiBuilder::AddImage(main, UiBuilder::Sprite("Fade", {1920.0F, 1080.0F}));
  fade->SetColor({0.0F, 0.0F, 0.0F, 0.0F});
  panel->fade = fade;

  // The run's values stand in rows at y 120, 50 and -20. Rows are 60 high and 70 apart, which
  // leaves 10 between them.
  RectTransform* values =
      UiBuilder::Child(main, "Panel", UiBuilder::Center, {0.0F, 120.0F}, {1200.0F, 520.0F});
  panel->panel = values->gameObject();
  panel->descriptionText = Label(values, "DescriptionText", "", {0.0F, 220.0F}, {1000.0F, 80.0F});
  Label(values, "TotalPoliceCarsLabel", "Police cars", {-300.0F, 120.0F}, {400.0F, 60.0F});
  panel->totalPoliceCars = Label(values, "TotalPoliceCars", "0", {0.0F, 120.0F}, {200.0F, 60.0F});
  Label(values, "TotalTimeLabel", "Time", {-300.0F, 50.0F}, {400.0F, 60.0F});
  panel->totalTime = Label(values, "TotalTime", "00:00:00", {0.0F, 50.0F}, {200.0F, 60.0F});
  Label(values, "PoliceCrashCarsLabel", "Left behind", {-300.0F, -20.0F}, {400.0F, 60.0F});
  panel->policeCrashCars = Label(values, "PoliceCrashCars", "0", {0.0F, -20.0F}, {200.0F, 60.0F});
  panel->totalMoneyPolice = Label(values, "TotalMoneyPolice", "0", {0.0F, -100.0F}, {300.0F, 60.0F});
  // Offsets inside this group count from its own centre at y 50, so its values at 70, 0 and -70
  // land at 120, 50 and -20 in the parent, level with the run's rows. Moving the group or a row
  // means moving its counterpart too.
  RectTransform* best =
      UiBuilder::Child(values, "BestScore", UiBuilder::Center, {350.0F, 50.0F}, {300.0F, 300.0F});
  panel->BestScoreText =
      Label(best, "BestScoreText", "Your best:", {0.0F, 120.0F}, {300.0F, 60.0F}, "Chase_BestScore");
  panel->totalPoliceCarsBestScore =
      Label(best, "TotalPoliceCarsBestScore", "0", {0.0F, 70.0F}, {200.0F, 60.0F});
  panel->totalTimeBestScore = Label(best, "TotalTimeBestScore", "00:00:00", {0.0F, 0.0F}, {200.0F, 60.0F});
  panel->policeCrashCarsBestScore =
      Label(best, "PoliceCrashCarsBestScore", "0", {0.0F, -70.0F}, {200.0F, 60.0F});
  values->gameObject()->SetActive(false);

  RectTransform* stars =
      UiBuilder::Child(main, "StarsContent", UiBuilder::Center, {0.0F, -250.0F}, {1200.0F, 200.0F});
  panel->StarsContent = stars->gameObject();
  for (int i = 0; i < kStars; ++i) {
    // Star i is centred at -350 + 100 * i: star 0 at -350, star 3 at -50, star 7 at 350. At 80
    // wide, neighbours stay 20 apart.
    RectTransform* starRect =
        UiBuilder::Child(stars, "Star" + std::to_string(i), UiBuilder::Center,
                         {-350.0F + 100.0F * static_cast<float>(i), 40.0F}, {80.0F, 80.0F});
    engine::ui::Image* star = UiBuilder::AddImage(starRect, UiBuilder::Sprite("Star", {80.0F, 80.0F}));
    // Transparent rather than inactive, so a star is revealed by its alpha alone once the row is
    // active.
    star->SetColor({1.0F, 1.0F, 1.0F, 0.0F});
    star->SetRaycastTarget(false);
    panel->Stars.emplace_back(star);
  }
  panel->satrsText = Label(stars, "SatrsText", "0/25", {-450.0F, -50.0F}, {250.0F, 60.0F});
  panel->descriptionStarsText = Label(stars, "DescriptionStarsText", "", {0.0F, -50.0F}, {400.0F, 60.0F});
  // A marker without an image: only its transform is kept, as a position to read.
  panel->starPosition =
      UiBuilder::Child(stars, "StarPosition", UiBuilder::Left, {60.0F, -50.0F}, {10.0F, 10.0F})->transform();
  RectTransform* lock =
      UiBuilder::Child(stars, "LockPolice", UiBuilder::Right, {-80.0F, -50.0F}, {80.0F, 80.0F});
  UiBuilder::AddImage(lock, UiBuilder::Sprite("Lock", {80.0F, 80.0F}))->SetRaycastTarget(false);
  panel->lockPoliceObject = lock->gameObject();
  RectTransform* bar =
      UiBuilder::Child(stars, "Progress", UiBuilder::Center, {0.0F, -100.0F}, {900.0F, 20.0F});
  // The fill amount counts only for the Filled type, so the type is set first; at 0 nothing of the
  // bar shows.
  engine::ui::Image* fill = UiBuilder::AddImage(bar, UiBuilder::Sprite("StarsProgress", {900.0F, 20.0F}));
  fill->SetType(engine::ui::Image::Type::Filled);
  fill->SetFillAmount(0.0F);
  panel->progress = fill;
  panel->afterSatrsText = Label(stars, "AfterSatrsText", "", {450.0F, -50.0F}, {250.0F, 60.0F});

  // Both unlock messages have the same centre and size and would cover each other if shown
  // together, hence a separate hidden group for each.
  RectTransform* first =
      UiBuilder::Child(main, "AfterUnlockFirst", UiBuilder::Center, {0.0F, 0.0F}, {1000.0F, 120.0F});
  Label(first, "Label", "Police car unlocked!", {0.0F, 0.0F}, {1000.0F, 120.0F}, "Chase_CarUnlocked");
  panel->afterUnlockFirst = HiddenGroup(first);
  RectTransform* second =
      UiBuilder::Child(main, "AfterUnlockSecond", UiBuilder::Center, {0.0F, 0.0F}, {1000.0F, 120.0F});
  Label(second, "Label", "Patrol is open", {0.0F, 0.0F}, {1000.0F, 120.0F}, "Chase_PatrolOpen");
  panel->afterUnlockSecond = HiddenGroup(second);

  RectTransform* buttons =
      UiBuilder::Child(main, "Buttons", UiBuilder::Bottom, {0.0F, 100.0F}, {1200.0F, 120.0F});
  // One group over the row lets the three buttons be faded or blocked together. Unlike the unlock
  // messages, it is not hidden by itself; it stays unseen because main is inactive.
  panel->_buttonsGroup = buttons->gameObject()->AddComponent<CanvasGroup>();
  // Named as the fields that hold them, so a finger (or the runner) finds them by name.
  panel->_mainMenuButton = UiBuilder::AddButton(buttons, "mainMenuButton", "Main menu", "MainMenu",
                                                UiBuilder::Center, {-350.0F, 0.0F}, kButtonSize);
  panel->_continueButton = UiBuilder::AddButton(buttons, "continueButton", "Restart", "Restart",
                                                UiBuilder::Center, {0.0F, 0.0F}, kButtonSize);
  panel->_multiplyRewardButton = UiBuilder::AddButton(buttons, "multiplyRewardButton", "x2", "",
                                                      UiBuilder::Center, {350.0F, 0.0F}, kButtonSize);
  // Each of these flags is separate from its parent's: activating the outer rect shows nothing
  // until main is active too, and the values and the stars then wait for their own activation.
  main->gameObject()->SetActive(false);
  stars->gameObject()->SetActive(false);
  rect->gameObject()->SetActive(false);
  return panel;
}

// Builds the whole chase interface and returns its root, with CatchUI on the root holding pointers
// to the parts. The HUD and the result panel are siblings under the root, so _gameplayUI can be
// switched off without taking the result panel with it.
GameObject* BuildChaseModeUI() {
  GameObject* root = engine::ui::CreateUIObject("ChaseModeUI");
  auto* rootRect = UiBuilder::Stretch(root->GetComponent<RectTransform>());
  auto* ui = root->AddComponent<CatchUI>();
  RectTransform* content = UiBuilder::Stretched(rootRect, "GameplayUI");
  ui->_gameplayUI = content->gameObject();

  // Covers the whole screen, so it must not be a raycast target, or it would take the touches
  // meant for what lies beneath.
  RectTransform* vignette = UiBuilder::Stretched(content, "PoliceSignalsVignette");
  engine::ui::Image* flash =
      UiBuilder::AddImage(vignette, UiBuilder::Sprite("PoliceVignette", {1920.0F, 1080.0F}));
  flash->SetRaycastTarget(false);
  ui->_policeSignalsVignette = flash;
  vignette->gameObject()->SetActive(false);

  RectTransform* barRect =
      UiBuilder::Child(content, "CatchProgressBar", UiBuilder::Top, {0.0F, -160.0F}, {700.0F, 40.0F});
  UiBuilder::AddImage(barRect, UiBuilder::Sprite("CatchBar", {700.0F, 40.0F}))->SetRaycastTarget(false);
  RectTransform* fill = UiBuilder::Stretched(barRect, "Fill");
  UiBuilder::AddImage(fill, UiBuilder::Sprite("CatchFill", {700.0F, 40.0F}))->SetRaycastTarget(false);
  // The slider only displays progress: it is not interactable, and it drives the rect of the Fill
  // child, which therefore has to exist before SetFillRect.
  auto* slider = barRect->gameObject()->AddComponent<engine::ui::Slider>();
  slider->SetInteractable(false);
  slider->SetFillRect(fill);
  ui->_catchProgressBar = slider;
  barRect->gameObject()->SetActive(false);

  ui->_scoreCounterText = Label(content, "ScoreCounter", "0", {-700.0F, 460.0F}, {200.0F, 60.0F});
  ui->_timeCounterText = Label(content, "TimeCounter", "00:00:00", {0.0F, 460.0F}, {300.0F, 60.0F});
  ui->_policeCounterText = Label(content, "PoliceCounter", "0", {700.0F, 460.0F}, {200.0F, 60.0F});
  // The background and the text are siblings, not parent and child. The background starts both
  // inactive and transparent, the text only transparent, so showing a message means activating the
  // background and raising both alphas.
  RectTransform* message =
      UiBuilder::Child(content, "MessageBackground", UiBuilder::Center, {0.0F, 250.0F}, {1000.0F, 100.0F});
  engine::ui::Image* background =
      UiBuilder::AddImage(message, UiBuilder::Sprite("MessageBackground", {1000.0F, 100.0F}));
  background->SetColor({0.0F, 0.0F, 0.0F, 0.0F});
  background->SetRaycastTarget(false);
  ui->_messageBackground = background;
  message->gameObject()->SetActive(false);
  engine::ui::TextLabel* text = Label(content, "MessageText", "", {0.0F, 250.0F}, {1000.0F, 100.0F});
  text->SetColor({1.0F, 1.0F, 1.0F, 0.0F});
  ui->_messageText = text;

  ui->_finalPanel = BuildFinalPanel(rootRect);
  return root;
}

}  // namespace

// Registers a builder, not a built interface: the lambda runs when the template is asked for, so
// this call has to come before the HUD is requested by HudPath.
void ChaseSceneObjects::RegisterTemplates() {
  engine::Resources::RegisterTemplate(ChaseModeController::HudPath, [] { return BuildChaseModeUI(); });
}

}  // namespace tarn
