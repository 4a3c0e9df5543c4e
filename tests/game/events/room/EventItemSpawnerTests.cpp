// The road pieces' spawner: dealing by kind and share, the copy of the first road length,
// the pick-up's counting and forwarding, and the item trigger.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/events/room/EventItemSpawner.h"
#include "game/events/room/EventRoomTemplates.h"
#include "game/quests/EventBus.h"
#include "platform/multiplayer/Network.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
using engine::GameObject;

// The event modes' spawn, run inside another routine as they run it.
engine::Task<> InitAndFlag(EventItemSpawner& spawner, std::vector<ItemSpawnData> kinds, bool& done) {
  // The kinds are a by-value parameter and so live in the coroutine's own frame; the spawner and
  // the flag are references and must outlive the routine.
  co_await spawner.Init(std::move(kinds));
  // Reached only once Init has run to its end, so a caller can tick frames until the flag turns
  // true.
  done = true;
}

// Builds small road pieces in code and checks what the spawner deals onto them. Spawner makes a
// piece with simple points, Spawn activates it and ticks until the completion arrives, and Dealt
// and ShownAt read the result back. The two readers differ: Dealt counts the whole pool of live
// items, while ShownAt finds only an active item placed on a point. Most pick-ups are raised
// through OnPickUp directly; the last test drives a physics body through the item's trigger
// instead.
class EventItemSpawnerTest : public test::AppFixture {
 protected:
  EventItemSpawnerTest() { EventRoomTemplates::RegisterTemplates(); }

  // A spawner with simple points at these local z values (m), no lateral range unless asked.
  EventItemSpawner* Spawner(const std::vector<float>& zs, float left = 0.0f, float right = 0.0f) {
    GameObject* piece = GameObject::Create("RoadPiece");
    auto* spawner = piece->AddComponent<EventItemSpawner>();
    for (float z : zs) {
      GameObject* point = GameObject::Create("Point");
      point->transform()->SetParent(piece->transform(), false);
      point->transform()->SetLocalPosition({0.0f, 0.8f, z});
      auto* spawnPoint = point->AddComponent<EventItemSpawnPoint>();
      spawnPoint->_leftPointOffset = left;
      spawnPoint->_rightPointOffset = right;
      spawner->_availableSpawnPoints.emplace_back(spawnPoint);
    }
    return spawner;
  }

  static ItemSpawnData Kind(BonusType kind, float share) {
    return {EventRoomTemplates::ItemPath(kind), share};
  }

  // Runs Activate to its end; false when the completion never came.
  bool Spawn(EventItemSpawner& spawner, const EventItemsGenerationConfig& config) {
    bool done = false;
    spawner.Activate(config, [&done] { done = true; });
    // Spawning takes several frames. Giving up after 200 lets a test assert that no completion
    // comes at all.
    for (int i = 0; i < 200 && !done; ++i) Tick();
    return done;
  }

  static std::map<BonusType, int> Dealt(const EventItemSpawner& spawner) {
    // A kind with no items gets no entry, so an expected map leaves that kind out instead of
    // listing it with 0.
    std::map<BonusType, int> dealt;
    for (const engine::Ref<PickUpItem>& item : spawner.SpawnItems())
      if (item) ++dealt[item->BonusType()];
    return dealt;
  }

  // The item shown on the point at local z, if any.
  static PickUpItem* ShownAt(const EventItemSpawner& spawner, float z) {
    for (const engine::Ref<PickUpItem>& ref : spawner.SpawnItems()) {
      PickUpItem* item = ref.Get();
      // An item waiting in the pool may be inactive or without a parent, so both are checked
      // before the point's z is read. The exact comparison works because callers pass the same
      // literal the point was created with.
      if (item != nullptr && item->gameObject()->activeSelf() && item->transform()->parent() != nullptr &&
          item->transform()->parent()->localPosition().z == z)
        return item;
    }
    return nullptr;
  }
};

