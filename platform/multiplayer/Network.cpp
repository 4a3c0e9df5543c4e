#include "platform/multiplayer/Network.h"

#include "engine/core/Application.h"

namespace tarn::platform::mp {

namespace {

// The application's client and its frame step; made while that application is current.
struct NetworkState {
  NetworkState() : step(engine::Application::Require().AddFrameStep([this] { client.Service(); })) {}
  Client client;
  engine::Subscription step;
};

}  // namespace

Client& Network::client() { return engine::Statics<NetworkState>().client; }

}  // namespace tarn::platform::mp
