// The patrol's pick-ups and the siren button of the driving HUD.

#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/events/room/EventItemSpawner.h"
#include "game/modes/PoliceSignalButton.h"
#include "game/modes/police/PoliceChasePoliceSpawner.h"
#include "game/vehicle/effects/PoliceSignalHandler.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using PatrolPartsTest = test::AppFixture;

// Checks two event paths of the patrol. In the first, items raised by a road spawner are
// forwarded, through a subscription made in the test, to the pick-ups controller, which raises its
// own event just for the police kind. In the second, a button built as UI is shown and hidden
// through PoliceSignalHandler's static events, and the mode set beforehand in
// AdditionalParamsService decides whether the show takes effect.
TEST_F(PatrolPartsTest, OnlyAPolicePickUpCallsAnAlly) {
  auto* pickups = engine::GameObject::Create("Pickups")->AddComponent<PoliceChasePickupsController>();
  int called = 0;
  auto sub = pickups->OnItemPickedUp.Subscribe([&] { ++called; });
  auto* spawner = engine::GameObject::Create("Road")->AddComponent<EventItemSpawner>();
  auto link =
      spawner->OnItemPickedUp.Subscribe([&](PickUpItem* item) { pickups->OnEventItemPickedUp(item); });
  auto* item = engine::GameObject::Create("Item")->AddComponent<PickUpItem>();
  for (BonusType kind : {BonusType::Pumpkin, BonusType::None, BonusType::Sakura_Spirit}) {
    item->_bonusType = kind;
    spawner->OnItemPickedUp.Invoke(item);
  }
  EXPECT_EQ(called, 0);
  item->_bonusType = BonusType::PoliceChasePolicePickup;
  spawner->OnItemPickedUp.Invoke(item);
  // A null item comes last and must leave the count at 1, so the controller has to accept null
  // without reading its kind.
  spawner->OnItemPickedUp.Invoke(nullptr);
  EXPECT_EQ(called, 1);
}

TEST_F(PatrolPartsTest, TheSirenButtonShowsInThePatrolAndTakesNoTapsWhileHidden) {
  engine::World& world = app().world();
  world.BeginConstruction();
  engine::GameObject* go = engine::ui::CreateUIObject("PoliceSignalBtn");
  go->AddComponent<engine::ui::Button>();
  auto* siren = go->AddComponent<PoliceSignalButton>();
  world.EndConstruction();
  const auto* group = go->GetComponent<engine::ui::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->interactable()) << "hidden at first";
  EXPECT_FALSE(group->blocksRaycasts());

  // The mode has to be set before the event is invoked, because the same event is ignored here and
  // obeyed once the mode is Patrol.
  AdditionalParamsService::SetMode(ModeType::Offline);
  PoliceSignalHandler::ShowSignalButton().Invoke();
  EXPECT_FALSE(siren->IsShown()) << "not in free roam with another car";

  std::vector<bool> presses;
  auto sub = PoliceSignalButton::Press().Subscribe([&](bool on) { presses.push_back(on); });
  AdditionalParamsService::SetMode(ModeType::Patrol);
  PoliceSignalHandler::ShowSignalButton().Invoke();
  EXPECT_TRUE(siren->IsShown());
  EXPECT_TRUE(group->interactable());
  siren->Click();
  // One click, yet two values are expected, false and then true. The subscription precedes the
  // show, so anything published from the show onward is recorded, and the order counts.
  EXPECT_EQ(presses, (std::vector<bool>{false, true}));
  PoliceSignalHandler::HideSignalButton().Invoke();
  EXPECT_FALSE(group->interactable());
  EXPECT_EQ(group->alpha(), 0.0f);
}

}  // namespace
}  // namespace tarn
