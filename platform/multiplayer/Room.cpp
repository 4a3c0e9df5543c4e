// The room the client is in.
#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/internal/ClientShared.h"

namespace tarn::platform::mp {

using namespace client_detail;

// --- Room

void Room::SetIsOpen(bool open) {
  // The field changes at once, without waiting for the server, so IsOpen reads the new value right
  // after the call.
  isOpen_ = open;
  if (client_) client_->SendRoomProperties({}, nullptr, true, false);
}

void Room::SetIsVisible(bool visible) {
  isVisible_ = visible;
  if (client_) client_->SendRoomProperties({}, nullptr, false, true);
}

// False means there is no client or, offline, that an expectation failed. Online, true says only
// that the request went out; the server judges `expected` later.
bool Room::SetCustomProperties(const Hashtable& props, const Hashtable* expected) {
  if (!client_) return false;
  Hashtable masked = props;
  MaskPassword(masked);
  if (client_->offline_) {
    // Offline no server compares the values, so it happens here, before the merge, and a failed
    // set changes nothing.
    if (!ExpectationsHold(properties_, expected)) return false;
    const Hashtable changed = MergeInto(properties_, masked);
    client_->ForTargets([&](CallbackTarget* t) { t->OnRoomPropertiesUpdate(changed); });
    return true;
  }
  client_->SendRoomProperties(masked, expected, false, false);
  return true;
}

const Player* Room::GetPlayer(int actorNumber) const {
  for (const Player& p : players_) {
    if (p.actorNumber == actorNumber) return &p;
  }
  return nullptr;
}

}  // namespace tarn::platform::mp
