#pragma once

// Several complete games in one process, each its own application with its own room
// client, meeting on one room server over the loopback hub. Frames are stepped by
// hand: every game ticks once, then the server services once. Header-only: it needs
// the multiplayer layer, which only the game's tests link.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "platform/multiplayer/LoopbackTransport.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/RoomServer.h"

namespace tarn::test {

class GamesInRoom {
 public:
  static constexpr float kDt = 1.0f / 60.0f;

  // One game per nickname; `setUp(i)` runs with game i current, after its client can
  // reach the hub.
  // `options(i)`, when given, makes game i's application (a data folder, a seed).
  GamesInRoom(const std::vector<std::string>& nickNames, const std::function<void(std::size_t)>& setUp,
              const std::function<engine::ApplicationOptions(std::size_t)>& options = {})
      : server(hub.server()) {
    for (std::size_t i = 0; i < nickNames.size(); ++i) {
      auto app = options ? std::make_unique<engine::Application>(options(i))
                         : std::make_unique<engine::Application>();
      engine::Application::Scope scope(*app);
      platform::mp::Client& client = platform::mp::Network::client();
      client.SetTransportFactory([this](const platform::mp::ServerSettings&) { return hub.CreateClient(); });
      client.SetNickName(nickNames[i]);
      apps.push_back(std::move(app));
      if (setUp) setUp(i);
    }
  }
  GamesInRoom(const GamesInRoom&) = delete;
  GamesInRoom& operator=(const GamesInRoom&) = delete;
  // The games (and their clients) go before the hub their transports live in.
  ~GamesInRoom() { apps.clear(); }

  // Runs `f` with game i current.
  template <class F>
  auto Do(std::size_t i, F&& f) {
    engine::Application::Scope scope(*apps.at(i));
    return f();
  }
  void Step() {
    for (auto& app : apps) app->Tick(kDt);
    now += kDt;
    server.Service(now);
  }
  bool StepUntil(const std::function<bool()>& done, int limit = 600) {
    for (int n = 0; n < limit && !done(); ++n) Step();
    return done();
  }
  // Game i connects; the first creates `room`, the others join it.
  bool Join(std::size_t i, const std::string& room) {
    namespace mp = platform::mp;
    Do(i, [] { return mp::Network::ConnectToRegion("eu"); });
    if (!StepUntil([&] { return Do(i, [] { return mp::Network::IsConnectedAndReady(); }); })) return false;
    Do(i, [&] { return i == 0 ? mp::Network::CreateRoom(room) : mp::Network::JoinRoom(room); });
    return StepUntil([&] { return Do(i, [] { return mp::Network::InRoom(); }); });
  }

  platform::mp::LoopbackHub hub;
  platform::mp::RoomServer server;
  std::vector<std::unique_ptr<engine::Application>> apps;
  double now = 0.0;
};

}  // namespace tarn::test
