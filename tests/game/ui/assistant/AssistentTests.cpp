// The tutorial assistant with its template over a menu scene's authored data: the
// typewriter's timing and text, taps through a dialog and the queue after it, stopped
// time and the scene change that restores it, and the service's quiet failures.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/KeyCode.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/remote/RemoteConfigService.h"
#include "game/ui/UiBuilder.h"
#include "game/ui/assistant/AssistentController.h"
#include "game/ui/assistant/AssistentData.h"
#include "game/ui/assistant/AssistentService.h"
#include "game/ui/assistant/AssistentUIManager.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

constexpr int kMenuScene = 0;
constexpr int kRaceScene = 1;

// Localisation is not started here, so a phrase's key is its text.
std::shared_ptr<const DialogData> Dialog(bool stopTime, std::vector<std::string> keys,
                                         ShowPositionType position = ShowPositionType::LeftBottom) {
  // Builds a dialog whose phrases share one speaker and one position. An empty key list gives a
  // dialog without phrases.
  auto dialog = std::make_shared<DialogData>();
  dialog->MustToStopTime = stopTime;
  for (std::string& key : keys) dialog->dialogTexts.push_back({BotType::Lora, position, std::move(key)});
  return dialog;
}

// Describes what the menu scene holds. No data object at all and a data object without dialogs are
// separate cases, and the service has to cope with both.
struct Authored {
  std::vector<DialogsData> dialogs;
  bool withData = true;
};

// A menu scene holding the assistant's data, the template registered, the service
// prepared; the assistant is made by the remote completion.
class AssistentTest : public test::AppFixture {
 protected:
  // The order matters here: the template and the scenes are registered first, the scene starts and
  // creates its data, and the service is prepared before the remote completion is raised, because
  // that event makes the assistant.
  void Boot(const Authored& authored, bool registerTemplate = true) {
    if (registerTemplate) AssistentController::RegisterTemplate();
    // The authored data is captured by copy, because the loader runs again whenever a test returns
    // to the menu, long after Boot has ended.
    engine::SceneManager::RegisterScene(kMenuScene, "Menu", [authored] {
      if (!authored.withData) return;
      auto* data = engine::ui::CreateUIObject("AssistentData")->AddComponent<AssistentData>();
      auto settings = std::make_shared<AssistentGlobalSettings>();
      settings->FadeInTime = 0.2F;
      settings->ShowTextTime = 0.3F;
      settings->FadeOutTime = 0.2F;
      settings->TextAnimationTime = 2.0F;
      data->data = settings;
      auto positions = std::make_shared<PositionsData>();
      // This is the one position with a layout, so a phrase placed anywhere else has nowhere to
      // appear.
      PositionData bottom;
      bottom.positionType = ShowPositionType::LeftBottom;
      bottom.ShowPosition = {300.0F, 200.0F};
      bottom.HidePosition = {300.0F, -400.0F};
      positions->positionData.push_back(bottom);
      data->positionsData = positions;
      auto faces = std::make_shared<AssistentPersonageData>();
      faces->assistentPersonageInfos.push_back(
          {BotType::Lora, UiBuilder::Sprite("Lora", {64.0F, 64.0F}), ""});
      data->assistentPersonageData = faces;
      data->dialogs = authored.dialogs;
    });
    engine::SceneManager::RegisterScene(kRaceScene, "Race", [] {});
    app().Start(kMenuScene);
    Tick();
    service = std::make_unique<AssistentService>();
    service->Prepare();
    RemoteConfigService::OnComplete().Invoke();
    input = engine::VirtualInput(app());
  }
  void TearDown() override {
    // The service is disposed of while the app still exists. The check covers a test that ends
    // before Boot has made the service.
    if (service) service->Dispose();
    AppFixture::TearDown();
  }

