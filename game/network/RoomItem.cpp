/*
 * Fills a lobby row from a room's data and answers its click. SetUp copies the room into _info and
 * looks its map number up in the lobby's catalogue; OnClick then works from that copy and the
 * record found. InDelay links the two: a click sets it, and later clicks are dropped until SetUp
 * runs again.
 */
#include "game/network/RoomItem.h"

#include <cstdint>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/localization/Localization.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/base/ShownPeerText.h"
#include "game/base/TraceData.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/network/PhotonLobbyManager.h"
#include "game/network/RoomProtocol.h"

namespace tarn {

namespace mp = platform::mp;

bool RoomItem::HasPassword() const {
  const mp::Value* password = _info.customProperties.Find(RoomProtocol::PasswordKey);
  // A missing key, a value that is not a string and an empty string all count as no password.
  const std::string* text = password != nullptr ? password->As<std::string>() : nullptr;
  return text != nullptr && !text->empty();
}

void RoomItem::SetUp(const mp::RoomInfo& room, PhotonLobbyManager* lobby) {
  // Taken before _info is replaced, since HasPassword reads _info and the old state would be lost.
  const bool wasLocked = HasPassword();
  _info = room;
  InDelay = false;  // each list refills the row as if it were new
  const std::string shownName = ShownPeerText(room.name);
  gameObject()->SetName(ObjectPrefix + shownName);
  if (engine::ui::TextGraphic* name = roomName.Get()) {
    // Markup tags in a room name show as plain characters.
    name->SetRichText(false);
    name->SetText(shownName);
  }
  if (engine::ui::TextGraphic* count = playerCount.Get())
    count->SetText(std::to_string(room.playerCount) + " / " + std::to_string(room.maxPlayers));

  photonLobby = lobby;
  // Cleared first, so a row refilled with an unknown map does not keep the previous room's record.
  traceSettings = nullptr;
  const mp::Value* map = room.customProperties.Find(RoomProtocol::MapNameKey);
  const std::int32_t* trace = map != nullptr ? map->As<std::int32_t>() : nullptr;
  const std::shared_ptr<TraceData> catalogue = lobby != nullptr ? lobby->TraceData() : nullptr;
  if (trace != nullptr && catalogue != nullptr)
    for (const TraceSettings& record : catalogue->Traces)
      if (static_cast<std::int32_t>(record.TraceName) == *trace) {
        traceSettings = &record;
        break;
      }
  if (engine::ui::TextGraphic* label = mapName.Get())
    label->SetText(traceSettings != nullptr
                       ? engine::Localization::GetTranslation(traceSettings->LocalizationTraceKey)
                       : std::string());

  const bool locked = HasPassword();
  // The shift is relative, so it is applied on a change only: unlocked to locked adds 70, locked
  // to unlocked takes 70 off, and a refill in the same state moves nothing.
  if (locked != wasLocked) {
    if (engine::GameObject* lock = lockIcon.Get()) lock->SetActive(locked);
    if (engine::ui::TextGraphic* name = roomName.Get())
      if (auto* rect = name->GetComponent<engine::ui::RectTransform>())
        rect->SetAnchoredPosition(rect->anchoredPosition() +
                                  glm::vec2(locked ? LockedNameShift : -LockedNameShift, 0.0F));
  }
}

void RoomItem::OnClick() {
  if (InDelay) return;
  InDelay = true;
  // A limit of 0 never counts as full; 4 players of 4 does.
  if (_info.maxPlayers > 0 && _info.playerCount >= _info.maxPlayers) return;
  if (!HasPassword()) {
    if (PhotonLobbyManager* lobby = PhotonLobbyManager::Instance()) lobby->JoinRoom(_info);
  } else if (PhotonLobbyManager* lobby = photonLobby.Get()) {
    lobby->OpenPasswordPanel(_info);
  }
  // A room whose map is not in the catalogue is joined with the settings as they are.
  if (traceSettings == nullptr) {
    engine::Debug::LogWarning(
        "[RoomItem] The room's map is not in the catalogue: its online settings are kept", this);
    return;
  }
  AdditionalParamsService::SetItsTrafficMode(traceSettings->NeedTrafficOnline);
  AdditionalParamsService::SetNoDamage(traceSettings->NeedDamageOnline);
  AdditionalParamsService::SetDamageFactor(traceSettings->DamageFactorOnline);
}

}  // namespace tarn
