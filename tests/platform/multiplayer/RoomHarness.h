/*
 * Drives clients and server through simulated frames on one clock, so a test decides exactly how
 * far the traffic has got. Add builds a member and hooks its client to the hub, Do issues a
 * request as that member, and Step or StepUntil carries the request to the server and the answer
 * back. Results are then read from the client, its Recorder, its captured log or the server's log.
 * Connect, CreateRoom and JoinRoom bundle a request with the wait for its outcome.
 */
#pragma once

// Several complete applications in one process, each with its own room client,
// meeting on one RoomServer over the loopback hub. Frames are stepped by hand:
// every application ticks once, then the server services once.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/LoopbackTransport.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/RoomServer.h"
#include "tarn_test/AppFixture.h"

namespace tarn::platform::mp::test {

// Writes every callback down as a short line, in the order they came.
class Recorder : public CallbackTarget {
 public:
  std::vector<std::string> lines;
  std::vector<EventData> events;
  std::vector<RoomInfo> rooms;

  bool Has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Gives the position of the first match, or lines.size() when there is none. An absent line thus
  // sorts after all present ones, so check Has before comparing two positions.
  std::size_t Index(const std::string& line) const {
    return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
  }

  void OnConnected() override { lines.emplace_back("connected"); }
  void OnConnectedToMaster() override { lines.emplace_back("connectedToMaster"); }
  void OnDisconnected(DisconnectCause cause) override {
    lines.push_back("disconnected:" + std::to_string(static_cast<int>(cause)));
  }
  void OnJoinedLobby() override { lines.emplace_back("joinedLobby"); }
  void OnLeftLobby() override { lines.emplace_back("leftLobby"); }
  // Rows pile up over all updates and are not replaced, so `rooms` is a history of what was
  // announced, not the current list.
  void OnRoomListUpdate(const std::vector<RoomInfo>& list) override {
    lines.emplace_back("roomList");
    rooms.insert(rooms.end(), list.begin(), list.end());
  }
  void OnCreatedRoom() override { lines.emplace_back("created"); }
  // The failure callbacks record the code alone and drop the message, so tests do not hang on its
  // wording.
  void OnCreateRoomFailed(short code, const std::string& message) override {
    lines.push_back("createFailed:" + std::to_string(code));
  }
  void OnJoinedRoom() override { lines.emplace_back("joined"); }
  void OnJoinRoomFailed(short code, const std::string& message) override {
    lines.push_back("joinFailed:" + std::to_string(code));
  }
  void OnJoinRandomFailed(short code, const std::string& message) override {
    lines.push_back("randomFailed:" + std::to_string(code));
  }
  void OnLeftRoom() override { lines.emplace_back("leftRoom"); }
  void OnPlayerEnteredRoom(const Player& p) override {
    lines.push_back("entered:" + std::to_string(p.actorNumber));
  }
  void OnPlayerLeftRoom(const Player& p) override {
    lines.push_back("left:" + std::to_string(p.actorNumber));
  }
  void OnMasterClientSwitched(const Player& p) override {
    lines.push_back("master:" + std::to_string(p.actorNumber));
  }
  void OnRoomPropertiesUpdate(const Hashtable& changed) override { lines.emplace_back("roomProps"); }
  void OnPlayerPropertiesUpdate(const Player& p, const Hashtable& changed) override {
    lines.push_back("playerProps:" + std::to_string(p.actorNumber));
  }
  // The code comes before the sender: "event:7:2" is event 7 from actor 2. The content is kept in
  // `events`.
  void OnEvent(const EventData& data) override {
    lines.push_back("event:" + std::to_string(data.code) + ":" + std::to_string(data.sender));
    events.push_back(data);
  }
};

// One application with everything attached to it. Destruction runs upwards from the last field, so
// the log capture goes before the application it was built on. `client` is a plain pointer and
// owns nothing.
struct Member {
  Recorder rec;  // first, so it outlives the client that calls it
  std::unique_ptr<engine::Application> app;
  std::unique_ptr<tarn::test::LogCapture> log;
  Client* client = nullptr;

