// The AI cars' observed views: a traffic car's state in its floating-origin chunk,
// placed at once or glided to, and a bot car's state extrapolated by the measured
// lag; what a state that is no place does not change; the views in a room, where only
// the master's stream of a scene view counts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "../support/TrafficRoom.h"
#include "engine/core/Resources.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/scene/road/LinesData.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/ai/BotPhotonRigidbodyView.h"
#include "game/traffic/ai/PhotonTrafficRigidbodyView.h"
#include "platform/multiplayer/Codec.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/ViewStream.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
using engine::GameObject;
using test::Car;
using test::Origin;

constexpr float kStep = 0.02f;  // s: one physics step per frame
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr const char* kBotTemplate = "Tests/BotCar";
// glm takes w first, so the leading 1 is the real part and the three zeros are the axis.
const glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// The tolerance holds for each axis on its own, and a NaN in any component fails, since a
// comparison with NaN is false.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Hands `values` to a view as its stream's next record from `sender` (as the server stamps it).
template <class View>
void Feed(View& view, std::vector<mp::Value> values, double sentServerTime = 0.0, std::int32_t sender = 1) {
  // One info goes to both the stream and the view, so the two agree on sender and time. The flood
  // test below expects "view 100" in its log line, the same number as the last field here.
  const mp::MessageInfo info{sender, sentServerTime, 100};
  mp::ViewStream stream = mp::ViewStream::ForReading(std::move(values), info);
  view.OnPhotonSerializeView(stream, info);
}

// The order of the four values is the wire order the owner test reads back: chunk, offset in the
// chunk, rotation, velocity. The chunk is a raw Value here so that a case can pass text or a
// 64-bit number in its place.
std::vector<mp::Value> TrafficState(mp::Value chunk, const glm::vec3& relative,
                                    const glm::quat& rotation = kIdentity,
                                    const glm::vec3& velocity = glm::vec3(0.0f)) {
  return {std::move(chunk), mp::Value(relative), mp::Value(rotation), mp::Value(velocity)};
}
// Plain chunk numbers are cast to int32, the type the owner writes and the owner test reads back.
std::vector<mp::Value> TrafficState(int chunk, const glm::vec3& relative,
                                    const glm::quat& rotation = kIdentity,
                                    const glm::vec3& velocity = glm::vec3(0.0f)) {
  return TrafficState(mp::Value(static_cast<std::int32_t>(chunk)), relative, rotation, velocity);
}

// ---- the traffic view, fed by hand

// One traffic car whose scene view this client does not control (no room).
class TrafficViewTest : public test::AppFixture {
 protected:
  void SetUp() override {
    test::BuildTrafficScene({1, true, false});
    car = Car(0);
    view = car->GetComponent<PhotonTrafficRigidbodyView>();
    Frames(1, kStep);  // its first step puts the body where it was enabled
  }
  // Taken from the physics body. The road runs along z, and lanes differ in x.
  float Z() const { return car->rigid->position().z; }

  Tarn_TrafficCar* car = nullptr;
  PhotonTrafficRigidbodyView* view = nullptr;
};

