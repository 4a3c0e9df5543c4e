// The hit-point counter and the contact dispatcher by the other side's components.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "game/modes/CollisionEventsHandler.h"
#include "game/modes/HealthComponent.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using HealthTest = test::AppFixture;

TEST_F(HealthTest, HealthStaysBetweenZeroAndItsMaximumAndEveryChangeIsAnnounced) {
  auto* health = engine::GameObject::Create("Health")->AddComponent<HealthComponent>();
  std::vector<std::pair<int, int>> changes;
  auto sub = health->OnChanged.Subscribe([&](int before, int after) { changes.emplace_back(before, after); });
  struct Case {
    int max, current, change, expectedMax, expected;
  };
  // Each row is a maximum, a starting value and a change. A maximum of 0 is raised to 1, which
  // then caps the 50 to 1, and a start of -5 becomes 0. In the last row the plain sum 1000000 +
  // 2147483647 does not fit an int, so the limit has to hold without the addition wrapping to a
  // negative value.
  const Case cases[] = {{0, 50, 0, 1, 1},
                        {100, -5, 0, 100, 0},
                        {1000, 120, -1000, 1000, 0},
                        {1000, 900, 500, 1000, 1000},
                        {100, 40, 0, 100, 40},
                        {1000000, 1000000, 2147483647, 1000000, 1000000}};
  for (const Case& c : cases) {
    health->Initialize(c.max, c.current);
    health->ChangeHealth(c.change);
    EXPECT_EQ(health->MaxHealth(), c.expectedMax) << c.max << " " << c.current;
    EXPECT_EQ(health->CurrentHealth(), c.expected) << c.max << " " << c.current;
  }
  // Drops what the table's rows announced, so the last entry read below can only come from this
  // pair of calls.
  changes.clear();
  health->Initialize(100, 40);
  health->ChangeHealth(0);
  EXPECT_EQ(changes.back(), (std::pair<int, int>{40, 40})) << "an unchanged value is announced too";
  // The fields are written directly because Initialize turns a maximum of 0 into 1 and could not
  // produce this state.
  health->_maxHealth = 0;
  health->_currentHealth = 0;
  EXPECT_FLOAT_EQ(health->PercentageValue(), 0.0f) << "a maximum of 0 divides by 1";
}

// An otherwise empty component, a kind for listeners to be registered under; it opts out of the
// per-frame callbacks.
struct Marker : engine::Component {
  bool WantsFrameCallbacks() const override { return false; }
};

TEST_F(HealthTest, ContactsReachTheListenersOfTheKindsTheOtherSideCarries) {
  auto* handler = engine::GameObject::Create("Car")->AddComponent<CollisionEventsHandler>();
  engine::GameObject* other = engine::GameObject::Create("Other");
  other->AddComponent<Marker>();
  std::vector<std::string> calls;
  // Declared ahead of the first listener, which captures it by reference: the id is only known
  // once the second listener has been added, and it is read when the contact arrives.
  CollisionEventsHandler::ListenerId second = 0;
  handler->AddListenerToEnter<Marker>(
      [&](CollisionEventsHandler& h, engine::Component&, const engine::Collision&) {
        calls.emplace_back("first");
        h.RemoveListenerFromEnter<Marker>(second);  // the second's call is queued already
      });
  second =
      handler->AddListenerToEnter<Marker>([&](CollisionEventsHandler&, engine::Component&,
                                              const engine::Collision&) { calls.emplace_back("second"); });
  handler->AddListenerToEnter<HealthComponent>(
      [&](CollisionEventsHandler&, engine::Component&, const engine::Collision&) {
        calls.emplace_back("health");
      });
  // The collider sits on the object that carries the Marker, and the dispatcher goes from it to
  // that object's components. There is no HealthComponent there, so the health listener stays
  // silent in both contacts.
  auto* collider = other->AddComponent<engine::BoxCollider>();
  engine::Collision contact;
  contact.SetOther(collider, nullptr);
  handler->OnCollisionEnter(contact);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  // The removal made during the first contact shows from the next one on.
  calls.clear();
  handler->OnCollisionEnter(contact);
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

}  // namespace
}  // namespace tarn