TEST_F(EventItemSpawnerTest, KindsAreDealtByShareWithTheLastKindTakingTheRest) {
  struct Case {
    const char* name;
    std::vector<ItemSpawnData> kinds;
    int points;
    int skip;
    std::map<BonusType, int> dealt;
  };
  const BonusType a = BonusType::Pumpkin, b = BonusType::ChristmasTree, c = BonusType::Sakura_Spirit;
  // With shares of 0.1, 0.1 and 0.8 over 4 points, 0.1 x 4 rounds to 0 and is lifted to 1, twice,
  // and the last kind takes the remaining 2. With 10 points and a skip of 1 only 5 points are
  // used, but the first quota is still 0.5 x 10 = 5, so nothing is left for the second kind.
  const std::vector<Case> cases = {
      {"halves over 7: 3.5 rounds to even 4", {Kind(a, 0.5f), Kind(b, 0.5f)}, 7, 0, {{a, 4}, {b, 3}}},
      {"a zero quota still gets one",
       {Kind(a, 0.1f), Kind(b, 0.1f), Kind(c, 0.8f)},
       4,
       0,
       {{a, 1}, {b, 1}, {c, 2}}},
      {"one kind fills every point", {Kind(a, 0.2f)}, 5, 0, {{a, 5}}},
      {"skipping: quotas of all points leave the later kind out",
       {Kind(a, 0.5f), Kind(b, 0.5f)},
       10,
       1,
       {{a, 5}}},
      {"2.5 rounds to even 2", {Kind(a, 0.5f), Kind(b, 0.5f)}, 5, 0, {{a, 2}, {b, 3}}},
  };
  for (const Case& test : cases) {
    std::vector<float> zs(static_cast<std::size_t>(test.points));
    // Points 5 m apart reach 45 m at most, short of the 60 m after which points copy earlier ones,
    // so the counts come from the shares alone.
    for (std::size_t i = 0; i < zs.size(); ++i) zs[i] = static_cast<float>(i) * 5.0f;
    EventItemSpawner* spawner = Spawner(zs);
    ASSERT_TRUE(Spawn(*spawner, EventItemsGenerationConfig(test.kinds, test.skip))) << test.name;
    EXPECT_EQ(Dealt(*spawner), test.dealt) << test.name;
  }
}

// Rows between two borders win over simple points; each row's item sits between its
// borders at the left border's height and z, drawn once.
TEST_F(EventItemSpawnerTest, SpawnRowsAreUsedBeforeSimplePointsAndDrawnOnce) {
  EventItemSpawner* spawner = Spawner({5.0f, 10.0f});
  for (float z : {40.0f, 20.0f}) {
    GameObject* holder = GameObject::Create("Row");
    holder->transform()->SetParent(spawner->transform(), false);
    GameObject* left = GameObject::Create("Left");
    GameObject* right = GameObject::Create("Right");
    left->transform()->SetParent(holder->transform(), false);
    right->transform()->SetParent(holder->transform(), false);
    left->transform()->SetLocalPosition({-4.0f, 0.7f, z});
    // The right border differs in height and z on purpose: an item at height 0.7 and at z 20 or 40
    // can only have taken them from the left border.
    right->transform()->SetLocalPosition({4.0f, 3.0f, z + 9.0f});
    spawner->_spawnPositions.push_back({left->transform(), right->transform()});
  }
  ASSERT_TRUE(Spawn(*spawner, EventItemsGenerationConfig({Kind(BonusType::Pumpkin, 1.0f)}, 0)));
  ASSERT_EQ(spawner->SpawnItems().size(), 2u) << "the rows only";
  std::vector<glm::vec3> first;
  for (const engine::Ref<PickUpItem>& item : spawner->SpawnItems()) {
    // The row holder sits at the piece's origin, so the item's local position compares directly
    // with the borders' local values.
    const glm::vec3 at = item->transform()->localPosition();
    EXPECT_EQ(item->transform()->parent()->gameObject()->name(), "Row");
    EXPECT_GE(at.x, -4.0f);
    EXPECT_LE(at.x, 4.0f);
    EXPECT_EQ(at.y, 0.7f);
    EXPECT_TRUE(at.z == 20.0f || at.z == 40.0f) << at.z;
    first.push_back(at);
  }
  // The lateral place is drawn between -4 and 4, so a fresh draw on reset would almost surely give
  // a different x.
  spawner->ResetItem();
  for (std::size_t i = 0; i < first.size(); ++i) {
    const PickUpItem* item = spawner->SpawnItems()[i].Get();
    EXPECT_EQ(item->transform()->localPosition(), first[i]) << "a reset reuses the drawn positions";
  }
}