  // Null until the assistant has been made. View and Manager go through it unchecked, so they are
  // for tests where it exists.
  AssistentController* Controller() const { return service->Controller(); }
  AssistentUIManager* View() const { return Controller()->assistentUIManager.Get(); }
  const AssistentDialogManager& Manager() const { return *Controller()->dialogManager; }
  engine::ui::TextGraphic& Text() const { return *View()->dialogText.Get(); }
  // The part typed so far, as opposed to text(), which holds the whole phrase. The two are equal
  // once typing has ended.
  std::string Visible() const { return Text().visibleText(); }
  bool TapHintShown() const { return View()->_taptext->gameObject()->activeSelf(); }
  void Tap() {
    input.Tap(engine::KeyCode::Mouse0);
    // The tick lets the app process the tap before the caller looks at the result.
    Tick();
  }

  std::unique_ptr<AssistentService> service;
  engine::VirtualInput input;
};

TEST_F(AssistentTest, AShortPhraseTypesInATenthOfASecondWhateverTheSettingsSay) {
  Boot({{{AssistentType::CareerTutorial, Dialog(true, {"Abcd"})},
         {AssistentType::HuntTutorial, Dialog(false, {"Abcdefgh"})}}});
  struct Case {
    AssistentType type;
    float typing;  // s
  };
  // The settings ask for 2 s of typing. The phrase of four characters takes 0.1 s instead, while
  // the one of eight characters keeps the 2 s.
  for (const Case c : {Case{AssistentType::CareerTutorial, 0.1F}, Case{AssistentType::HuntTutorial, 2.0F}}) {
    service->StartDialog(c.type);
    EXPECT_TRUE(View()->ShowingAnimation.IsPlaying());
    EXPECT_EQ(Visible(), "");
    // The slide's 0.3 s; it and the typing run on unscaled time while game time stops.
    Seconds(0.3F);
    // One more tick lets the typing begin once the slide has ended.
    Tick();
    ASSERT_TRUE(View()->TextAnimationTween.IsActive());
    EXPECT_FLOAT_EQ(View()->TextAnimationTween.Duration(), c.typing);
    // The tap hint must wait for the whole phrase, because a tap moves the dialog on only after
    // that.
    EXPECT_FALSE(TapHintShown());
    Seconds(c.typing);
    Tick();
    EXPECT_EQ(Visible(), Text().text());
    EXPECT_TRUE(TapHintShown());
    EXPECT_TRUE(Controller()->isTextShowed);
    // Without hiding, the next dialog would join the queue behind this one instead of starting.
    Controller()->HideAssistent();
  }
}

