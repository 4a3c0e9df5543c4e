/*
 * Runs several games side by side on one loopback server and drives each menu's lobby manager and
 * room panel the way a player would: pick a map, create, join, type a password. Work on game i
 * goes through Do(i, ...), inside which the lobby lookups and the mp::Network statics mean that
 * game. Answers from the server come while the games are stepped, so a test sends a request, then
 * waits with StepUntil for a room state or a log line. Refusals are read from the log captured for
 * each game.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/core/boot/Loading.h"
#include "game/core/boot/ScriptInitialize.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/network/CreateRoomHandler.h"
#include "game/network/LobbySceneObjects.h"
#include "game/network/NetworkSetup.h"
#include "game/network/PhotonLobbyManager.h"
#include "game/network/RoomItem.h"
#include "platform/multiplayer/Network.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/GamesInRoom.h"

namespace tarn {
namespace {

namespace mp = platform::mp;

constexpr int kSunsetScene = 5;  // the authored Sunset's scene, loaded empty here

// The menu's lobby objects of the current game, made as the scene's author does.
void BuildLobby() {
  engine::SceneManager::RegisterScene(kSunsetScene, "Sunset", [] {});
  NetworkSetup::Apply();
  engine::World& world = engine::Application::Require().world();
  world.BeginConstruction();
  auto* scripts = engine::GameObject::Create("MenuSceneInitializer")->AddComponent<MenuSceneInitializer>();
  LobbySceneObjects::AddTo(*scripts);
  world.EndConstruction();
}

// Looked up again on each call instead of being kept, because the answer depends on which game is
// current. A pointer found in game 0 must not be used inside Do(1, ...).
PhotonLobbyManager* Lobby() { return engine::FindObjectOfType<PhotonLobbyManager>(true); }
CreateRoomHandler* Rooms() { return engine::FindObjectOfType<CreateRoomHandler>(true); }

// Matches part of a line and searches everything captured so far. A message that was already
// logged once is found at once, so waiting for the same text twice in a test would not wait the
// second time.
bool Logged(const test::LogCapture& log, const std::string& part) {
  for (const test::LogLine& line : log.lines())
    if (line.text.find(part) != std::string::npos) return true;
  return false;
}

// Games on one loopback room server, each in the menu with its lobby.
class LobbyRoomTest : public ::testing::Test {
 protected:
  // The names set the number of games: by default 0 is Ann and 1 is Bob. `logs` gets its size
  // first, because the callback writes logs[i] while `games` is still being constructed; this
  // relies on `logs` being declared before `games`.
  explicit LobbyRoomTest(const std::vector<std::string>& names = {"Ann", "Bob"})
      : logs(names.size()), games(names, [this](std::size_t i) {
          // Attached before the lobby is built, so that lines logged during the build are captured
          // too.
          logs[i] = std::make_unique<test::LogCapture>(engine::Application::Require());
          BuildLobby();
        }) {
    games.Step();  // the managers' start
  }

  template <class F>
  auto Do(std::size_t i, F&& f) {
    // Hands back what the callback returns, so a value can be read in one game and checked outside
    // it.
    return games.Do(i, std::forward<F>(f));
  }
  // Game i opens the online lobby with `trace` chosen and waits to be in it.
  bool EnterLobby(std::size_t i, TraceName trace = TraceName::Sunset) {
    // The mode is chosen before the map, since a selection looks at the current mode to decide
    // which of the map's settings it hands on.
    Do(i, [trace] {
      Lobby()->SellectOnlineMode();
      Rooms()->SelectTrace(trace);
    });
    return games.StepUntil([&] { return Do(i, [] { return mp::Network::InLobby(); }); });
  }
  bool InRoom(std::size_t i) {
    return Do(i, [] { return mp::Network::InRoom(); });
  }

  std::vector<std::unique_ptr<test::LogCapture>> logs;  // outlive their games
  test::GamesInRoom games;
};

TEST_F(LobbyRoomTest, ARoomIsDescribedByItsMapAndHoldsOneToTenPlayers) {
  Do(0, [] {
    AdditionalParamsService::SetMode(ModeType::Online);
    CreateRoomHandler* rooms = Rooms();
    rooms->SelectTrace(TraceName::Sunset);
    // The range is widened past both ends so the slider itself can hold -3 or 20. The limit seen
    // below then comes from RoomOptions: -3 and 0 give 1, 2 stays 2, 11 and 20 give 10.
    rooms->maxPlayerSlider->SetMinValue(-5.0F);
    rooms->maxPlayerSlider->SetMaxValue(20.0F);
    rooms->password->SetText("pw");
    const std::vector<std::pair<float, int>> cases = {{-3.0F, 1},  {0.0F, 1},   {1.0F, 1},  {2.0F, 2},
                                                      {10.0F, 10}, {11.0F, 10}, {20.0F, 10}};
    for (const auto& [slider, players] : cases) {
      rooms->maxPlayerSlider->SetValue(slider);
      EXPECT_EQ(Lobby()->RoomOptions(false, false, true, true).maxPlayers, players) << slider;
    }
    const mp::RoomOptions options = Lobby()->RoomOptions(false, false, true, true);
    std::vector<std::string> keys;
    for (const mp::Value& key : options.customRoomProperties.keys()) keys.push_back(*key.As<std::string>());
    // The vectors compare element by element, so the order of the keys counts as well as their
    // names. The lobby list must equal the property list, which lets players read all five before
    // they join.
    const std::vector<std::string> expected{"map", "password", "mapName", "isLoaded", "IsCompetitive"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(options.customRoomPropertiesForLobby, expected);
    const mp::Hashtable& props = options.customRoomProperties;
    // "map" carries the kind of track and "mapName" the map itself. Both enums are stored as
    // 32-bit integers, hence the casts on the expected side.
    EXPECT_EQ(*props.Find("map")->As<std::int32_t>(), static_cast<int>(TraceType::Straight));
    EXPECT_EQ(*props.Find("mapName")->As<std::int32_t>(), static_cast<int>(TraceName::Sunset));
    EXPECT_EQ(*props.Find("password")->As<std::string>(), "pw");
    EXPECT_FALSE(*props.Find("isLoaded")->As<bool>());
    EXPECT_FALSE(*props.Find("IsCompetitive")->As<bool>());
    EXPECT_TRUE(options.isOpen && options.isVisible);
  });
}

// Rooms fill while a player picks one: each list refills the same rows, so a tap that
// spans an update still lands on its row.
TEST_F(LobbyRoomTest, ListUpdatesRefillTheRowsInPlace) {
  Do(0, [] {
    // A listed room with ten places. isLoaded is true here because a room whose map is not loaded
    // yet gets no row, as the test with two games shows.
    const auto room = [](const std::string& name, int players, const std::string& password) {
      mp::RoomInfo info;
      info.name = name;
      info.playerCount = players;
      info.maxPlayers = 10;
      info.customProperties.Set(mp::Value(std::string("isLoaded")), mp::Value(true));
      info.customProperties.Set(mp::Value(std::string("password")), mp::Value(password));
      return info;
    };
    const auto nameX = [](RoomItem* row) {
      return row->roomName->GetComponent<engine::ui::RectTransform>()->anchoredPosition().x;
    };
    PhotonLobbyManager* lobby = Lobby();
    // The callback is called directly, so no server or connection takes part in this test.
    lobby->OnRoomListUpdate({room("A", 1, ""), room("L", 1, "x")});
    // Raw pointers are kept to compare identity later: equal pointers after an update prove that
    // the row was refilled and not rebuilt.
    RoomItem* open = lobby->roomListEntries.at("A").Get();
    RoomItem* locked = lobby->roomListEntries.at("L").Get();
    // An ASSERT leaves only the lambda it stands in, which here is the whole test body.
    ASSERT_NE(open, nullptr);
    ASSERT_NE(locked, nullptr);
    // Remembered for the second update. If a refill added the shift again, the name would stand
    // two shifts from the open row instead of one.
    const float lockedX = nameX(locked);
    EXPECT_FLOAT_EQ(lockedX - nameX(open), RoomItem::LockedNameShift);
    open->InDelay = true;  // clicked once

    lobby->OnRoomListUpdate({room("A", 5, ""), room("L", 2, "x")});
    ASSERT_EQ(lobby->roomListEntries.at("A").Get(), open);
    ASSERT_EQ(lobby->roomListEntries.at("L").Get(), locked);
    EXPECT_EQ(open->info().playerCount, 5);
    EXPECT_EQ(open->playerCount->text(), "5 / 10");
    EXPECT_FALSE(open->InDelay) << "a refilled row takes a click again";
    EXPECT_FLOAT_EQ(nameX(locked), lockedX) << "the name moves beside the lock once";
    EXPECT_TRUE(locked->lockIcon->activeSelf());

    // The full room goes last; a removed room's row goes.
    mp::RoomInfo gone = room("L", 2, "x");
    // A removal arrives as an entry with this flag set, so the room still appears in the update
    // that drops it.
    gone.removedFromList = true;
    lobby->OnRoomListUpdate({room("A", 10, ""), gone, room("B", 1, "")});
    EXPECT_EQ(lobby->roomListEntries.count("L"), 0U);
    ASSERT_EQ(lobby->roomListEntries.at("A").Get(), open);
    // A is older and comes first in the update, yet with 10 of 10 players it is full and sinks
    // below the new B: B gets index 0, A index 1.
    EXPECT_EQ(lobby->roomListEntries.at("B").Get()->transform()->GetSiblingIndex(), 0);
    EXPECT_EQ(open->transform()->GetSiblingIndex(), 1);
  });
}

TEST_F(LobbyRoomTest, RefusedCreationsAndJoinsReturnToTheLobbyAndAWrongPasswordKeepsThePrompt) {
  ASSERT_TRUE(EnterLobby(0));
  ASSERT_TRUE(EnterLobby(1));
  Do(0, [] {
    Rooms()->roomName->SetText("Room_A");
    Rooms()->password->SetText("secret");
    Lobby()->CreateRoom();
    // The button goes off within the same call, before any answer, so a second press cannot send a
    // second request.
    EXPECT_FALSE(Rooms()->create->IsInteractable()) << "until the room is made";
  });
  ASSERT_TRUE(games.StepUntil([&] { return InRoom(0); }));
  Do(0, [] {
    // Nothing here touched the slider: the 10 comes from selecting Sunset in EnterLobby. isLoaded
    // starts false, which is why the other game later sees this room without a row.
    const mp::Room* room = mp::Network::CurrentRoom();
    EXPECT_EQ(room->MaxPlayers(), 10) << "Sunset's players";
    EXPECT_FALSE(*room->CustomProperties().Find("isLoaded")->As<bool>());
  });

  // The same name again: the service refuses, and the panel may create once more.
  Do(1, [] {
    Rooms()->roomName->SetText("Room_A");
    Lobby()->CreateRoom();
  });
  // Game 1 is outside a room both before and after the refusal, so there is no change of room
  // state to wait for; the log line marks the moment the answer came.
  ASSERT_TRUE(games.StepUntil([&] { return Logged(*logs[1], "The room was not created (32766)"); }));
  EXPECT_FALSE(InRoom(1));
  EXPECT_TRUE(Do(1, [] { return Rooms()->create->IsInteractable(); }));

  Do(1, [] {
    // Only the name is filled in, and no room of that name exists on the server.
    mp::RoomInfo ghost;
    ghost.name = "Ghost";
    Lobby()->JoinRoom(ghost);
  });
  ASSERT_TRUE(games.StepUntil([&] { return Logged(*logs[1], "Joining the room failed (32758)"); }));

  // The listed room, not yet loaded: cached without a row.
  ASSERT_TRUE(games.StepUntil([&] { return Do(1, [] { return !Lobby()->cachedRoomList.empty(); }); }));
  // The lambda returns a copy, so later list updates cannot change or drop the entry that the
  // password prompt is opened with.
  const mp::RoomInfo listed = Do(1, [] { return Lobby()->cachedRoomList.front(); });
  EXPECT_EQ(listed.name, "Room_A");
  // The "no room" text stays hidden although there is no row: a cached room is enough to keep it
  // away.
  EXPECT_TRUE(Do(1, [] { return Lobby()->roomListEntries.empty() && !Lobby()->noRoomText->activeSelf(); }));

  Do(1, [&] {
    Lobby()->OpenPasswordPanel(listed);
    Lobby()->passwordEnterField->SetText("nope");
    Lobby()->EnterRoomPassword();
  });
  ASSERT_TRUE(games.StepUntil([&] { return Logged(*logs[1], "Joining the room failed (32750)"); }));
  Do(1, [] {
    EXPECT_TRUE(Lobby()->wrongPasswordText->activeSelf());
    EXPECT_TRUE(Lobby()->passwordPanel->activeSelf()) << "the prompt stays for another try";
  });
  EXPECT_FALSE(InRoom(1));

  Do(1, [] {
    // The prompt is not opened again. The room given to OpenPasswordPanel is still remembered
    // after the failed try, so a new text and a new confirmation are enough.
    Lobby()->passwordEnterField->SetText("secret");
    Lobby()->EnterRoomPassword();
  });
  ASSERT_TRUE(games.StepUntil([&] { return InRoom(1); }));
  EXPECT_EQ(Do(1, [] { return mp::Network::CurrentRoom()->PlayerCount(); }), 2);
  // Checked last, when both logs hold the whole exchange: neither the right password nor the wrong
  // one may appear in any line of either game.
  for (const auto& log : logs)
    for (const test::LogLine& line : log->lines()) {
      EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
      EXPECT_EQ(line.text.find("nope"), std::string::npos) << line.text;
    }
}

TEST_F(LobbyRoomTest, WithoutAMapNoRoomIsMadeAndALonelyRoomIsLeft) {
  ASSERT_TRUE(EnterLobby(0));
  Do(0, [] {
    // Undoes the selection that EnterLobby made.
    Rooms()->SelectedTraceSettings = nullptr;
    Lobby()->CreateRoom();
  });
  // When nothing should happen there is nothing to wait for, so two steps give a room created by
  // mistake the time to show up.
  games.Step();
  games.Step();
  EXPECT_FALSE(InRoom(0));
  EXPECT_TRUE(Logged(*logs[0], "No map is selected: no room is created"));

  // A room entered some other way with nothing to load is not stayed in.
  Do(0, [] { mp::Network::CreateRoom("Lonely"); });
  // This wait has to come before the next one. Right after the request the game is not in the room
  // yet, so waiting for !InRoom alone would succeed before the room was ever entered.
  ASSERT_TRUE(games.StepUntil([&] { return Logged(*logs[0], "Alone in a room without a selected map"); }));
  games.StepUntil([&] { return !InRoom(0); });
  EXPECT_FALSE(InRoom(0));
  EXPECT_TRUE(Do(0, [] { return Rooms()->create->IsInteractable(); }));
}

TEST_F(LobbyRoomTest, AnOfflineCreationLoadsTheSelectedMapAlone) {
  Do(0, [] {
    AdditionalParamsService::SetMode(ModeType::Offline);
    Rooms()->SelectTrace(TraceName::Sunset);
    Lobby()->CreateRoom();
    // Offline the room is entered inside CreateRoom itself, so both checks hold without a single
    // step.
    EXPECT_TRUE(mp::Network::OfflineMode());
    EXPECT_TRUE(mp::Network::InRoom());
  });
  // The load waits behind the loading screen, which these games do not have.
  Do(0, [] {
    EXPECT_TRUE(Loading::IsSceneLoading());
    // The room already names its scene while the load is still pending.
    EXPECT_EQ(mp::Network::client().RoomScene(), kSunsetScene);
  });
}

}  // namespace
}  // namespace tarn