TEST_F(EventItemSpawnerTest, QuotasRoundHalvesToEven) {
  // 0.5 x 7 = 3.5 goes up to the even 4, while 0.5 x 5 = 2.5 on the next line goes down to the
  // even 2; rounding halves upwards would give 3 there.
  EXPECT_EQ(EventItemSpawner::TargetItemNumber(0.5f, 0, 2, 0, 7), 4);
  EXPECT_EQ(EventItemSpawner::TargetItemNumber(0.5f, 0, 2, 0, 5), 2);
  // 0.1 x 4 = 0.4 rounds to 0. The minimum of one item per kind seen in the dealing test is not
  // applied by this function.
  EXPECT_EQ(EventItemSpawner::TargetItemNumber(0.1f, 1, 3, 1, 4), 0);
  // For the last of the three kinds the share is ignored: 4 points less the 2 already dealt leaves
  // 2.
  EXPECT_EQ(EventItemSpawner::TargetItemNumber(0.1f, 2, 3, 2, 4), 2) << "the last kind takes the rest";
}

TEST_F(EventItemSpawnerTest, ARespawnReplacesTheItemsAndKeepsTheRunningCount) {
  EventItemSpawner* spawner = Spawner({0.0f, 15.0f, 30.0f});
  ASSERT_TRUE(Spawn(*spawner, EventItemsGenerationConfig({Kind(BonusType::Pumpkin, 1.0f)}, 0)));
  // A copy of the reference, not of the item: it turns false once the item is destroyed, which the
  // check after the second spawn relies on.
  const engine::Ref<PickUpItem> first = spawner->SpawnItems().front();
  first->OnPickUp.Invoke(first.Get());
  ASSERT_TRUE(Spawn(*spawner, EventItemsGenerationConfig({Kind(BonusType::Pumpkin, 1.0f)}, 0)));
  // One more frame, so that the removal of the old items has taken effect before the reference is
  // tested.
  Tick();
  EXPECT_FALSE(first) << "the old items go with the new spawn";
  EXPECT_EQ(spawner->SpawnItems().size(), 3u);
  spawner->SpawnItems().back()->OnPickUp.Invoke(spawner->SpawnItems().back().Get());
  // One pick-up before the respawn and one after it: the count belongs to the spawner and not to
  // the current set of items.
  EXPECT_EQ(spawner->CollectedCount(), 2);
}

TEST_F(EventItemSpawnerTest, WithoutPointsNothingIsSpawnedAndNoCompletionComes) {
  EventItemSpawner* spawner = Spawner({});
  // False here means that the callback never ran, so code waiting for the completion cannot count
  // on it when a piece has no points.
  EXPECT_FALSE(Spawn(*spawner, EventItemsGenerationConfig({Kind(BonusType::Pumpkin, 1.0f)}, 0)));
  EXPECT_TRUE(spawner->SpawnItems().empty());
  spawner->ResetItem();  // nothing to deal: no effect
}

