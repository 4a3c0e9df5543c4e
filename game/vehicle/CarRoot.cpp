#include "game/vehicle/CarRoot.h"

#include "game/player/ScriptableID.h"
#include "game/scene/Linker.h"
#include "game/vehicle/Kestro_CarController.h"
#include "platform/multiplayer/NetworkView.h"

// Skeleton: the start-up links are written with the car object.
namespace tarn {

std::string CarRoot::key() const { return _id ? _id->ID() : std::string(); }

Kestro_CarController* CarRoot::CarController() {
  if (Kestro_CarController* c = carController.Get()) return c;
  Kestro_CarController* found = GetComponent<Kestro_CarController>();
  carController = found;
  return found;
}

platform::mp::NetworkView* CarRoot::PhotonView() {
  if (auto* v = currentView.Get()) return v;
  auto* found = GetComponent<platform::mp::NetworkView>();
  currentView = found;
  return found;
}

Tarn_PlayerHandler* CarRoot::PlayerHandler() { return playerHandler.Get(); }

bool CarRoot::IsLocalPlayer() {
  platform::mp::NetworkView* view = PhotonView();
  return view == nullptr || view->IsMine();
}

tarn::Linker* CarRoot::Linker() { return tarn::Linker::Instance(); }
void CarRoot::RegisteredPlayer() {}
void CarRoot::GameplayLogic() {}
void CarRoot::SetCameraOffsetHeight(float) {}
void CarRoot::TryUpdateCameraHeightOffset() {}
void CarRoot::Awake() {}
void CarRoot::Start() {}

}  // namespace tarn