  // Whether any log line holds `text`.
  bool Logged(const std::string& text) const {
    return std::any_of(log->lines().begin(), log->lines().end(),
                       [&](const tarn::test::LogLine& l) { return l.text.find(text) != std::string::npos; });
  }
};

// Members are addressed by a zero-based index, while actor numbers start at 1: when members join
// in index order, member 4 is actor 5.
class RoomHarness {
 public:
  static constexpr float kDt = 1.0f / 60.0f;

  explicit RoomHarness(std::uint32_t seed = 7, RoomServerLimits limits = {})
      : hub(seed), server(hub.server(), limits) {
    server.SetLogSink([this](std::string_view line) { serverLog.emplace_back(line); });
  }
  ~RoomHarness() {
    // Applications (and their clients) go before the hub their transports live in.
    members.clear();
  }

  // The member lives on the heap because the client keeps a pointer to its recorder; growing
  // `members` moves the owning pointers but not the Member, so that pointer and the returned
  // reference stay valid.
  Member& Add(const std::string& nickName) {
    auto m = std::make_unique<Member>();
    m->app = std::make_unique<engine::Application>();
    m->log = std::make_unique<tarn::test::LogCapture>(*m->app);
    // Network::client() is asked for with the new application current, which is what makes it that
    // application's client and not another member's.
    engine::Application::Scope scope(*m->app);
    m->client = &Network::client();
    m->client->SetTransportFactory([this](const ServerSettings&) { return hub.CreateClient(); });
    m->client->SetNickName(nickName);
    m->client->AddCallbackTarget(&m->rec);
    members.push_back(std::move(m));
    return *members.back();
  }

  // Runs `f` with member i's application current (logs and time are then its own).
  template <class F>
  auto Do(std::size_t i, F&& f) {
    engine::Application::Scope scope(*members.at(i)->app);
    return f(*members[i]->client);
  }

  void Step(int frames = 1) {
    for (int n = 0; n < frames; ++n) {
      for (auto& m : members) m->app->Tick(kDt);
      // The clock advances before the server is serviced, so the server sees the time at the end
      // of the frame. Sixty steps make one simulated second.
      now += kDt;
      server.Service(now);
    }
  }

  // Tests the condition before each step and once more after the last, so a condition that already
  // holds costs no frame. The default 300 frames are five simulated seconds.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 300) {
    for (int n = 0; n < maxFrames; ++n) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  // Connects member i and waits for connected-to-master.
  void Connect(std::size_t i) {
    Do(i, [](Client& c) { return c.ConnectToRegion("eu"); });
    // A failed ASSERT returns from this helper only; the test that called it carries on.
    ASSERT_TRUE(StepUntil([&] { return client(i).NetworkClientState() == ClientState::ConnectedToMaster; }));
  }

  void CreateRoom(std::size_t i, const std::string& name, RoomOptions options = {}) {
    Connect(i);
    Do(i, [&](Client& c) { return c.CreateRoom(name, options); });
    ASSERT_TRUE(StepUntil([&] { return client(i).InRoom(); }));
  }

  void JoinRoom(std::size_t i, const std::string& name, const std::string& password = {}) {
    Connect(i);
    Do(i, [&](Client& c) { return c.JoinRoom(name, password); });
    ASSERT_TRUE(StepUntil([&] { return client(i).InRoom(); }));
  }

  Client& client(std::size_t i) { return *members.at(i)->client; }
  Recorder& rec(std::size_t i) { return members.at(i)->rec; }
  tarn::test::LogCapture& log(std::size_t i) { return *members.at(i)->log; }

  LoopbackHub hub;
  RoomServer server;
  std::vector<std::string> serverLog;
  std::vector<std::unique_ptr<Member>> members;
  double now = 0.0;
};

}  // namespace tarn::platform::mp::test