TEST_F(EventItemSpawnerTest, TheFirstRoadLengthIsCopiedOntoThePointsBeyondIt) {
  // One kind: the points 60 and 120 m on take the item's kind and lateral offset at 12 m.
  EventItemSpawner* spawner = Spawner({12.0f, 72.4f, 132.4f}, -5.0f, 5.0f);
  ASSERT_TRUE(Spawn(*spawner, EventItemsGenerationConfig({Kind(BonusType::Pumpkin, 1.0f)}, 0)));
  PickUpItem* near = ShownAt(*spawner, 12.0f);
  ASSERT_NE(near, nullptr);
  for (float z : {72.4f, 132.4f}) {
    PickUpItem* far = ShownAt(*spawner, z);
    ASSERT_NE(far, nullptr) << z;
    EXPECT_EQ(far->transform()->localPosition().x, near->transform()->localPosition().x) << z;
  }

  // Two kinds over two near and two far points: a far point shows the kind of its near
  // twin only while the pool still holds one of that kind.
  EventItemSpawner* mixed = Spawner({12.0f, 30.0f, 72.4f, 90.0f});
  // Four points at half each give two items of each kind. If both near points show the same kind,
  // that kind is used up and both far points stay empty; if they differ, one of each is left and
  // both far points are filled.
  ASSERT_TRUE(Spawn(*mixed, EventItemsGenerationConfig(
                                {Kind(BonusType::Pumpkin, 0.5f), Kind(BonusType::ChristmasTree, 0.5f)}, 0)));
  // Which kinds land on the near points can change from one reset to the next, so several resets
  // are checked against the same rule.
  for (int reset = 0; reset < 8; ++reset) {
    mixed->ResetItem();
    PickUpItem* at12 = ShownAt(*mixed, 12.0f);
    PickUpItem* at30 = ShownAt(*mixed, 30.0f);
    ASSERT_NE(at12, nullptr);
    ASSERT_NE(at30, nullptr);
    PickUpItem* at72 = ShownAt(*mixed, 72.4f);
    PickUpItem* at90 = ShownAt(*mixed, 90.0f);
    const bool sameKinds = at12->BonusType() == at30->BonusType();
    // Compares two truth values, so it fails both when a far item is missing and when one is shown
    // that should not be.
    EXPECT_EQ(at72 == nullptr, sameKinds);
    EXPECT_EQ(at90 == nullptr, sameKinds);
    if (at72 != nullptr) {
      EXPECT_EQ(at72->BonusType(), at12->BonusType());
    }
    if (at90 != nullptr) {
      EXPECT_EQ(at90->BonusType(), at30->BonusType());
    }
  }
}

TEST_F(EventItemSpawnerTest, APickUpCountsWhileActiveAndGoesToTheQuestBusOnlyAfterInit) {
  int bonuses = 0;
  // The bus is reached through a static call and the listener captures a local counter, so the
  // same key is used to remove it at the end of the test.
  QuestsContext::EventBus().AddListener<BonusEvent>({this, 1}, [&](const BonusEvent& bonus) {
    EXPECT_EQ(bonus.BonusType, BonusType::Sakura_Spirit);
    ++bonuses;
  });
  EventItemSpawner* spawner = Spawner({0.0f, 15.0f});
  std::vector<PickUpItem*> raised;
  auto sub = spawner->OnItemPickedUp.Subscribe([&](PickUpItem* item) { raised.push_back(item); });

  // The patrol's spawn: its own event only.
  ASSERT_TRUE(Spawn(*spawner, EventItemsGenerationConfig({Kind(BonusType::Sakura_Spirit, 1.0f)}, 0)));
  PickUpItem* item = spawner->SpawnItems().front().Get();
  item->OnPickUp.Invoke(item);
  EXPECT_EQ(raised.size(), 1u);
  EXPECT_EQ(bonuses, 0);

  // The event modes' spawn: both.
  bool done = false;
  // This component only hosts the coroutine; the items are spawned by the spawner passed to it.
  auto* runner = GameObject::Create("Runner")->AddComponent<EventItemSpawner>();
  engine::StartCoroutine(*runner, InitAndFlag(*spawner, {Kind(BonusType::Sakura_Spirit, 1.0f)}, done));
  for (int i = 0; i < 100 && !done; ++i) Tick();
  ASSERT_TRUE(done);
  // Init dealt a new set of items, so the pointer is fetched again before the next pick-up.
  item = spawner->SpawnItems().front().Get();
  item->OnPickUp.Invoke(item);
  EXPECT_EQ(raised.size(), 2u);
  EXPECT_EQ(bonuses, 1);
  // Both pick-ups count, whichever way their items were spawned; only the quest event depends on
  // Init.
  EXPECT_EQ(spawner->CollectedCount(), 2);

  spawner->Deactivate();
  // The item still exists and still raises its own event; it is the spawner that no longer counts
  // or forwards it.
  item->OnPickUp.Invoke(item);
  EXPECT_EQ(raised.size(), 2u) << "nothing after Deactivate";
  EXPECT_EQ(bonuses, 1);
  EXPECT_EQ(spawner->CollectedCount(), 2);
  QuestsContext::EventBus().RemoveListener<BonusEvent>({this, 1});
}

