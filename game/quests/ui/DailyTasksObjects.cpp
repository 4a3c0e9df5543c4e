/*
 * Builds the daily-tasks part of the main menu: the button, the window it opens with its quest
 * list and reward, and, with the developer tools, a hidden debug panel. Build registers the row
 * template first, because the window loads it by path, then makes the window, then the button,
 * whose click needs the window's panel and menu controller. The builders add a component and hand
 * it references to the children they made, so a view knows its parts through those fields. The
 * window's panel and the debug panel are deactivated before their components are added, which puts
 * off their waking until they are shown.
 */
#include "game/quests/ui/DailyTasksObjects.h"

#include <string>

#include "TarnDevtoolsBuild.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#if TARN_DEVTOOLS
#include "game/quests/ui/DailyQuestModelTest.h"
#endif
#include "game/quests/ui/DailyQuestsPanelManager.h"
#if TARN_DEVTOOLS
#include "game/quests/ui/QuestDebugButtons.h"
#endif
#include "game/quests/ui/UIButtonDailyTasksController.h"
#include "game/quests/ui/UIDailyQuestView.h"
#include "game/quests/ui/UIDailyQuestsMenuController.h"
#include "game/quests/ui/UIRewardView.h"
#include "game/ui/MenuDevOpsController.h"
#include "game/ui/UiBuilder.h"