TEST_F(AssistentTest, QuotesAreTrimmedAndBackslashNBreaksTheLine) {
  // The raw string holds real quote marks, and a backslash followed by the letter n, as an
  // authored text might contain them.
  Boot({{{AssistentType::CareerTutorial, Dialog(false, {R"("Turn left\nnow")"})}}});
  service->StartDialog(AssistentType::CareerTutorial);
  // Covers the 0.3 s slide and the 2 s of typing with a little to spare.
  Seconds(2.5F);
  EXPECT_EQ(Text().text(), "Turn left\nnow");
  EXPECT_EQ(View()->assistentNameText->text(), "Lora");
  ASSERT_NE(View()->assistentImage->sprite(), nullptr);
  EXPECT_EQ(View()->assistentImage->sprite()->name, "Lora");

  struct Case {
    const char* given;
    const char* shown;
  };
  // Every quote mark at either end goes, so four marks alone leave an empty text. A mark inside a
  // word stays, and each backslash with n becomes a line break.
  for (const Case c : {Case{R"(""Hi"")", "Hi"}, Case{R"("""")", ""}, Case{R"(a"b)", R"(a"b)"},
                       Case{R"(a\nb\nc)", "a\nb\nc"}, Case{"plain", "plain"}}) {
    EXPECT_EQ(AssistentUIManager::PrepareText(c.given), c.shown) << c.given;
  }
}

TEST_F(AssistentTest, TapsWalkTheDialogThenTheQueuedOneThenHide) {
  Boot({{{AssistentType::CareerTutorial, Dialog(true, {"One phrase", "Two phrase", "Three phrase"})},
         {AssistentType::HuntTutorial, Dialog(false, {"Hunt phrase"})}}});
  int hides = 0;
  // The subscription is held in a variable so that it stays in force through the whole test.
  engine::Subscription hidden = Controller()->dialogManager->OnRequestHide.Subscribe([&hides] { ++hides; });

  service->StartDialog(AssistentType::CareerTutorial);
  EXPECT_EQ(engine::Time::timeScale(), 0.0F);
  EXPECT_TRUE(View()->canvasGroup->interactable());
  // A tap while the panel slides in is not taken: the phrase has not typed out.
  Tap();
  // The index is still 0, so the early tap has neither skipped the first phrase nor been saved up
  // for later.
  EXPECT_EQ(Manager().CurrentPhraseIndex(), 0);
  Seconds(2.5F);
  ASSERT_EQ(Text().text(), "One phrase");

  service->StartDialog(AssistentType::HuntTutorial);  // waits for the first dialog
  // The second dialog waits its turn, and the phrase on screen is unaffected.
  EXPECT_EQ(Manager().QueuedCount(), 1U);
  for (const char* next : {"Two phrase", "Three phrase"}) {
    Tap();
    Seconds(2.5F);
    EXPECT_EQ(Text().text(), next);
    // Time stays stopped across all phrases of the first dialog and does not run again between two
    // of them.
    EXPECT_EQ(engine::Time::timeScale(), 0.0F);
  }
  // This tap ends the first dialog, and the queued one starts without another call to the service.
  Tap();
  Seconds(0.3F);
  // A tap during the slide, given directly, ends the slide and the typing at once.
  Controller()->OnClick();
  EXPECT_EQ(Visible(), "Hunt phrase");
  EXPECT_TRUE(Controller()->isTextShowed);
  // The queued dialog does not stop time, so the clock runs again as soon as it takes over.
  EXPECT_EQ(engine::Time::timeScale(), 1.0F);
  // Passing from one dialog to the next is no reason to hide. The request comes once, after the
  // last phrase of the last dialog.
  EXPECT_EQ(hides, 0);

  Tap();
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(Manager().CurrentData(), nullptr);
  EXPECT_EQ(Manager().QueuedCount(), 0U);
  EXPECT_FALSE(Manager().IsCommplete());
  EXPECT_FALSE(View()->canvasGroup->interactable());
  // Outlasts the 0.2 s fade-out, after which the text is cleared as well.
  Seconds(0.5F);
  EXPECT_EQ(View()->canvasGroup->alpha(), 0.0F);
  EXPECT_EQ(Text().text(), "");
}

TEST_F(AssistentTest, ASceneChangeHidesAnUnfinishedDialogAndRestartsTime) {
  Boot({{{AssistentType::CareerTutorial, Dialog(true, {"One phrase", "Two phrase"})}}});
  // While the panel slides in, and once the first phrase has typed out.
  for (const float shownFor : {0.1F, 2.5F}) {
    SCOPED_TRACE(shownFor);
    service->StartDialog(AssistentType::CareerTutorial);
    Seconds(shownFor);
    // Confirms that time is stopped before the scene changes, since otherwise the check for a time
    // scale of 1 would prove nothing.
    ASSERT_EQ(engine::Time::timeScale(), 0.0F);
    engine::SceneManager::LoadScene(kRaceScene);
    Tick();
    EXPECT_EQ(engine::Time::timeScale(), 1.0F);
    ASSERT_NE(Controller(), nullptr);  // it outlives the menu
    EXPECT_EQ(Manager().CurrentData(), nullptr);
    EXPECT_FALSE(View()->canvasGroup->blocksRaycasts());
    // Long enough for a slide and typing that were still under way to finish, had the scene change
    // failed to end them.
    Seconds(2.5F);
    EXPECT_EQ(View()->canvasGroup->alpha(), 0.0F);
    EXPECT_EQ(Text().text(), "");  // nothing typed on the hidden panel

    // The menu's data went with its scene: no dialog to start until it is back.
    EXPECT_FALSE(service->IsDialogActiveSelf(AssistentType::CareerTutorial));
    service->StartDialog(AssistentType::CareerTutorial);
    EXPECT_EQ(Manager().CurrentData(), nullptr);
    // Returning to the menu brings its data back, which the second pass needs to start the dialog
    // again.
    engine::SceneManager::LoadScene(kMenuScene);
    Tick();
  }
}

TEST_F(AssistentTest, WithoutDataDialogsOrTemplateNothingIsMade) {
  struct Case {
    const char* name;
    Authored authored;
    bool registerTemplate;
  };
  const std::vector<DialogsData> one{{AssistentType::CareerTutorial, Dialog(true, {"One phrase"})}};
  // Each case takes away one thing the assistant needs and leaves the others in place. The dialog
  // used would stop time, so a time scale of 1 shows that it did not start.
  for (const Case& c : {Case{"no data", {one, false}, true}, Case{"no dialogs", {{}, true}, true},
                        Case{"no template", {one, true}, false}}) {
    SCOPED_TRACE(c.name);
    // Gives each case a fresh app, so the assistant's template or data from an earlier case can't
    // carry over.
    Restart();
    Boot(c.authored, c.registerTemplate);
    EXPECT_EQ(Controller(), nullptr);
    // Both calls have to pass quietly although there is no controller to receive them.
    service->StartDialog(AssistentType::CareerTutorial);
    service->HideDialog();
    Tick();
    EXPECT_EQ(engine::Time::timeScale(), 1.0F);
    // The answer comes from the scene's data and not from the assistant, so it is true in the case
    // without a template.
    EXPECT_EQ(service->IsDialogActiveSelf(AssistentType::CareerTutorial),
              c.authored.withData && !c.authored.dialogs.empty());
    // Boot replaces the service in the next case, so the old one is closed here. After the last
    // case TearDown disposes of it again, which must do no harm.
    service->Dispose();
  }
}

TEST_F(AssistentTest, APositionWithoutLayoutShowsNothingAndAnEmptyDialogIsSkipped) {
  Boot({{{AssistentType::CareerTutorial, Dialog(false, {"Top phrase"}, ShowPositionType::RightTop)},
         {AssistentType::HuntTutorial, Dialog(false, {})},
         {AssistentType::ChaseTutorial, Dialog(false, {"Chase phrase"})}}});
  service->StartDialog(AssistentType::CareerTutorial);
  Seconds(2.5F);
  EXPECT_EQ(Text().text(), "");
  // A phrase without a layout must not even start the slide, and the log names the position that
  // is lacking.
  EXPECT_FALSE(View()->ShowingAnimation.IsActive());
  EXPECT_EQ(log().Count("[Assistent] No layout for position RightTop: phrase not shown"), 1U);

  Controller()->HideAssistent();
  // The dialog without phrases ends at once and does not hold up the queue, so the chase dialog
  // that follows is the one shown.
  service->StartDialog(AssistentType::HuntTutorial);
  service->StartDialog(AssistentType::ChaseTutorial);
  Seconds(2.5F);
  EXPECT_EQ(Text().text(), "Chase phrase");
}

TEST_F(AssistentTest, TheSceneDataKeepsTheFirstDialogOfATypeAndRemovesTheUnlisted) {
  // The pointer is kept to show below that the lookup returns this very dialog and not the later
  // one of the same type.
  auto first = Dialog(false, {"First"});
  Boot({{{AssistentType::CareerTutorial, first},
         {AssistentType::CareerTutorial, Dialog(false, {"Second"})},
         {AssistentType::HuntTutorial, Dialog(false, {"Hunt"})}}});
  AssistentData* data = AssistentData::Instance();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(log().Count("AssistentData - has duplication for type CareerTutorial"), 1U);
  EXPECT_EQ(data->GetAssistentDialog(AssistentType::CareerTutorial), first);
  EXPECT_EQ(data->GetAssistentDialog(AssistentType::ChaseTutorial), nullptr);

  // The list names the types to keep, not those to remove: the career dialog goes and the hunt
  // dialog stays.
  data->RemoveDialogs({AssistentType::HuntTutorial});
  EXPECT_EQ(log().Count("RemoveDialogs CareerTutorial"), 1U);
  EXPECT_EQ(data->GetAssistentDialog(AssistentType::CareerTutorial), nullptr);
  EXPECT_NE(data->GetAssistentDialog(AssistentType::HuntTutorial), nullptr);
  // By the same rule an empty list keeps nothing, and with no dialogs left the data reports that
  // the assistant can be switched off.
  data->RemoveDialogs({});
  EXPECT_TRUE(data->IsNeedToDeactiveAssistent());
}

}  // namespace
}  // namespace tarn
