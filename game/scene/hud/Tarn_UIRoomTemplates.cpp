/*
 * Widgets for a multiplayer room: name tags that follow cars on the screen, and lobby lines for
 * players and rooms. OnPlayerSpawned finds the car of a network view, instantiates a tag and
 * initializes it, after which the tag places itself in each LateUpdate. The lobby lines are filled
 * by their Register and Initialize calls, and the room line joins through the network when its
 * button is clicked. Names are kept raw for comparing and joining, and only the labels get the
 * converted text.
 */
#include "game/scene/hud/Tarn_UIRoomTemplates.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/base/ShownPeerText.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

namespace mp = platform::mp;

void Tarn_UI_GameplayPhoton::OnPlayerSpawned(int viewId) {
  engine::GameObject* content = playerNameTagContent.Get();
  if (playerNameTag == nullptr || content == nullptr) return;
  Tarn_PlayerHandler* handler = nullptr;
  std::string nickname;
  for (mp::NetworkView* view : engine::FindObjectsOfType<mp::NetworkView>()) {
    // The scan does not stop at a match. With no match the tag is still made, with a null handler
    // and an empty name.
    if (view->ViewID() != viewId) continue;
    handler = view->GetComponent<Tarn_PlayerHandler>();
    if (const mp::Player* owner = view->Owner()) nickname = owner->nickName;
  }
  engine::GameObject* go = engine::Instantiate(*playerNameTag, content->transform());
  auto* tag = go != nullptr ? go->GetComponent<Tarn_UI_PlayerNameTag>() : nullptr;
  if (tag == nullptr) return;
  tag->Initialize(handler, nickname);
  nameTags.emplace_back(tag);
}

void Tarn_UI_PlayerNameTag::Initialize(Tarn_PlayerHandler* target, const std::string& nickname) {
  player = target;
  if (engine::ui::TextGraphic* text = playerName.Get()) {
    // Rich text is off so that markup in a name shows as plain characters.
    text->SetRichText(false);
    text->SetText(ShownNickName(nickname));
  }
}

void Tarn_UI_PlayerNameTag::LateUpdate() {
  const Tarn_PlayerHandler* target = player.Get();
  const engine::Camera* camera = engine::Camera::main();
  if (target == nullptr || camera == nullptr) return;
  const glm::vec3 point = camera->WorldToScreenPoint(target->transform()->position() + offset);
  // A point behind the camera would project to a misleading place. The tag is moved far off the
  // screen rather than deactivated, so this method keeps running and can bring it back.
  if (point.z < 0.0F) {
    transform()->SetPosition(HiddenAt);
    return;
  }
  transform()->SetPosition(point);
  // The formula stays at 1 or more up to a depth of 40, gives 0.5 at 45 and reaches 0 at 50.
  if (engine::ui::CanvasGroup* group = cGroup.Get())
    group->SetAlpha(5.0F - 5.0F * engine::Clamp01(point.z / FadeDepth));
}

// Hides the button on each enable, so Register has to run afterwards for it to appear.
void Tarn_UI_PlayerListLine::OnEnable() {
  if (engine::GameObject* kick = kickButton.Get()) kick->SetActive(false);
}

void Tarn_UI_PlayerListLine::Register(const std::string& nickname) {
  playerName = nickname;
  if (engine::ui::TextGraphic* text = PlayerNameText.Get()) {
    text->SetRichText(false);
    text->SetText(ShownNickName(nickname));
  }
  SetPlayerReady(false);
  // Only the master client gets the button, and not on the line bearing its own nickname.
  if (engine::GameObject* kick = kickButton.Get())
    kick->SetActive(mp::Network::IsMasterClient() && nickname != mp::Network::NickName());
}

void Tarn_UI_PlayerListLine::SetPlayerReady(bool ready) {
  isPlayerReady = ready;
  if (engine::ui::TextGraphic* text = PlayerReadyText.Get()) text->SetText(ready ? "Ready" : "Not Ready");
}

void Tarn_UI_RoomListLine::Start() {
  engine::ui::Button* join = JoinRoomButton.Get();
  if (join == nullptr) return;
  // The room name is read at the click, so Initialize may run before or after Start.
  join->onClick.AddListener([self = engine::Ref<Tarn_UI_RoomListLine>(this)] {
    const Tarn_UI_RoomListLine* line = self.Get();
    if (line == nullptr) return;
    if (mp::Network::InLobby()) mp::Network::LeaveLobby();
    mp::Network::JoinRoom(line->roomName);
  });
}

void Tarn_UI_RoomListLine::Initialize(const std::string& room, const std::string& mapName,
                                      std::uint8_t currentPlayers, std::uint8_t maxPlayers) {
  roomName = room;
  if (engine::ui::TextGraphic* text = RoomNameText.Get()) {
    text->SetRichText(false);
    text->SetText(ShownPeerText(room));
  }
  if (engine::ui::TextGraphic* text = MapNameText.Get()) text->SetText(mapName);
  engine::ui::Button* join = JoinRoomButton.Get();
  if (join == nullptr) return;
  // With 3 of 4 players the line reads "Join"; with 4 of 4 it reads "Full" and cannot be pressed.
  const bool open = currentPlayers < maxPlayers;
  join->SetInteractable(open);
  if (auto* label = join->GetComponentInChildren<engine::ui::TextGraphic>(true))
    label->SetText(open ? "Join" : "Full");
}

}  // namespace tarn
