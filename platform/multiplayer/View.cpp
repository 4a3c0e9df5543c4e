// A networked view: its owner, its streams and its remote calls.
#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/ViewFrame.h"
#include "platform/multiplayer/internal/ClientShared.h"

namespace tarn::platform::mp {

using namespace client_detail;

// --- View

int View::ControllerActorNr() const {
  // A scene view's controller follows the room's master, so it is looked up on each call rather
  // than stored. The result is 0 with no client or no current room.
  if (!IsSceneView()) return ownerActor_;
  const Room* room = client_ ? client_->CurrentRoom() : nullptr;
  return room ? room->MasterClientId() : 0;
}

bool View::IsMine() const {
  if (!client_) return false;
  if (IsSceneView()) return client_->IsMasterClient();
  // The test for 0 keeps an unowned view from matching a local player whose actor number is 0.
  return ownerActor_ != 0 && ownerActor_ == client_->LocalPlayer().actorNumber;
}

int View::AddObserved(Serializer serializer) {
  // Ids count up from 1 and are not reused, so removing an old id twice cannot drop a later
  // serializer.
  const int id = ++nextObservedId_;
  observed_.emplace_back(id, std::move(serializer));
  return id;
}

void View::RemoveObserved(int id) {
  std::erase_if(observed_, [id](const auto& entry) { return entry.first == id; });
}

bool View::SetRecordLayout(std::span<const Tag> layout) {
  // The qualified name reaches the free function, since the member of the same name would hide it
  // here. The code is checked before either field changes.
  const std::uint8_t code = ::tarn::platform::mp::RecordLayoutCode(layout);
  if (code == 0) return false;
  layout_.assign(layout.begin(), layout.end());
  layoutCode_ = code;
  return true;
}

void View::RegisterRpc(const std::string& method, RpcHandler handler) { rpcs_[method] = std::move(handler); }

void View::UnregisterRpc(const std::string& method) { rpcs_.erase(method); }

bool View::RPC(const std::string& method, RpcTarget target, ObjectArray args) {
  return client_ && client_->SendRpc(*this, method, target, std::move(args));
}

}  // namespace tarn::platform::mp