// The rows are one sequence on one car, each starting where the row before left it, so they can't
// be reordered or run alone. The first state, a changed chunk, a reuse and a jump of 16 m place
// the car outright; the rest cover a fifth of the remaining way in one step.
TEST_F(TrafficViewTest, TheFirstStateAfterReuseAndANewChunkPlaceAtOnceAndACloseStateGlides) {
  const float lane = test::StartPosition(0).x;
  auto at = [lane](float z) { return glm::vec3(lane, 0.5f, z); };
  const float fraction = kStep * view->SynchronizePerSecondTimes;  // 0.2 of the way per step
  struct Step {
    const char* name;
    int chunk;
    float relativeZ;
    bool reuseFirst;
    float expectedZ;
  };
  // A chunk is 500 m, so chunk 1 at -494 is the same place as chunk 0 at 6. The car stands at 5.2
  // after the second row, and the third must put it at 6 rather than glide. The last two rows
  // bracket the snap distance: 7 to 23 is 16 m and snaps, 23 to 37 is 14 m and ends at 23 + 14 ×
  // 0.2 = 25.8.
  const Step steps[] = {
      {"the first state", 0, 5.0f, false, 5.0f},
      {"a metre on: glides", 0, 6.0f, false, 5.0f + 1.0f * fraction},
      {"the same place sent from the next chunk", 1, 6.0f - 500.0f, false, 6.0f},
      {"the first state after reuse", 1, 7.0f - 500.0f, true, 7.0f},
      {"16 m off: snaps", 1, 23.0f - 500.0f, false, 23.0f},
      {"14 m off: glides", 1, 37.0f - 500.0f, false, 23.0f + 14.0f * fraction},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // Going inactive and back clears the first-data flag. Without that the state at 7 would be a
    // glide from 6 and end at 6.2.
    if (s.reuseFirst) {
      car->gameObject()->SetActive(false);
      car->gameObject()->SetActive(true);
      EXPECT_FALSE(view->hasReceivedFirstData);
    }
    Feed(*view, TrafficState(s.chunk, at(s.relativeZ)));
    Frames(1, kStep);
    EXPECT_NEAR(Z(), s.expectedZ, 1e-3f);
    EXPECT_EQ(view->ChunkId, s.chunk);
    // The step after an enable spends it; the placement it owes comes in the next.
    if (s.reuseFirst) Frames(1, kStep);
  }

  // Between states the glide aims ahead by the received velocity.
  const float z0 = Z();
  // From 25.8 the target is 27.8. The first step goes a fifth of 2 m, to 26.2; before the second
  // the target has moved on by 10 m/s × 0.02 s to 28.0, so the car ends at 26.2 + 1.8 × 0.2 =
  // 26.56. A glide that ignored the velocity would stop at 26.52.
  const float target = z0 + 2.0f;
  Feed(*view, TrafficState(1, at(target - 500.0f), kIdentity, {0.0f, 0.0f, 10.0f}));
  Frames(2, kStep);
  const float z1 = z0 + (target - z0) * fraction;
  EXPECT_NEAR(Z(), z1 + (target + 10.0f * kStep - z1) * fraction, 1e-3f);
}

