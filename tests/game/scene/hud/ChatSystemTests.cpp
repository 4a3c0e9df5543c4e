// The in-room chat across three games in one room: who a line is from, what a
// hostile sender's calls come to, and the window's bounded list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "game/scene/hud/ChatSystem.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/RoomPanelsBuilder.h"
#include "game/scene/run/Linker.h"
#include "game/vehicle/CarRoot.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"
#include "platform/multiplayer/View.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/GamesInRoom.h"

namespace tarn {
namespace {

namespace mp = platform::mp;

// Three games in room "R", each with its chat and, unless told, its own car.
class ChatRoom : public test::GamesInRoom {
 public:
  // Every game joins before any chat or car is made, so each player is already in the room when
  // the views are set up. With `cars` false the linker's localPlayer stays empty.
  explicit ChatRoom(bool cars = true) : GamesInRoom({"Ann", "Bob", "Cid"}, {}) {
    for (std::size_t i = 0; i < apps.size(); ++i) {
      logs.push_back(std::make_unique<test::LogCapture>(*apps[i]));
      EXPECT_TRUE(Join(i, "R"));
    }
    // Do makes game i the current one while the callback runs, so the objects, the Linker and the
    // network calls inside belong to that game. The callback's result is passed back, hence the
    // plain return 0.
    for (std::size_t i = 0; i < apps.size(); ++i)
      Do(i, [&] {
        Linker* linker = engine::GameObject::Create("Linker")->AddComponent<Linker>();
        engine::GameObject* ui = engine::ui::CreateUIObject("MainUI");
        RoomPanelsBuilder::AddChat(*engine::GameObject::Create("Scene"),
                                   *ui->AddComponent<MainUIController>(), nullptr);
        if (cars) {
          engine::GameObject* car = engine::GameObject::Create("Car");
          mp::View* view = mp::Network::client().AllocatePlayerView();
          // The view id comes from this game's own client and is bound under its own actor number,
          // so each car counts as that player's.
          car->AddComponent<mp::NetworkView>()->Bind(mp::Network::client(), view->ViewID(),
                                                     mp::Network::LocalPlayer().actorNumber, true);
          linker->localPlayer = car->AddComponent<CarRoot>();
        }
        return 0;
      });
    Step();
  }
  ChatSystem* Chat(std::size_t i) {
    return Do(i, [] { return Linker::Instance()->ChatSystem.Get(); });
  }
  // Calls SendChat directly instead of pressing the send button, so the button's cool-down does
  // not stand in the way.
  void Type(std::size_t i, const std::string& text) {
    Do(i, [&] {
      Chat(i)->ChatInputField()->SetText(text);
      Chat(i)->SendChat();
      return 0;
    });
  }
  // A call as a hostile client would make it, through its own copy of the chat's view.
  void Call(std::size_t i, mp::ObjectArray args) {
    Do(i, [&] {
      return mp::Network::FindView(RoomPanelsBuilder::ChatViewId)
          ->RPC(std::string("SendMessageToChat"), mp::RpcTarget::All, std::move(args));
    });
  }
  std::vector<std::string> Lines(std::size_t i) {
    return Do(i, [&] { return Chat(i)->Lines(); });
  }
  // Runs `f` on game i's chat, with game i current.
  template <class F>
  auto OnChat(std::size_t i, F&& f) {
    return Do(i, [&] { return f(*Chat(i)); });
  }
  // Messages travel as the games are stepped, so a test has to settle before it reads lines. At 60
  // frames a second the default is half a second.
  void Settle(int frames = 30) {
    for (int n = 0; n < frames; ++n) Step();
  }
  int Actor(std::size_t i) {
    return Do(i, [] { return mp::Network::LocalPlayer().actorNumber; });
  }
  std::vector<std::unique_ptr<test::LogCapture>> logs;
};

TEST(ChatSystemTest, ALineReachesEveryoneOnceNamedByItsStampedSender) {
  ChatRoom room;
  room.Type(0, "hello");
  room.Settle();
  EXPECT_EQ(room.Lines(0), std::vector<std::string>{"You: hello"});
  EXPECT_EQ(room.Lines(1), std::vector<std::string>{"Ann: hello"});
  EXPECT_EQ(room.Lines(2), std::vector<std::string>{"Ann: hello"});
  EXPECT_TRUE(room.OnChat(0, [](ChatSystem& c) { return c.ChatInputField()->text().empty(); }))
      << "the field is emptied";
  EXPECT_FALSE(room.OnChat(0, [](ChatSystem& c) { return c.sendBtn->interactable(); }))
      << "the send button waits out its cool-down";
  // SendCooldown is in seconds; times 60 it becomes frames, and five more leave a margin past the
  // end.
  room.Settle(static_cast<int>(ChatSystem::SendCooldown * 60.0F) + 5);
  EXPECT_TRUE(room.OnChat(0, [](ChatSystem& c) { return c.sendBtn->interactable(); }));

  // The own line is the right-aligned template, whatever nickname came with it.
  room.Call(1, {mp::Value("Ann"), mp::Value(": forged"), mp::Value(room.Actor(1))});
  room.Settle();
  EXPECT_EQ(room.Lines(0).back(), "Bob: forged") << "the name is the stamped sender's";
  EXPECT_EQ(room.Lines(1).back(), "You: forged");
  EXPECT_TRUE(room.OnChat(0, [](ChatSystem& c) { return c.notification->activeSelf(); }))
      << "lines came while the window was closed";
  EXPECT_FALSE(room.OnChat(0, [](ChatSystem& c) {
    c.StatusChatPanel();
    return c.notification->activeSelf();
  })) << "opening the window clears the badge";
}

TEST(ChatSystemTest, AHostileSendersCallsAreDroppedWithOneLinePerSenderAndItsTextIsTamed) {
  ChatRoom room;
  const int bob = room.Actor(1);
  room.Call(1, {mp::Value("Bob"), mp::Value(": x"), mp::Value(room.Actor(2))});      // names Cid
  room.Call(1, {mp::Value("Bob"), mp::Value(": x")});                                // two arguments
  room.Call(1, {mp::Value("Bob"), mp::Value(": x"), mp::Value(std::int64_t{bob})});  // no int32
  room.Call(1, {mp::Value(3), mp::Value(": x"), mp::Value(bob)});                    // no string
  room.Settle();
  EXPECT_TRUE(room.Lines(0).empty()) << "nothing of them is shown";
  const std::string dropped = "a chat line from actor " + std::to_string(bob) + " dropped";
  // Four calls were dropped within the 10 s window, yet only the first may write to the log, so a
  // flood of bad calls cannot flood the log as well.
  EXPECT_EQ(
      std::count_if(room.logs[0]->lines().begin(), room.logs[0]->lines().end(),
                    [&](const test::LogLine& line) { return line.text.find(dropped) != std::string::npos; }),
      1)
      << "one line per sender per 10 s";

  room.Settle(11 * 60);  // the drop window passes
  std::string longText = ": ";
  // "é" takes two bytes in UTF-8. The limit of 102 code points leaves the colon, the blank and 100
  // of these letters, so the expected text is cut at 2 + 100 * 2 = 202 bytes; a cut counted in
  // bytes would give a shorter line.
  for (int i = 0; i < 200; ++i) longText += "é";
  // Four valid calls go out with no frame between them, so they fall into one 5 s window and the
  // last one is refused.
  room.Call(1, {mp::Value("Bob"), mp::Value(": a\nb<color=red>c"), mp::Value(bob)});
  room.Call(1, {mp::Value("Bob"), mp::Value(longText), mp::Value(bob)});
  room.Call(1, {mp::Value("Bob"), mp::Value(": 3"), mp::Value(bob)});
  room.Call(1, {mp::Value("Bob"), mp::Value(": 4"), mp::Value(bob)});  // a fourth within 5 s
  room.Settle();
  const std::vector<std::string> lines = room.Lines(2);
  ASSERT_EQ(lines.size(), 3u) << "at most three lines per sender in 5 s";
  EXPECT_EQ(lines[0], "Bob: a b<color=red>c") << "a blank for the newline; markup stays text";
  EXPECT_EQ(lines[1], "Bob" + longText.substr(0, 2 + 100 * 2)) << "cut to 102 code points";
  EXPECT_EQ(lines[2], "Bob: 3");
  // Six seconds carry the sender past the 5 s window, after which its lines are accepted again.
  room.Settle(6 * 60);
  room.Call(1, {mp::Value("Bob"), mp::Value(": later"), mp::Value(bob)});
  room.Settle();
  EXPECT_EQ(room.Lines(2).back(), "Bob: later");
}

TEST(ChatSystemTest, TheWindowKeepsItsLastLinesAndKnowsWhatLiesInIt) {
  ChatRoom room;
  // Lowered in game 1 only, which is the window examined below; the small limit lets four lines
  // overflow it.
  room.OnChat(1, [](ChatSystem& c) { return c.maxMessage = 3; });
  const int cid = room.Actor(2);
  for (int i = 1; i <= 3; ++i) {
    room.Call(2, {mp::Value("Cid"), mp::Value(": " + std::to_string(i)), mp::Value(cid)});
    room.Settle();
  }
  // Three lines have used up the sender's share for 5 s. Without this wait the fourth would be
  // refused for its rate, and the list would never have to drop its oldest line.
  room.Settle(6 * 60);
  room.Call(2, {mp::Value("Cid"), mp::Value(": 4"), mp::Value(cid)});
  room.Settle();
  EXPECT_EQ(room.Lines(1), (std::vector<std::string>{"Cid: 2", "Cid: 3", "Cid: 4"}))
      << "exactly the oldest went";
  room.Settle(2);  // the removed line object goes at the end of its frame
  // Counts the line objects themselves, since a list cut to three could still leave the fourth
  // object in the panel.
  EXPECT_EQ(room.OnChat(1, [](ChatSystem& c) { return c.chatPanel->transform()->children().size(); }), 3u);
  room.Do(1, [&] {
    ChatSystem* chat = room.Chat(1);
    EXPECT_TRUE(chat->IsInChatWindow(chat->chatUi->transform()));
    EXPECT_TRUE(chat->IsInChatWindow(chat->ChatInputField()->transform()));
    // The chat component sits on an object outside its own window, so its transform must not count
    // as part of it.
    EXPECT_FALSE(chat->IsInChatWindow(chat->transform()));
    EXPECT_TRUE(chat->IsChatField(chat->ChatInputField()->gameObject()));
    EXPECT_FALSE(chat->IsChatOpen());
    chat->StatusChatPanel();
    EXPECT_TRUE(chat->IsChatOpen());
    chat->CloseChat();
    EXPECT_FALSE(chat->IsChatOpen());
    return 0;
  });
}

TEST(ChatSystemTest, WithoutItsCarThePlayerSendsNothing) {
  // No car means an empty localPlayer in each linker. The line is then shown nowhere, not even in
  // the sender's own window.
  ChatRoom room(false);
  room.Type(0, "hello");
  room.Settle();
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(room.Lines(i).empty());
}

}  // namespace
}  // namespace tarn
