// The unfinished city scene's relay: room callbacks reach the spawn controller, whose
// room operations are not built, and each says so once instead of failing inside the
// room service's dispatch.

#include <gtest/gtest.h>

#include "game/scene/world/ChangeOcclusionParams.h"
#include "game/scene/world/CitySceneInitializer.h"
#include "game/scene/world/PhotonEventsController.h"
#include "game/scene/world/PlayerSpawnController.h"
#include "platform/multiplayer/Network.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

namespace mp = platform::mp;

class CitySceneTest : public test::AppFixture {
 protected:
  // The root stays inactive while the references are assigned, so the initializer finds them all
  // set when it becomes active. Every component sits on this one object, which means that
  // switching off the city's object also switches off the relay and the spawn controller.
  CitySceneTest() {
    engine::GameObject* root = engine::GameObject::Create("City");
    root->SetActive(false);
    events = root->AddComponent<PhotonEventsController>();
    spawn = root->AddComponent<PlayerSpawnController>();
    city = root->AddComponent<CitySceneInitializer>();
    city->photonEventsController = events;
    city->playerSpawnController = spawn;
    city->mapController = root->AddComponent<MapController>();
    city->uiController = root->AddComponent<UIController>();
    root->SetActive(true);
  }

  PhotonEventsController* events = nullptr;
  PlayerSpawnController* spawn = nullptr;
  CitySceneInitializer* city = nullptr;
};

TEST_F(CitySceneTest, EveryRoomCallbackLogsOnceAndNeverThrows) {
  mp::Player guest;
  guest.actorNumber = 2;
  // The second round repeats every callback, so a message logged per call would be counted twice
  // below.
  for (int round = 0; round < 2; ++round) {
    EXPECT_NO_THROW(events->OnPlayerEnteredRoom(guest));
    EXPECT_NO_THROW(events->OnJoinedRoom());
    EXPECT_NO_THROW(events->OnPlayerLeftRoom(guest));
  }
  for (const char* line : {"[PlayerSpawnController] EnteredRoom is not implemented",
                           "[PlayerSpawnController] JoinedRoom is not implemented",
                           "[PlayerSpawnController] LeftRoom is not implemented"})
    EXPECT_EQ(log().Count(line), 1U) << line;
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(CitySceneTest, TheRoomServicesOwnDispatchReachesTheRelayWhileItIsActive) {
  // Offline mode lets the join succeed without a server. The test calls no callback itself here,
  // so the logged line can only come from the service's own dispatch.
  mp::Network::SetOfflineMode(true);
  mp::Network::JoinRandomRoom();
  // A few frames give the service time to deliver the join.
  Frames(5);
  EXPECT_EQ(log().Count("[PlayerSpawnController] JoinedRoom is not implemented"), 1U);
  EXPECT_TRUE(log().Errors().empty());

  // Inactive, the relay hears nothing and passes nothing on.
  city->gameObject()->SetActive(false);
  int disconnects = 0;
  engine::Subscription watch = events->Disconnected.Subscribe([&](mp::DisconnectCause) { ++disconnects; });
  // A direct call still runs on an inactive object. Only the listener added by the test is left to
  // count it.
  events->OnDisconnected(mp::DisconnectCause::None);
  EXPECT_EQ(disconnects, 1) << "its own events still go to whoever listens";
  // If the initializer kept its subscription while inactive, a room event raised on the relay
  // would still reach the spawn controller.
  EXPECT_FALSE(events->PlayerJoinedRoom.HasSubscribers()) << "the initializer let go of them";
}

TEST_F(CitySceneTest, TheFreePointIsTheFirstAndTheOriginWhenThereIsNone) {
  // No spawn points are set yet, so this takes the fallback to the origin, which costs one
  // warning.
  EXPECT_EQ(spawn->GetFreePoint().Position, glm::vec3(0.0f));
  EXPECT_EQ(log().Warnings().size(), 1U);
  spawn->spawnPoints = {{{1.0f, 2.0f, 3.0f}, {0.0f, 90.0f, 0.0f}}, {{4.0f, 5.0f, 6.0f}, {}}};
  // Asking again returns the same first point: a call does not mark it as taken or move on to the
  // second.
  EXPECT_EQ(spawn->GetFreePoint().Position, glm::vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(spawn->GetFreePoint().Rotation, glm::vec3(0.0f, 90.0f, 0.0f));
}

}  // namespace
}  // namespace tarn
