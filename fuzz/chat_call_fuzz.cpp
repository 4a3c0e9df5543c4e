// The chat's remote call from a peer: whatever arguments arrive, and from whichever
// sender, the chat shows at most its kept lines, each valid UTF-8 on one line, named by
// the stamped sender and cut to its length, or drops the call.
//
// Input: one byte choosing the stamped sender (even: the local player, odd: an actor
// not in the room), then an encoded value: an array is the call's arguments, anything
// else the single argument.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/text/Utf8.h"
#include "engine/ui/RectTransform.h"
#include "game/base/ShownPeerText.h"
#include "game/scene/hud/ChatSystem.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/RoomPanelsBuilder.h"
#include "game/scene/run/Linker.h"
#include "platform/multiplayer/Codec.h"
#include "platform/multiplayer/Network.h"

namespace {

namespace mp = tarn::platform::mp;

// One game in an offline room with its chat, made for the first input and kept.
struct Game {
  Game() {
    tarn::engine::Application::Scope scope(app);
    mp::Network::SetOfflineMode(true);
    mp::Network::JoinRandomRoom();
    app.Tick(1.0F / 60.0F);
    tarn::engine::GameObject::Create("Linker")->AddComponent<tarn::Linker>();
    tarn::engine::GameObject* ui = tarn::engine::ui::CreateUIObject("MainUI");
    chat = tarn::RoomPanelsBuilder::AddChat(*tarn::engine::GameObject::Create("Scene"),
                                            *ui->AddComponent<tarn::MainUIController>(), nullptr);
    chat->maxMessage = 4;
  }
  tarn::engine::Application app;
  tarn::ChatSystem* chat = nullptr;
};

bool HasControl(const std::string& text) {
  for (const char32_t c : tarn::engine::utf8::Decode(text))
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Game* game = new Game();  // kept for the whole run, as libFuzzer keeps the process
  if (size < 1) return 0;
  tarn::engine::Application::Scope scope(game->app);
  const int local = mp::Network::LocalPlayer().actorNumber;
  mp::MessageInfo info;
  info.senderActor = (data[0] & 1) == 0 ? local : local + 1 + data[0];
  const mp::DecodeResult decoded = mp::Decode(std::span(data + 1, size - 1));
  if (!decoded.ok()) return 0;
  mp::ObjectArray args;
  if (const auto* array = decoded.value.As<mp::ObjectArray>()) {
    args = *array;
  } else {
    args.push_back(decoded.value);
  }
  const std::size_t before = game->chat->messageList.size();
  game->chat->ReceiveCall(args, info);
  const std::size_t after = game->chat->messageList.size();
  if (after > static_cast<std::size_t>(game->chat->maxMessage)) std::abort();
  if (info.senderActor != local && after != before) std::abort();  // a stranger shows nothing
  for (const tarn::ChatSystem::Message& message : game->chat->messageList) {
    if (!tarn::engine::utf8::IsValid(message.text) || HasControl(message.text)) std::abort();
    if (message.text.rfind(tarn::ChatSystem::OwnName, 0) != 0) std::abort();  // only the local player writes
    if (tarn::engine::utf8::Count(message.text) > 3 + tarn::ChatSystem::MaxLineCodePoints) std::abort();
  }
  game->app.Tick(0.1F);  // the burst window passes every fifty inputs
  return 0;
}
