/*
 * Shows one player's name and removes its own row when that player, or the local player, leaves
 * the room. SetUp must come first: it stores the player that Open and the leave callback compare
 * with. Callbacks arrive only between OnEnable and OnDisable.
 */
#include "game/scene/hud/PlayerListItem.h"

#include "engine/core/GameObject.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/base/ShownPeerText.h"
#include "game/scene/run/Linker.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

namespace mp = platform::mp;

void PlayerListItem::Awake() {
  if (engine::ui::Button* passenger = _passangerModeButton.Get()) passenger->gameObject()->SetActive(false);
}

void PlayerListItem::OnEnable() { mp::Network::AddCallbackTarget(this); }

void PlayerListItem::OnDisable() { mp::Network::RemoveCallbackTarget(this); }

void PlayerListItem::SetUp(const mp::Player& player) {
  _targetPlayer = player;
  _playerNickname = ShownNickName(player.nickName);
  // The bare name for now; the suffixes are added by Open, which the list panel calls on each row
  // when shown.
  if (engine::ui::TextGraphic* text = nickNameText.Get()) text->SetText(_playerNickname);
}

void PlayerListItem::Open() {
  const Linker* linker = Linker::Instance();
  if (linker == nullptr || !linker->GameController || !_targetPlayer) return;
  std::string suffix;
  // Players are matched by actor number, as nicknames need not be unique. A local player who is
  // also the master gets both suffixes, this one first.
  if (_targetPlayer->actorNumber == mp::Network::LocalPlayer().actorNumber)
    suffix += engine::Localization::GetTranslation("YouPlayerList");
  const mp::Player* master = mp::Network::MasterClient();
  if (master != nullptr && master->actorNumber == _targetPlayer->actorNumber)
    suffix += engine::Localization::GetTranslation("CreatorPlayerList");
  if (engine::ui::TextGraphic* text = nickNameText.Get()) text->SetText(_playerNickname + suffix);
}

void PlayerListItem::OnPlayerLeftRoom(const mp::Player& player) {
  if (_targetPlayer && _targetPlayer->actorNumber == player.actorNumber) engine::Destroy(gameObject());
}

void PlayerListItem::OnLeftRoom() { engine::Destroy(gameObject()); }

}  // namespace tarn
