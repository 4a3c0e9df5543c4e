/*
 * Checks how the lobby hub passes network callbacks on to listener components, how it relates to
 * the current game mode, and how it is looked up across scenes. Most cases create a hub and some
 * listeners as components and then either call the hub's callbacks directly or drive the offline
 * client. The listeners write into one journal, so a single comparison proves content, count and
 * delivery order together. The lookup case uses registered scenes instead, because there the hub
 * has to vanish and come back with its scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/network/PhotonLobbyHandler.h"
#include "game/network/PhotonLobbyManager.h"
#include "platform/multiplayer/Network.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

namespace mp = platform::mp;

// Writes every callback it gets into a shared journal, tagged with its name.
class JournalListener : public PhotonEventListener {
 public:
  std::string tag;
  std::vector<std::string>* journal = nullptr;

  void OnConnectedToMaster() override { Note("master"); }
  void OnJoinedRoom() override { Note("joined"); }
  void OnJoinRoomFailed(short code, const std::string& message) override {
    Note("joinFailed " + std::to_string(code) + " " + message);
  }
  void OnCreateRoomFailed(short code, const std::string& message) override {
    Note("createFailed " + std::to_string(code) + " " + message);
  }
  void OnDisconnected(mp::DisconnectCause cause) override {
    Note("disconnected " + std::to_string(static_cast<int>(cause)));
  }

 private:
  void Note(const std::string& what) { journal->push_back(tag + ": " + what); }
};

class PhotonLobbyHandlerTest : public test::AppFixture {
 protected:
  PhotonLobbyHandler* AddHub() {
    return engine::GameObject::Create("PhotonLobbyHandler")->AddComponent<PhotonLobbyHandler>();
  }
  // The tag and the journal pointer are filled in only after the component exists, so no callback
  // may be raised until this returns: Note dereferences the journal without a check.
  JournalListener* AddListener(const std::string& tag) {
    auto* listener = engine::GameObject::Create(tag)->AddComponent<JournalListener>();
    listener->tag = tag;
    listener->journal = &journal;
    return listener;
  }
  std::vector<std::string> journal;
};

TEST_F(PhotonLobbyHandlerTest, ListenersHearEveryCallbackOnceInTheOrderTheyBecameActive) {
  JournalListener* first = AddListener("a");  // active before any hub exists
  // The hub is created between the two listeners, so listener a has to be picked up although it
  // was there first, and must still come before b.
  PhotonLobbyHandler* hub = AddHub();
  AddListener("b");
  Tick();

  hub->OnConnectedToMaster();
  hub->OnJoinRoomFailed(mp::ErrorCode::PasswordMismatch, "wrong password");
  hub->OnCreateRoomFailed(mp::ErrorCode::GameIdAlreadyExists, "exists");
  hub->OnDisconnected(mp::DisconnectCause::ServerTimeout);
  EXPECT_EQ(journal, (std::vector<std::string>{"a: master", "b: master", "a: joinFailed 32750 wrong password",
                                               "b: joinFailed 32750 wrong password",
                                               "a: createFailed 32766 exists", "b: createFailed 32766 exists",
                                               "a: disconnected 3", "b: disconnected 3"}));

  // Off and on again: still one delivery each, now after the other listener.
  journal.clear();
  // Switching a listener off gives up its place. The first join reaches b alone, and after the
  // switch back on a is served behind b, which gives b, b, a.
  first->SetEnabled(false);
  hub->OnJoinedRoom();
  first->SetEnabled(true);
  hub->OnJoinedRoom();
  EXPECT_EQ(journal, (std::vector<std::string>{"b: joined", "b: joined", "a: joined"}));
}

TEST_F(PhotonLobbyHandlerTest, TheHubReceivesFromTheClientOnlyWhileActive) {
  PhotonLobbyHandler* hub = AddHub();
  AddListener("a");
  Tick();
  mp::Network::SetOfflineMode(true);  // raises connected-to-master at once
  mp::Network::JoinRandomRoom();
  EXPECT_EQ(journal, (std::vector<std::string>{"a: master", "a: joined"}));

  // The room is left while the hub is still active and the journal is cleared afterwards, so
  // whatever leaving raises cannot be mistaken for a callback from the second join.
  mp::Network::LeaveRoom();
  hub->SetEnabled(false);
  journal.clear();
  mp::Network::JoinRandomRoom();
  EXPECT_TRUE(journal.empty());
}

TEST_F(PhotonLobbyHandlerTest, OnlyTheOnlineModeIsPlayedOnline) {
  const PhotonLobbyHandler* hub = AddHub();
  // False is expected for Race and for None as well as for Online, so a mode that was never chosen
  // does not count as offline.
  const std::vector<std::pair<ModeType, bool>> cases = {{ModeType::Offline, true}, {ModeType::Online, false},
                                                        {ModeType::Race, false},   {ModeType::Chase, true},
                                                        {ModeType::TLE, true},     {ModeType::Career, true},
                                                        {ModeType::Patrol, true},  {ModeType::None, false}};
  for (const auto& [mode, offline] : cases) {
    AdditionalParamsService::SetMode(mode);
    EXPECT_EQ(hub->IsCurrentModeOffline(), offline) << static_cast<int>(mode);
  }
}

TEST_F(PhotonLobbyHandlerTest, RoomListsReachTheLobbyManagerOnlyInTheOnlineMode) {
  PhotonLobbyHandler* hub = AddHub();
  auto* lobby = engine::GameObject::Create("PhotonLobbyManager")->AddComponent<PhotonLobbyManager>();
  Tick();  // the manager's start chooses no mode
  mp::RoomInfo room;
  room.name = "r";
  room.maxPlayers = 4;

  // With no mode chosen the list must be dropped. The same call is repeated after the mode is set,
  // so the mode is the only difference between an empty cache and one room.
  hub->OnRoomListUpdate({room});
  EXPECT_TRUE(lobby->cachedRoomList.empty());
  AdditionalParamsService::SetMode(ModeType::Online);
  hub->OnRoomListUpdate({room});
  ASSERT_EQ(lobby->cachedRoomList.size(), 1U);
  EXPECT_EQ(lobby->cachedRoomList[0].name, "r");
}

TEST_F(PhotonLobbyHandlerTest, TheHubIsFoundAgainAfterASceneChangeAndMissedLoudly) {
  engine::SceneManager::RegisterScene(
      1, "One", [] { engine::GameObject::Create("PhotonLobbyHandler")->AddComponent<PhotonLobbyHandler>(); });
  engine::SceneManager::RegisterScene(2, "Empty", [] {});
  engine::SceneManager::LoadScene(1);
  Tick();
  PhotonLobbyHandler* first = PhotonLobbyHandler::Instance();
  ASSERT_NE(first, nullptr);

  engine::SceneManager::LoadScene(2);
  Tick();
  EXPECT_EQ(PhotonLobbyHandler::Instance(), nullptr);
  // The lookup is repeated on purpose: a miss is not remembered, and each of the two calls logs
  // its own line.
  EXPECT_EQ(PhotonLobbyHandler::Instance(), nullptr);
  EXPECT_EQ(log().Count("PhotonLobbyHandler instance not found in scene."), 2U) << "every call while none";

  engine::SceneManager::LoadScene(1);
  Tick();
  PhotonLobbyHandler* again = PhotonLobbyHandler::Instance();
  ASSERT_NE(again, nullptr);
  // Being non-null is not enough, since the hub found must be the live one of the reloaded scene.
  EXPECT_TRUE(again->gameObject()->activeInHierarchy());
}

}  // namespace
}  // namespace tarn
