// The template's rigid-body stream on a car that is not this client's.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/network/MPShare.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/ViewStream.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
using MPShareTest = test::AppFixture;

// The three values must stand in the order in which OnPhotonSerializeView reads them: velocity,
// rotation, position.
mp::ViewStream Record(glm::vec3 velocity, glm::quat rotation, glm::vec3 ahead) {
  return mp::ViewStream::ForReading({mp::Value(velocity), mp::Value(rotation), mp::Value(ahead)});
}

TEST_F(MPShareTest, AFarSlowRecordMovesTheBodyAtOnceAndANonFiniteOneIsLeftUnread) {
  // The offline room comes first, because MPShare turns itself off when it starts outside one.
  mp::Network::SetOfflineMode(true);
  mp::Network::JoinRandomRoom();
  Tick();
  app().world().BeginConstruction();
  engine::GameObject* car = engine::GameObject::Create("Car");
  car->AddComponent<engine::Rigidbody>();
  car->AddComponent<mp::NetworkView>()->Bind(mp::Network::client(), 5001, 5, false);
  auto* share = car->AddComponent<MPShare>();
  app().world().EndConstruction();
  Tick();
  ASSERT_TRUE(share->enabled()) << "in a room it stays on";

  // The body is at the origin and the record puts it at z = 20 with speed 1, so dist is 20 and the
  // move happens within the call, before any Tick. The rotation has length 2, so it is not a unit
  // quaternion.
  mp::ViewStream far = Record({0.0F, 0.0F, 1.0F}, {2.0F, 0.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 20.0F});
  share->OnPhotonSerializeView(far, {});
  EXPECT_FLOAT_EQ(share->dist, 20.0F);
  EXPECT_FLOAT_EQ(car->transform()->position().z, 20.0F) << "further than 7 m and slow: it jumps";

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Only the velocity is broken, yet the valid position 500 must not be stored either: a record is
  // taken whole or not at all.
  mp::ViewStream bad = Record({nan, 0.0F, 0.0F}, {1.0F, 0.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 500.0F});
  share->OnPhotonSerializeView(bad, {});
  EXPECT_FLOAT_EQ(share->predictedRigPos.z, 20.0F) << "nothing of it is taken";

  // Normalizing this rotation would divide by zero, so it has to become the identity, whose w is
  // 1.
  mp::ViewStream zero = Record({0.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 20.0F});
  share->OnPhotonSerializeView(zero, {});
  Tick();
  const glm::quat q = car->transform()->rotation();
  EXPECT_NEAR(q.w, 1.0F, 1e-5F) << "a rotation of no length reads as none";
}

TEST_F(MPShareTest, OutsideARoomItSwitchesItselfOff) {
  auto* share = engine::GameObject::Create("Car")->AddComponent<MPShare>();
  Tick();
  EXPECT_FALSE(share->enabled());
}

}  // namespace
}  // namespace tarn