// The player's car driving through an item: it counts once, until a reset shows the
// item again; only the tag "Player" inside a room counts.
TEST_F(EventItemSpawnerTest, AnItemCountsOncePerResetForThePlayersCarInARoom) {
  EventItemSpawner* spawner = Spawner({0.0f});
  ASSERT_TRUE(Spawn(*spawner, EventItemsGenerationConfig({Kind(BonusType::Pumpkin, 1.0f)}, 0)));
  PickUpItem* item = spawner->SpawnItems().front().Get();
  ASSERT_NE(item, nullptr);

  GameObject* car = GameObject::Create("Car");
  car->AddComponent<engine::BoxCollider>()->SetSize({1.8f, 1.2f, 4.0f});
  auto* body = car->AddComponent<engine::Rigidbody>();
  // Without gravity the car stays at height 0.8, level with the item, for the whole pass.
  body->SetUseGravity(false);
  auto drive = [&](float fromZ, float toZ) {
    body->SetPosition({0.0f, 0.8f, fromZ});
    body->SetVelocity({0.0f, 0.0f, toZ > fromZ ? 20.0f : -20.0f});
    // 20 m at 20 m/s takes 1 s in steps of 0.02 s, or 0.4 m per step, so the 4 m long car cannot
    // jump over the item between two steps.
    Seconds(std::abs(toZ - fromZ) / 20.0f, 0.02f);
  };

  // The first pass is in a room with the wrong tag and the second has the right tag but no room,
  // so each shows that one condition alone is not enough.
  car->SetTag("Untagged");
  mp::Network::SetOfflineMode(true);
  mp::Network::JoinRandomRoom();
  Tick();
  drive(-10.0f, 10.0f);
  EXPECT_EQ(spawner->CollectedCount(), 0) << "not the player's car";

  car->SetTag("Player");
  mp::Network::LeaveRoom();
  Tick();
  drive(10.0f, -10.0f);
  EXPECT_EQ(spawner->CollectedCount(), 0) << "outside a room";

  // With the tag already set, joining again makes both conditions hold, and this pass is the first
  // to count.
  mp::Network::JoinRandomRoom();
  Tick();
  drive(-10.0f, 10.0f);
  EXPECT_EQ(spawner->CollectedCount(), 1);
  EXPECT_FALSE(item->_item->activeSelf()) << "the visible part is hidden";
  // Driving back through the same place shows that hiding the item also stops its trigger from
  // counting.
  drive(10.0f, -10.0f);
  EXPECT_EQ(spawner->CollectedCount(), 1) << "a collected item does not fire again";

  // Only the reset makes the item collectable again; the count carries on from 1 to 2 and does not
  // start over.
  spawner->ResetItem();
  drive(-10.0f, 10.0f);
  EXPECT_EQ(spawner->CollectedCount(), 2) << "shown again by the reset";
}

}  // namespace
}  // namespace tarn