namespace tarn {

namespace {

using engine::GameObject;
using engine::ui::Button;
using engine::ui::RectTransform;
using engine::ui::RichText;

// The size of a quest row, shared by its rectangle, its layout element and its sprites, including
// the difficulty sprites set in BuildWindow. The list there is also 1100 wide but spells that
// number out, so a new width has to be changed in both places.
constexpr glm::vec2 kRowSize{1100.0F, 110.0F};
constexpr glm::vec2 kButtonSize{260.0F, 100.0F};
constexpr glm::vec2 kSmallButton{200.0F, 80.0F};
constexpr float kTopRowY = -70.0F;

RichText* Label(RectTransform* parent, const char* name, const char* text, const char* key,
                glm::vec2 position, glm::vec2 size, float fontSize = 32.0F) {
  return UiBuilder::AddLabel(parent, name, text, key, position, size, fontSize);
}

// A display-only progress bar: the slider sits on the background object and drives the stretched
// Fill child through SetFillRect. The slider is not interactable and neither image takes raycasts,
// so a player cannot drag it and the bar does not catch clicks.
engine::ui::Slider* Bar(RectTransform* parent, const char* name, glm::vec2 position, glm::vec2 size) {
  RectTransform* bar = UiBuilder::Child(parent, name, UiBuilder::Center, position, size);
  UiBuilder::AddImage(bar, UiBuilder::Sprite("ProgressBar", size))->SetRaycastTarget(false);
  RectTransform* fill = UiBuilder::Stretched(bar, "Fill");
  UiBuilder::AddImage(fill, UiBuilder::Sprite("ProgressFill", size))->SetRaycastTarget(false);
  auto* slider = bar->gameObject()->AddComponent<engine::ui::Slider>();
  slider->SetInteractable(false);
  slider->SetFillRect(fill);
  return slider;
}

// An object that can be switched on and off as a unit: whatever is parented to it hides with it.
// Each call in this file passes false, so a holder stays hidden until something activates it.
GameObject* Holder(RectTransform* parent, const char* name, glm::vec2 position, glm::vec2 size, bool shown) {
  RectTransform* rect = UiBuilder::Child(parent, name, UiBuilder::Center, position, size);
  rect->gameObject()->SetActive(shown);
  return rect->gameObject();
}

// ---- the quest row ----

GameObject* BuildQuestRow() {
  GameObject* root = engine::ui::CreateUIObject("QuestRow");
  auto* rect = root->GetComponent<RectTransform>();
  // The size is given twice: once as the rectangle's own, once as the preferred size that the
  // list's vertical layout group asks of its children.
  rect->SetSizeDelta(kRowSize);
  auto* layout = root->AddComponent<engine::ui::LayoutElement>();
  layout->SetPreferredWidth(kRowSize.x);
  layout->SetPreferredHeight(kRowSize.y);
  auto* view = root->AddComponent<UIDailyQuestView>();
  // The row's own format: the quest's goal rather than a fixed hundred.
  view->m_progressFormat = "{0}/{1}";

  view->m_backgroundImage = UiBuilder::AddImage(UiBuilder::Stretched(rect, "Background"),
                                                UiBuilder::Sprite("QuestRowBackground", kRowSize));
  // The task background, name, bar and count hang under QuestHolder, while the checkmark and
  // button holders hang from the row itself. Switching QuestHolder off would hide the quest's
  // content and leave the others as they are.
  RectTransform* quest = UiBuilder::Stretched(rect, "QuestHolder");
  view->m_questHolder = quest->gameObject();
  view->m_taskBackgroundImage = UiBuilder::AddImage(UiBuilder::Stretched(quest, "TaskBackground"),
                                                    UiBuilder::Sprite("QuestTask", kRowSize));
  // This tint has a second use: DailyQuestsPanelManager reads it from the first row it makes and
  // uses it for finished rows, so changing it here changes them too.
  view->m_taskBackgroundImage->SetColor(engine::Color{0.55F, 0.55F, 0.6F, 1.0F});
  view->m_questNameText = Label(quest, "QuestName", "", "", {-250.0F, 20.0F}, {550.0F, 50.0F});
  view->m_progressSlider = Bar(quest, "ProgressBar", {-250.0F, -30.0F}, {500.0F, 24.0F});
  view->m_progressText = Label(quest, "ProgressText", "", "", {150.0F, -30.0F}, {200.0F, 40.0F});

  GameObject* checkmark = Holder(rect, "Checkmark", {450.0F, 0.0F}, {80.0F, 80.0F}, false);
  UiBuilder::AddImage(checkmark->GetComponent<RectTransform>(),
                      UiBuilder::Sprite("Checkmark", {80.0F, 80.0F}));
  view->m_checkmarkHolder = checkmark;
  // The replace and watch buttons do nothing in this game: their holders stay hidden.
  GameObject* replace = Holder(rect, "ReplaceButtonHolder", {330.0F, 0.0F}, {90.0F, 90.0F}, false);
  view->m_replaceButtonHolder = replace;
  view->m_replaceButton = UiBuilder::AddButton(replace->GetComponent<RectTransform>(), "ReplaceQuestBtn", "",
                                               "", UiBuilder::Center, {0.0F, 0.0F}, {90.0F, 90.0F});
  GameObject* watch = Holder(rect, "WatchButtonHolder", {430.0F, 0.0F}, {90.0F, 90.0F}, false);
  view->m_watchButtonHolder = watch;
  view->m_watchButton = UiBuilder::AddButton(watch->GetComponent<RectTransform>(), "WatchQuestBtn", "", "",
                                             UiBuilder::Center, {0.0F, 0.0F}, {90.0F, 90.0F});
  view->m_arrowsHolder = Holder(rect, "Arrows", {380.0F, 0.0F}, {40.0F, 90.0F}, false);
  return root;
}

// ---- the window ----

UIDailyRewardView* BuildReward(RectTransform* window) {
  RectTransform* rect =
      UiBuilder::Child(window, "Reward", UiBuilder::Bottom, {0.0F, 130.0F}, {1100.0F, 200.0F});
  auto* view = rect->gameObject()->AddComponent<UIDailyRewardView>();
  view->m_backgroundImage = UiBuilder::AddImage(UiBuilder::Stretched(rect, "RewardBackground"),
                                                UiBuilder::Sprite("RewardBackground", {1100.0F, 200.0F}));
  Label(rect, "RewardTitle", "Reward", "DailyTasks_Reward", {-400.0F, 60.0F}, {250.0F, 50.0F});
  view->m_rewardImage = UiBuilder::AddImage(
      UiBuilder::Child(rect, "RewardImage", UiBuilder::Center, {-400.0F, -20.0F}, {160.0F, 100.0F}), nullptr);
  view->m_rewardNameText = Label(rect, "RewardName", "", "", {100.0F, 30.0F}, {700.0F, 50.0F});
  view->m_rewardInfoText = Label(rect, "RewardInfo", "", "", {100.0F, -30.0F}, {700.0F, 40.0F}, 26.0F);
  GameObject* checkmark = Holder(rect, "RewardCheckmark", {470.0F, 0.0F}, {80.0F, 80.0F}, false);
  view->m_checkmarkHolder = checkmark;
  // Placed at the same point as the reward checkmark holder, with both hidden at first; showing
  // the two together would make them overlap.
  view->m_claimRewardButton = UiBuilder::AddButton(rect, "ClaimRewardBtn", "", "", UiBuilder::Center,
                                                   {470.0F, 0.0F}, {120.0F, 80.0F});
  view->m_claimRewardButton->gameObject()->SetActive(false);
  GameObject* completion = Holder(rect, "Completion", {100.0F, -75.0F}, {700.0F, 40.0F}, false);
  view->m_completionHolder = completion;
  auto* completionRect = completion->GetComponent<RectTransform>();
  view->m_completedCountText =
      Label(completionRect, "CompletedCount", "", "", {300.0F, 0.0F}, {120.0F, 40.0F}, 26.0F);
  view->m_openProgressSlider = Bar(completionRect, "OpenProgress", {-80.0F, 0.0F}, {500.0F, 20.0F});
  return view;
}

// Returns the panel manager, which sits on the Window object, and passes the menu controller out
// through hook, since that one sits on the enclosing panel. Build relies on this nesting: it finds
// the panel again as the direct parent of the manager's object.
DailyQuestsPanelManager* BuildWindow(RectTransform* canvas, UIDailyQuestsMenuController** hook) {
  RectTransform* panel = UiBuilder::Stretched(canvas, std::string(DailyTasksObjects::PanelName));
  // Hidden before its parts wake: the panel takes the quest model when it first opens.
  panel->gameObject()->SetActive(false);
  UiBuilder::AddImage(UiBuilder::Stretched(panel, "Blocker"), UiBuilder::Sprite("Shade", {1920.0F, 1080.0F}));
  *hook = panel->gameObject()->AddComponent<UIDailyQuestsMenuController>();
  RectTransform* window =
      UiBuilder::Child(panel, "Window", UiBuilder::Center, {0.0F, 0.0F}, {1300.0F, 950.0F});
  UiBuilder::AddImage(window, UiBuilder::Sprite("DailyTasksWindow", {1300.0F, 950.0F}));
  Label(window, "Title", "Daily tasks", "DailyTasks", {0.0F, 420.0F}, {800.0F, 70.0F}, 44.0F);

  RectTransform* list =
      UiBuilder::Child(window, "Quests", UiBuilder::Top, {0.0F, -330.0F}, {1100.0F, 500.0F});
  auto* layout = list->gameObject()->AddComponent<engine::ui::VerticalLayoutGroup>();
  // With 110-high rows and a spacing of 10, four rows need 4 * 110 + 3 * 10 = 470 and fit the
  // 500-high list, while five need 590 and do not. Expansion is off so that spare height is not
  // shared out among the rows.
  layout->SetSpacing(10.0F);
  layout->SetChildForceExpandHeight(false);

  // Added while the panel is inactive, so its Awake, which throws without a quest model, waits for
  // the first opening, and the fields below are set by then.
  auto* manager = window->gameObject()->AddComponent<DailyQuestsPanelManager>();
  manager->m_questViewHolder = list;
  manager->m_questViewTemplate = engine::Resources::LoadTemplate(DailyTasksObjects::QuestRowPath);
  auto preset = std::make_shared<SpriteByDifficulityPreset>();
  preset->m_rewardedSprite = UiBuilder::Sprite("QuestRewarded", kRowSize);
  // The lookup takes the first pair that matches and yields no sprite without one, so a difficulty
  // added later needs an entry here.
  preset->m_pairs = {{daily_quests::Difficulty::Easy, UiBuilder::Sprite("QuestEasy", kRowSize)},
                     {daily_quests::Difficulty::Medium, UiBuilder::Sprite("QuestMedium", kRowSize)},
                     {daily_quests::Difficulty::Hard, UiBuilder::Sprite("QuestHard", kRowSize)}};
  manager->m_taskBackgroundSpritePreset = std::move(preset);
  manager->m_rewardView = BuildReward(window);

  Button* close = UiBuilder::AddButton(window, std::string(DailyTasksObjects::CloseName), "X", "",
                                       UiBuilder::TopRight, {-50.0F, -50.0F}, {70.0F, 70.0F});
  // The listener outlives this function, so it captures Refs by value and tests each one before
  // use. Hide is called while the panel is still active, and only then is the panel switched off;
  // opening runs the two steps in the opposite order.
  engine::Ref<GameObject> shown = panel->gameObject();
  engine::Ref<UIDailyQuestsMenuController> menu = *hook;
  close->onClick.AddListener([shown, menu] {
    if (UIDailyQuestsMenuController* m = menu.Get()) m->Hide();
    if (GameObject* p = shown.Get()) p->SetActive(false);
  });
  return manager;
}

// The window parameter is the full-screen panel, not the Window object inside it: a click has to
// activate the blocker and the window together.
UIButtonDailyTasksController* BuildButton(RectTransform* mainPanel, RectTransform* window,
                                          UIDailyQuestsMenuController* hook) {
  // Offsets count from the main panel's top right corner with y pointing up, so {-450, -70} lies
  // 450 to the left and 70 down.
  Button* button = UiBuilder::AddButton(mainPanel, std::string(DailyTasksObjects::ButtonName), "", "",
                                        UiBuilder::TopRight, {-450.0F, kTopRowY}, kButtonSize);
  auto* rect = button->gameObject()->GetComponent<RectTransform>();
  auto* view = button->gameObject()->AddComponent<UIButtonDailyTasksView>();
  view->_button = button;
  view->_mainImage = UiBuilder::AddImage(
      UiBuilder::Child(rect, "MainImage", UiBuilder::Left, {50.0F, 0.0F}, {80.0F, 80.0F}), nullptr);
  view->_textHeader =
      Label(rect, "Header", "Daily tasks", "DailyTasks", {40.0F, 20.0F}, {170.0F, 40.0F}, 26.0F);
  view->_textTimer = Label(rect, "Timer", "", "", {40.0F, -22.0F}, {170.0F, 36.0F}, 24.0F);

  auto* controller = button->gameObject()->AddComponent<UIButtonDailyTasksController>();
  controller->_questID = DailyTasksObjects::ButtonQuestId;
  controller->_uIButtonDailyTasks = view;
  controller->_dayText = "d";
  controller->_hourText = "h";

  // The panel is activated first and Show called second, so the controller, which lives on the
  // panel, is already active when it runs. On the first click this activation is also what wakes
  // the window's components.
  engine::Ref<GameObject> panel = window->gameObject();
  engine::Ref<UIDailyQuestsMenuController> menu = hook;
  button->onClick.AddListener([panel, menu] {
    if (GameObject* p = panel.Get()) p->SetActive(true);
    if (UIDailyQuestsMenuController* m = menu.Get()) m->Show();
  });
  return controller;
}

// ---- the developer panel ----

// A build without the developer tools has no panel: its quest cheats are not compiled.
#if TARN_DEVTOOLS
void BuildDeveloperPanel(RectTransform* canvas) {
  // One controller serves the three debug buttons below. It is not a child of the panel, so hiding
  // the panel does not deactivate it.
  auto* devOps = GameObject::Create("MenuDevOpsController")->AddComponent<MenuDevOpsController>();
  RectTransform* panel = UiBuilder::Child(canvas, std::string(DailyTasksObjects::DeveloperPanelName),
                                          UiBuilder::Left, {260.0F, 0.0F}, {500.0F, 800.0F});
  // Hidden before anything in it wakes: only the developer switch shows it.
  panel->gameObject()->SetActive(false);
  UiBuilder::AddImage(panel, UiBuilder::Sprite("DeveloperPanel", {500.0F, 800.0F}));

  // The three entries are 100 high and 120 apart, at -70, -190 and -310, which leaves 20 between
  // them.
  Button* dates = UiBuilder::AddButton(panel, "QuestDebugChangeDates", "", "", UiBuilder::Top, {0.0F, -70.0F},
                                       {460.0F, 100.0F});
  auto* changeDates = dates->gameObject()->AddComponent<ButtonQuestDebugChangeDates>();
  changeDates->QuestTypes = {QuestType::Halloween};
  changeDates->_button = dates;
  changeDates->_text = dates->gameObject()->GetComponentInChildren<RichText>();
  changeDates->_devOpsController = devOps;

  RectTransform* target =
      UiBuilder::Child(panel, "QuestDebugChangeTarget", UiBuilder::Top, {0.0F, -190.0F}, {460.0F, 100.0F});
  auto* changeTarget = target->gameObject()->AddComponent<ButtonQuestDebugChangeTarget>();
  changeTarget->_questType = QuestType::Halloween;
  changeTarget->_text = Label(target, "Goal", "", "", {0.0F, 0.0F}, {200.0F, 60.0F});
  changeTarget->_buttonMinus = UiBuilder::AddButton(target, "QuestGoalMinus", "-", "", UiBuilder::Left,
                                                    {60.0F, 0.0F}, {100.0F, 90.0F});
  changeTarget->_buttonPlus = UiBuilder::AddButton(target, "QuestGoalPlus", "+", "", UiBuilder::Right,
                                                   {-60.0F, 0.0F}, {100.0F, 90.0F});
  changeTarget->_devOpsController = devOps;

  Button* reset = UiBuilder::AddButton(panel, "QuestDebugReset", "", "", UiBuilder::Top, {0.0F, -310.0F},
                                       {460.0F, 100.0F});
  auto* resetButton = reset->gameObject()->AddComponent<ButtonQuestDebugReset>();
  resetButton->_button = reset;
  resetButton->_text = reset->gameObject()->GetComponentInChildren<RichText>();
  resetButton->_devOpsController = devOps;

  RectTransform* test =
      UiBuilder::Child(panel, "QuestTestPanel", UiBuilder::Bottom, {0.0F, 190.0F}, {460.0F, 360.0F});
  auto* tester = test->gameObject()->AddComponent<DailyQuestModelTest>();
  RectTransform* buttons = UiBuilder::Stretched(test, "Buttons");
  auto* debug = buttons->gameObject()->AddComponent<UIDebugController>();
  debug->_dailyQuestModelTest = tester;
  // Buttons 80 high at steps of 90, from -45 to -315, leave 10 between neighbours. Four such steps
  // use up the 360-high test panel, so a fifth button needs a taller one.
  debug->_nextDayButton = UiBuilder::AddButton(buttons, "QuestNextDay", "Next day", "", UiBuilder::Top,
                                               {0.0F, -45.0F}, kSmallButton);
  debug->_defaultStayButton = UiBuilder::AddButton(buttons, "QuestDefaultState", "Reset quests", "",
                                                   UiBuilder::Top, {0.0F, -135.0F}, kSmallButton);
  debug->_createAllQuestsButton = UiBuilder::AddButton(buttons, "QuestCreateAll", "All quests", "",
                                                       UiBuilder::Top, {0.0F, -225.0F}, kSmallButton);
  debug->_completeQuestsButton = UiBuilder::AddButton(buttons, "QuestCompleteAll", "Complete all", "",
                                                      UiBuilder::Top, {0.0F, -315.0F}, kSmallButton);
}
#endif

}  // namespace

DailyTasksObjects::Built DailyTasksObjects::Build(RectTransform* canvas, RectTransform* mainPanel) {
  engine::Resources::RegisterTemplate(std::string(QuestRowPath), &BuildQuestRow);
  Built out;
  UIDailyQuestsMenuController* hook = nullptr;
  out.panel = BuildWindow(canvas, &hook);
  // Despite its name this is the panel: the manager sits on Window, and the parent of that is what
  // the button has to activate. Activating Window alone would leave it hidden under its inactive
  // parent.
  auto* window = out.panel->gameObject()->transform()->parent();
  out.button = BuildButton(mainPanel, window->gameObject()->GetComponent<RectTransform>(), hook);
#if TARN_DEVTOOLS
  BuildDeveloperPanel(canvas);
#endif
  return out;
}

}  // namespace tarn
