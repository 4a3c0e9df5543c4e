/*
 * Builds a small mode selection screen in code and checks which buttons it shows, in what order,
 * and which events come out of it. Build wires the panel, the list of offered modes and the
 * controller together, and the tests then act through the controller's Show and Hide. The first
 * Show arranges the buttons by the offered modes; after that a press travels from button to
 * controller and is logged as text in events. The last test adds the career button's blocker,
 * which depends on the career service, so that service has to be registered before Build.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenView.h"
#include "engine/ui/Text.h"
#include "game/core/services/ServiceLocator.h"
#include "game/modes/CareerManagerService.h"
#include "game/remote/RemoteMultiplayer.h"
#include "game/ui/menu/ModeButtonCustomBehaviour.h"
#include "game/ui/menu/ModeSelectionPanel.h"
#include "game/ui/menu/ModeSelectionPanelController.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A screen on its own canvas: a row of mode buttons (in the given order, each labelled
// with its mode's name), a close button, the list of offered modes and the controller.
// The reported modes and closes are logged.
class ModeSelectionTest : public test::AppFixture {
 protected:
  // Creates the screen hidden, as Show is what should reveal it. The order of buttons becomes the
  // sibling order, so tests pass it different from offered to see the sorting at work. With
  // careerBehaviour the Career button also gets its blocker.
  void Build(const std::vector<ModeType>& buttons, const std::vector<ModeType>& offered,
             bool careerBehaviour = false) {
    // Objects are created and their fields assigned inside the construction phase, so the
    // references are complete when EndConstruction closes it. New wiring belongs before that call.
    app().world().BeginConstruction();
    GameObject* canvas = engine::ui::CreateUIObject("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    auto* root = canvas->GetComponent<engine::ui::RectTransform>();
    engine::ui::RectTransform* screen = engine::ui::AddUIChild(root, "ModeSelectionPanel");
    panel = screen->gameObject()->AddComponent<ModeSelectionPanel>();
    row = engine::ui::AddUIChild(screen, "Modes");
    for (ModeType mode : buttons) {
      engine::ui::RectTransform* rect = engine::ui::AddUIChild(row, ToString(mode) + "Btn");
      rect->gameObject()->AddComponent<engine::ui::Image>();
      auto* button = rect->gameObject()->AddComponent<engine::ui::Button>();
      engine::ui::AddUIChild(rect, "Label")
          ->gameObject()
          ->AddComponent<engine::ui::TextLabel>()
          ->SetText(ToString(mode));
      auto* modeButton = rect->gameObject()->AddComponent<ModeSelectionButton>();
      modeButton->_targetMode = mode;
      modeButton->_button = button;
      // The panel works from this list and not from the children of the row, so a button left out
      // here would be unknown to it.
      panel->_buttons.emplace_back(modeButton);
      if (careerBehaviour && mode == ModeType::Career) {
        engine::ui::RectTransform* blocker = engine::ui::AddUIChild(rect, "CareerCompleted");
        // The blocker begins inactive, so finding it active later means the behaviour switched it
        // on.
        blocker->gameObject()->SetActive(false);
        career = rect->gameObject()->AddComponent<CareerModeButtonBehaviour>();
        career->_target = modeButton;
        career->_blocker = blocker->gameObject();
        careerButton = button;
      }
    }
    engine::ui::RectTransform* close = engine::ui::AddUIChild(screen, "BackBtn");
    close->gameObject()->AddComponent<engine::ui::Image>();
    closeButton = close->gameObject()->AddComponent<engine::ui::Button>();
    panel->_closeButton = closeButton;
    screen->gameObject()->SetActive(false);

    GameObject* holder = GameObject::Create("ModeSelection");
    provider = holder->AddComponent<RemoteMultiplayer>();
    provider->_availableModes = offered;
    controller = holder->AddComponent<ModeSelectionPanelController>();
    controller->_availableModesProvider = provider;
    controller->_currentPanel = panel;
    app().world().EndConstruction();
    // Both events go into one list, which lets a test check their order as well as their number.
    // The handles are kept in subs so the subscriptions stay with the fixture.
    subs.push_back(
        controller->OnModeSelected.Subscribe([this](ModeType mode) { events.push_back(ToString(mode)); }));
    subs.push_back(controller->OnClose.Subscribe([this] { events.emplace_back("close"); }));
  }

  // The buttons on screen, top first: later siblings are drawn later.
  static std::vector<std::string> ButtonsOnScreen() {
    std::vector<std::string> out;
    // The close button has no label and is captured under its object name, which is how it is left
    // out here.
    for (const auto& element : engine::ui::ScreenView::Capture())
      if (element.kind == "Button" && element.text != "BackBtn") out.push_back(element.text);
    return out;
  }
  // Active mode buttons in sibling order.
  std::vector<std::string> ShownInOrder() const {
    std::vector<std::string> out;
    // Looks at each button's own active flag and not at what is visible, so the answer does not
    // change when the whole panel is hidden.
    for (const engine::Transform* child : row->transform()->children())
      if (child->gameObject()->activeSelf()) out.push_back(child->gameObject()->name());
    return out;
  }
  // Returns the first button of the mode, or null if the screen has none. Callers use the result
  // unchecked, so they must ask for a mode passed to Build.
  engine::ui::Button* ButtonOf(ModeType mode) const {
    for (const auto& ref : panel->_buttons)
      if (ref->TargetMode() == mode) return ref->Button();
    return nullptr;
  }

  ModeSelectionPanel* panel = nullptr;
  engine::ui::RectTransform* row = nullptr;
  RemoteMultiplayer* provider = nullptr;
  ModeSelectionPanelController* controller = nullptr;
  engine::ui::Button* closeButton = nullptr;
  // This and careerButton stay null unless Build was given careerBehaviour and a Career button.
  CareerModeButtonBehaviour* career = nullptr;
  engine::ui::Button* careerButton = nullptr;
  std::vector<std::string> events;
  std::vector<engine::Subscription> subs;
};

TEST_F(ModeSelectionTest, TheOfferedModesStandInTheirOrderAtTheFrontAndTheRestIsHidden) {
  Build({ModeType::Offline, ModeType::Online, ModeType::Chase, ModeType::Career},
        {ModeType::Career, ModeType::Offline, ModeType::Online});
  controller->Show();
  EXPECT_THAT(ShownInOrder(), ElementsAre("CareerBtn", "OfflineBtn", "OnlineBtn"));
  // The same three buttons in reverse: siblings are drawn in order, so Online, the last of them,
  // lies on top and is captured first.
  EXPECT_THAT(ButtonsOnScreen(), ElementsAre("Online", "Offline", "Career")) << "the last drawn is on top";
  EXPECT_FALSE(ButtonOf(ModeType::Chase)->gameObject()->activeSelf());
}

TEST_F(ModeSelectionTest, TheScreenIsFilledOnceAndAModeWithoutAButtonIsSkipped) {
  // Race is offered but has no button, and Patrol has a button but is not offered. The first must
  // be passed over without leaving a gap, the second hidden.
  Build({ModeType::Offline, ModeType::Online, ModeType::Patrol},
        {ModeType::Online, ModeType::Race, ModeType::Offline});
  controller->Show();
  EXPECT_THAT(ShownInOrder(), ElementsAre("OnlineBtn", "OfflineBtn"));
  controller->Hide();
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_THAT(ButtonsOnScreen(), IsEmpty());

  // The buttons are arranged by the first Show alone, so this late change must have no effect:
  // Patrol stays hidden and the old two stay in place.
  provider->_availableModes = {ModeType::Patrol};  // seen only by a first Show
  controller->Show();
  EXPECT_THAT(ShownInOrder(), ElementsAre("OnlineBtn", "OfflineBtn"));
  EXPECT_TRUE(controller->_isInitialized);
}

TEST_F(ModeSelectionTest, APressReportsItsModeOnceWhileShownAndCloseReportsOnlyTheClose) {
  Build({ModeType::Offline, ModeType::Online}, {ModeType::Offline, ModeType::Online});
  controller->Show();
  ButtonOf(ModeType::Online)->Press();
  closeButton->Press();
  EXPECT_THAT(events, ElementsAre("Online", "close"));

  controller->Hide();
  // If showing again added a second listener to the buttons, the next press would log Offline
  // twice.
  controller->Show();  // shown again: still one report per press
  ButtonOf(ModeType::Offline)->Press();
  EXPECT_THAT(events, ElementsAre("Online", "close", "Offline"));

  controller->Hide();
  events.clear();
  // Both buttons are pressed directly although the screen is hidden, so the empty list shows that
  // hiding cuts the reports off and does not merely remove the buttons from view.
  ButtonOf(ModeType::Offline)->Press();  // hidden: nothing reaches the controller
  closeButton->Press();
  EXPECT_THAT(events, IsEmpty());
}

TEST_F(ModeSelectionTest, TwoButtonsOfOneModeStopTheFillingWithAnError) {
  // Only Online is offered, so a normal filling would hide both Offline buttons. All three still
  // standing in their first order shows that the duplicate is noticed before anything is moved or
  // hidden.
  Build({ModeType::Offline, ModeType::Online, ModeType::Offline}, {ModeType::Online});
  controller->Show();
  EXPECT_TRUE(
      log().Contains("[ModeSelectionPanel] Two buttons stand for the mode Offline; the panel is not filled"));
  EXPECT_THAT(ShownInOrder(), ElementsAre("OfflineBtn", "OnlineBtn", "OfflineBtn")) << "left as authored";
}

// The career button's blocker, by what the career service knows.
TEST_F(ModeSelectionTest, TheCareerButtonIsBlockedExactlyWhileTheCareerIsComplete) {
  struct Case {
    const char* name;
    bool service;
    bool progress;
    bool complete;
    bool blocked;
  };
  // The rows add one condition at a time, and the button is blocked only when all three hold. A
  // missing service or progress that has not been loaded counts as an open career.
  const Case cases[] = {
      {"no career service", false, false, false, false},
      {"progress not loaded", true, false, false, false},
      {"career open", true, true, false, false},
      {"career complete", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a new app, and the events and subscriptions belonging to the old one are
    // dropped with it.
    Recreate(DefaultOptions());
    events.clear();
    subs.clear();
    CareerManagerService service;
    if (c.service) {
      ServiceLocator::Register<CareerManagerService>(&service);
      if (c.progress) {
        // A service without this model stands for progress that is not loaded yet, so it is
        // created only for the rows that have progress.
        service.ProgressModel = std::make_shared<CareerProgressModel>();
        service.ProgressModel->isComplete = c.complete;
      }
    }
    Build({ModeType::Career, ModeType::Offline}, {ModeType::Career, ModeType::Offline}, true);
    controller->Show();
    EXPECT_EQ(career->_blocker->activeSelf(), c.blocked);
    EXPECT_EQ(careerButton->interactable(), !c.blocked);
    // A click that reaches the button (a gamepad's submit on a blocked one too).
    careerButton->onClick.Invoke();
    // Invoking onClick goes past the interactable flag, so a blocked career must also hold the
    // report back itself and not rely on the disabled button.
    EXPECT_EQ(events, c.blocked ? std::vector<std::string>{} : std::vector<std::string>{"Career"});
    // Blocking concerns the career button alone, so the other mode must still be reported.
    ButtonOf(ModeType::Offline)->Press();
    EXPECT_EQ(events.back(), "Offline");
    // The locator holds the address of this pass's local service, so it is emptied before the
    // service is destroyed at the end of the pass.
    ServiceLocator::Clear();
  }
}

}  // namespace
}  // namespace tarn
