#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/text/Format.h"

namespace tarn::test {
namespace {

using namespace engine;
using namespace engine::ui;
using Strings = std::vector<std::string>;

std::string At(glm::vec2 p) { return FormatString("{0},{1}", p.x, p.y); }

// Logs the pointer events it receives as "<object>.<event>".
class PointerLog : public UIBehaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler {
 public:
  // Keeps a reference, not a copy, so events from several objects land in one list in the order
  // they happened. The vector has to outlive the last event the component receives.
  explicit PointerLog(Strings& log) : log_(log) {}
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
  void OnPointerDown(PointerEventData& e) override { Note("down@" + At(e.pressPosition)); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData& e) override { Note("click x" + std::to_string(e.clickCount)); }

 protected:
  void Note(const std::string& what) { log_.push_back(gameObject()->name() + "." + what); }
  Strings& log_;
};

// Inherits the press and click handlers too, yet in the drag test the child's own PointerLog gets
// the press while the drag goes to this component on the parent.
class DragLog : public PointerLog, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  using PointerLog::PointerLog;
  void OnBeginDrag(PointerEventData& e) override { Note("begin@" + At(e.position)); }
  void OnDrag(PointerEventData& e) override { Note("drag+" + At(e.delta)); }
  void OnEndDrag(PointerEventData&) override { Note("end"); }
};

class EventSystemTest : public UIFixture {
 protected:
  Canvas* canvas = MakeCanvas("Canvas");
  EventSystem* es = MakeEventSystem();
  Strings log;
};

TEST_F(EventSystemTest, ATapPressesReleasesAndClicksCountingQuickRepeats) {
  MakeImage(canvas, "Card", {0, 0}, {200, 200})->gameObject()->AddComponent<PointerLog>(log);
  es->Tap(kCentre);
  EXPECT_EQ(log, (Strings{"Card.enter", "Card.down@960,540", "Card.up", "Card.click x1"}));
  log.clear();
  // A gap of 0.1 continues the click count, giving 2; the gap of 0.5 further down is too long, so
  // the count restarts at 1.
  Tick(0.1F);
  es->Tap(kCentre);
  EXPECT_EQ(log.back(), "Card.click x2");
  Tick(0.5F);
  es->Tap(kCentre);
  EXPECT_EQ(log.back(), "Card.click x1");
  // Releasing does not end the hover. The card covers 860 to 1060 across and 440 to 640 up, so the
  // pointer stays on it until the move to 10,10.
  EXPECT_TRUE(es->IsPointerOverGameObject());
  es->PointerMove({10, 10});
  EXPECT_EQ(log.back(), "Card.exit");
  EXPECT_FALSE(es->IsPointerOverGameObject());
}

TEST_F(EventSystemTest, DraggingPastTheThresholdTurnsAPressIntoADrag) {
  Image* list = MakeImage(canvas, "List", {0, 0}, {400, 400});
  list->gameObject()->AddComponent<DragLog>(log);
  MakeImage(list, "Item", {0, 0}, {100, 100})->gameObject()->AddComponent<PointerLog>(log);

  // Short of the threshold the press stays a click on the item.
  es->Drag(kCentre, kCentre + glm::vec2(0, 6), 2);
  // Two steps of 3 add up to 6, still a click; in the longer drag below the first step alone is 20
  // and starts dragging.
  EXPECT_EQ(log.back(), "Item.click x1");
  // Also drops the enter events. The pointer ends this drag still over the item, so the next log
  // opens with the press.
  log.clear();
  Tick(1.0F);

  // Past it the list drags and the item is released without a click; the pointer
  // leaves the item on the last move.
  es->Drag(kCentre, kCentre + glm::vec2(0, 60), 3);
  // The steps put the pointer at 560, 580 and 600. The item's top edge is at 540 + 50 = 590, so
  // its exit comes with the third step, ahead of that step's drag event. The list reaches up to
  // 740 and is not left.
  EXPECT_EQ(log, (Strings{"Item.down@960,540", "List.begin@960,560", "Item.up", "List.drag+0,20",
                          "List.drag+0,20", "Item.exit", "List.drag+0,20", "List.end"}));
}

TEST_F(EventSystemTest, PressingSelectsControlsAndNavigationMovesTheSelection) {
  Button* play = MakeButton(canvas, "Play", {-150, 0}, {100, 60});
  Button* shop = MakeButton(canvas, "Shop", {150, 0}, {100, 60});
  Button* quit = MakeButton(canvas, "Quit", {-150, -200}, {100, 60});
  Button* info = MakeButton(canvas, "Info", {400, 300}, {50, 50});
  MakeImage(canvas, "Backdrop", {0, 400}, {1920, 200});
  int submits = 0;
  quit->onClick.AddListener([&] { ++submits; });
  Navigation none;
  none.mode = Navigation::Mode::None;
  info->SetNavigation(none);

  es->Tap(kCentre + glm::vec2(-150, 0));
  EXPECT_EQ(es->currentSelectedGameObject(), play->gameObject());
  EXPECT_EQ(play->currentSelectionState(), Selectable::SelectionState::Selected);
  es->Tap(kCentre + glm::vec2(0, 400));  // pressing something that cannot be selected
  EXPECT_EQ(es->currentSelectedGameObject(), nullptr);
  es->Tap(kCentre + glm::vec2(400, 300));  // a control without navigation is not selected
  EXPECT_EQ(es->currentSelectedGameObject(), nullptr);

  // The taps above left nothing selected, and a move needs a selection to start from.
  play->Select();
  es->SendMoveEvent(MoveDirection::Right);
  EXPECT_EQ(es->currentSelectedGameObject(), shop->gameObject());
  Navigation down;
  down.mode = Navigation::Mode::Explicit;
  // The explicit link decides the target here: Quit lies down and to the left of Shop, not
  // straight below it.
  down.selectOnDown = quit;
  shop->SetNavigation(down);
  es->SendMoveEvent(MoveDirection::Down);
  EXPECT_EQ(es->currentSelectedGameObject(), quit->gameObject());
  es->SendSubmitEvent();
  EXPECT_EQ(submits, 1);

  // With its navigation events off the event system ignores moves and submits.
  es->SetSendNavigationEvents(false);
  // Play is straight above Quit, so an unchanged selection shows the switch at work and not the
  // lack of a neighbour.
  EXPECT_FALSE(es->SendMoveEvent(MoveDirection::Up));
  es->SendSubmitEvent();
  EXPECT_EQ(es->currentSelectedGameObject(), quit->gameObject());
  EXPECT_EQ(submits, 1);
  // Turning the selection non-interactable clears it.
  quit->SetInteractable(false);
  EXPECT_EQ(es->currentSelectedGameObject(), nullptr);
}

// Selects another object when clicked: an event sent from inside a running one.
class SelectOnClick : public UIBehaviour, public IPointerClickHandler {
 public:
  GameObject* next = nullptr;
  void OnPointerClick(PointerEventData&) override { EventSystem::current()->SetSelectedGameObject(next); }
};

TEST_F(EventSystemTest, EveryHandlerOfACrowdedObjectAndTheNearestOfADeepChainTakeTheEvent) {
  // More handlers on one object than an event holds on the stack, one of them sending
  // an event of its own midway: every one is still called.
  Image* card = MakeImage(canvas, "Card", {0, 0}, {200, 200});
  Button* next = MakeButton(canvas, "Next", {400, 0}, {100, 60});
  for (int i = 0; i < 5; ++i) card->gameObject()->AddComponent<PointerLog>(log);
  card->gameObject()->AddComponent<SelectOnClick>()->next = next->gameObject();
  for (int i = 0; i < 6; ++i) card->gameObject()->AddComponent<PointerLog>(log);
  es->Tap(kCentre);
  const auto count = [&](const std::string& line) { return std::count(log.begin(), log.end(), line); };
  for (const char* line : {"Card.enter", "Card.down@960,540", "Card.up", "Card.click x1"})
    EXPECT_EQ(count(line), 11) << line;
  EXPECT_EQ(es->currentSelectedGameObject(), next->gameObject());

  // A press deep inside a chain of plain images reaches the one ancestor that takes it.
  log.clear();
  Image* root = MakeImage(canvas, "Root", {0, 300}, {200, 200});
  root->gameObject()->AddComponent<PointerLog>(log);
  Image* inner = root;
  for (int depth = 0; depth < 24; ++depth)
    inner = MakeImage(inner, "Layer" + std::to_string(depth), {0, 0}, {200, 200});
  Tick(1.0F);
  es->Tap(kCentre + glm::vec2(0, 300));
  EXPECT_EQ(count("Root.down@960,840"), 1);
  EXPECT_EQ(count("Root.click x1"), 1);
}

TEST_F(EventSystemTest, EventTriggersAndTheInputFeedDeliverEventsByType) {
  Image* pedal = MakeImage(canvas, "Pedal", {0, 0}, {200, 200});
  auto* trigger = pedal->gameObject()->AddComponent<EventTrigger>();
  trigger->AddEntry(EventTriggerType::PointerDown).AddListener([&](BaseEventData&) {
    log.push_back("pressed");
  });
  trigger->AddEntry(EventTriggerType::PointerUp).AddListener([&](BaseEventData&) {
    log.push_back("released");
  });
  // Listeners receive the base event type. The cast to a reference throws if the event is not a
  // pointer event, so a wrong type fails the test.
  trigger->AddEntry(EventTriggerType::PointerClick).AddListener([&](BaseEventData& d) {
    log.push_back("click x" + std::to_string(dynamic_cast<PointerEventData&>(d).clickCount));
  });

  // The input layer reports a finger held for two frames.
  es->gameObject()->AddComponent<StandaloneInputModule>();
  std::vector<PointerSample> touches{{0, kCentre, true}};
  UIInputFeed& feed = app().State<UIInputFeed>();
  // The lambda reads the local vector afresh on each call, so editing that vector between ticks is
  // how the test moves the finger.
  feed.pointers = [&] { return touches; };
  Tick();
  Tick();
  // The press is reported on the change from up to held, so the second held frame adds nothing.
  EXPECT_EQ(log, (Strings{"pressed"}));
  touches.clear();  // lifted
  Tick();
  EXPECT_EQ(log, (Strings{"pressed", "released", "click x1"}));
}

}  // namespace
}  // namespace tarn::test