TEST_F(TrafficViewTest, AStateThatIsNoPlaceIsDroppedAndTheCarKeepsItsLast) {
  const glm::vec3 last{-6.0f, 0.5f, 12.0f};
  Feed(*view, TrafficState(0, last));
  Frames(1, kStep);
  // The good state has to be in place first, or the checks for an unchanged car below would prove
  // nothing.
  ASSERT_NEAR(Z(), 12.0f, 1e-4f);

  struct Case {
    const char* name;
    std::vector<mp::Value> state;
  };
  // Except for the missing or broken value, these ask for z 13, a metre past the last place; one
  // taken by mistake in chunk 0 would glide to 12.2 and miss the 1e-4 tolerance. The chunk 1 << 33
  // is chosen because its low 32 bits are zero: cut down to int32 it would pass as chunk 0. The
  // text "0" likewise catches a lenient conversion.
  const Case cases[] = {
      {"NaN position", TrafficState(0, {kNaN, 0.5f, 13.0f})},
      {"infinite velocity", TrafficState(0, {-6.0f, 0.5f, 13.0f}, kIdentity, {0.0f, 0.0f, kInf})},
      {"zero rotation", TrafficState(0, {-6.0f, 0.5f, 13.0f}, glm::quat(0.0f, 0.0f, 0.0f, 0.0f))},
      {"NaN rotation", TrafficState(0, {-6.0f, 0.5f, 13.0f}, glm::quat(kNaN, 0.0f, 0.0f, 0.0f))},
      {"a chunk that is text", TrafficState(mp::Value("0"), {-6.0f, 0.5f, 13.0f})},
      {"a chunk 1001 away", TrafficState(1001, {-6.0f, 0.5f, 13.0f})},
      {"a chunk beyond int32", TrafficState(mp::Value(std::int64_t{1} << 33), {-6.0f, 0.5f, 13.0f})},
      {"no velocity",
       {mp::Value(std::int32_t{0}), mp::Value(glm::vec3(-6.0f, 0.5f, 13.0f)), mp::Value(kIdentity)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Feed(*view, c.state);
    Frames(1, kStep);
    // The stored target is checked beside the body, so a bad value that was kept but has not yet
    // moved the car also fails.
    ExpectNear(view->m_NetworkPosition, last);
    EXPECT_NEAR(Z(), 12.0f, 1e-4f);
    EXPECT_EQ(view->NetworkVelocity, glm::vec3(0.0f));
  }
  // Eight dropped states leave a single warning, and the log is not cleared in between, so the
  // count covers the whole test so far.
  EXPECT_EQ(log().Warnings().size(), 1u) << "said once for the view";

  // A rotation of any other length is taken as the rotation it stands for.
  Feed(*view, TrafficState(0, last, glm::quat(0.0f, 0.0f, 2.0f, 0.0f)));
  // The value sent has length 2 along y; divided by its length it is (0, 0, 1, 0), a half turn
  // about the y axis.
  EXPECT_NEAR(view->m_NetworkRotation.y, 1.0f, 1e-6f);
  EXPECT_NEAR(glm::length(view->m_NetworkRotation), 1.0f, 1e-6f);
}

TEST_F(TrafficViewTest, AHostileMastersStateNeverThrowsTheCarOffTheRoad) {
  // A road of two lanes, at x = -6 and 6.
  for (float x : {-6.0f, 6.0f}) {
    // The markers' x gives the lanes their place, and the manager's list is what makes them part
    // of the road.
    GameObject* marker = GameObject::Create("Lane");
    marker->transform()->SetPosition({x, 0.0f, 0.0f});
    test::Manager()->lines.emplace_back(marker->AddComponent<LinesData>());
  }
  // This place is 0.75 m off the lane at -6 and has to be accepted, while the row at x = -60 lies
  // 54 m from the nearest lane and has to be dropped.
  const glm::vec3 last{-5.25f, 0.5f, 12.0f};
  Feed(*view, TrafficState(0, last));
  Frames(1, kStep);
  struct Case {
    const char* name;
    std::vector<mp::Value> state;
  };
  // These values are finite, so a test for NaN and infinity lets them through and a range check
  // must stop them. 3.4e38 is just under the largest float. The speed limit is bracketed by 101
  // m/s, dropped here, and 99 m/s, accepted below.
  const Case cases[] = {
      {"a velocity no car has", TrafficState(0, last, kIdentity, {0.0f, 0.0f, 3.4e38f})},
      {"a velocity just past any car's", TrafficState(0, last, kIdentity, {0.0f, 0.0f, 101.0f})},
      {"far along its chunk", TrafficState(0, {-5.25f, 0.5f, 1e30f})},
      {"11 km along its chunk", TrafficState(0, {-5.25f, 0.5f, 11000.0f})},
      {"off the lanes", TrafficState(0, {-60.0f, 0.5f, 13.0f})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Feed(*view, c.state);
    Frames(1, kStep);
    ExpectNear(view->m_NetworkPosition, last);
    EXPECT_EQ(view->NetworkVelocity, glm::vec3(0.0f));
  }
  EXPECT_EQ(log().Warnings().size(), 1u) << "one line for the sender in the window";

  // The fastest a car goes, then silence: the glide aims at most a second ahead.
  Feed(*view, TrafficState(0, last, kIdentity, {0.0f, 0.0f, 99.0f}));
  // 200 steps are 4 s, in which an unlimited aim would run 396 m ahead. With the limit of a second
  // the car may come no further than 12 + 99 = 111 m.
  Frames(200, kStep);
  const glm::vec3 at = car->rigid->position();
  EXPECT_TRUE(std::isfinite(at.z));
  EXPECT_LE(at.z, last.z + 99.0f * PhotonTrafficRigidbodyView::MaxExtrapolationSeconds + 1e-2f);
}

// The owner: an offline room's master controls the scene views.
class OwnedTrafficViewTest : public test::AppFixture {
 protected:
  // The offline room is created before the scene, so this client is already its master when the
  // views are built.
  void SetUp() override {
    mp::Network::SetOfflineMode(true);
    mp::Network::CreateRoom("offline");
    test::BuildTrafficScene({1, true, false});
    car = Car(0);
    view = car->GetComponent<PhotonTrafficRigidbodyView>();
    Frames(1, kStep);
  }
  Tarn_TrafficCar* car = nullptr;
  PhotonTrafficRigidbodyView* view = nullptr;
};

TEST_F(OwnedTrafficViewTest, TheOwnerWritesItsChunkAndTheOffsetInItAtMostTenTimesASecond) {
  ASSERT_TRUE(mp::Network::IsMasterClient());
  // The origin's chunk and the distance from it add up: z 1620 lies three whole chunks of 500 m
  // past chunk 2, so the state must name chunk 5 and an offset of z - 1500.
  Origin()->ChunkId = 2;
  car->rigid->SetPosition({1.0f, 0.5f, 1620.0f});
  car->rigid->SetVelocity({0.0f, 0.0f, 17.0f});
  Frames(6, kStep);  // past the first tenth of a second

  mp::ViewStream first;
  // Read after the frames, because the car has been moving at 17 m/s: about 1622, still inside the
  // same chunk.
  const float z = car->rigid->position().z;
  view->OnPhotonSerializeView(first, {});
  // Reading back from the encoded bytes checks the types on the wire as well as the values. The
  // parsed stream is copied because each ReceiveNext moves it forward.
  const std::optional<mp::ViewStream> read = mp::ViewStream::ForReading(first.bytes());
  ASSERT_TRUE(read.has_value());
  mp::ViewStream values = *read;
  EXPECT_EQ(values.ReceiveNext<std::int32_t>(), 5);  // 2 + floor(1620 / 500)
  const std::optional<glm::vec3> relative = values.ReceiveNext<glm::vec3>();
  ASSERT_TRUE(relative.has_value());
  EXPECT_NEAR(relative->z, z - 1500.0f, 1e-3f);
  EXPECT_TRUE(values.ReceiveNext<glm::quat>().has_value());
  // A missing velocity becomes zero and so fails against 17.
  EXPECT_NEAR(values.ReceiveNext<glm::vec3>().value_or(glm::vec3(0.0f)).z, 17.0f, 1e-3f);

  mp::ViewStream again;
  view->OnPhotonSerializeView(again, {});
  EXPECT_EQ(again.Count(), 0u) << "a tenth of a second has not passed";
  // Six steps are 0.12 s, clear of the limit; five would land on the tenth of a second itself.
  Frames(6, kStep);
  mp::ViewStream later;
  view->OnPhotonSerializeView(later, {});
  EXPECT_EQ(later.Count(), 4u);

  // The owner's body follows its own physics, never a stream.
  const glm::vec3 before = car->rigid->position();
  // Seen from chunk 2 this state is at z 3 × 500 + 400 = 1900, some 276 m ahead and far past the
  // snap distance, so an owner that obeyed it would jump.
  Feed(*view, TrafficState(5, {1.0f, 0.5f, 400.0f}));
  Frames(1, kStep);
  ExpectNear(car->rigid->position(), before + glm::vec3(0.0f, 0.0f, 17.0f * kStep));
}

// ---- the traffic views in a room

TEST(AiViewRoomTest, ATrafficStateLandsAtTheSameRoadPlaceOnPeersOfOtherChunksAndOnlyFromTheMaster) {
  test::TrafficRoom room({"Ann", "Bo", "Cy"}, {2, true, false});
  std::vector<std::string> serverLog;
  room.games.server.SetLogSink([&](std::string_view line) { serverLog.emplace_back(line); });
  // They join in order, which makes Ann, at index 0, the master.
  for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(room.Join(i));
  room.Step(10);  // the chunk hand-shake settles
  // Set once the hand-shake is over, so that it doesn't replace them. A z is local to its peer's
  // chunk: 120 in chunk 3 is road metre 1620, which a peer in chunk 2 must show as 620.
  const int chunks[] = {3, 2, 3};
  for (std::size_t i = 0; i < 3; ++i) room.Do(i, [&] { return Origin()->ChunkId = chunks[i]; });
  room.Do(0, [] {
    Car(0)->rigid->SetPosition({-6.0f, 0.5f, 120.0f});
    return 0;
  });
  room.Step(20);
  EXPECT_NEAR(room.PositionOf(1, 0).z, 620.0f, 1e-3f) << "a chunk behind the master";
  EXPECT_NEAR(room.PositionOf(2, 0).z, 120.0f, 1e-3f) << "in the master's chunk";
  EXPECT_NEAR(room.PositionOf(1, 1).z, test::StartPosition(1).z + 500.0f, 1e-3f);
  EXPECT_NEAR(room.PositionOf(0, 0).z, 120.0f, 1e-3f) << "the owner keeps its own";

  // A car whose object is inactive sends nothing; once active again it is followed.
  room.Do(0, [] {
    // The car is moved while inactive, so Bo still showing the old place proves that nothing was
    // sent. Once it is active, z 200 on the master becomes 700 for Bo.
    Car(1)->gameObject()->SetActive(false);
    Car(1)->transform()->SetPosition({-2.0f, 0.5f, 200.0f});
    return 0;
  });
  room.Step(20);
  EXPECT_NEAR(room.PositionOf(1, 1).z, test::StartPosition(1).z + 500.0f, 1e-3f);
  room.Do(0, [] {
    Car(1)->gameObject()->SetActive(true);
    return 0;
  });
  room.Step(20);
  EXPECT_NEAR(room.PositionOf(1, 1).z, 700.0f, 1e-3f);

  // Bo writes a state for car 0's scene view straight onto the wire.
  mp::ViewStream forged;
  // Taken as genuine, this would put car 0 at 450 for Cy, who shares chunk 3 with the master,
  // instead of 120.
  for (const mp::Value& v : TrafficState(3, {-6.0f, 0.5f, 450.0f})) forged.SendNext(v);
  mp::Message message(mp::Op::ViewData);
  message.Set(mp::Param::ViewId, mp::Value(std::int32_t{test::kFirstCarViewId}))
      .Set(mp::Param::Data, mp::Value(mp::ByteArray(forged.bytes().begin(), forged.bytes().end())))
      .Set(mp::Param::Reliable, mp::Value(true));
  // Injected on Bo's connection, the message skips his own client's view code, so it is the server
  // that has to refuse it.
  room.games.hub.InjectToServer(room.games.hub.Peers().at(1), mp::EncodeMessage(message));
  room.Step(10);
  EXPECT_NEAR(room.PositionOf(2, 0).z, 120.0f, 1e-3f);
  EXPECT_NEAR(room.PositionOf(0, 0).z, 120.0f, 1e-3f);
  const std::string refused = "refused view " + std::to_string(test::kFirstCarViewId) + " from actor " +
                              std::to_string(room.Actor(1));
  EXPECT_TRUE(std::any_of(serverLog.begin(), serverLog.end(),
                          [&](const std::string& line) { return line.find(refused) != std::string::npos; }));
}

// ---- the bot view, on a car template of the test's own

void RegisterBotTemplate(bool synchronizeAngularVelocity = false, bool teleport = false) {
  // The flags are captured by copy because the builder runs later, when a template is loaded,
  // after this call has returned. Registering again under the same name has to replace the earlier
  // builder: the lag test does so for each case.
  engine::Resources::RegisterTemplate(kBotTemplate, [=] {
    GameObject* go = GameObject::Create("BotCar");
    // Without gravity a copy at rest keeps its height, so a change in position comes from the
    // view.
    go->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
    auto* netView = go->AddComponent<mp::NetworkView>();
    auto* view = go->AddComponent<BotPhotonRigidbodyView>();
    view->m_SynchronizeAngularVelocity = synchronizeAngularVelocity;
    view->m_TeleportEnabled = teleport;
    // The network view streams the components in this list, so the bot view has to be in it for
    // the room test.
    netView->ObservedComponents.emplace_back(view);
    return go;
  });
}

class BotViewTest : public test::AppFixture {
 protected:
  // A copy this client does not own: its view is bound to nobody's stream here.
  BotPhotonRigidbodyView* Spawn(const glm::vec3& at) {
    // The template is dereferenced unchecked, so RegisterBotTemplate must have run first.
    GameObject* go = engine::Instantiate(*engine::Resources::LoadTemplate(kBotTemplate), at, kIdentity);
    return go->GetComponent<BotPhotonRigidbodyView>();
  }
};

TEST_F(BotViewTest, AStateMovesTheNetworkPoseAheadByTheLag) {
  struct Case {
    const char* name;
    bool angular;
    bool teleport;
    glm::vec3 bodyAfter;  // where the receive itself put the body
  };
  // The body starts at 90, the state says 100, and 20 m/s over 0.25 s moves the network pose to
  // 105. Without teleport the receive leaves the body at 90, a distance of 15. With it the body
  // goes to the received 100, not to the extrapolated 105, and the distance left is 5.
  const Case cases[] = {
      {"velocity", false, false, {0.0f, 0.5f, 90.0f}},
      {"velocity and angular velocity", true, false, {0.0f, 0.5f, 90.0f}},
      {"teleport beyond 3 m", false, true, {0.0f, 0.5f, 100.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegisterBotTemplate(c.angular, c.teleport);
    BotPhotonRigidbodyView* view = Spawn({0.0f, 0.5f, 90.0f});
    Frames(3, kStep);
    const glm::vec3 velocity{0.0f, 0.0f, 20.0f};
    const glm::vec3 spin{0.0f, 40.0f, 0.0f};
    std::vector<mp::Value> state{mp::Value(glm::vec3(0.0f, 0.5f, 100.0f)), mp::Value(kIdentity),
                                 mp::Value(velocity)};
    // The angular velocity is a fourth value, sent just when the view is set to synchronize it.
    if (c.angular) state.emplace_back(spin);
    Feed(*view, state, mp::Network::Time() - 0.25);

    EXPECT_NEAR(view->lag, 0.25f, 1e-5f);
    ExpectNear(view->m_NetworkPosition, {0.0f, 0.5f, 100.0f + 20.0f * 0.25f});
    ExpectNear(view->m_Body->velocity(), velocity);
    ExpectNear(view->m_Body->position(), c.bodyAfter);
    EXPECT_NEAR(view->m_Distance, 105.0f - c.bodyAfter.z, 1e-3f);
    // 40 degrees a second for 0.25 s is a turn of 10 degrees about y, the angle m_Angle must show.
    const glm::quat expected = c.angular ? engine::Euler(spin * 0.25f) : kIdentity;
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(std::abs(glm::dot(view->m_NetworkRotation, expected)), 1.0f, 1e-5f);
    if (c.angular) {
      EXPECT_NEAR(view->m_Angle, 10.0f, 1e-2f);
    }
    engine::Destroy(view->gameObject());
    Frames(1, kStep);
  }
}

TEST_F(BotViewTest, ACopyFollowsOnlyAStateItHasReceivedAndDropsOneThatIsNoPlace) {
  RegisterBotTemplate();
  BotPhotonRigidbodyView* view = Spawn({0.0f, 0.5f, 100.0f});
  // The network pose starts at zero, 100 m from the car; a view that followed it before any state
  // came would have left this place.
  Frames(10, kStep);
  // The zeroed pose is no state to follow.
  ExpectNear(view->transform()->position(), {0.0f, 0.5f, 100.0f});

  // Within 15 m it glides by the step's fraction towards where the body is heading.
  Feed(*view, {mp::Value(glm::vec3(0.0f, 0.5f, 104.0f)), mp::Value(kIdentity), mp::Value(glm::vec3(0.0f))},
       mp::Network::Time());
  // 4 m × 0.02 gives 0.08 m, so the copy is at 100.08. The next state, at 130, is almost 30 m from
  // there and is past the glide range.
  Frames(1, kStep);
  EXPECT_NEAR(view->transform()->position().z, 100.0f + 4.0f * kStep, 1e-3f);
  // From 15 m on it is put there.
  Feed(*view, {mp::Value(glm::vec3(0.0f, 0.5f, 130.0f)), mp::Value(kIdentity), mp::Value(glm::vec3(0.0f))},
       mp::Network::Time());
  Frames(1, kStep);
  EXPECT_NEAR(view->transform()->position().z, 130.0f, 1e-3f);

  // Each bad state has a fault in one place and otherwise asks for z 140. That is 10 m off, within
  // the glide range, so accepting one would show as a move of 0.2 m.
  const std::vector<mp::Value> bad[] = {
      {mp::Value(glm::vec3(0.0f, kNaN, 140.0f)), mp::Value(kIdentity), mp::Value(glm::vec3(0.0f))},
      {mp::Value(glm::vec3(0.0f, 0.5f, 140.0f)), mp::Value(glm::quat(0.0f, 0.0f, 0.0f, 0.0f)),
       mp::Value(glm::vec3(0.0f))},
      {mp::Value(glm::vec3(0.0f, 0.5f, 140.0f)), mp::Value(kIdentity),
       mp::Value(glm::vec3(0.0f, 0.0f, -kInf))},
      {mp::Value(glm::vec3(0.0f, 0.5f, 140.0f)), mp::Value(kIdentity)},
  };
  for (const std::vector<mp::Value>& state : bad) {
    Feed(*view, state, mp::Network::Time());
    Frames(1, kStep);
    ExpectNear(view->m_NetworkPosition, {0.0f, 0.5f, 130.0f});
    EXPECT_NEAR(view->transform()->position().z, 130.0f, 1e-3f);
    // The receive writes the velocity straight to the body, so an infinite one would show here.
    ExpectNear(view->m_Body->velocity(), glm::vec3(0.0f));
  }
  EXPECT_EQ(log().Warnings().size(), 1u);
}

TEST_F(BotViewTest, AFloodOfBadStatesIsSaidOncePerViewAndSenderEveryTenSeconds) {
  // 1/32 has an exact binary form, which 0.02 has not: 320 steps make exactly 10 s, with no
  // rounding to shift a window by a state.
  constexpr float kFloodStep = 1.0f / 32.0f;  // s: sums exactly, so each window opens on a known state
  constexpr int kFlood = 1000;                // states, one a frame: 31.25 s
  RegisterBotTemplate();
  const glm::vec3 at{0.0f, 0.5f, 100.0f};
  struct Case {
    const char* name;
    std::vector<mp::Value> state;
    const char* why;
  };
  // There are two reasons for a drop: the values have the right number and types but can't be a
  // pose, or the state doesn't have the shape of one.
  const Case cases[] = {
      {"a NaN position",
       {mp::Value(glm::vec3(0.0f, kNaN, 140.0f)), mp::Value(kIdentity), mp::Value(glm::vec3(0.0f))},
       "a value is no finite number or the rotation has no length"},
      {"a rotation of no length",
       {mp::Value(at), mp::Value(glm::quat(0.0f, 0.0f, 0.0f, 0.0f)), mp::Value(glm::vec3(0.0f))},
       "a value is no finite number or the rotation has no length"},
      {"an infinite velocity",
       {mp::Value(at), mp::Value(kIdentity), mp::Value(glm::vec3(0.0f, 0.0f, -kInf))},
       "a value is no finite number or the rotation has no length"},
      {"no velocity", {mp::Value(at), mp::Value(kIdentity)}, "it is not a bot car's pose"},
      {"text for the position",
       {mp::Value("here"), mp::Value(kIdentity), mp::Value(glm::vec3(0.0f))},
       "it is not a bot car's pose"},
  };
  const auto lines = [&](const std::string& text) {
    const std::vector<std::string> warnings = log().Warnings();
    return static_cast<std::size_t>(
        std::count_if(warnings.begin(), warnings.end(),
                      [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counts below are per case, so the lines of the case before must go.
    log().Clear();
    BotPhotonRigidbodyView* view = Spawn(at);  // a view of its own: a window of its own
    Frames(1, kFloodStep);
    for (int i = 0; i < kFlood; ++i) {
      Feed(*view, c.state, mp::Network::Time(), 2);
      // Sender 3's state comes at 100/32 = 3.125 s, inside sender 2's first window. If senders
      // shared a window it would be held back, and that window would report 320 instead of 319.
      if (i == 100) Feed(*view, c.state, mp::Network::Time(), 3);  // another sender, 3 s in
      Frames(1, kFloodStep);
    }
    const std::string from = "[BotPhotonRigidbodyView] A state of view 100 from actor ";
    // Windows open at states 0, 320, 640 and 960. Each logs one state and holds back the other
    // 319, a number told by the line that opens the next window, hence three such notes for four
    // lines. The 39 states after the last line are not reported.
    EXPECT_EQ(lines(from + "2 dropped: " + c.why), 4u) << "at 0, 10, 20 and 30 s";
    EXPECT_EQ(lines(from + "3 dropped: " + c.why), 1u) << "its own window";
    // Four lines for sender 2 and one for sender 3; a sixth would be a warning of some other kind.
    EXPECT_EQ(log().Warnings().size(), 5u);
    EXPECT_EQ(lines("(319 more like it were not logged)"), 3u) << "each window says what it held back";
    ExpectNear(view->transform()->position(), at);
    ExpectNear(view->m_Body->velocity(), glm::vec3(0.0f));
    engine::Destroy(view->gameObject());
    Frames(1, kFloodStep);
  }
}

TEST(AiViewRoomTest, ABotCarsCopyFollowsItsOwnersCarAheadByTheLag) {
  test::TrafficRoom room({"Ann", "Bo"}, {0, false, false});
  for (std::size_t i = 0; i < 2; ++i) {
    // Both peers register and allow the template before joining, since the instantiation passes
    // its name and Bo's client has to build the copy from it.
    room.Do(i, [] {
      RegisterBotTemplate();
      mp::Network::client().AddAllowedTemplate(kBotTemplate);
      return 0;
    });
    ASSERT_TRUE(room.Join(i));
  }
  GameObject* mine = room.Do(0, [] {
    return mp::Network::Instantiate(kBotTemplate, {3.0f, 0.5f, 10.0f}, kIdentity);
  });
  ASSERT_NE(mine, nullptr);
  room.Do(0, [&] {
    mine->GetComponent<engine::Rigidbody>()->SetVelocity({0.0f, 0.0f, 20.0f});
    return 0;
  });
  BotPhotonRigidbodyView* copy = nullptr;
  // The copy takes some steps to arrive. The search runs as peer 1, so it finds Bo's copy and not
  // Ann's own car.
  ASSERT_TRUE(room.games.StepUntil([&] {
    copy = room.Do(1, [] { return engine::FindObjectOfType<BotPhotonRigidbodyView>(); });
    return copy != nullptr;
  }));
  // Where the owner's car was at each frame's end, when its view writes.
  std::vector<glm::vec3> owned;
  for (int n = 0; n < 150; ++n) {
    room.Step();
    owned.push_back(room.Do(0, [&] { return mine->transform()->position(); }));
  }

  room.Do(1, [&] {
    EXPECT_GT(copy->lag, 0.0f);
    EXPECT_LT(copy->lag, 0.1f);
    ExpectNear(copy->m_Body->velocity(), {0.0f, 0.0f, 20.0f});
    // The network position is a place the owner's car had, ahead by velocity × lag.
    const glm::vec3 sent = copy->m_NetworkPosition - copy->m_Body->velocity() * copy->lag;
    EXPECT_TRUE(std::any_of(owned.begin(), owned.end(), [&](const glm::vec3& p) {
      return glm::distance(p, sent) < 1e-3f;
    })) << sent.z;
    // 5 m is a quarter of a second at 20 m/s, which leaves room for the delay and the glide but
    // not for a copy that stands still.
    EXPECT_LT(glm::distance(copy->transform()->position(), owned.back()), 5.0f) << "the copy follows";
    return 0;
  });
}

}  // namespace
}  // namespace tarn
